#include "engine/services/TraceLog.h"

#include <cerrno>
#include <cstring>

namespace eng {

TraceLog::TraceLog(bool keepLines) : keepLines_(keepLines) {}

bool TraceLog::writeToFile(const std::string& path, bool append, std::string* error) {
  // "e": close-on-exec, so a browser we start does not inherit the file.
  std::FILE* file = std::fopen(path.c_str(), append ? "ae" : "we");
  if (file == nullptr) {
    if (error != nullptr) *error = "cannot open trace file " + path + ": " + std::strerror(errno);
    return false;
  }
  file_.reset(file);
  return true;
}

void TraceLog::add(const std::string& line) {
  if (keepLines_) lines_.push_back(line);
  if (file_) {
    // Flushed per line so that the trace of a session that crashes is complete up to the crash.
    std::fwrite(line.data(), 1, line.size(), file_.get());
    std::fputc('\n', file_.get());
    std::fflush(file_.get());
  }
}

}  // namespace eng
