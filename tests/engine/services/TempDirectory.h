/*
 * Gives a test a directory of its own, which lasts as long as the object, and two helpers that
 * read and write whole files. Both work in binary mode, so text comes back byte for byte.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A fresh directory under /tmp for one test, removed with everything in it at the end.
class TempDirectory {
 public:
  TempDirectory() {
    // mkdtemp() replaces the six X's in place, so it needs a string it can write to.
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnwold-services-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDirectory() {
    // Taking an error code keeps remove_all() from throwing on a file system error, which in a
    // destructor would end the program.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the directory while the other object still uses it.
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A file that cannot be opened reads as an empty string.
inline std::string readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeWholeFile(const std::filesystem::path& path, const std::string& text) {
  // The stream is closed on return, so the caller can read or run the file straight away.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}
