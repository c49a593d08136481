#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Letterbox.h"
#include "engine/Renderer.h"
#include "engine/TextMeasureCache.h"
#include "engine/TextOutline.h"
#include "engine/backends/sdl/PrescaledCopies.h"

#include <SDL.h>
#include <SDL_ttf.h>

namespace eng {

class DebugLog;

// The engine's renderer on an SDL_Renderer: PNG images through readPngFile, text through SDL_ttf,
// everything drawn as triangles with SDL_RenderGeometry, pixel art sampled nearest-neighbour.
// It draws either into a window or, with the software renderer, into a surface of its own
// (headless screenshots, byte-identical from run to run).
class SdlRenderer : public Renderer {
 public:
  // Draws into an existing window's renderer (not owned).
  static std::unique_ptr<SdlRenderer> createForRenderer(SDL_Renderer* renderer, Size screen, DebugLog* log);
  // Draws off-screen with the software renderer into a surface of the screen's size.
  static std::unique_ptr<SdlRenderer> createOffscreen(Size screen, DebugLog* log);
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // --- eng::Renderer --------------------------------------------------------------------------
  bool loadImage(const std::string& path, ImageInfo& out) override;
  void releaseImage(uint32_t id) override;
  Rect opaqueArea(uint32_t imageId) const override;
  Size measureText(const TextRequest& request) override;
  TextBlock renderText(const TextRequest& request) override;
  void releaseText(uint32_t id) override;
  void beginFrame(Color4B clearColor) override;
  void drawImage(uint32_t imageId, const Rect& sourcePixels, const Vec2 corners[4], Color4B tint) override;
  void drawText(uint32_t textId, const Vec2 corners[4], Color4B tint) override;
  void drawTriangles(uint32_t imageId, const Vertex* vertices, int count) override;
  void fillRect(const Rect& screenRect, Color4B color) override;
  void fillQuad(const Vec2 corners[4], Color4B color) override;
  void pushClip(const Rect& screenRect) override;
  void popClip() override;
  void endFrame() override;
  uint32_t createCanvas() override;
  void releaseCanvas(uint32_t id) override;
  bool drawIntoCanvas(uint32_t id) override;
  void drawIntoOutput() override;
  bool canvasFits(uint32_t id) const override;
  void copyCanvas(uint32_t id) override;

  // --- the desktop's own --------------------------------------------------------------------
  // Recomputes the letterbox from the output's current pixel size (after a window resize).
  void updateOutputSize();
  const Letterbox& letterbox() const { return letterbox_; }
  float outputScale() const override { return letterbox_.scale > 0 ? letterbox_.scale : 1; }
  // The next frame need be right only inside this part of the screen (screen pixels), rounded out
  // to whole output pixels, for a window that then shows only that part: its clear and a canvas
  // copy are limited to the part, draws that miss it are left out, and what lies outside it is not
  // to be shown. A frame that begins in a canvas (a backdrop being kept) is drawn whole all the
  // same. The output pixels the part covers; none when it is empty or none is given (the next frame
  // is drawn whole).
  std::optional<SDL_Rect> limitNextFrameTo(std::optional<Rect> screenArea);
  // Writes the screen's part of what has been drawn as a PNG; false (with *error) when it cannot.
  bool saveScreenshot(const std::string& path, std::string* error = nullptr);
  SDL_Renderer* sdlRenderer() const { return renderer_; }
  size_t textureCount() const { return textures_.size(); }
  size_t fontCount() const { return fonts_.size(); }
  // The pictures kept scaled to the size they are drawn at (SDL's software renderer only).
  size_t prescaledCopyCount() const { return prescaled_ ? prescaled_->keptCount() : 0; }

 private:
  Size measureUncached(const TextRequest& request);
  SdlRenderer(SDL_Renderer* renderer, SDL_Surface* ownedSurface, Size screen, DebugLog* log);

  struct TextureEntry {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    Rect opaque;  // an image's fully opaque part, in its pixels
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
    int rows = 0;  // the texture's own height: more than `height` for a picture decoded into it
  };
  // A text layout: the lines and the block they make, in raster pixels.
  struct TextLayout {
    std::vector<std::string> lines;
    std::vector<int> lineWidths;
    int width = 0;
    int lineSkip = 0;
    int height = 0;
  };

