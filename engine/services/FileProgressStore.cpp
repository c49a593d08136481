#include "engine/services/FileProgressStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace eng {

namespace {

constexpr std::string_view kFileName = "progress";
constexpr std::string_view kTempInfix = ".tmp-";
constexpr std::string_view kAsideInfix = ".unreadable-";

std::string reason(int error) { return std::strerror(error); }

}  // namespace

// ---- the text format, shared with the browser's store ----

std::string FileProgressStore::encodeKey(std::string_view key) { return ProgressText::encodeKey(key); }
std::string FileProgressStore::serialize(const Values& values) { return ProgressText::serialize(values); }
FileProgressStore::ParseResult FileProgressStore::parse(std::string_view text) { return ProgressText::parse(text); }

// ---- the store ----

FileProgressStore::FileProgressStore(std::string dataDir, DebugLog& log)
    : dataDir_(std::move(dataDir)), path_((std::filesystem::path(dataDir_) / kFileName).string()), log_(log) {}

std::unique_ptr<FileProgressStore> FileProgressStore::open(const std::string& dataDir, DebugLog& log) {
  std::unique_ptr<FileProgressStore> store(new FileProgressStore(dataDir, log));
  std::string failure;
  if (!store->createDirectory(failure)) {
    log.write("Progress: " + failure + "; progress is kept in memory and every save will try again");
    return store;
  }
  store->removeLeftoverTempFiles();
  store->load();
  return store;
}

bool FileProgressStore::createDirectory(std::string& failure) {
  std::error_code error;
  std::filesystem::create_directories(dataDir_, error);
  if (error) {
    failure = "cannot create the data directory " + dataDir_ + " (" + error.message() + ")";
    return false;
  }
  return true;
}

void FileProgressStore::removeLeftoverTempFiles() {
  // A save interrupted by a crash leaves its temporary file behind; the save itself is intact.
  const std::string prefix = std::string(kFileName) + std::string(kTempInfix);
  std::error_code error;
  int removed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dataDir_, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && std::filesystem::remove(entry.path(), error)) ++removed;
  }
  if (removed > 0) {
    log_.write("Progress: removed " + std::to_string(removed) + " temporary file(s) of an interrupted save in " +
               dataDir_);
  }
}

void FileProgressStore::load() {
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0 && errno == ENOENT) return;  // the first launch
  std::string text;
  std::optional<Problem> readProblem;
  if (fd < 0) {
    readProblem = Problem{0, "it cannot be opened (" + reason(errno) + ")"};
  } else {
    struct stat info {};
    if (fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
      ::close(fd);
      log_.write("Progress: " + path_ + " is not a regular file; it is left alone and saves fail while it is there");
      return;
    }
    char buffer[64 * 1024];
    while (text.size() < kMaxFileBytes) {
      const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, kMaxFileBytes - text.size()));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        readProblem = Problem{0, "it cannot be read to the end (" + reason(errno) + ")"};
        break;
      }
      if (got == 0) break;
      text.append(buffer, static_cast<size_t>(got));
    }
    if (!readProblem && text.size() == kMaxFileBytes) {
      char probe = 0;
      if (::read(fd, &probe, 1) > 0) {
        readProblem = Problem{0, "it is larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) + " MiB"};
      }
    }
    ::close(fd);
  }

  ParseResult parsed = parse(text);
  values_ = std::move(parsed.values);
  if (parsed.firstRepeat) {
    log_.write("Progress: " + path_ + " line " + std::to_string(parsed.firstRepeat->line) + ": " +
               parsed.firstRepeat->what + " (" + std::to_string(parsed.repeatedKeys) +
               " repeated key(s) in all); the last value of each is used");
  }
  const std::optional<Problem> problem = readProblem ? readProblem : parsed.firstProblem;
  if (!problem) return;

  std::string description = "Progress: " + path_ + " cannot be read whole: ";
  if (problem->line > 0) description += "line " + std::to_string(problem->line) + ": ";
  description += problem->what;
  if (parsed.unreadableLines > 1) description += " (" + std::to_string(parsed.unreadableLines) + " unreadable lines)";
  unreadableFileInPlace_ = true;
  changedSinceFlush_ = true;  // the values read are saved as the new file
  std::string movedTo;
  std::string failure;
  if (moveAside(movedTo, failure)) {
    log_.write(description + "; moved it aside to " + movedTo + " and kept the " + std::to_string(values_.size()) +
               " value(s) read from it");
    flush();
  } else {
    log_.write(description + "; " + failure + ", so it is left untouched and nothing is saved over it");
  }
}

