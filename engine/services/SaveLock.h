#pragma once

#include <memory>
#include <string>

namespace eng {

// One copy of the game at a time on a save. The lock is an exclusive flock on the directory that
// really holds the save file (the link target's directory where `progress` is a link to a file
// elsewhere), so that two data directories linking one save share one lock, and a lock file
// deleted or replaced under a running game lets no second copy in. `progress.lock` in the data
// directory is locked as well, as earlier versions of the game did, so that they keep out too.
// The locks go with the process: a crash never leaves them held.
class SaveLock {
 public:
  enum class Outcome { Taken, HeldElsewhere, Failed };
  struct Attempt {
    std::unique_ptr<SaveLock> lock;  // set when Taken
    Outcome outcome = Outcome::Failed;
    std::string error;               // why, when Failed
  };

  static constexpr const char* kFileName = "progress.lock";

  // The data directory's save: its lock file and the directory the save file is in.
  static Attempt acquire(const std::string& dataDir);
  // A directory alone (where a save moved to while the game ran).
  static Attempt acquireDirectory(const std::string& saveDir);

  // The directory the save file of `dataDir` is in: the directory of a link's target when
  // `<dataDir>/progress` is a link to a regular file, else dataDir.
  static std::string saveDirectoryOf(const std::string& dataDir);

  ~SaveLock();
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

  // Whether `saveDir` still names the directory this lock holds (it may have been deleted,
  // replaced or swapped for a link to another one since).
  bool covers(const std::string& saveDir) const;
  const std::string& directory() const { return directory_; }

 private:
  SaveLock(int directoryFd, int fileFd, std::string directory)
      : directoryFd_(directoryFd), fileFd_(fileFd), directory_(std::move(directory)) {}
  int directoryFd_;
  int fileFd_;  // -1 when only a directory is locked
  std::string directory_;
};

}  // namespace eng