  TTF_Font* font(const std::string& file, float fontSize);
  // A font file's bytes, mapped into memory once for every size opened from it (as FreeType maps a
  // font it opens by name): null when the file cannot be read.
  const std::pair<const void*, size_t>* fontFile(const std::string& file);
  TextLayout layout(TTF_Font* font, const std::string& text, float boxWidth) const;
  uint32_t addTexture(SDL_Texture* texture, int width, int height);
  const TextureEntry* findTexture(uint32_t id) const;
  void drawQuad(uint32_t id, float u0, float v0, float u1, float v1, const Vec2 corners[4], Color4B tint);
  // Draws the visible part of a whole opaque picture scaled across the edge of the output, with the
  // texels SDL's own scaling of the whole would show there; false when it cannot, and nothing drawn.
  bool drawVisiblePart(const TextureEntry& entry, Vec2 topLeft, Vec2 bottomRight);
  // Draws an upright quad of a picture from its copy scaled to the size drawn, on SDL's software
  // renderer; false when there is none to draw from, and nothing drawn.
  bool drawPrescaled(uint32_t id, const TextureEntry& entry, float u0, float v0, float u1, float v1, Vec2 topLeft,
                     Vec2 bottomRight, SDL_Color tint, SDL_BlendMode blend);
  void applyClip();
  // Clears the output as beginFrame asked, unless the fill about to be drawn covers the screen.
  void clearIfPending(bool screenCovered);
  // An opaque colour over an output rectangle, without blending.
  void fillUnblended(const SDL_Rect& rect, Color4B color);
  // Whether a draw over these output points leaves this frame's part untouched.
  bool missesFrameArea(const Vec2* outputPoints, int count) const;
  void logOnce(const std::string& line);
  // The pixel format of what is drawn into (the window's or the off-screen surface's).
  Uint32 outputFormat() const;
  // Whether that format keeps blue, green, red and one more byte in memory, as decoded images can
  // be turned into by swapping two bytes.
  bool bgrxOutput() const;

  SDL_Renderer* renderer_;
  SDL_Surface* ownedSurface_;  // the off-screen target, when there is one
  Letterbox letterbox_;
  DebugLog* log_;
  bool ownsRenderer_;
  bool software_ = false;  // SDL's software renderer (whose scaled copies drawVisiblePart follows)
  uint32_t nextId_ = 1;
  std::unordered_map<uint32_t, TextureEntry> textures_;
  std::unique_ptr<PrescaledCopies> prescaled_;  // on SDL's software renderer
  // A canvas: a render target texture of the output's size, made when first drawn into.
  struct Canvas {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    bool filled = false;
  };
  std::unordered_map<uint32_t, Canvas> canvases_;
  bool drawingIntoCanvas_ = false;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;  // null: the file could not be opened
  std::map<std::string, std::pair<const void*, size_t>> fontFiles_;  // mapped; {null, 0}: unreadable
  TextMeasureCache measured_;
  std::vector<Rect> clipStack_;  // output pixels, each inside the one below
  bool clippedAway_ = false;     // the current clip is empty: nothing is drawn
  SDL_Rect clipRect_{};          // the clip SDL was last given (output pixels)
  int outputW_ = 0, outputH_ = 0;  // the output's size when the frame began
  bool clearPending_ = false;    // beginFrame's clear, not yet done
  Color4B clearColor_;
  SDL_Rect screenPixels_{};      // the screen in output pixels
  std::optional<SDL_Rect> nextFrameArea_;  // where the next frame may stay, in output pixels
  std::optional<SDL_Rect> frameArea_;      // this frame's part, when it is drawn only there
  // Whether a clip leaves the pixels inside it as they are drawn without it: on a GPU the scissor
  // does; SDL's software renderer starts a clipped scaled picture's sampling elsewhere (a row or a
  // column at the clip's edge can differ), so a frame's part is not clipped there, only its misses
  // are left out.
  bool clipsExactly_ = false;
  bool barsShow_ = false;        // the screen leaves part of the output to the bars
  std::vector<SDL_Vertex> vertexScratch_;  // reused every draw: no allocation per frame
  std::vector<uint8_t> coverageScratch_;   // an outlined text's glyphs, then its baked raster
  OutlinedRaster outlineScratch_;
  std::vector<std::string> logged_;
  bool ttfStarted_ = false;
};

}  // namespace eng
