#include "app/SaveFileGuard.h"

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "engine/services/SaveLock.h"

namespace app {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSaveName = "progress";

bool identityOf(const fs::path& path, struct stat& info) { return ::stat(path.c_str(), &info) == 0; }

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool sameFile(const fs::path& a, const fs::path& b) {
  struct stat first {}, second {};
  return identityOf(a, first) && identityOf(b, second) && sameFile(first, second);
}

bool isSaveFileName(const std::string& name) { return name == kSaveName || name.rfind(std::string(kSaveName) + ".", 0) == 0; }

// A save's own name, or that name with a suffix (its lock, temporary and unreadable files).
bool isNamedAfter(const fs::path& file, const fs::path& save) {
  const std::string name = file.filename().string(), saveName = save.filename().string();
  return file.parent_path() == save.parent_path() && (name == saveName || name.rfind(saveName + ".", 0) == 0);
}

// The directories the save's files are in: the data directory and, for a save that is a link,
// the target's directory.
std::vector<fs::path> saveDirectories(const std::string& dataDir) {
  std::vector<fs::path> dirs{fs::path(dataDir)};
  const fs::path target = eng::SaveLock::saveDirectoryOf(dataDir);
  if (!sameFile(target, dirs.front())) dirs.push_back(target);
  return dirs;
}

// The output compared with the save's files as files: a hard link to one of them, or a path to one
// through a bind mount, is caught by device and inode whatever its name.
std::string clashAsFile(const std::string& output, const std::vector<fs::path>& dirs) {
  struct stat out {};
  const bool exists = identityOf(output, out);
  struct stat parent {};
  fs::path outputPath(output);
  const bool parentKnown = identityOf(outputPath.has_parent_path() ? outputPath.parent_path() : fs::path("."), parent);
  for (const fs::path& dir : dirs) {
    std::error_code error;
    if (exists) {
      for (const auto& entry : fs::directory_iterator(dir, error)) {
        struct stat file {};
        if (isSaveFileName(entry.path().filename().string()) && identityOf(entry.path(), file) && sameFile(out, file))
          return output + " is the file " + entry.path().string() + " the game keeps its save in";
      }
    }
    // Not there yet, or a name of its own: one of the save's names in the save's directory,
    // reached another way.
    struct stat directory {};
    if (parentKnown && identityOf(dir, directory) && sameFile(parent, directory) &&
        isSaveFileName(outputPath.filename().string()))
      return output + " is one of the files the game keeps beside its save in " + dir.string();
  }
  return std::string();
}

}  // namespace

std::string outputClashWithSave(const std::string& output, const std::string& dataDir) {
  std::error_code error;
  const fs::path save = fs::path(dataDir) / kSaveName;
  // The save itself, however it is named (a link, a hard link, a path through "..").
  if (sameFile(output, save)) return output + " is the game's save " + save.string();
  if (std::string clash = clashAsFile(output, saveDirectories(dataDir)); !clash.empty()) return clash;
  // A link there leads the save's own writes elsewhere: that target is the save too.
  const fs::path saveTarget = fs::weakly_canonical(save, error);
  const fs::path target = fs::weakly_canonical(output, error);
  if (error) return std::string();
  if (!saveTarget.empty() && target == saveTarget) return output + " is the game's save " + save.string();
  // The files beside the save, existing or not yet.
  const fs::path canonicalSave = fs::weakly_canonical(fs::path(dataDir), error) / kSaveName;
  if (error) return std::string();
  if (isNamedAfter(target, canonicalSave) || (!saveTarget.empty() && isNamedAfter(target, saveTarget)))
    return output + " is one of the files the game keeps beside its save " + save.string();
  return std::string();
}

}  // namespace app
