/*
 * Keeps the game's integer values in a text file, arranged so that a crash, a damaged file or a
 * failing disk loses as little as possible. open() settles where the save really is and loads it;
 * after that reads and changes touch only memory until flush(). A flush checks the lock, rereads a
 * save that could not be read, keeps a damaged one aside, and only then replaces the file through
 * a temporary one. That order matters, because each step protects data that the final rename would
 * destroy. Flags carry whatever one flush could not finish over to the next.
 */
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
#include <vector>

namespace eng {

namespace {

constexpr std::string_view kFileName = "progress";
// Temporary and kept-aside files both begin with the save's own name, and this part tells them
// apart. The cleanup at launch deletes by it, so it must not match the names of kept saves.
constexpr std::string_view kTempInfix = ".tmp-";
constexpr std::string_view kAsideInfix = ".unreadable-";

std::string reason(int error) { return std::strerror(error); }

}  // namespace

// ---- the text format, shared with the browser's store ----

std::string FileProgressStore::encodeKey(std::string_view key) { return ProgressText::encodeKey(key); }
std::string FileProgressStore::serialize(const Values& values) { return ProgressText::serialize(values); }
FileProgressStore::ParseResult FileProgressStore::parse(std::string_view text) { return ProgressText::parse(text); }

// ---- the store ----

namespace {

// A bare name such as "progress" has an empty parent, which cannot be opened as a directory, so
// "." stands in for it.
std::string parentOf(const std::string& path) {
  const std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

std::string nameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

const char* kindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// The N of `<name>.unreadable-N`, or 0 for any other name.
uint64_t asideNumber(std::string_view fileName, std::string_view prefix) {
  if (!fileName.starts_with(prefix)) return 0;
  std::string_view digits = fileName.substr(prefix.size());
  // Fifteen digits cannot overflow 64 bits, even with one added. Refusing a leading zero gives
  // each number a single spelling and keeps 0 free to mean no match: "7" is accepted, "007" and
  // "0" are not.
  if (digits.empty() || digits.size() > 15 || digits[0] == '0') return 0;
  uint64_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  return n;
}

// A new name or a rename is certain to survive a power cut only once its directory is synced too.
bool syncDirectory(const std::string& dir, int& error) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    // Taken before close(), which may change errno.
    error = errno;
    if (fd >= 0) ::close(fd);
    return false;
  }
  ::close(fd);
  return true;
}

// Goes on after a short write: if 60 of 100 bytes are taken, the next call offers the other 40. On
// failure errno holds the reason for the caller.
bool writeAll(int fd, const char* data, size_t size) {
  size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, data + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, and the caller would otherwise report a stale one.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    written += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// path_ and saveDir_ are built from the member dataDir_, since the parameter has been moved from;
// dataDir_ must therefore be declared before them. Until followLink() finds a link, the save path
// and the data path are the same.
FileProgressStore::FileProgressStore(std::string dataDir, DebugLog& log)
    : dataDir_(std::move(dataDir)),
      path_((std::filesystem::path(dataDir_) / kFileName).string()),
      savePath_(path_),
      saveDir_(dataDir_),
      log_(log) {}

// Returns a store in every case, if need be one that works from memory alone. The link is followed
// first because the permission check, the cleanup and the load all use the place it leads to.
std::unique_ptr<FileProgressStore> FileProgressStore::open(const std::string& dataDir, DebugLog& log) {
  std::unique_ptr<FileProgressStore> store(new FileProgressStore(dataDir, log));
  std::string failure;
  if (!store->createDirectory(failure)) {
    log.write("Progress: " + failure + "; progress is kept in memory and every save will try again");
    return store;
  }
  store->followLink();
  // Replacing a save creates and renames files, so the directory needs both write and search
  // permission; the file's own mode does not matter. Other errors than the three below do not make
  // the store read-only, and the saves themselves then report what is wrong.
  const int writable = ::access(store->saveDir_.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
  if (writable == EROFS || writable == EACCES || writable == EPERM) {
    store->readOnly_ = true;
    log.write("Progress: the data directory " + store->saveDir_ + " cannot be written to (" + reason(writable) +
              "); the game runs from the save as it is, but progress will not be saved");
  } else {
    store->removeLeftoverTempFiles();
  }
  store->load();
  return store;
}

// A directory that already exists is no error, so flush() can call this before each write and
// bring back one deleted during play.
bool FileProgressStore::createDirectory(std::string& failure) {
  std::error_code error;
  std::filesystem::create_directories(dataDir_, error);
  if (error) {
    failure = "cannot create the data directory " + dataDir_ + " (" + error.message() + ")";
    return false;
  }
  return true;
}

void FileProgressStore::followLink() {
  struct stat link {};
  if (lstat(path_.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return;
  // A save linked elsewhere (a synced folder) is read and written there, replaced in its own
  // directory; a link to anything but a regular file is replaced by the first save.
  char* resolved = realpath(path_.c_str(), nullptr);
  struct stat target {};
  // realpath() gives null for a link that leads nowhere, and errno then still holds the reason
  // used in the message below.
  if (resolved && stat(resolved, &target) == 0 && S_ISREG(target.st_mode)) {
    savePath_ = resolved;
    saveDir_ = parentOf(savePath_);
    log_.write("Progress: " + path_ + " is a link to " + savePath_ + "; the game reads and saves the progress there");
  } else {
    const std::string what = resolved ? std::string(kindOfFile(target.st_mode)) : "nothing (" + reason(errno) + ")";
    log_.write("Progress: " + path_ + " is a link to " + what +
               "; nothing is read through it and the first save puts a regular file in its place");
    // savePath_ keeps naming the link itself. A rename replaces a link rather than its target, so
    // the first save leaves the target untouched, and load() skips reading on this flag.
    linkReplaced_ = true;
  }
  std::free(resolved);
}

void FileProgressStore::removeLeftoverTempFiles() {
  // A save interrupted by a crash leaves its temporary file behind; the save itself is intact.
  const std::string prefix = nameOf(savePath_) + std::string(kTempInfix);
  std::error_code error;
  int removed = 0;
  // With the error code passed in, a directory that cannot be opened gives an empty loop instead
  // of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(saveDir_, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && std::filesystem::remove(entry.path(), error)) ++removed;
  }
  if (removed > 0) {
    log_.write("Progress: removed " + std::to_string(removed) + " temporary file(s) of an interrupted save in " +
               saveDir_);
  }
}

// Missing and Failed are kept apart because they lead to opposite actions: a missing save may be
// written at once, while one that exists but cannot be read must not be replaced. kind is set only
// for NotRegular, and failure only for Failed.
FileProgressStore::ReadOutcome FileProgressStore::readSave(std::string& text, std::string& failure,
                                                          mode_t& kind) const {
  text.clear();
  int fd = -1;
  do {
    // O_NONBLOCK keeps the launch from hanging on a FIFO that has no writer. The type is then
    // checked on the open descriptor, so it belongs to the very file that is read.
    fd = ::open(savePath_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ENOENT) return ReadOutcome::Missing;
    failure = "it cannot be opened (" + reason(errno) + ")";
    return ReadOutcome::Failed;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    failure = "it cannot be examined (" + reason(errno) + ")";
    ::close(fd);
    return ReadOutcome::Failed;
  }
  if (!S_ISREG(info.st_mode)) {
    kind = info.st_mode;
    ::close(fd);
    return ReadOutcome::NotRegular;
  }
  char buffer[64 * 1024];
  // One byte more than a save may hold tells a larger file.
  while (text.size() <= kMaxFileBytes) {
    // The request shrinks near the limit, so text ends at no more than kMaxFileBytes + 1 bytes
    // however large the file is. That one extra byte is what cutToReadCap() looks for.
    const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, kMaxFileBytes + 1 - text.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      failure = "it cannot be read to the end (" + reason(errno) + ")";
      ::close(fd);
      // Half a save must not be mistaken for a whole one by a caller.
      text.clear();
      return ReadOutcome::Failed;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return ReadOutcome::Read;
}

// The parser keeps the last value of a repeated key; here the largest takes its place. A key given
// as 7 and then as 3 comes out as 7.
FileProgressStore::Values FileProgressStore::readableValues(const ParseResult& parsed) {
  Values values = parsed.values;
  for (const auto& [key, largest] : parsed.largestOfRepeated) values[key] = largest;
  return values;
}

// Decides what the first flush may do to the file. A missing save leaves it free to write, an
// unread one sets saveUnread_ so that it is read again first, and a damaged one is kept aside
// before the readable values replace it.
void FileProgressStore::load() {
  if (linkReplaced_) return;  // nothing readable behind the link
  std::string text, failure;
  mode_t kind = 0;
  ReadOutcome outcome = ReadOutcome::Failed;
  // An I/O error or a refused permission is the disk's, not the save's: it may pass.
  for (int attempt = 0; attempt < kReadAttemptsAtLaunch; ++attempt) {
    outcome = readSave(text, failure, kind);
    // Only a failure is worth another try; the other outcomes are answers.
    if (outcome != ReadOutcome::Failed) break;
  }
  switch (outcome) {
    case ReadOutcome::Missing:
      noteEarlierAsides();
      return;
    case ReadOutcome::NotRegular:
      if (S_ISDIR(kind)) {
        log_.write("Progress: " + path_ + " is a directory; it is left alone and saves fail while it is there");
      } else {
        log_.write("Progress: " + path_ + " is " + kindOfFile(kind) +
                   ", not a regular file; nothing is read from it and the first save puts a regular file in its place");
      }
      return;
    case ReadOutcome::Failed:
      // From here on flush() goes through readSaveAgain() before it writes, so the save that was
      // not read is merged with and not lost.
      saveUnread_ = true;
      // Said once, here: the saves that fail for the same reason add no line of their own.
      lastFailure_ = unreadFailure(failure);
      log_.write("Progress: " + path_ + " " + failure + " after " + std::to_string(kReadAttemptsAtLaunch) +
                 " tries; the game plays on from memory and progress cannot be saved now. Nothing is written over "
                 "it; every save tries to read it again, and once it reads, what was earned meanwhile is added to it");
      return;
    case ReadOutcome::Read:
      break;
  }

  // Cut before parsing, so the parser sees no more than a save may hold. The text returned is
  // empty for a normal size and so also serves as the test for a file that was too large.
  const std::string tooLarge = cutToReadCap(text);
  const ParseResult parsed = parse(text);
  values_ = ProgressValues(readableValues(parsed));
  if (!tooLarge.empty() || parsed.damaged()) {
    // Nothing can be moved or rewritten in a read-only directory, so the damage is only logged.
    if (readOnly_) {
      log_.write(describeDamage(parsed, tooLarge) + "; the game starts from the " + std::to_string(values().size()) +
                 " value(s) read from it and leaves it as it is");
      return;
    }
    // What could be read replaces the original once it is kept aside.
    rewriteNeeded_ = true;
    // The flush depends on the original having a second name. If it could not get one, the values
    // stay in memory and a later flush tries to keep the original aside again.
    if (keepDamagedSave(parsed, tooLarge)) flush();
  }
}

// Works on what readSave() delivers, which is at most one byte over the limit, so the real size of
// the file is not known here.
std::string FileProgressStore::cutToReadCap(std::string& text) {
  if (text.size() <= kMaxFileBytes) return std::string();
  text.resize(kMaxFileBytes);
  return "it is larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) + " MiB";
}

std::string FileProgressStore::describeDamage(const ParseResult& parsed, const std::string& tooLarge) const {
  // What was wrong, first: the log line says what the game could not take from the file.
  std::optional<Problem> problem = !tooLarge.empty() ? Problem{0, tooLarge} : parsed.firstProblem;
  // Names one main fault in a fixed order: too large, an unreadable line, a cut end, lone carriage
  // returns, repeated keys. Only the first two mean that something could not be taken from the
  // file, hence the two wordings.
  std::string description = "Progress: " + path_ + (problem ? " cannot be read whole: " : " is damaged: ");
  auto describe = [&description](const Problem& p) {
    if (p.line > 0) description += "line " + std::to_string(p.line) + ": ";
    description += p.what;
  };
  if (problem) {
    describe(*problem);
    if (parsed.unreadableLines > 0) description += " (" + std::to_string(parsed.unreadableLines) + " unreadable line(s) lost)";
  } else if (parsed.cut) {
    describe(*parsed.cut);
  } else if (parsed.loneCarriageReturn) {
    describe(*parsed.loneCarriageReturn);
    description += "; its lines are read at each '\\r'";
  } else if (parsed.firstRepeat) {
    describe(*parsed.firstRepeat);
    description += " (" + std::to_string(parsed.repeatedKeys) + " repeated key(s) in all); the largest value of each is used";
  }
  if (problem && parsed.cut && parsed.cut->line != problem->line)
    description += "; the file ends in the middle of line " + std::to_string(parsed.cut->line) + ", so it may have been cut";
  return description;
}

bool FileProgressStore::keepDamagedSave(const ParseResult& parsed, const std::string& tooLarge) {
  const std::string description = describeDamage(parsed, tooLarge);
  // Set before the attempt and cleared by keepUnreadableFile() when it succeeds. After a failure
  // it stays set and flush() must get past it before writing.
  unreadableFileInPlace_ = true;
  std::string keptAs, failure;
  if (!keepUnreadableFile(keptAs, failure)) {
    log_.write(description + "; " + failure + ", so it is left untouched and nothing is saved over it");
    return false;
  }
  log_.write(description + "; moved it aside to " + keptAs + " and kept the " + std::to_string(values().size()) +
             " value(s) read from it");
  return true;
}

void FileProgressStore::noteEarlierAsides() {
  // No save, but earlier unreadable ones kept aside: the game starts from zero, and says where the
  // old values are rather than letting them look lost.
  const std::string prefix = nameOf(savePath_) + std::string(kAsideInfix);
  std::error_code error;
  uint64_t latest = 0;
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(saveDir_, error)) {
    if (const uint64_t n = asideNumber(entry.path().filename().string(), prefix)) {
      ++count;
      // A directory is listed in no particular order, so the highest number has to be tracked.
      latest = std::max(latest, n);
    }
  }
  if (count == 0) return;
  log_.write("Progress: there is no " + path_ + ", but " + std::to_string(count) +
             " unreadable earlier save(s) are kept beside it (the latest: " + savePath_ + std::string(kAsideInfix) +
             std::to_string(latest) + "); the game starts from zero and leaves them as they are");
}

// Returns true when the file at savePath_ may be replaced: it has a durable second name, or it is
// gone. On false, failure says why and unreadableFileInPlace_ stays as it was.
bool FileProgressStore::keepUnreadableFile(std::string& keptAs, std::string& failure) {
  // The original stays where it is until the values read from it have replaced it: it is first
  // linked (or copied) to a free `progress.unreadable-N`, so that a crash at any moment leaves the
  // original readable under one of its names and the next launch reads the same values again.
  struct stat original {};
  if (lstat(savePath_.c_str(), &original) != 0) {
    if (errno != ENOENT) {
      failure = "it cannot be examined (" + reason(errno) + ")";
      return false;
    }
    unreadableFileInPlace_ = false;  // gone already: nothing left to protect
    keptAs = "(nowhere: it was gone)";
    return true;
  }

  // One look at the directory: an aside already holding this very file (a recovery cut short
  // earlier), and the highest number taken. Names are never searched one by one.
  const std::string prefix = nameOf(savePath_) + std::string(kAsideInfix);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(saveDir_, error)) {
    const std::string name = entry.path().filename().string();
    const uint64_t n = asideNumber(name, prefix);
    if (n == 0) continue;
    // Numbering goes on above the highest found and does not fill gaps: with 2 and 5 present, the
    // next is at least 6. A higher number is thus a later save.
    nextAsideNumber_ = std::max(nextAsideNumber_, n + 1);
    struct stat aside {};
    // Two names belong to one file when inode and device both match. A link count of 1 means there
    // is no second name, which spares the lookup for each entry.
    if (original.st_nlink > 1 && lstat(entry.path().c_str(), &aside) == 0 && aside.st_ino == original.st_ino &&
        aside.st_dev == original.st_dev) {
      unreadableFileInPlace_ = false;
      keptAs = entry.path().string();
      return true;
    }
  }

  // The listing may be out of date by now, so a name that turns out to be taken moves on to the
  // next number, at most 100 times.
  for (int attempt = 0; attempt < 100; ++attempt, ++nextAsideNumber_) {
    const std::string target = savePath_ + std::string(kAsideInfix) + std::to_string(nextAsideNumber_);
    // A link never replaces an existing name: an earlier unreadable file is never overwritten.
    if (::link(savePath_.c_str(), target.c_str()) != 0) {
      const int error = errno;
      if (error == EEXIST) continue;
      if (error == ENOENT) {
        unreadableFileInPlace_ = false;  // gone meanwhile
        keptAs = "(nowhere: it was gone)";
        return true;
      }
      // These four errors say that a link cannot be made here, though a copy still might be. Any
      // other error ends the attempt.
      if (error != EPERM && error != EMLINK && error != EOPNOTSUPP && error != EXDEV) {
        failure = "it cannot be moved aside to " + target + " (" + reason(error) + ")";
        return false;
      }
      // A file system without hard links: a byte-for-byte copy instead.
      const CopyResult copied = copyFile(savePath_, target, failure);
      // The copy can also meet a name taken since the link was tried, and then the next number is
      // used.
      if (copied == CopyResult::NameTaken) continue;
      if (copied == CopyResult::Failed) return false;
    }
    int syncError = 0;
    // Must succeed before the flag is cleared. If the original were replaced while its new name
    // was not yet on disk, a power cut could lose both.
    if (!syncDirectory(saveDir_, syncError)) {
      failure = "it cannot be moved aside: the directory " + saveDir_ + " cannot be synced (" + reason(syncError) + ")";
      return false;
    }
    ++nextAsideNumber_;
    unreadableFileInPlace_ = false;
    keptAs = target;
    return true;
  }
  failure = "it cannot be moved aside: the names after " + prefix + std::to_string(nextAsideNumber_) + " are taken";
  return false;
}

// Copies for keepUnreadableFile() where links do not work. The target is created exclusively, so
// an existing file is reported as NameTaken and left as it is.
FileProgressStore::CopyResult FileProgressStore::copyFile(const std::string& from, const std::string& to,
                                                         std::string& failure) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (in < 0) {
    failure = "it cannot be opened to be copied aside (" + reason(errno) + ")";
    return CopyResult::Failed;
  }
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    // Kept because the close() that follows may overwrite errno, and the value decides between
    // NameTaken and Failed.
    const int error = errno;
    ::close(in);
    failure = "it cannot be copied aside to " + to + " (" + reason(error) + ")";
    return error == EEXIST ? CopyResult::NameTaken : CopyResult::Failed;
  }
  char buffer[64 * 1024];
  int error = 0;
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error = errno;
    // Leaves the loop both at the end of the file, with error still 0, and after a read error.
    if (got <= 0) break;
    if (!writeAll(out, buffer, static_cast<size_t>(got))) {
      error = errno;
      break;
    }
  }
  if (error == 0 && ::fsync(out) != 0) error = errno;
  ::close(in);
  // A failed close can be the first sign of a lost write, so it counts, but it does not hide an
  // earlier error.
  if (::close(out) != 0 && error == 0) error = errno;
  // A partial copy is removed, so that it cannot later pass for the whole save.
  if (error != 0) {
    ::unlink(to.c_str());
    failure = "it cannot be copied aside to " + to + " (" + reason(error) + ")";
    return CopyResult::Failed;
  }
  return CopyResult::Copied;
}

