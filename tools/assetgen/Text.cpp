/*
 * Splits a text into numbered lines, keeping each as a raw string and as words with the comment
 * cut off. Blank lines stay as entries with no words.
 */
#include "Text.h"

#include <sstream>

namespace assetgen {

std::vector<SourceLine> splitLines(const std::string& text) {
    std::vector<SourceLine> out;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        SourceLine s;
        s.number = number;
        // Grid rows keep their leading spaces trimmed but nothing else.
        size_t first = line.find_first_not_of(' ');
        s.raw = first == std::string::npos ? std::string() : line.substr(first);
        std::string code = line;
        for (size_t i = 0; i < code.size(); ++i) {
            // The hash must also start the line or follow a space: "a #b # c" gives the words a
            // and #b.
            if (code[i] == '#' && (i + 1 == code.size() || code[i + 1] == ' ') && (i == 0 || code[i - 1] == ' ')) {
                code.resize(i);
                break;
            }
        }
        std::istringstream words(code);
        std::string w;
        while (words >> w) s.words.push_back(w);
        out.push_back(s);
    }
    return out;
}

} // namespace assetgen
