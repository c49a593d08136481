#pragma once

#include <SDL.h>

#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "engine/Renderer.h"
#include "engine/backends/sdl/SdlRenderer.h"

namespace eng {
class TextureCache;
}

namespace bench {

// What the engine asked of its renderer in one frame, in order.
struct DrawOp {
  enum class Kind { Image, Text, Triangles, Fill, Quad, PushClip, PopClip };
  Kind kind = Kind::Image;
  uint32_t id = 0;
  eng::Rect rect;  // the image's source pixels, or the filled or clipping rectangle
  eng::Vec2 corners[4];
  eng::Color4B color;
  std::vector<eng::Vertex> vertices;
};

// The SDL renderer with a recorder in front: everything is passed on; while capturing, each draw is
// also written down, and so is every text rendered, so that a plain loop can draw the same.
class CapturingRenderer : public eng::Renderer {
 public:
  explicit CapturingRenderer(eng::SdlRenderer& inner) : inner_(inner) {}

  bool capturing = false;
  std::vector<DrawOp> ops;
  std::map<uint32_t, eng::TextRequest> texts;  // by the text id the inner renderer gave

  bool loadImage(const std::string& path, eng::ImageInfo& out) override { return inner_.loadImage(path, out); }
  void releaseImage(uint32_t id) override { inner_.releaseImage(id); }
  eng::Size measureText(const eng::TextRequest& request) override { return inner_.measureText(request); }
  eng::TextBlock renderText(const eng::TextRequest& request) override;
  void releaseText(uint32_t id) override { inner_.releaseText(id); }
  void beginFrame(eng::Color4B clear) override { inner_.beginFrame(clear); }
  void drawImage(uint32_t id, const eng::Rect& src, const eng::Vec2 corners[4], eng::Color4B tint) override;
  void drawText(uint32_t id, const eng::Vec2 corners[4], eng::Color4B tint) override;
  void drawTriangles(uint32_t id, const eng::Vertex* vertices, int count) override;
  void fillRect(const eng::Rect& rect, eng::Color4B color) override;
  void fillQuad(const eng::Vec2 corners[4], eng::Color4B color) override;
  void pushClip(const eng::Rect& rect) override;
  void popClip() override;
  void endFrame() override { inner_.endFrame(); }
  uint32_t createCanvas() override { return inner_.createCanvas(); }
  void releaseCanvas(uint32_t id) override { inner_.releaseCanvas(id); }
  bool drawIntoCanvas(uint32_t id) override { return inner_.drawIntoCanvas(id); }
  void drawIntoOutput() override { inner_.drawIntoOutput(); }
  bool canvasFits(uint32_t id) const override { return inner_.canvasFits(id); }
  void copyCanvas(uint32_t id) override { inner_.copyCanvas(id); }

 private:
  eng::SdlRenderer& inner_;
};

// The captured picture drawn by a minimal hand-written SDL loop, the cheapest way SDL allows: its
// own textures for the same images and texts, every vertex and rectangle worked out beforehand, one
// clear in the colour of the layer that covers the screen, opaque upright rectangles filled without
// blending, then only SDL's own calls per frame. A picture with a see-through veil over the whole
// screen (an open panel over a still scene) has what lies under it, the veil included, drawn once
// into a render target in the screen's pixel format (screenFormat), and with it what the panel draws
// before its first clipped window (a list that scrolls); each frame copies that unblended and draws
// the rest. The engine's cost over this is the price of the node tree and of whatever the
// engine does that this does not.
class MinimalSdlFrame {
 public:
  MinimalSdlFrame(SDL_Renderer* renderer, eng::Size screen, Uint32 screenFormat, const CapturingRenderer& capture,
                  eng::TextureCache& textures);
  ~MinimalSdlFrame();
  void draw();
  size_t quadCount() const { return quads_; }
  // The steps drawn once into the backdrop; 0 without one.
  size_t backdropSteps() const { return backdrop_ ? firstLiveStep_ : 0; }

 private:
  enum class StepKind { Quad, Copy, ScaledPart, Triangles, OpaqueRect, BlendedRect, Clip };
  // A picture scaled once to the size a quad draws it at, by SDL's own scaling: the frame copies it
  // unscaled (a Copy step) where that gives what SDL's scaled draw gives.
  struct Scaled {
    SDL_Texture* texture = nullptr;
    bool softAlpha = false;  // some texel neither clear nor opaque
    SDL_Rect ink{};          // round the texels that are not clear
    SDL_Rect solid{};        // opaque texels only (may be empty)
  };
  struct Step {
    StepKind kind = StepKind::Quad;
    SDL_Texture* texture = nullptr;
    std::vector<SDL_Vertex> vertices;
    SDL_FRect fill{};
    SDL_Rect rect{};
    SDL_Color color{};
    SDL_Rect clip{};
    bool unblended = false;  // an opaque picture at full strength, copied without blending
    const Scaled* scaled = nullptr;  // a Copy step's picture, scaled once
    SDL_Rect texels{};               // a ScaledPart step's texels (scaled onto `rect`)
  };
  // A triangles step that is a textured upright quad of one colour made a quad step; false if not.
  bool asQuad(Step& step);
  // The Copy step for a quad step, when it can be one: false leaves the quad as it is.
  bool scaleOnce(Step& step, const SDL_Rect& clip);
  SDL_Texture* imageTexture(const std::string& path, Uint32 screenFormat, SDL_Surface*& pixels);
  void drawSteps(size_t from, size_t to);

  SDL_Renderer* renderer_;
  eng::Size screen_;
  Uint32 screenFormat_;
  SDL_Color clear_{0, 0, 0, 255};
  std::vector<Step> steps_;
  std::vector<SDL_Texture*> owned_;
  std::map<std::tuple<SDL_Texture*, int, int, int, int, int, int>, Scaled> scaled_;  // texture, texels, size
  size_t quads_ = 0;
  SDL_Texture* backdrop_ = nullptr;  // the steps before firstLiveStep_, drawn
  size_t firstLiveStep_ = 0;
};

}  // namespace bench