int32_t FileProgressStore::getInteger(const std::string& key, int32_t defaultValue) const {
  // Asking for a key marks it as used even when it has no value. fitUnderSizeCap() may drop only
  // keys that are not marked.
  noteUsed(key);
  return values_.find(key).value_or(defaultValue);
}

void FileProgressStore::noteUsed(const std::string& key) const {
  if (!used_.contains(key)) used_.insert(key);
}

void FileProgressStore::setInteger(const std::string& key, int32_t value) {
  // The length counts the bytes of the key before encoding. A refused key is not marked as used
  // either.
  if (key.empty() || key.size() > kMaxKeyBytes) {
    log_.write("Progress: refused to store a key of " + std::to_string(key.size()) + " bytes (keys hold 1 to " +
               std::to_string(kMaxKeyBytes) + ")");
    return;
  }
  noteUsed(key);
  values_.set(key, value);
}

// A store without a lock has nothing to compare with and reports false.
bool FileProgressStore::saveMoved() const { return lock_ && !lock_->covers(saveDir_); }

// Tells how things stand now: one failed flush makes it false, and the next successful one makes
// it true again. A read-only store stays false.
bool FileProgressStore::canSave() const { return !readOnly_ && !saveUnread_ && failedFlushes_ == 0; }

std::string FileProgressStore::unsavedValuesText(size_t limit) const {
  std::vector<std::string> keys;
  // When the whole file is still due to be written, all values count as unsaved; otherwise only
  // the changed ones do.
  if (rewriteNeeded_ || unreadableFileInPlace_) {
    for (const auto& [key, value] : values()) keys.push_back(key);
  } else {
    for (const auto& [key, before] : values_.changes()) keys.push_back(key);
  }
  std::string text;
  for (size_t i = 0; i < keys.size() && i < limit; ++i) {
    if (!text.empty()) text += ", ";
    // A changed key that no longer has a value is shown as 0.
    text += encodeKey(keys[i]) + "=" + std::to_string(values_.find(keys[i]).value_or(0));
  }
  // With 5 keys and a limit of 2, two entries are followed by "... (5 values in all)".
  if (keys.size() > limit) text += ", ... (" + std::to_string(keys.size()) + " values in all)";
  return text;
}

