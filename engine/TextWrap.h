#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng {

// Text broken into lines: at each '\n', and, in a box, greedily at spaces (a word wider than the box
// keeps a line of its own). Every backend wraps through this, so a caption breaks at the same word
// whichever draws it; only the width of a line comes from the backend's font.
struct WrappedText {
  std::vector<std::string> lines;  // never empty
  std::vector<int> lineWidths;     // pixels, as widthOf measured them
  int width = 0;                   // the widest line
};

// boxWidth <= 0: no wrapping, only the text's own line breaks.
WrappedText wrapText(const std::string& text, float boxWidth, const std::function<int(const std::string&)>& widthOf);

}  // namespace eng
