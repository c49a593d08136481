#pragma once

#include <string>
#include <vector>

namespace assetgen {

// One line of a source file: its number, the text as written (for grid rows) and its words.
// '#' followed by a space or at the end of a line starts a comment; "#rrggbb" is a colour.
struct SourceLine {
    int number = 0;
    std::string raw;
    std::vector<std::string> words;
};

std::vector<SourceLine> splitLines(const std::string& text);

} // namespace assetgen
