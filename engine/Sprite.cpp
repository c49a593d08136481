/*
 * Builds image nodes and hands their quads to the renderer. Loads by file name and by PictureName
 * both ask the current Director's texture cache and end in setLoadedTexture, so a failed load, or
 * having no Director, leaves the image, rectangle and size as they were. A successful load resets
 * the rectangle to the whole image, and with it the content size from which draw works out its
 * corners.
 */
#include "engine/Sprite.h"

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/TextureCache.h"

namespace eng {

Sprite::Sprite() { anchorPoint_ = Vec2(0.5f, 0.5f); }

Sprite* Sprite::create(const std::string& imageFile) {
  auto* sprite = new (std::nothrow) Sprite();
  if (!sprite || !sprite->initWithFile(imageFile)) {
    delete sprite;
    return nullptr;
  }
  sprite->autorelease();
  return sprite;
}

Sprite* Sprite::create() { return createAutoreleased<Sprite>(); }

bool Sprite::init() { return true; }

bool Sprite::initWithFile(const std::string& imageFile) { return setTexture(imageFile); }

Sprite* Sprite::create(const PictureName& picture) {
  auto* sprite = new (std::nothrow) Sprite();
  return sprite ? autoreleaseIfInitialised(sprite, sprite->initWithFile(picture)) : nullptr;
}

bool Sprite::initWithFile(const PictureName& picture) {
  Director* director = Director::current();
  return setLoadedTexture(director ? director->getTextureCache().get(picture) : nullptr);
}

bool Sprite::setTexture(const std::string& imageFile) {
  Director* director = Director::current();
  return setLoadedTexture(director ? director->getTextureCache().get(imageFile) : nullptr);
}

bool Sprite::setLoadedTexture(Texture* texture) {
  if (!texture) return false;
  setTexture(texture);
  return true;
}

void Sprite::setTexture(Texture* texture) {
  texture_ = RefPtr<Texture>(texture);
  // A narrower rectangle has to be set after the texture: a 64x32 image resets it to 0, 0, 64, 32.
  // Null keeps the last rectangle and size, so draw then fills that area with flat colour.
  if (texture) setTextureRect(Rect(0, 0, texture->getSize().width, texture->getSize().height));
}

void Sprite::setTextureRect(const Rect& rect) {
  textureRect_ = rect;
  setContentSize(rect.size);
}

void Sprite::draw(Renderer& renderer, const Transform& nodeToWorld, uint8_t opacity, Color3B color) {
  if (opacity == 0 || contentSize_.width <= 0 || contentSize_.height <= 0) return;
  float w = contentSize_.width, h = contentSize_.height;
  Vec2 corners[4] = {nodeToWorld.apply({0, 0}), nodeToWorld.apply({w, 0}), nodeToWorld.apply({0, h}),
                     nodeToWorld.apply({w, h})};
  // Corners run bottom-left, bottom-right, top-left, top-right, so a swap within each pair mirrors
  // the picture and leaves its area unchanged.
  if (flippedX_) {
    std::swap(corners[0], corners[1]);
    std::swap(corners[2], corners[3]);
  }
  Color4B tint{color.r, color.g, color.b, opacity};
  if (texture_) {
    renderer.drawImage(texture_->getId(), textureRect_, corners, tint);
  } else {
    // An image-less sprite is a flat rectangle in its colour.
    renderer.fillQuad(corners, tint);
  }
}

}  // namespace eng
