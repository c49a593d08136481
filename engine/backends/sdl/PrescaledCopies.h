#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <SDL.h>

namespace eng {

// SDL's software renderer scales a picture drawn at another size than its own pixel by pixel at
// every draw, blending each pixel in its generic scaling blitter: at 1440x3200 most of a busy frame.
// A copy of the picture scaled once to the size it is drawn at, by SDL's own scaling (so its pixels
// are the ones SDL would pick), turns each later draw at that size into an unscaled copy, which SDL
// copies or blends a row at a time. A copy is made when a picture asked for at a size in one frame
// is asked for at that size again in the next (a moving picture keeps its copy; one that grows or
// shrinks each frame never gets one), and let go once a frame passes without it.
class PrescaledCopies {
 public:
  // The copy SDL's software renderer makes of an upright textured quad drawn with SDL_RenderGeometry:
  // from these texels onto these output pixels.
  struct QuadCopy {
    SDL_Rect source{};
    SDL_Rect drawn{};
  };

  // `outputFormat`: the pixel format drawn into; `byteBudget`: the most the kept copies may take.
  static std::unique_ptr<PrescaledCopies> create(SDL_Renderer* renderer, Uint32 outputFormat, size_t byteBudget);
  ~PrescaledCopies();
  PrescaledCopies(const PrescaledCopies&) = delete;
  PrescaledCopies& operator=(const PrescaledCopies&) = delete;

  // The texels and output pixels of a quad from texture coordinates (u0, v0) to (u1, v1) of a
  // texture of `textureW` x `textureH` texels onto the output rectangle from (left, top) to (right,
  // bottom), as SDL works them out (its float products, then cut towards zero); none when a texel
  // edge does not fall beyond doubt on a whole texel, or the quad is mirrored or empty.
  static std::optional<QuadCopy> quadCopy(int textureW, int textureH, float u0, float v0, float u1, float v1,
                                          float left, float top, float right, float bottom);

  // Draws `copy` of `texture` (picture `pictureId`) tinted and blended as asked, from a copy scaled
  // to its size, and true; false when there is none (yet) or it would not give SDL's own pixels (a
  // clip cutting a scaled copy inside the output, a see-through edge blended another way): the
  // caller then draws it as before. `clip` is the renderer's clip rectangle, `outputW` x `outputH`
  // the size of what is drawn into. `targetChanged` is set when the render target was switched to
  // make a copy and back: the caller sets its viewport and clip again.
  bool draw(uint32_t pictureId, SDL_Texture* texture, const QuadCopy& copy, SDL_Color tint, SDL_BlendMode blend,
            const SDL_Rect& clip, int outputW, int outputH, bool& targetChanged);
  // A frame is over: copies not drawn in it are let go.
  void endFrame();
  // The picture is gone: so are its copies.
  void forget(uint32_t pictureId);
  size_t keptBytes() const { return keptBytes_; }
  size_t keptCount() const;

 private:
  PrescaledCopies(SDL_Renderer* renderer, Uint32 outputFormat, size_t byteBudget)
      : renderer_(renderer), outputFormat_(outputFormat), byteBudget_(byteBudget) {}

  struct Copy {
    SDL_Rect source{};
    int width = 0, height = 0;
    SDL_Texture* texture = nullptr;  // null: asked for once, not made yet (or could not be made)
    bool seeThroughEdge = false;     // some texel is neither clear nor opaque
    SDL_Rect ink{};                  // round every texel that is not clear (in the copy's pixels)
    SDL_Rect core{};                 // wholly opaque, inside `ink`; may be empty
    bool failed = false;             // could not be made: not tried again while it is asked for
    uint64_t firstFrame = 0;  // when it was first asked for
    uint64_t lastFrame = 0;
  };
  // SDL's own scaled draw of the picture's ink alone (`ink` in the drawn pixels), from the span of
  // texels whose scaling picks there what the whole draw picks; false when there is no such span.
  bool scaleInk(SDL_Texture* texture, const QuadCopy& quad, const SDL_Rect& ink);
  // Blends the copy's `part` (its own pixels) onto the output at the copy's place `drawn`.
  void copyPart(SDL_Texture* texture, const SDL_Rect& part, const SDL_Rect& drawn);
  // The copy's texels scaled into a new texture in `format` (the render target switched to it and
  // back), read back into readBack_ when asked; null when it cannot be made.
  SDL_Texture* scaledCopy(SDL_Texture* texture, const Copy& copy, Uint32 format, bool readBack);
  // An opaque block of the copy just read back, made of long rows (copied a row at a time); empty
  // when the middle lets anything through.
  SDL_Rect opaqueRows(int width, int height) const;
  // Makes the copy's texture (the render target switched to it and back); false when it cannot.
  bool make(SDL_Texture* texture, Copy& copy, bool& targetChanged);
  void release(Copy& copy);

  SDL_Renderer* renderer_;
  Uint32 outputFormat_;
  size_t byteBudget_;
  size_t keptBytes_ = 0;
  uint64_t frame_ = 1;
  std::unordered_map<uint32_t, std::vector<Copy>> copies_;
  std::vector<uint8_t> readBack_;  // a copy's texels (RGBA bytes), read once to look at their alpha
};

}  // namespace eng
