/*
 * Splits text into paragraphs, fills each line with words while widthOf says it fits, then
 * measures the finished lines for their widths and the widest.
 */
#include "engine/TextWrap.h"

#include <algorithm>
#include <sstream>

namespace eng {

WrappedText wrapText(const std::string& text, float boxWidth, const std::function<int(const std::string&)>& widthOf) {
  WrappedText result;
  std::istringstream paragraphs(text);
  std::string paragraph;
  while (std::getline(paragraphs, paragraph)) {
    if (boxWidth <= 0) {
      result.lines.push_back(paragraph);
      continue;
    }
    // Reading by words collapses runs of spaces and drops leading ones, which the unboxed branch
    // keeps.
    std::istringstream words(paragraph);
    std::string word, line;
    while (words >> word) {
      std::string candidate = line.empty() ? word : line + " " + word;
      if (line.empty() || float(widthOf(candidate)) <= boxWidth) {
        line = std::move(candidate);
      } else {
        result.lines.push_back(line);
        line = word;
      }
    }
    // A blank paragraph still adds its empty line here; a '\n' at the very end adds none.
    result.lines.push_back(line);
  }
  if (result.lines.empty()) result.lines.emplace_back();
  for (const std::string& line : result.lines) {
    result.lineWidths.push_back(line.empty() ? 0 : widthOf(line));
    result.width = std::max(result.width, result.lineWidths.back());
  }
  return result;
}

}  // namespace eng
