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
  request_.fontFile = director ? director->getTextureCache().fontPath(fontFile) : fontFile;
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

void Label::setOutline(Color4B color) {
  if (color == outlineColor_) return;
  outlineColor_ = color;
  dropRaster();  // the rim is part of the raster
}

void Label::setRoom(Size room) {
  room_ = room;
  dropRaster();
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

float Label::drawnFontSize(float onScreen, float grid) {
  if (grid <= 0) return onScreen;
  // Text shrunk far below one grid (a sinking island's numbers) is not drawn: it could not show
  // whole, and at a whole grid it would stand far out of what shrinks with it.
  if (onScreen < kSmallestGridShare * grid) return 0;
  // Half grids: at one and a half grids every pixel of the font is one or two pixels wide, none lost
  // and no two merged. A hair of slack, so that a size worked out as 2 x 8 from fractions counts as 16.
  const float step = 0.5f * grid;
  return std::max(grid, std::floor(onScreen / step + 1e-3f) * step);
}

float Label::drawnFontSize(Renderer& renderer, float scale, float grid) const {
  const float onScreen = request_.fontSize * scale;
  const float below = drawnFontSize(onScreen, grid);
  const bool boxed = request_.dimensions.width > 0 && request_.dimensions.height > 0;
  const Size room = boxed ? request_.dimensions : room_;
  if (below <= 0 || below >= onScreen || room.width <= 0 || room.height <= 0) return below;
  // The text takes the next step up while it still fits its room (wrapped, in a box).
  const float above = below + 0.5f * grid;
  TextRequest larger = request_;
  larger.fontSize = above / scale;
  larger.dimensions = Size(boxed ? request_.dimensions.width : 0, 0);
  const Size needed = renderer.measureText(larger);
  return needed.width <= room.width && needed.height <= room.height ? above : below;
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
  // The grid counts the pixels the text is rasterised in: the output's, in a letterboxed window.
  const float output = renderer.outputScale();
  if (!raster_.id || inkChanged || std::fabs(scale - rasterScale_) > 0.01f * rasterScale_ ||
      output != rasterOutputScale_) {
    dropRaster();
    Director* director = Director::current();
    const float grid = director ? director->getTextPixelGrid() : 0;
    TextRequest scaled = request_;
    drawnFontSize_ = drawnFontSize(renderer, scale * output, grid);
    drawnRect_ = Rect();
    if (drawnFontSize_ <= 0) return;
    scaled.fontSize = drawnFontSize_ / output;
    scaled.dimensions = Size(request_.dimensions.width * scale, request_.dimensions.height * scale);
    if (outlined) {
      // About a twelfth of the drawn font size, in whole output pixels, so a pixel font keeps hard edges.
      scaled.outlineWidth = std::max(1.0f, std::round(drawnFontSize_ / 12.0f)) / output;
      scaled.inkColor = ink;
      scaled.outlineColor = outlineColor_;
    }
    raster_ = renderer.renderText(scaled);
    rasterScale_ = scale;
    rasterOutputScale_ = output;
    rasterInk_ = outlined ? ink : Color4B{};
    if (!raster_.fontLoaded) {
      if (director) director->getTextureCache().noteMissing(fontName_, "font");
    }
    if (!raster_.id) return;
  }
  // The raster covers the block at its own size, placed in the label's box as its anchor stands
  // (text drawn a little smaller than measured keeps its centre, or its left or right edge); a box
  // label keeps its box.
  float w = raster_.size.width / scale, h = raster_.size.height / scale;
  float x0 = anchorPoint_.x * (contentSize_.width - w), y0 = anchorPoint_.y * (contentSize_.height - h);
  if (request_.dimensions.width > 0 && request_.dimensions.height > 0) {
    w = contentSize_.width;
    h = contentSize_.height;
    x0 = 0;
    y0 = 0;
  }
  Vec2 corners[4] = {nodeToWorld.apply({x0, y0}), nodeToWorld.apply({x0 + w, y0}),
                     nodeToWorld.apply({x0, y0 + h}), nodeToWorld.apply({x0 + w, y0 + h})};
  // The raster is drawn pixel for pixel: from a corner between two output pixels nearest sampling
  // would double some of its columns and drop others (a letter's stem), so it starts on a whole one.
  const Vec2 onOutput(corners[0].x * output, corners[0].y * output);
  const Vec2 shift((std::round(onOutput.x) - onOutput.x) / output, (std::round(onOutput.y) - onOutput.y) / output);
  for (Vec2& corner : corners) corner = corner + shift;
  drawnRect_ = Rect(std::min({corners[0].x, corners[1].x, corners[2].x, corners[3].x}),
                    std::min({corners[0].y, corners[1].y, corners[2].y, corners[3].y}), 0, 0);
  drawnRect_.size = Size(std::max({corners[0].x, corners[1].x, corners[2].x, corners[3].x}) - drawnRect_.origin.x,
                         std::max({corners[0].y, corners[1].y, corners[2].y, corners[3].y}) - drawnRect_.origin.y);
  if (raster_.margin > 0) {
    // A baked rim reaches past the block on every side, by whole output pixels.
    const float m = raster_.margin / scale;
    Vec2 rimmed[4] = {nodeToWorld.apply({x0 - m, y0 - m}), nodeToWorld.apply({x0 + w + m, y0 - m}),
                      nodeToWorld.apply({x0 - m, y0 + h + m}), nodeToWorld.apply({x0 + w + m, y0 + h + m})};
    for (Vec2& corner : rimmed) corner = corner + shift;
    std::copy(rimmed, rimmed + 4, corners);
  }
  const Color4B tint = outlined ? Color4B{255, 255, 255, shownOpacity} : Color4B{ink.r, ink.g, ink.b, shownOpacity};
  renderer.drawText(raster_.id, corners, tint);
}

}  // namespace eng
