/*
 * Takes two flocks in a fixed order: first the lock file in the data directory, then the directory
 * that saveDirectoryOf finds for the save. If the second step gives no lock, the first is
 * released, so a caller never holds half. The resulting object owns both descriptors, and its
 * destructor closes them, which ends the locks.
 */
#include "engine/services/SaveLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace eng {

namespace {

// 0 when taken, else the error (EWOULDBLOCK: another process holds it).
int lockExclusively(int fd) {
  // LOCK_NB makes a held lock answer at once instead of waiting, and a call interrupted by a
  // signal is repeated.
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

}  // namespace

std::string SaveLock::saveDirectoryOf(const std::string& dataDir) {
  const std::string save = dataDir + "/progress";
  struct stat link {};
  // lstat looks at the link itself; stat would follow it and never report a link.
  if (::lstat(save.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return dataDir;
  char* resolved = ::realpath(save.c_str(), nullptr);
  std::string directory = dataDir;
  struct stat target {};
  // A dangling link makes realpath return null, and the answer stays dataDir. With a link to
  // /mnt/saves/hero, an existing regular file, it becomes /mnt/saves.
  if (resolved && ::stat(resolved, &target) == 0 && S_ISREG(target.st_mode)) {
    const std::string parent = std::filesystem::path(resolved).parent_path().string();
    directory = parent.empty() ? "/" : parent;
  }
  std::free(resolved);
  return directory;
}

SaveLock::Attempt SaveLock::acquireDirectory(const std::string& saveDir) {
  Attempt attempt;
  // Close-on-exec matters here: a started program that inherited the descriptor would keep the
  // flock alive after this process ends.
  const int directoryFd = ::open(saveDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directoryFd < 0) {
    attempt.error = "cannot open the directory " + saveDir + " to lock it (" + std::strerror(errno) + ")";
    return attempt;
  }
  const int error = lockExclusively(directoryFd);
  // A file system that cannot lock a directory (some network ones) is left to the lock file.
  if (error != 0 && error != EWOULDBLOCK && error != ENOLCK && error != EBADF && error != EOPNOTSUPP) {
    ::close(directoryFd);
    attempt.error = "cannot lock the directory " + saveDir + " (" + std::strerror(error) + ")";
    return attempt;
  }
  if (error == EWOULDBLOCK) {
    ::close(directoryFd);
    attempt.outcome = Outcome::HeldElsewhere;
    return attempt;
  }
  attempt.lock.reset(new SaveLock(directoryFd, -1, saveDir));
  attempt.outcome = Outcome::Taken;
  return attempt;
}

SaveLock::Attempt SaveLock::acquire(const std::string& dataDir) {
  Attempt attempt;
  const std::string path = dataDir + "/" + kFileName;
  const int fileFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0644);
  if (fileFd < 0) {
    attempt.error = "cannot open the lock file " + path + " (" + std::strerror(errno) + ")";
    return attempt;
  }
  if (const int error = lockExclusively(fileFd); error != 0) {
    ::close(fileFd);
    if (error == EWOULDBLOCK) {
      attempt.outcome = Outcome::HeldElsewhere;
    } else {
      attempt.error = "cannot lock " + path + " (" + std::strerror(error) + ")";
    }
    return attempt;
  }
  // This replaces the whole attempt, so outcome and error now come from the directory step.
  attempt = acquireDirectory(saveDirectoryOf(dataDir));
  if (attempt.lock) {
    // From here the lock object owns fileFd and its destructor closes it.
    attempt.lock->fileFd_ = fileFd;
  } else {
    ::close(fileFd);
  }
  return attempt;
}

SaveLock::~SaveLock() {
  ::close(directoryFd_);
  if (fileFd_ >= 0) ::close(fileFd_);
}

bool SaveLock::covers(const std::string& saveDir) const {
  // The open descriptor still refers to the locked directory after a rename or deletion, so
  // comparing device and inode shows whether the path leads to the same one.
  struct stat held {}, named {};
  return ::fstat(directoryFd_, &held) == 0 && ::stat(saveDir.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

}  // namespace eng