// load() and flush() both build the message here, so the same cause gives the same text and
// reportFailedFlush() recognises it as already logged.
std::string FileProgressStore::unreadFailure(const std::string& failure) {
  return "nothing is written over a save that was not read, and " + failure;
}

// Returns true when the save may be written where saveDir_ now points. A store that was given no
// lock passes without a check.
bool FileProgressStore::checkLock(std::string& failure) {
  if (!lock_ || lock_->covers(saveDir_)) return true;
  // The directory locked is no longer where the save is written (deleted, replaced, or swapped for
  // a link): what is there now is locked anew, and its save read before anything replaces it.
  if (!createDirectory(failure)) return false;
  SaveLock::Attempt attempt = SaveLock::acquireDirectory(saveDir_);
  if (attempt.outcome == SaveLock::Outcome::HeldElsewhere) {
    failure = "the directory " + saveDir_ + " is not the one this game locked, and another copy of the game holds it";
    return false;
  }
  if (!attempt.lock) {
    failure = attempt.error;
    return false;
  }
  // The new lock is in hand before the old one is let go, so a failed attempt above leaves lock_
  // unchanged and the next flush checks again.
  lock_ = std::move(attempt.lock);
  log_.write("Progress: the directory " + saveDir_ + " was replaced while the game ran; it is locked now, and the "
             "save there is read and what this session holds is merged into it");
  // Makes the next step of flush() read the save found there, which is why the lock is checked
  // before saveUnread_ is tested.
  saveUnread_ = true;
  return true;
}

