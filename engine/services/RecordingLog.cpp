/*
 * Counts the kept lines that contain a text, each once however often it occurs there.
 */
#include "engine/services/RecordingLog.h"

#include <algorithm>

namespace eng {

size_t RecordingLog::count(std::string_view text) const {
  return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [text](const std::string& line) {
    return line.find(text) != std::string::npos;
  }));
}

}  // namespace eng
