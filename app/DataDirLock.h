#pragma once

#include <memory>
#include <string>

namespace app {

// One copy of the game at a time on a data directory: an exclusive flock on `progress.lock` there,
// held for as long as this object lives. A second copy finds it taken and says so instead of
// saving over the first one's progress. The lock goes with the process, so a crash never leaves
// it held.
class DataDirLock {
 public:
  enum class Outcome { Taken, HeldElsewhere, Failed };
  struct Attempt {
    std::unique_ptr<DataDirLock> lock;  // set when Taken
    Outcome outcome = Outcome::Failed;
    std::string error;                  // why, when Failed
  };

  static constexpr const char* kFileName = "progress.lock";

  static Attempt acquire(const std::string& dataDir);
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

 private:
  explicit DataDirLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace app