// Brings the session's values together with a save that could not be read before. On true they may
// be written; on false saveUnread_ stays set and the file must be left alone.
bool FileProgressStore::readSaveAgain(std::string& failure) {
  std::string text;
  mode_t kind = 0;
  switch (readSave(text, failure, kind)) {
    case ReadOutcome::Failed:
      return false;
    case ReadOutcome::Missing:
    case ReadOutcome::NotRegular:
      // Nothing to merge with: what the session holds is the whole save.
      saveUnread_ = false;
      // There is no file that holds these values, so all of them must be written and not just the
      // changes.
      rewriteNeeded_ = true;
      return true;
    case ReadOutcome::Read:
      break;
  }
  const std::string tooLarge = cutToReadCap(text);
  const ParseResult parsed = parse(text);
  // A damaged save has to be kept aside before the merge, because the write that follows replaces
  // it and would take its unreadable lines with it.
  if ((!tooLarge.empty() || parsed.damaged()) && !keepDamagedSave(parsed, tooLarge)) {
    failure = "the damaged save there could not be kept aside";
    return false;
  }
  const Values found = readableValues(parsed);
  // A save other than the one last written here (another copy's, in a directory that replaced
  // this one) has none of what this session holds: all of it merges in, not only the changes.
  if (found != values_.storedValues()) values_.treatAllAsChanged();
  // Counted before rebase(), which works on the same set of changes.
  const size_t changed = values_.changes().size();
  // The save just read becomes the base, and the session's changes are applied to it under the
  // merge rules.
  values_.rebase(found, mergeRules_);
  saveUnread_ = false;
  rewriteNeeded_ = true;
  log_.write("Progress: " + path_ + " can be read again; the " + std::to_string(changed) +
             " value(s) this session changed are merged into the " + std::to_string(parsed.values.size()) +
             " it holds");
  return true;
}

