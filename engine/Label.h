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
  // A dark rim around the glyphs, so the text reads over anything behind it, about a twelfth of the
  // drawn font size wide (at least one output pixel): baked into the text's raster with the glyphs in
  // their colour, so the label is still one quad. Alpha 0 turns it off.
  void setOutline(Color4B color);
  // The size the label's text would take at this font size, wrapped at wrapWidth (0: one line).
  Size measureText(float fontSize, float wrapWidth) const;
  Color4B getOutline() const { return outlineColor_; }

  void draw(Renderer& renderer, const Transform& nodeToWorld, uint8_t opacity, Color3B color) override;

  // The size text of onScreen pixels is drawn at on a font grid of grid pixels (0: no grid): the
  // largest multiple of half the grid not above it, and never less than one grid; 0 (not drawn)
  // below kSmallestGridShare of a grid.
  static constexpr float kSmallestGridShare = 0.75f;
  static float drawnFontSize(float onScreen, float grid);
  // The space (in the label's own units, centred on its anchor's place) that its text may fill
  // when drawn one step (half a grid) larger than its size asks; a box label's room is its box.
  // Without a room text is never drawn larger than asked.
  void setRoom(Size room);
  Size getRoom() const { return room_; }
  // Where the text was last drawn, in screen pixels, and at which font size in the output's pixels
  // (0 before any draw, or when it was too small to draw).
  const Rect& getDrawnRect() const { return drawnRect_; }
  float getDrawnFontSize() const { return drawnFontSize_; }

 public:
  Label();

 protected:
  void relayout();
  void dropRaster();
  // The drawn size at this on-screen scale: one grid step up when the text still fits its room.
  float drawnFontSize(Renderer& renderer, float scale, float grid) const;

  std::string fontName_;
  TextRequest request_;      // at the label's own size
  TextBlock raster_;         // at the on-screen size
  float rasterScale_ = 0;
  float rasterOutputScale_ = 0;
  Color4B rasterInk_;        // the glyphs' colour an outlined raster was made with
  float drawnFontSize_ = 0;
  Rect drawnRect_;
  Size room_;
  Color4B textColor_{255, 255, 255, 255};
  Color4B outlineColor_{0, 0, 0, 0};
};

}  // namespace eng
