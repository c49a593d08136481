#include "engine/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/TextureCache.h"

namespace eng {

Label::Label() { anchorPoint_ = Vec2(0.5f, 0.5f); }

Label::~Label() { dropRaster(); }

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize, Size dimensions,
                            TextHAlign hAlign, TextVAlign vAlign) {
  auto* label = new (std::nothrow) Label();
  if (!label || !label->initWithTTF(text, fontFile, fontSize, dimensions, hAlign, vAlign)) {
    delete label;
    return nullptr;
  }
  label->autorelease();
  return label;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, Size dimensions,
                        TextHAlign hAlign, TextVAlign vAlign) {
  fontName_ = fontFile;
  Director* director = Director::current();
  if (director) director->getTextureCache().noteAsked(fontFile);
  request_.fontFile = director ? director->getTextureCache().resolve(fontFile) : fontFile;
  request_.fontSize = fontSize;
  request_.text = text;
  request_.dimensions = dimensions;
  request_.hAlign = hAlign;
  request_.vAlign = vAlign;
  relayout();
  return true;
}

void Label::setString(const std::string& text) {
  if (text == request_.text) return;
  request_.text = text;
  relayout();
}

void Label::setDimensions(float width, float height) {
  request_.dimensions = Size(width, height);
  relayout();
}

void Label::setAlignment(TextHAlign hAlign, TextVAlign vAlign) {
  request_.hAlign = hAlign;
  request_.vAlign = vAlign;
  relayout();
}

void Label::setFontSize(float size) {
  if (size == request_.fontSize) return;
  request_.fontSize = size;
  relayout();
}

Size Label::measureText(float fontSize, float wrapWidth) const {
  Director* director = Director::current();
  if (!director) return Size();
  TextRequest request;
  request.fontFile = request_.fontFile;
  request.fontSize = fontSize;
  request.text = request_.text;
  request.dimensions = Size(wrapWidth, 0);
  return director->getRenderer().measureText(request);
}

void Label::dropRaster() {
  if (raster_.id) {
    if (Director* director = Director::current()) director->getRenderer().releaseText(raster_.id);
  }
  raster_ = TextBlock();
  rasterScale_ = 0;
}

void Label::relayout() {
  dropRaster();
  if (request_.dimensions.width > 0 && request_.dimensions.height > 0) {
    setContentSize(request_.dimensions);
    return;
  }
  Director* director = Director::current();
  setContentSize(director ? director->getRenderer().measureText(request_) : Size());
}

void Label::draw(Renderer& renderer, const Transform& nodeToWorld, uint8_t opacity, Color3B color) {
  uint8_t shownOpacity = static_cast<uint8_t>(opacity * textColor_.a / 255);
  if (shownOpacity == 0 || request_.text.empty() || request_.fontSize <= 0) return;
  // Render at the size the text has on screen, so pixel glyphs stay sharp.
  float scale = std::sqrt(std::fabs(nodeToWorld.a * nodeToWorld.d - nodeToWorld.b * nodeToWorld.c));
  if (scale <= 0) return;
  if (!raster_.id || std::fabs(scale - rasterScale_) > 0.01f * rasterScale_) {
    dropRaster();
    TextRequest scaled = request_;
    scaled.fontSize = request_.fontSize * scale;
    scaled.dimensions = Size(request_.dimensions.width * scale, request_.dimensions.height * scale);
    raster_ = renderer.renderText(scaled);
    rasterScale_ = scale;
    if (!raster_.fontLoaded) {
      if (Director* director = Director::current()) director->getTextureCache().noteMissing(fontName_, "font");
    }
    if (!raster_.id) return;
  }
  // The raster covers the block at its own size; a box label keeps its box.
  float w = raster_.size.width / scale, h = raster_.size.height / scale;
  float x0 = 0, y0 = contentSize_.height - h;
  if (request_.dimensions.width > 0 && request_.dimensions.height > 0) {
    w = contentSize_.width;
    h = contentSize_.height;
    y0 = 0;
  }
  Vec2 corners[4] = {nodeToWorld.apply({x0, y0}), nodeToWorld.apply({x0 + w, y0}),
                     nodeToWorld.apply({x0, y0 + h}), nodeToWorld.apply({x0 + w, y0 + h})};
  if (outlineColor_.a > 0) drawOutline(renderer, corners, scale, shownOpacity);
  Color4B tint{static_cast<uint8_t>(color.r * textColor_.r / 255), static_cast<uint8_t>(color.g * textColor_.g / 255),
               static_cast<uint8_t>(color.b * textColor_.b / 255), shownOpacity};
  renderer.drawText(raster_.id, corners, tint);
}

void Label::drawOutline(Renderer& renderer, const Vec2 corners[4], float scale, uint8_t shownOpacity) {
  // Eight copies around the text, whole screen pixels apart, so a pixel font keeps hard edges.
  const float width = std::max(1.0f, std::round(request_.fontSize * scale / 12.0f));
  const Color4B rim{outlineColor_.r, outlineColor_.g, outlineColor_.b,
                    static_cast<uint8_t>(outlineColor_.a * shownOpacity / 255)};
  constexpr int kDirections[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  for (const auto& direction : kDirections) {
    const Vec2 offset(direction[0] * width, direction[1] * width);
    Vec2 moved[4] = {corners[0] + offset, corners[1] + offset, corners[2] + offset, corners[3] + offset};
    renderer.drawText(raster_.id, moved, rim);
  }
}

}  // namespace eng