bool FileProgressStore::flush() {
  if (!hasUnsavedValues()) return true;
  // Not logged here, since open() has already said that nothing will be saved.
  if (readOnly_) return false;
  std::string failure;
  if (!checkLock(failure)) {
    reportFailedFlush(failure);
    return false;
  }
  if (saveUnread_ && !readSaveAgain(failure)) {
    reportFailedFlush(unreadFailure(failure));
    return false;
  }
  // Set when an earlier attempt to keep a damaged save aside failed. The write below may not begin
  // while it is.
  if (unreadableFileInPlace_) {
    std::string keptAs;
    if (!keepUnreadableFile(keptAs, failure)) {
      reportFailedFlush("the unreadable old file is in the way: " + failure);
      return false;
    }
    log_.write("Progress: moved the unreadable " + path_ + " aside to " + keptAs);
  }
  std::string text = serialize(values());
  if (text.size() > kMaxFileBytes && !fitUnderSizeCap(text, failure)) {
    reportFailedFlush(failure);
    return false;
  }
  std::string warning;
  // The directory is made again first, as it may have been removed since the last save.
  if (!createDirectory(failure) || !writeFile(text, failure, warning)) {
    reportFailedFlush(failure);
    return false;
  }
  // Only now does the file hold the values. Any return before this leaves them unsaved, to be
  // tried again.
  values_.markStored();
  rewriteNeeded_ = false;
  if (failedFlushes_ > 0) {
    log_.write("Progress: saved to " + path_ + " again after " + std::to_string(failedFlushes_) + " failed save(s)");
  }
  failedFlushes_ = 0;
  lastFailure_.clear();
  // A warning is logged when it differs from that of the previous save, so a directory that can
  // never be synced does not add a line each time. The save still counts as done.
  if (!warning.empty() && warning != lastWarning_) log_.write("Progress: saved to " + path_ + ", but " + warning);
  lastWarning_ = warning;
  return true;
}

