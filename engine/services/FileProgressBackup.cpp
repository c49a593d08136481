#include "engine/services/FileProgressBackup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/services/FileProgressStore.h"
#include "engine/services/ProgressStoreSlot.h"

namespace eng {

namespace {

namespace fs = std::filesystem;

std::string reason(int error) { return std::strerror(error); }

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

bool syncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

// Writes text to a temporary file beside `path`, syncs it and renames it over `path`: after a crash
// `path` holds the old text or the new, never a mix.
bool replaceFile(const std::string& path, const std::string& text, std::string& failure) {
  std::string temp = path + ".tmp-XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    failure = "cannot create a temporary file beside " + path + " (" + reason(errno) + ")";
    return false;
  }
  bool written = writeAll(fd, text) && ::fsync(fd) == 0;
  const int writeError = errno;
  written = ::close(fd) == 0 && written;
  if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
    failure = "cannot write " + path + " (" + reason(written ? errno : writeError) + ")";
    ::unlink(temp.c_str());
    return false;
  }
  syncDirectory(fs::path(path).parent_path().string());
  return true;
}

// A new file that takes no existing name: false when the name is taken or it cannot be written.
bool createNewFile(const std::string& path, const std::string& text, bool& nameTaken) {
  nameTaken = false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    nameTaken = errno == EEXIST;
    return false;
  }
  const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
  return ::close(fd) == 0 && written;
}

// Reads a regular file of at most maxBytes; none with *failure otherwise.
std::optional<std::string> readRegular(const std::string& path, size_t maxBytes, std::string& failure) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    failure = errno == ENOENT ? "there is no backup yet (" + path + ")" : "cannot open " + path + " (" + reason(errno) + ")";
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    failure = path + " is not a regular file";
    return std::nullopt;
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failure = "cannot read " + path + " (" + reason(errno) + ")";
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    if (text.size() + size_t(n) > maxBytes) {
      failure = path + " is larger than any save";
      ::close(fd);
      return std::nullopt;
    }
    text.append(buffer, size_t(n));
  }
  ::close(fd);
  return text;
}

}  // namespace

FileProgressBackup::FileProgressBackup(std::string dataDir, ProgressStoreSlot& slot, DebugLog& log)
    : dataDir_(std::move(dataDir)), slot_(slot), log_(log) {}

std::string FileProgressBackup::backupPath() const { return dataDir_ + "/" + kFolder + "/" + kFileName; }

std::optional<std::string> FileProgressBackup::currentText() const {
  auto* file = dynamic_cast<FileProgressStore*>(&slot_.current());
  if (!file) return std::nullopt;
  return FileProgressStore::serialize(file->values());
}

ProgressBackup::Outcome FileProgressBackup::backUp() {
  std::optional<std::string> text = currentText();
  if (!text) return Outcome{false, "Backups are not kept here"};
  std::error_code ec;
  fs::create_directories(dataDir_ + "/" + kFolder, ec);
  std::string failure;
  if (ec || !replaceFile(backupPath(), *text, failure)) {
    if (failure.empty()) failure = "cannot create " + dataDir_ + "/" + kFolder + " (" + ec.message() + ")";
    log_.write("Backup: not written: " + failure);
    return Outcome{false, "Backup failed: " + shortNames(failure)};
  }
  log_.write("Backup: the progress is saved in " + backupPath());
  return Outcome{true, "Saved: " + shortNames(backupPath())};
}

void FileProgressBackup::startRestore() { restoreOutcome_ = restore(); }

std::optional<ProgressBackup::Outcome> FileProgressBackup::takeRestoreOutcome() {
  std::optional<Outcome> outcome = std::move(restoreOutcome_);
  restoreOutcome_.reset();
  return outcome;
}

ProgressBackup::Outcome FileProgressBackup::refuse(const std::string& why, const std::string& whyInFull) {
  log_.write("Restore: refused, the progress is unchanged: " + (whyInFull.empty() ? why : whyInFull));
  return Outcome{false, "Not restored: " + shortNames(why)};
}

// The panel names the files by where they are in the data directory; the log gives whole paths.
std::string FileProgressBackup::shortNames(std::string text) const {
  const std::string prefix = dataDir_ + "/";
  for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) text.erase(at, prefix.size());
  return text;
}

ProgressBackup::Outcome FileProgressBackup::restore() {
  std::optional<std::string> current = currentText();
  if (!current) return refuse("backups are not kept here");
  std::string failure;
  std::optional<std::string> text = readRegular(backupPath(), FileProgressStore::kMaxFileBytes, failure);
  if (!text) return refuse(failure);
  // Read like any save: every line whole, or nothing changes.
  FileProgressStore::ParseResult parsed = FileProgressStore::parse(*text);
  // A backup is the game's own text: one cut short, with its line ends changed or a key given twice
  // is refused like one with a line that does not read.
  if (const auto damage = parsed.firstDamage()) {
    // The panel says where; the log says what is wrong there as well.
    const auto& problem = *damage;
    if (problem.line == 0) return refuse("the backup is damaged (" + problem.what + ")");
    return refuse("damaged at line " + std::to_string(problem.line),
                  "damaged at line " + std::to_string(problem.line) + " of " + backupPath() + ": " + problem.what);
  }

  // The save that is replaced stays, under a name of its own.
  const std::string folder = dataDir_ + "/" + kFolder;
  std::string keptAs;
  for (int n = 1; n < 10000 && keptAs.empty(); ++n) {
    const std::string candidate = folder + "/replaced-" + std::to_string(n) + ".txt";
    bool taken = false;
    if (createNewFile(candidate, *current, taken)) keptAs = candidate;
    else if (!taken) return refuse("cannot keep the current progress aside in " + folder);
  }
  if (keptAs.empty()) return refuse("no free name to keep the current progress aside in " + folder);

  // The save's own file: through a link to the file it names, as the store saves it.
  std::string savePath = dataDir_ + "/progress";
  std::error_code ec;
  if (fs::is_symlink(savePath, ec)) {
    fs::path target = fs::canonical(savePath, ec);
    if (!ec && fs::is_regular_file(target, ec)) savePath = target.string();
  }
  if (!replaceFile(savePath, FileProgressStore::serialize(parsed.values), failure))
    return refuse(failure + "; the progress that was to be replaced is also in " + keptAs);
  // The restored save is read by a store of its own, which keeps the game's lock and merge rules.
  std::unique_ptr<FileProgressStore> restored = FileProgressStore::open(dataDir_, log_);
  if (auto* replaced = dynamic_cast<FileProgressStore*>(&slot_.current())) {
    restored->setMergeRules(replaced->mergeRules());
    restored->holdLock(replaced->releaseLock());
  }
  slot_.replace(std::move(restored));
  log_.write("Restore: the progress is now the backup " + backupPath() + "; the one it replaced is kept as " + keptAs);
  return Outcome{true, "Restored; the old progress is kept"};
}

}  // namespace eng
