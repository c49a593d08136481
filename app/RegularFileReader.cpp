/*
 * Reads a whole file into memory under a byte limit and reports a failure as a phrase in the
 * result. The checks run on the opened descriptor, so the file that is judged is the one that is
 * read, even if the path changes meanwhile. Size is tested before reading and again at each chunk.
 */
#include "app/RegularFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace app {

namespace {

// 8388608 gives "8 MiB" and 1000 gives "1000 bytes".
std::string sizeText(size_t bytes) {
  return bytes % (1024 * 1024) == 0 ? std::to_string(bytes / (1024 * 1024)) + " MiB" : std::to_string(bytes) + " bytes";
}

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something else";
}

}  // namespace

FileRead readRegularFile(const std::string& path, size_t maxBytes) {
  FileRead result;
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    result.error = std::string("it cannot be opened (") + std::strerror(errno) + ")";
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    result.error = std::string("it is ") + kindOf(info.st_mode) + ", not a regular file";
    ::close(fd);
    return result;
  }
  if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
    result.error = "it is larger than " + sizeText(maxBytes);
    ::close(fd);
    return result;
  }
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the call before it read anything, so the same read is repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result.error = std::string("it cannot be read (") + std::strerror(errno) + ")";
      break;
    }
    if (got == 0) break;
    if (result.text.size() + static_cast<size_t>(got) > maxBytes) {  // it grew while being read
      result.error = "it is larger than " + sizeText(maxBytes);
      break;
    }
    result.text.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  // Chunks read before a failure are dropped, so a caller never takes part of a file for the
  // whole.
  if (!result.error.empty()) result.text.clear();
  return result;
}

}  // namespace app
