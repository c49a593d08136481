#include "engine/services/StreamLog.h"

#include <cerrno>
#include <cstring>

namespace eng {

namespace {

void writeLine(std::FILE* stream, const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

}  // namespace

StreamLog::StreamLog(bool toStderr) : toStderr_(toStderr) {}

bool StreamLog::writeToFile(const std::string& path, bool append, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), append ? "ae" : "we");
  if (file == nullptr) {
    if (error != nullptr) *error = "cannot open log file " + path + ": " + std::strerror(errno);
    return false;
  }
  file_.reset(file);
  return true;
}

void StreamLog::write(const std::string& line) {
  // A caller's trailing newline is not doubled: every line ends in exactly one.
  const std::string text = (!line.empty() && line.back() == '\n') ? line.substr(0, line.size() - 1) : line;
  if (toStderr_) writeLine(stderr, text);
  if (file_) writeLine(file_.get(), text);
}

}  // namespace eng
