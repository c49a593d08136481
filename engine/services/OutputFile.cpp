#include "engine/services/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

OutputFile openOutputFile(const std::string& path, bool append, std::string& error) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (append ? O_APPEND : O_TRUNC);
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = errno == ENXIO ? "it is a FIFO that nothing reads" : std::strerror(errno);
    return nullptr;
  }
  // Opened; from here on writes behave as usual (a pipe whose reader is slow is waited for).
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, append ? "a" : "w");
  if (file == nullptr) {
    error = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  return OutputFile(file);
}

}  // namespace eng
