#include "engine/TextureCache.h"

#include <atomic>

#include "engine/Services.h"

namespace eng {

namespace {
std::atomic<uint32_t> nextPictureNumber{1};
}  // namespace

PictureName::PictureName(std::string name) : name_(std::move(name)), id_(nextPictureNumber++) {}

TextureCache::TextureCache(Renderer& renderer, std::string assetRoot, DebugLog* log)
    : renderer_(renderer), assetRoot_(std::move(assetRoot)), log_(log) {
  textures_.reserve(kExpectedPictures);  // grown once, not rehashed as a game's pictures arrive
}

TextureCache::~TextureCache() {
  for (auto& [name, texture] : textures_)
    if (texture && texture->getId()) renderer_.releaseImage(texture->getId());
}

std::string TextureCache::resolve(const std::string& name) const {
  std::string path;
  resolveInto(path, name);
  return path;
}

const std::string& TextureCache::resolveInto(std::string& path, const std::string& name) const {
  if (name.empty() || name.front() == '/' || assetRoot_.empty()) return path = name;
  path.reserve(assetRoot_.size() + 1 + name.size());
  path.assign(assetRoot_).append(1, '/').append(name);
  return path;
}

const std::set<std::string>& TextureCache::namesAsked() const {
  namesAsked_ = otherNamesAsked_;
  for (const auto& entry : textures_) namesAsked_.insert(entry.first);
  for (const auto& entry : fontPaths_) namesAsked_.insert(entry.first);
  return namesAsked_;
}

const std::string& TextureCache::fontPath(const std::string& fontFile) {
  // Labels come in runs of one font (a row's bars, a panel's lines): the last one is compared first,
  // which costs less than hashing the name. The table's entries stay where they are as it grows.
  if (lastFont_ && lastFont_->first == fontFile) return lastFont_->second;
  auto it = fontPaths_.find(fontFile);
  if (it == fontPaths_.end()) it = fontPaths_.emplace(fontFile, resolve(fontFile)).first;
  lastFont_ = &*it;
  return it->second;
}

void TextureCache::noteMissing(const std::string& name, const char* what) {
  if (namesMissing_.insert(name).second && log_)
    log_->write(std::string("Missing ") + what + " \"" + name + "\" (looked in " + resolve(name) + ")");
}

Texture* TextureCache::get(const std::string& name) {
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second.get();
  ImageInfo info;
  if (name.empty() || !renderer_.loadImage(resolveInto(picturePath_, name), info)) {
    noteMissing(name, "image");
    textures_.emplace(name, RefPtr<Texture>());
    return nullptr;
  }
  auto* texture = new Texture(name, info);
  textures_.emplace(name, RefPtr<Texture>(texture));
  texture->release();  // the cache's handle holds it
  return texture;
}

Texture* TextureCache::getAndNumber(const PictureName& picture) {
  Texture* texture = get(picture.name());
  // A missing picture is not numbered: it is looked up (and answered null) by its name each time.
  if (texture && picture.id() != 0) {
    if (picture.id() >= byId_.size()) byId_.resize(picture.id() + 1, nullptr);
    byId_[picture.id()] = texture;
  }
  return texture;
}

}  // namespace eng
