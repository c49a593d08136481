#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Letterbox.h"
#include "engine/Renderer.h"
#include "engine/TextMeasureCache.h"
#include "engine/TextOutline.h"
#include "engine/backends/web/AtlasPacker.h"
#include "engine/backends/web/PixelFont.h"

namespace eng {

class DebugLog;

// The engine's renderer on WebGL 1 (GLES 2): images decoded by stb_image, text drawn from the
// game's TrueType font by PixelFont, pixel art sampled nearest-neighbour. Images and text rasters
// share atlas pages (made as they fill, each with a white patch for flat colours), each picture
// with a one-pixel border of its own edge pixels so that nothing of a neighbour is ever sampled;
// what is too large for a page gets a texture of its own. A frame's quads and triangles are
// gathered into one vertex array (cut to their clip rectangles on the way, so a clip does not split
// it), uploaded once at the end of the frame and drawn in runs that share a texture: one draw call
// a frame, or a few where a picture with a texture of its own splits it, and no allocation once
// warmed up. Needs a current WebGL context; the canvas's pixel size is the output size.
class WebRenderer : public Renderer {
 public:
  static constexpr int kAtlasPageSize = 2048;  // 16 MB a page; a second comes only when one is full

  // Null (with a log line) when the GL objects cannot be made. atlasPageSize 0: every picture in a
  // texture of its own, every clip a scissor box starting runs of its own and a colour over the
  // whole screen drawn as a quad (the way it was drawn before the atlas, which the benchmark
  // compares with).
  static std::unique_ptr<WebRenderer> create(Size screen, int outputWidth, int outputHeight, DebugLog* log,
                                             int atlasPageSize = kAtlasPageSize);
  ~WebRenderer() override;
  WebRenderer(const WebRenderer&) = delete;
  WebRenderer& operator=(const WebRenderer&) = delete;

  // --- eng::Renderer --------------------------------------------------------------------------
  bool loadImage(const std::string& path, ImageInfo& out) override;
  void releaseImage(uint32_t id) override;
  Rect opaqueArea(uint32_t imageId) const override;
  Size measureText(const TextRequest& request) override;
  TextBlock renderText(const TextRequest& request) override;
  void releaseText(uint32_t id) override { releaseImage(id); }
  void beginFrame(Color4B clearColor) override;
  void drawImage(uint32_t imageId, const Rect& sourcePixels, const Vec2 corners[4], Color4B tint) override;
  void drawText(uint32_t textId, const Vec2 corners[4], Color4B tint) override;
  void drawTriangles(uint32_t imageId, const Vertex* vertices, int count) override;
  void fillRect(const Rect& screenRect, Color4B color) override;
  void fillQuad(const Vec2 corners[4], Color4B color) override;
  void pushClip(const Rect& screenRect) override;
  void popClip() override;
  void endFrame() override;

  // --- the browser's own ----------------------------------------------------------------------
  // The canvas changed its pixel size (a resize, a rotation): the screen keeps its size, letterboxed.
  void setOutputSize(int width, int height);
  const Letterbox& letterbox() const { return letterbox_; }
  float outputScale() const override { return letterbox_.scale > 0 ? letterbox_.scale : 1; }
  // Draws what was gathered since the last flush (endFrame does too): what is drawn over the
  // finished frame (the ad card) needs one more.
  void flush();
  // Images from memory (a decoded PNG's RGBA rows, top row first).
  uint32_t addRgbaTexture(const uint8_t* rgba, int width, int height);

 private:
  WebRenderer(Size screen, DebugLog* log);
  bool initialiseGl(int atlasPageSize);

