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

void Label::setOutline(Color4B color) {
  if (color == outlineColor_) return;
  outlineColor_ = color;
  dropRaster();  // the rim is part of the raster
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
  const Color4B ink{static_cast<uint8_t>(color.r * textColor_.r / 255), static_cast<uint8_t>(color.g * textColor_.g / 255),
                    static_cast<uint8_t>(color.b * textColor_.b / 255), 255};
  const bool outlined = outlineColor_.a > 0;
  // An outlined raster holds its colours (the rim is not the text's tint); a plain one is white.
  const bool inkChanged = outlined && !(ink == rasterInk_);
  if (!raster_.id || inkChanged || std::fabs(scale - rasterScale_) > 0.01f * rasterScale_) {
    dropRaster();
    TextRequest scaled = request_;
    scaled.fontSize = request_.fontSize * scale;
    scaled.dimensions = Size(request_.dimensions.width * scale, request_.dimensions.height * scale);
    if (outlined) {
      // About a twelfth of the on-screen font size, in whole screen pixels, so a pixel font keeps hard edges.
      scaled.outlineWidth = std::max(1.0f, std::round(scaled.fontSize / 12.0f));
      scaled.inkColor = ink;
      scaled.outlineColor = outlineColor_;
    }
    raster_ = renderer.renderText(scaled);
    rasterScale_ = scale;
    rasterInk_ = outlined ? ink : Color4B{};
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
  // A baked rim reaches past the block on every side.
  const float m = raster_.margin / scale;
  x0 -= m;
  y0 -= m;
  w += 2 * m;
  h += 2 * m;
  Vec2 corners[4] = {nodeToWorld.apply({x0, y0}), nodeToWorld.apply({x0 + w, y0}),
                     nodeToWorld.apply({x0, y0 + h}), nodeToWorld.apply({x0 + w, y0 + h})};
  const Color4B tint = outlined ? Color4B{255, 255, 255, shownOpacity} : Color4B{ink.r, ink.g, ink.b, shownOpacity};
  renderer.drawText(raster_.id, corners, tint);
}

}  // namespace eng
