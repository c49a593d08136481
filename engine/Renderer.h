#pragma once

#include <cstdint>
#include <string>

#include "engine/Types.h"

// What a backend does for the engine: decode images, lay out and rasterise text, and draw
// textured or coloured triangles. Screen coordinates: pixels, origin bottom-left, y up.
namespace eng {

struct ImageInfo {
  uint32_t id = 0;  // backend handle; 0 = nothing to draw (headless)
  int width = 0;
  int height = 0;
};

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

struct TextRequest {
  std::string fontFile;   // path as resolved by the texture cache
  float fontSize = 12;    // pixel size of the raster
  std::string text;
  Size dimensions;        // 0 x 0: one block as wide as the text; otherwise a box with wrapping
  TextHAlign hAlign = TextHAlign::Left;
  TextVAlign vAlign = TextVAlign::Top;
  // A rim around the glyphs, outlineWidth pixels wide, baked into the raster with the glyphs in
  // inkColor, so that one quad draws both (drawn with a white tint). Width 0: white glyphs alone,
  // for the tint to colour. Rasterising only: measuring ignores these.
  float outlineWidth = 0;
  Color4B inkColor{255, 255, 255, 255};
  Color4B outlineColor{0, 0, 0, 0};
};

struct TextBlock {
  uint32_t id = 0;   // backend handle of the rendered text; 0 = nothing to draw
  Size size;         // pixel size of the block
  float margin = 0;  // the raster reaches this far (pixels) past the block on every side: its rim
  bool fontLoaded = true;
};

struct Vertex {
  Vec2 position;     // screen pixels
  Vec2 texCoord;     // 0..1 across the image, (0, 0) top-left of the image
  Color4B color;
};

class Renderer {
 public:
  virtual ~Renderer() = default;

  // --- resources ------------------------------------------------------------------------------
  // Decodes an image file; false when it cannot be read.
  virtual bool loadImage(const std::string& path, ImageInfo& out) = 0;
  virtual void releaseImage(uint32_t /*id*/) {}
  // The part of a loaded image every pixel of which is fully opaque (image pixels from its top-left),
  // so that what a frame draws under it is known to be hidden; empty when unknown.
  virtual Rect opaqueArea(uint32_t /*imageId*/) const { return Rect(); }
  // The size the text takes at the request's font size, without rasterising it.
  virtual Size measureText(const TextRequest& request) = 0;
  virtual TextBlock renderText(const TextRequest& request) = 0;
  virtual void releaseText(uint32_t /*id*/) {}
  // Output pixels per screen pixel (a letterboxed window or page draws the screen larger or
  // smaller): text is rasterised at its size times this.
  virtual float outputScale() const { return 1; }

  // --- a frame ---------------------------------------------------------------------------------
  // The colour of the bars around the screen where the output is larger than it (a letterboxed
  // window or page): the game's to choose; black until it does.
  void setBarColor(Color4B color) { barColor_ = color; }
  Color4B barColor() const { return barColor_; }
  virtual void beginFrame(Color4B /*clearColor*/) {}
  // A textured quad: corners bottom-left, bottom-right, top-left, top-right; source rectangle in
  // image pixels with (0, 0) at the image's top-left.
  virtual void drawImage(uint32_t imageId, const Rect& sourcePixels, const Vec2 corners[4], Color4B tint) = 0;
  virtual void drawText(uint32_t textId, const Vec2 corners[4], Color4B tint) = 0;
  // Triangles (count a multiple of 3), textured with imageId, or flat-coloured when imageId is 0.
  virtual void drawTriangles(uint32_t imageId, const Vertex* vertices, int count) = 0;
  virtual void fillRect(const Rect& screenRect, Color4B color) = 0;
  // A flat-coloured quad, corners as drawImage's (a colour layer, an image-less sprite): the same
  // pixels as the two triangles it is made of, which is how it is drawn unless a backend knows better.
  virtual void fillQuad(const Vec2 corners[4], Color4B color) {
    Vertex v[6] = {{corners[0], {}, color}, {corners[1], {}, color}, {corners[2], {}, color},
                   {corners[1], {}, color}, {corners[3], {}, color}, {corners[2], {}, color}};
    drawTriangles(0, v, 6);
  }
  // Nested clipping rectangles in screen pixels.
  virtual void pushClip(const Rect& screenRect) = 0;
  virtual void popClip() = 0;
  virtual void endFrame() {}

  // --- canvases: pictures of the output's size kept from frame to frame (render targets) --------
  // A backend without them keeps the defaults, and every frame is drawn whole.
  // A new canvas, empty until drawn into; 0 when the backend keeps none.
  virtual uint32_t createCanvas() { return 0; }
  virtual void releaseCanvas(uint32_t /*id*/) {}
  // Until drawIntoOutput(), what is drawn (beginFrame's clear and the bars included) goes into the
  // canvas, which takes the output's current size; false when it cannot, and drawing stays put.
  virtual bool drawIntoCanvas(uint32_t /*id*/) { return false; }
  virtual void drawIntoOutput() {}
  // True when the canvas holds a picture of the output's current size.
  virtual bool canvasFits(uint32_t /*id*/) const { return false; }
  // Paints the whole output with the canvas, unblended: its pixels as they are, the bars too.
  virtual void copyCanvas(uint32_t /*id*/) {}
  // Said while a frame is drawn by a node before which the picture may hold still while it is shown
  // (a panel's veil over the paused world, a list that scrolls): what was drawn so far may be kept
  // in a canvas (engine/BackdropCache.h). Drawing renderers ignore it.
  virtual void backdropEndsHere() {}
  // Said by the node in whose visit a kept backdrop ends, when the walk left out everything drawn
  // before that node (Node::DrawState's resume path): the marks said from here on are counted from it.
  virtual void walkResumesHere() {}

  // Numbers of draw calls made in the current frame, for tests and benchmarks.
  uint32_t drawCallsThisFrame = 0;

 private:
  Color4B barColor_{0, 0, 0, 255};
};

}  // namespace eng