  // Texture coordinates go to the shader as the picture's own texel coordinates plus where the
  // picture sits in its texture: the shader floors the former, so which texel a pixel centre takes
  // does not depend on where the picture was packed.
  struct GpuVertex {
    float x, y;                 // output pixels
    float u, v;                 // texels across the picture
    uint16_t originX, originY;  // the picture's top-left texel in its texture
    uint8_t r, g, b, a;
  };
  // Where a quad or shape samples: the texture, its size and the picture's top-left texel in it.
  struct Sampling {
    uint32_t texture = 0;  // GL name
    float width = 1, height = 1;
    uint16_t originX = 0, originY = 0;
  };
  struct ScissorBox {
    int x = 0, y = 0, width = 0, height = 0;  // output pixels, top-left origin
    bool operator==(const ScissorBox&) const = default;
  };
  // A run of triangles with one texture and one clip.
  struct Batch {
    uint32_t texture = 0;  // GL name
    float textureWidth = 1, textureHeight = 1;
    ScissorBox scissor;
    int first = 0;
    int count = 0;
  };
  struct TextureEntry {
    uint32_t glName = 0;  // an atlas page's texture, or the picture's own
    int width = 0;
    int height = 0;
    Rect opaque;     // an image's fully opaque part, in its pixels
    int page = -1;   // the atlas page it is on; -1: a texture of its own
    AtlasPacker::Slot slot;  // its place on the page, border included
    // The picture's top-left pixel corner in its texture, and the texture's size, in pixels.
    uint16_t originX = 0, originY = 0;
    float textureWidth = 1, textureHeight = 1;
    Sampling sampling() const { return Sampling{glName, textureWidth, textureHeight, originX, originY}; }
  };
  struct AtlasPage {
    uint32_t glName = 0;
    AtlasPacker packer;
    uint16_t whiteX = 0, whiteY = 0;  // its white patch's top-left texel
  };

  const TextureEntry* findTexture(uint32_t id) const;
  // Puts the picture on an atlas page (opening one when all are full); false when it is too large
  // for a page or there is no atlas.
  bool placeInAtlas(const uint8_t* rgba, int width, int height, TextureEntry& entry);
  // A new picture's id: on an atlas page when mayShare and there is room, else a texture of its own.
  uint32_t addPicture(const uint8_t* rgba, int width, int height, bool mayShare);
  // Text rasters up to a size share pages; a wrapped text box larger than that gets its own.
  static bool textMayShare(int width, int height);
  AtlasPage* openAtlasPage();
  // Flat colours sample a white texel of the texture the current run uses, so they do not split it:
  // that texture, and in `texel` a texel coordinate inside its white patch.
  Sampling whiteTexel(float& texel) const;
  // An opaque upright colour over the whole screen hides everything drawn before it: what was
  // gathered is dropped and the screen cleared in its colour instead (no pixel shaded). False when
  // the colour is not such a fill.
  bool clearInstead(const Vec2 corners[4], Color4B color);
  // Starts a new run unless the last one has the same texture and clip.
  void useBatch(const Sampling& sampling);
  void addQuad(const Sampling& sampling, float u0, float v0, float u1, float v1, const Vec2 corners[4],
               Color4B tint);
  void addVertex(Vec2 screenPoint, float u, float v, const Sampling& sampling, Color4B c);
  // The triangles added from `first` on join the current run: cut to the clip first when runs
  // keep the screen's box.
  void finishShape(size_t first);
  void cutToClip(size_t first);
  PixelFont* font(const std::string& file);
  Size measureUncached(const TextRequest& request);
  void logOnce(const std::string& line);

  Letterbox letterbox_;
  int outputWidth_ = 0;
  int outputHeight_ = 0;
  DebugLog* log_;
  uint32_t program_ = 0;
  uint32_t vertexBuffer_ = 0;
  size_t vertexBufferCapacity_ = 0;  // vertices the GL buffer holds
  int projectionUniform_ = -1;
  int textureSizeUniform_ = -1;
  uint32_t whiteTexture_ = 0;
  int atlasPageSize_ = 0;
  std::vector<AtlasPage> atlasPages_;
  std::vector<uint8_t> uploadScratch_;  // a picture with its border, for the atlas
  std::vector<GpuVertex> clipScratch_;  // a shape's triangles before they are cut to the clip
  uint32_t nextId_ = 1;
  std::unordered_map<uint32_t, TextureEntry> textures_;
  std::map<std::string, std::unique_ptr<PixelFont>> fonts_;  // null: the file could not be read
  TextMeasureCache measured_;
  std::vector<GpuVertex> vertices_;
  std::vector<Batch> batches_;
  std::vector<ScissorBox> clipStack_;
  bool clippedAway_ = false;
  std::vector<uint8_t> textScratch_;
  std::vector<uint8_t> rgbaScratch_;
  OutlinedRaster outlineScratch_;  // an outlined text's raster with its rim
  std::vector<std::string> logged_;
};

}  // namespace eng
