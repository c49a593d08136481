#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/Renderer.h"

namespace eng {

// A line or box of TrueType text. The text is rendered once and again only when the text, the font,
// the box or the on-screen size changes. Its colour and opacity tint that raster.
class Label : public Node {
 public:
  // dimensions 0 x 0: as wide as the text; otherwise a box the text wraps in.
  static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                              Size dimensions = Size(), TextHAlign hAlign = TextHAlign::Left,
                              TextVAlign vAlign = TextVAlign::Top);
  bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, Size dimensions,
                   TextHAlign hAlign, TextVAlign vAlign);
  ~Label() override;

  void setString(const std::string& text);
  const std::string& getString() const { return request_.text; }
  void setDimensions(float width, float height);
  Size getDimensions() const { return request_.dimensions; }
  void setAlignment(TextHAlign hAlign, TextVAlign vAlign);
  void setHorizontalAlignment(TextHAlign hAlign) { setAlignment(hAlign, request_.vAlign); }
  void setVerticalAlignment(TextVAlign vAlign) { setAlignment(request_.hAlign, vAlign); }
  TextHAlign getHorizontalAlignment() const { return request_.hAlign; }
  TextVAlign getVerticalAlignment() const { return request_.vAlign; }
  void setFontSize(float size);
  float getFontSize() const { return request_.fontSize; }
  // Multiplies the node's own colour and opacity.
  void setTextColor(Color4B color) { textColor_ = color; }
  Color4B getTextColor() const { return textColor_; }
  const std::string& getFontFile() const { return fontName_; }
  // The size the label's text would take at this font size, wrapped at wrapWidth (0: one line).
  Size measureText(float fontSize, float wrapWidth) const;
  // A dark rim around the glyphs, so the text reads over anything behind it: the same raster drawn
  // in the outline colour at small offsets around the text, about a twelfth of the on-screen font
  // size wide (at least one pixel). Alpha 0 turns it off.
  void setOutline(Color4B color) { outlineColor_ = color; }
  Color4B getOutline() const { return outlineColor_; }

  void draw(Renderer& renderer, const Transform& nodeToWorld, uint8_t opacity, Color3B color) override;

 public:
  Label();

 protected:
  void relayout();
  void dropRaster();
  void drawOutline(Renderer& renderer, const Vec2 corners[4], float scale, uint8_t shownOpacity);

  std::string fontName_;
  TextRequest request_;      // at the label's own size
  TextBlock raster_;         // at the on-screen size
  float rasterScale_ = 0;
  Color4B textColor_{255, 255, 255, 255};
  Color4B outlineColor_{0, 0, 0, 0};
};

}  // namespace eng
