/*
 * Takes a non-blocking exclusive flock on the lock file and hands its descriptor to the returned
 * object, whose destructor closes it and so releases the lock.
 */
#include "app/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace app {

DataDirLock::Attempt DataDirLock::acquire(const std::string& dataDir) {
  Attempt attempt;
  const std::string path = dataDir + "/" + kFileName;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
  if (fd < 0) {
    attempt.error = "cannot open the lock file " + path + " (" + std::strerror(errno) + ")";
    return attempt;
  }
  int result = 0;
  do {
    // A signal can interrupt the call, so EINTR means try again.
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) {
      attempt.outcome = Outcome::HeldElsewhere;
    } else {
      attempt.error = "cannot lock " + path + " (" + std::strerror(error) + ")";
    }
    return attempt;
  }
  // From here the object owns fd.
  attempt.lock.reset(new DataDirLock(fd));
  attempt.outcome = Outcome::Taken;
  return attempt;
}

DataDirLock::~DataDirLock() { ::close(fd_); }

}  // namespace app
