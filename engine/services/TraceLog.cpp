#include "engine/services/TraceLog.h"

#include <cerrno>
#include <cstring>

namespace eng {

TraceLog::TraceLog(bool keepLines) : keepLines_(keepLines) {}

bool TraceLog::writeToFile(const std::string& path, bool append, std::string* error) {
  // Close-on-exec, so a browser we start does not inherit the file.
  std::string why;
  OutputFile file = openOutputFile(path, append, why);
  if (!file) {
    if (error != nullptr) *error = "cannot open trace file " + path + ": " + why;
    return false;
  }
  file_ = std::move(file);
  fileError_.clear();
  return true;
}

void TraceLog::add(const std::string& line) {
  if (keepLines_) lines_.push_back(line);
  if (file_) {
    // Flushed per line so that the trace of a session that crashes is complete up to the crash.
    const bool written = std::fwrite(line.data(), 1, line.size(), file_.get()) == line.size() &&
                         std::fputc('\n', file_.get()) != EOF;
    if ((std::fflush(file_.get()) != 0 || !written) && fileError_.empty()) {
      fileError_ = std::strerror(errno != 0 ? errno : EIO);
    }
  }
}

}  // namespace eng
