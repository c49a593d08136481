#include "app/SaveFileGuard.h"

#include <sys/stat.h>

#include <filesystem>

namespace app {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSaveName = "progress";

bool sameFile(const fs::path& a, const fs::path& b) {
  struct stat first {}, second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// A save's own name, or that name with a suffix (its lock, temporary and unreadable files).
bool isNamedAfter(const fs::path& file, const fs::path& save) {
  const std::string name = file.filename().string(), saveName = save.filename().string();
  return file.parent_path() == save.parent_path() && (name == saveName || name.rfind(saveName + ".", 0) == 0);
}

}  // namespace

std::string outputClashWithSave(const std::string& output, const std::string& dataDir) {
  std::error_code error;
  const fs::path save = fs::path(dataDir) / kSaveName;
  // The save itself, however it is named (a link, a hard link, a path through "..").
  if (sameFile(output, save)) return output + " is the game's save " + save.string();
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
