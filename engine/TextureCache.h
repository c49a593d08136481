#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Ref.h"
#include "engine/Renderer.h"

namespace eng {

class DebugLog;

// A decoded image, shared by every sprite that shows it.
class Texture : public Ref {
 public:
  Texture(std::string name, ImageInfo info) : name_(std::move(name)), info_(info) {}
  const std::string& getName() const { return name_; }
  uint32_t getId() const { return info_.id; }
  int getWidth() const { return info_.width; }
  int getHeight() const { return info_.height; }
  Size getSize() const { return Size(float(info_.width), float(info_.height)); }

 private:
  std::string name_;
  ImageInfo info_;
};

// A picture's name with a number of its own, given once when it is made (a function's static or a
// table's entry), so that a cache finds the picture by that number instead of hashing the name at
// every sprite: a row of islands asks for a few dozen.
class PictureName {
 public:
  PictureName() = default;
  explicit PictureName(std::string name);
  const std::string& name() const { return name_; }
  uint32_t id() const { return id_; }

 private:
  std::string name_;
  uint32_t id_ = 0;  // 0: no number (a default-made name); numbers start at 1
};

// Reads each image file once. Names are relative to the asset folder ("Knight.png"). A name that
// cannot be loaded is logged once and answered with null every time after.
class TextureCache {
 public:
  TextureCache(Renderer& renderer, std::string assetRoot, DebugLog* log);
  ~TextureCache();

  Texture* get(const std::string& name);
  // The same by the name's number: after the first time, one look into a table.
  Texture* get(const PictureName& picture) {
    const uint32_t id = picture.id();
    if (id < byId_.size() && byId_[id]) [[likely]] return byId_[id];
    return getAndNumber(picture);
  }
  // Full path of an asset file (also used for fonts and sounds).
  std::string resolve(const std::string& name) const;
  // The full path of a font file, worked out once per font (every label asks for it), and the name noted
  // as asked.
  const std::string& fontPath(const std::string& fontFile);
  const std::string& assetRoot() const { return assetRoot_; }
  // Every name asked for, and those that could not be loaded: the asset test reads these. The names
  // asked are gathered when asked for (the pictures' and fonts' own tables hold them), not kept in a
  // sorted set of their own as each picture first arrives.
  const std::set<std::string>& namesAsked() const;
  const std::set<std::string>& namesMissing() const { return namesMissing_; }
  void noteMissing(const std::string& name, const char* what);
  void noteAsked(const std::string& name) { otherNamesAsked_.insert(name); }

 private:
  Texture* getAndNumber(const PictureName& picture);
  // resolve, written into a buffer the caller keeps (the pictures' one, reused as each first arrives).
  const std::string& resolveInto(std::string& path, const std::string& name) const;

  Renderer& renderer_;
  std::string assetRoot_;
  DebugLog* log_;
  // Hashed by name: a row of islands asks for a few dozen pictures by name, and a sorted map compared
  // whole strings at every level of its tree.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
  };
  static constexpr size_t kExpectedPictures = 512;  // the game has some three hundred
  std::unordered_map<std::string, RefPtr<Texture>, NameHash, std::equal_to<>> textures_;
  std::unordered_map<std::string, std::string, NameHash, std::equal_to<>> fontPaths_;
  const std::pair<const std::string, std::string>* lastFont_ = nullptr;  // the font asked for last
  std::string picturePath_;  // the path of the picture being loaded
  std::vector<Texture*> byId_;  // by PictureName number; the pictures are held by textures_
  std::set<std::string> otherNamesAsked_;    // asked for through noteAsked
  mutable std::set<std::string> namesAsked_;  // what namesAsked() last gathered
  std::set<std::string> namesMissing_;
};

}  // namespace eng
