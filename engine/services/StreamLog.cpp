#include "engine/services/StreamLog.h"

#include <cerrno>
#include <cstring>

namespace eng {

namespace {

// False (errno set) when the line did not reach the file whole.
bool writeLine(std::FILE* stream, const std::string& line) {
  const bool written = std::fwrite(line.data(), 1, line.size(), stream) == line.size() &&
                       std::fputc('\n', stream) != EOF;
  return std::fflush(stream) == 0 && written;
}

}  // namespace

StreamLog::StreamLog(bool toStderr) : toStderr_(toStderr) {}

bool StreamLog::writeToFile(const std::string& path, bool append, std::string* error) {
  std::string why;
  OutputFile file = openOutputFile(path, append, why);
  if (!file) {
    if (error != nullptr) *error = "cannot open log file " + path + ": " + why;
    return false;
  }
  file_ = std::move(file);
  fileError_.clear();
  return true;
}

void StreamLog::write(const std::string& line) {
  // A caller's trailing newline is not doubled: every line ends in exactly one.
  const std::string text = (!line.empty() && line.back() == '\n') ? line.substr(0, line.size() - 1) : line;
  if (toStderr_) writeLine(stderr, text);
  if (file_ && !writeLine(file_.get(), text) && fileError_.empty()) {
    fileError_ = std::strerror(errno != 0 ? errno : EIO);
  }
}

}  // namespace eng