bool FileProgressStore::moveAside(std::string& movedTo, std::string& failure) {
  for (int n = 1; n < 100000; ++n) {
    const std::string target = path_ + std::string(kAsideInfix) + std::to_string(n);
#ifdef RENAME_NOREPLACE
    // RENAME_NOREPLACE: an earlier unreadable file is never overwritten.
    if (renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      unreadableFileInPlace_ = false;
      movedTo = target;
      return true;
    }
#else
    errno = ENOSYS;  // a C library without it (the browser build's in-memory files): look, then rename
#endif
    if (errno == EEXIST) continue;
    if (errno == ENOENT) {  // it is gone already: nothing left to protect
      unreadableFileInPlace_ = false;
      movedTo = "(nowhere: it was gone)";
      return true;
    }
    if (errno == EINVAL || errno == ENOSYS) {
      // A file system without RENAME_NOREPLACE: look first, then rename.
      struct stat info {};
      if (lstat(target.c_str(), &info) == 0) continue;
      if (::rename(path_.c_str(), target.c_str()) == 0) {
        unreadableFileInPlace_ = false;
        movedTo = target;
        return true;
      }
    }
    failure = "it cannot be moved aside to " + target + " (" + reason(errno) + ")";
    return false;
  }
  failure = "it cannot be moved aside: every progress.unreadable-N name is taken";
  return false;
}

int32_t FileProgressStore::getInteger(const std::string& key, int32_t defaultValue) const {
  const auto found = values_.find(key);
  return found == values_.end() ? defaultValue : found->second;
}

void FileProgressStore::setInteger(const std::string& key, int32_t value) {
  if (key.empty() || key.size() > kMaxKeyBytes) {
    log_.write("Progress: refused to store a key of " + std::to_string(key.size()) + " bytes (keys hold 1 to " +
               std::to_string(kMaxKeyBytes) + ")");
    return;
  }
  auto [entry, isNew] = values_.try_emplace(key, value);
  if (!isNew && entry->second == value) return;
  entry->second = value;
  changedSinceFlush_ = true;
}

bool FileProgressStore::flush() {
  if (!changedSinceFlush_ && !unreadableFileInPlace_) return true;
  std::string failure;
  if (unreadableFileInPlace_) {
    std::string movedTo;
    if (!moveAside(movedTo, failure)) {
      reportFailedFlush("the unreadable old file is in the way: " + failure);
      return false;
    }
    log_.write("Progress: moved the unreadable " + path_ + " aside to " + movedTo);
  }
  if (!createDirectory(failure) || !writeFile(failure)) {
    reportFailedFlush(failure);
    return false;
  }
  changedSinceFlush_ = false;
  if (failedFlushes_ > 0) {
    log_.write("Progress: saved to " + path_ + " again after " + std::to_string(failedFlushes_) + " failed save(s)");
  }
  failedFlushes_ = 0;
  lastFailure_.clear();
  return true;
}

void FileProgressStore::reportFailedFlush(const std::string& failure) {
  ++failedFlushes_;
  // One line per kind of failure, not one per save while the disk stays full.
  if (failure == lastFailure_) return;
  lastFailure_ = failure;
  log_.write("Progress: could not save to " + path_ + ": " + failure +
             "; the previous save is left as it was, the values are kept and the next save tries again");
}

bool FileProgressStore::writeFile(std::string& failure) {
  std::string tempPath = path_ + std::string(kTempInfix) + "XXXXXX";
  const int fd = mkostemp(tempPath.data(), O_CLOEXEC);
  if (fd < 0) {
    failure = "cannot create a temporary file in " + dataDir_ + " (" + reason(errno) + ")";
    return false;
  }
  auto fail = [&](const std::string& step, int error, bool open) {
    if (open) ::close(fd);
    ::unlink(tempPath.c_str());
    failure = step + " (" + reason(error) + ")";
    return false;
  };

  const std::string text = serialize(values_);
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("cannot write the temporary file", n < 0 ? errno : ENOSPC, true);
    written += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) return fail("cannot sync the temporary file to disk", errno, true);
  if (::close(fd) != 0) return fail("cannot close the temporary file", errno, false);
  if (::rename(tempPath.c_str(), path_.c_str()) != 0) return fail("cannot rename the temporary file over it", errno, false);

  // The rename reaches the disk only with the directory.
  const int dirFd = ::open(dataDir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0 || ::fsync(dirFd) != 0) {
    const int error = errno;
    if (dirFd >= 0) ::close(dirFd);
    failure = "cannot sync the data directory " + dataDir_ + " (" + reason(error) + ")";
    return false;
  }
  ::close(dirFd);
  return true;
}

}  // namespace eng