// Returns false without dropping anything if the unused keys do not free enough room. On success
// text is rebuilt from the remaining values.
bool FileProgressStore::fitUnderSizeCap(std::string& text, std::string& failure) {
  // A save larger than the store reads back would be refused at the next launch. The keys the game
  // has never asked for (left from an old or foreign file) give way, the last in order first.
  size_t size = text.size();
  std::vector<std::string> dropped;
  const Values& all = values();
  for (auto it = all.end(); it != all.begin() && size > kMaxFileBytes;) {
    --it;
    if (used_.contains(it->first)) continue;
    // Takes off what the entry's line occupies: the encoded key, the value's digits and two more
    // bytes. A key of 10 encoded bytes with the value 250 frees 10 + 2 + 3 = 15.
    size -= encodeKey(it->first).size() + 2 + std::to_string(it->second).size();
    dropped.push_back(it->first);
  }
  if (size > kMaxFileBytes) {
    failure = "the save would be larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) +
              " MiB even without the keys the game does not use";
    return false;
  }
  // Erased only now, because the loop above walks the same map and because a failure must leave
  // all values in place.
  for (const std::string& key : dropped) values_.erase(key);
  log_.write("Progress: dropped " + std::to_string(dropped.size()) +
             " key(s) the game never uses, so that the save stays under " +
             std::to_string(kMaxFileBytes / (1024 * 1024)) + " MiB and can be read back");
  text = serialize(values());
  return true;
}

