#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/TextureCache.h"

namespace eng {

class Texture;

// A node showing an image (or part of one). Its content size is the image's pixel size; an image-less
// sprite with a texture rectangle has that rectangle's size and draws a flat rectangle in its colour.
class Sprite : public Node {
 public:
  static Sprite* create(const std::string& imageFile);
  // An image-less sprite (give it a size with setTextureRect).
  static Sprite* create();
  bool initWithFile(const std::string& imageFile);
  // The same, for a picture the caller names once (see PictureName).
  static Sprite* create(const PictureName& picture);
  bool initWithFile(const PictureName& picture);
  bool init() override;

  // Replaces the image; the content size becomes the new image's size. False when it cannot load.
  bool setTexture(const std::string& imageFile);
  void setTexture(Texture* texture);
  Texture* getTexture() const { return texture_.get(); }
  // The part of the image shown, in image pixels from its top-left; also the content size.
  void setTextureRect(const Rect& rect);
  const Rect& getTextureRect() const { return textureRect_; }
  void setFlippedX(bool flipped) { flippedX_ = flipped; }
  bool isFlippedX() const { return flippedX_; }

  void draw(Renderer& renderer, const Transform& nodeToWorld, uint8_t opacity, Color3B color) override;

 public:
  Sprite();

 protected:
  RefPtr<Texture> texture_;
  Rect textureRect_;
  bool flippedX_ = false;

 private:
  // setTexture(texture) for a picture the cache could load; false for none.
  bool setLoadedTexture(Texture* texture);
};

}  // namespace eng
