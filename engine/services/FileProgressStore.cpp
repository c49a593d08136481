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
constexpr std::string_view kHeader =
    "# progress: one key=value a line, sorted by key; values are signed 32-bit decimal integers.\n"
    "# In keys, '%', '=', spaces and bytes outside printable ASCII are written as %XX.\n";

std::string reason(int error) { return std::strerror(error); }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isWrittenAsItIs(unsigned char byte, bool atStart) {
  return byte >= 0x21 && byte <= 0x7e && byte != '=' && byte != '%' && !(atStart && byte == '#');
}

// The key of a line as stored, or why it cannot be read.
std::optional<std::string> decodeKey(std::string_view text, std::string& key) {
  key.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == ' ' || byte == '\t') return "the key holds a space";
    if (byte < 0x21 || byte > 0x7e) {
      char what[64];
      std::snprintf(what, sizeof what, "the key holds the byte 0x%02x", byte);
      return std::string(what);
    }
    if (byte != '%') {
      key += static_cast<char>(byte);
      continue;
    }
    if (i + 2 >= text.size()) return "the key has a '%' without two hex digits after it";
    const int first = hexDigit(text[i + 1]);
    const int second = hexDigit(text[i + 2]);
    if (first < 0 || second < 0) return "the key has a '%' without two hex digits after it";
    key += static_cast<char>(first * 16 + second);
    i += 2;
  }
  return std::nullopt;
}

// A decimal signed 32-bit integer, or why the text is not one.
std::optional<std::string> decodeValue(std::string_view text, int32_t& value) {
  const bool negative = !text.empty() && text[0] == '-';
  std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty()) return "the value is not a decimal integer";
  for (char c : digits) {
    if (c < '0' || c > '9') return "the value is not a decimal integer";
  }
  while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
  if (digits.size() > 10) return "the value is outside the 32-bit range";
  int64_t magnitude = 0;
  for (char c : digits) magnitude = magnitude * 10 + (c - '0');
  const int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue < INT32_MIN || signedValue > INT32_MAX) return "the value is outside the 32-bit range";
  value = static_cast<int32_t>(signedValue);
  return std::nullopt;
}

bool isBlank(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

enum class LineKind { Blank, Comment, Entry, Unreadable };

// One line without its '\n': an entry (key, value), a blank or comment line, or why it is unreadable.
LineKind readLine(std::string_view line, std::string& key, int32_t& value, std::string& problem) {
  if (line.size() > FileProgressStore::kMaxLineBytes) {
    problem = "the line is longer than " + std::to_string(FileProgressStore::kMaxLineBytes) + " bytes";
    return LineKind::Unreadable;
  }
  if (line.find('\0') != std::string_view::npos) {
    problem = "the line holds a NUL byte";
    return LineKind::Unreadable;
  }
  const size_t end = line.find_last_not_of(" \t\r");
  if (end == std::string_view::npos) return LineKind::Blank;
  line = line.substr(0, end + 1);
  if (line[0] == '#') return LineKind::Comment;
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    problem = "the line has no '='";
    return LineKind::Unreadable;
  }
  if (equals == 0) {
    problem = "the line has no key before its '='";
    return LineKind::Unreadable;
  }
  if (auto what = decodeKey(line.substr(0, equals), key)) {
    problem = *what;
    return LineKind::Unreadable;
  }
  if (auto what = decodeValue(line.substr(equals + 1), value)) {
    problem = *what;
    return LineKind::Unreadable;
  }
  return LineKind::Entry;
}

}  // namespace

// ---- the text format ----

std::string FileProgressStore::encodeKey(std::string_view key) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(key.size());
  for (size_t i = 0; i < key.size(); ++i) {
    const auto byte = static_cast<unsigned char>(key[i]);
    if (isWrittenAsItIs(byte, i == 0)) {
      text += static_cast<char>(byte);
    } else {
      text += '%';
      text += kHex[byte >> 4];
      text += kHex[byte & 0xf];
    }
  }
  return text;
}

std::string FileProgressStore::serialize(const Values& values) {
  std::string text(kHeader);
  for (const auto& [key, value] : values) {
    text += encodeKey(key);
    text += '=';
    text += std::to_string(value);
    text += '\n';
  }
  return text;
}

FileProgressStore::ParseResult FileProgressStore::parse(std::string_view text) {
  ParseResult result;
  auto noteProblem = [&result](int line, std::string what) {
    ++result.unreadableLines;
    if (!result.firstProblem) result.firstProblem = Problem{line, std::move(what)};
  };
  if (text.empty()) {
    noteProblem(0, "the file is empty");
    return result;
  }
  std::map<std::string, int> lineOfKey;
  std::string key;
  std::string problem;
  int lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    ++lineNumber;
    const size_t newline = text.find('\n', start);
    if (newline == std::string_view::npos) {
      // Every line the store writes ends in '\n': one without it is a save cut short, and its
      // value may be cut short too ("Money=12" of "Money=1234").
      if (!isBlank(text.substr(start))) noteProblem(lineNumber, "the file ends in the middle of this line");
      break;
    }
    const std::string_view line = text.substr(start, newline - start);
    start = newline + 1;
    int32_t value = 0;
    switch (readLine(line, key, value, problem)) {
      case LineKind::Blank:
      case LineKind::Comment:
        break;
      case LineKind::Unreadable:
        noteProblem(lineNumber, problem);
        break;
      case LineKind::Entry: {
        auto [earlier, isNew] = lineOfKey.try_emplace(key, lineNumber);
        if (!isNew) {
          ++result.repeatedKeys;
          if (!result.firstRepeat) {
            result.firstRepeat = Problem{lineNumber, "the key " + encodeKey(key) + " repeats the one of line " +
                                                         std::to_string(earlier->second)};
          }
          earlier->second = lineNumber;
        }
        result.values[key] = value;
        break;
      }
    }
  }
  return result;
}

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
    // RENAME_NOREPLACE: an earlier unreadable file is never overwritten.
    if (renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      unreadableFileInPlace_ = false;
      movedTo = target;
      return true;
    }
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