void FileProgressStore::reportFailedFlush(const std::string& failure) {
  // Counted even when the line is not repeated: canSave() relies on the count, and the message
  // after recovery gives it.
  ++failedFlushes_;
  // One line per kind of failure, not one per save while the disk stays full.
  if (failure == lastFailure_) return;
  lastFailure_ = failure;
  const char* previous = saveUnread_ ? "the save is left as it was"
                         : unreadableFileInPlace_ ? "the unreadable file is left as it was"
                                                  : "the file on disk is left as it was";
  log_.write("Progress: could not save to " + path_ + ": " + failure + "; " + previous +
             ", the values are kept in memory and the next save tries again");
}

// Replaces the save in one step: the text goes to a temporary file, is synced, and is renamed over
// the old one. Up to the rename the old save is untouched, and a failure before it removes the
// temporary file.
bool FileProgressStore::writeFile(const std::string& text, std::string& failure, std::string& warning) {
  // The temporary file lies in the same directory as the save, since a rename cannot cross file
  // systems. mkostemp() fills in the six X's, and the cleanup at launch finds leftovers by the
  // part before them.
  std::string tempPath = savePath_ + std::string(kTempInfix) + "XXXXXX";
  const int fd = mkostemp(tempPath.data(), O_CLOEXEC);
  if (fd < 0) {
    failure = "cannot create a temporary file in " + saveDir_ + " (" + reason(errno) + ")";
    return false;
  }
  // The error comes in as an argument, so errno is read before close() and unlink() can change it.
  auto fail = [&](const std::string& step, int error, bool open) {
    if (open) ::close(fd);
    ::unlink(tempPath.c_str());
    failure = step + " (" + reason(error) + ")";
    return false;
  };

  if (!writeAll(fd, text.data(), text.size())) return fail("cannot write the temporary file", errno, true);
  // Without this, a power cut after the rename could leave the save's name on a file whose
  // contents never reached the disk.
  if (::fsync(fd) != 0) return fail("cannot sync the temporary file to disk", errno, true);
  // After a failed close() the descriptor must not be closed a second time, hence false for open.
  if (::close(fd) != 0) return fail("cannot close the temporary file", errno, false);
  // Uses savePath_, so a save reached through a link is replaced where it really is and the link
  // stays.
  if (::rename(tempPath.c_str(), savePath_.c_str()) != 0) return fail("cannot rename the temporary file over it", errno, false);

  // The rename reaches the disk only with the directory. The file holds the values either way.
  int error = 0;
  // The new file is already in place, so a failure here is passed back as a warning and the save
  // is still reported as written.
  if (!syncDirectory(saveDir_, error)) {
    warning = "the directory " + saveDir_ + " cannot be synced (" + reason(error) +
              "): the file holds the values, but that they survive a power cut is not certain";
  }
  return true;
}

}  // namespace eng
