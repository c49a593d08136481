#include "engine/backends/sdl/PrescaledCopies.h"

#include <algorithm>
#include <cmath>

#include "engine/backends/sdl/ScaledCopyCut.h"

namespace eng {

namespace {

// A texel edge SDL cuts towards zero: taken only within a hair above a whole texel, where cutting
// and rounding agree beyond doubt.
bool wholeTexel(float v, int& out) {
  if (!(v >= 0 && v < 1e6f)) return false;
  out = int(v);
  return v - float(out) < 1e-3f;
}

}  // namespace

std::unique_ptr<PrescaledCopies> PrescaledCopies::create(SDL_Renderer* renderer, Uint32 outputFormat,
                                                         size_t byteBudget) {
  if (!renderer) return nullptr;
  return std::unique_ptr<PrescaledCopies>(new PrescaledCopies(renderer, outputFormat, byteBudget));
}

PrescaledCopies::~PrescaledCopies() {
  for (auto& [id, copies] : copies_)
    for (Copy& copy : copies) release(copy);
}

std::optional<PrescaledCopies::QuadCopy> PrescaledCopies::quadCopy(int textureW, int textureH, float u0, float v0,
                                                                   float u1, float v1, float left, float top,
                                                                   float right, float bottom) {
  if (textureW <= 0 || textureH <= 0) return std::nullopt;
  int sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
  if (!wholeTexel(u0 * float(textureW), sx0) || !wholeTexel(v0 * float(textureH), sy0) ||
      !wholeTexel(u1 * float(textureW), sx1) || !wholeTexel(v1 * float(textureH), sy1) || sx1 <= sx0 || sy1 <= sy0)
    return std::nullopt;
  if (!(right > left && bottom > top) || !(std::fabs(left) < 1e6f && std::fabs(top) < 1e6f) ||
      !(std::fabs(right) < 1e6f && std::fabs(bottom) < 1e6f))
    return std::nullopt;
  // SDL's software renderer keeps a copy's corner and size as floats and cuts each towards zero.
  const SDL_Rect drawn{int(left), int(top), int(right - left), int(bottom - top)};
  if (drawn.w <= 0 || drawn.h <= 0) return std::nullopt;
  return QuadCopy{SDL_Rect{sx0, sy0, sx1 - sx0, sy1 - sy0}, drawn};
}

size_t PrescaledCopies::keptCount() const {
  size_t count = 0;
  for (const auto& [id, copies] : copies_)
    for (const Copy& copy : copies) count += copy.texture ? 1 : 0;
  return count;
}

bool PrescaledCopies::draw(uint32_t pictureId, SDL_Texture* texture, const QuadCopy& quad, SDL_Color tint,
                           SDL_BlendMode blend, const SDL_Rect& clip, int outputW, int outputH, bool& targetChanged) {
  const SDL_Rect& drawn = quad.drawn;
  if (!texture || (quad.source.w == drawn.w && quad.source.h == drawn.h)) return false;  // unscaled already
  // Across the output's edge SDL scales the whole picture into a surface of its own and copies that
  // clipped: what a kept copy gives. Inside the output it scales straight onto it, and a clip cutting
  // the copy there moves its sampling: only a copy the clip leaves whole is taken.
  const bool crossesEdge = drawn.x < 0 || drawn.y < 0 || drawn.x + drawn.w > outputW || drawn.y + drawn.h > outputH;
  if (!crossesEdge && (drawn.x < clip.x || drawn.y < clip.y || drawn.x + drawn.w > clip.x + clip.w ||
                       drawn.y + drawn.h > clip.y + clip.h))
    return false;
  std::vector<Copy>& copies = copies_[pictureId];
  Copy* found = nullptr;
  for (Copy& copy : copies)
    if (copy.width == drawn.w && copy.height == drawn.h && copy.source.x == quad.source.x &&
        copy.source.y == quad.source.y && copy.source.w == quad.source.w && copy.source.h == quad.source.h) {
      found = &copy;
      break;
    }
  if (!found) {  // asked for the first time: noted, drawn as before
    Copy asked;
    asked.source = quad.source;
    asked.width = drawn.w;
    asked.height = drawn.h;
    asked.firstFrame = frame_;
    asked.lastFrame = frame_;
    copies.push_back(asked);
    return false;
  }
  found->lastFrame = frame_;
  // Made once the size comes back in a later frame: a first frame (the game's start) makes none.
  if (!found->texture && (found->failed || found->firstFrame == frame_ || !make(texture, *found, targetChanged)))
    return false;
  // A see-through edge (alpha between clear and opaque) blended without a tint is blended by SDL's
  // scaling blitter with other rounding than by its unscaled one (across the edge SDL too blends the
  // copy unscaled): SDL scales it, but only its ink, from the texels its whole copy shows there.
  const bool untinted = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
  if (found->seeThroughEdge && !crossesEdge && blend != SDL_BLENDMODE_NONE && untinted)
    return scaleInk(texture, quad, found->ink);
  SDL_SetTextureColorMod(found->texture, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(found->texture, tint.a);
  if (blend == SDL_BLENDMODE_NONE) {
    SDL_SetTextureBlendMode(found->texture, SDL_BLENDMODE_NONE);
    return SDL_RenderCopy(renderer_, found->texture, nullptr, &drawn) == 0;
  }
  // A clear texel blended leaves what is under it: only the ink is blended. Its opaque core at full
  // strength hides what is under it: copied unblended, the same pixels, a row at a time.
  const SDL_Rect& ink = found->ink;
  const SDL_Rect& core = found->core;
  if (ink.w <= 0 || ink.h <= 0) return true;
  if (tint.a == 255 && core.w == drawn.w && core.h == drawn.h) {  // opaque all over
    SDL_SetTextureBlendMode(found->texture, SDL_BLENDMODE_NONE);
    return SDL_RenderCopy(renderer_, found->texture, nullptr, &drawn) == 0;
  }
  if (tint.a < 255 || core.w <= 0 || core.h <= 0) {
    SDL_SetTextureBlendMode(found->texture, SDL_BLENDMODE_BLEND);
    copyPart(found->texture, ink, drawn);
    return true;
  }
  SDL_SetTextureBlendMode(found->texture, SDL_BLENDMODE_NONE);
  copyPart(found->texture, core, drawn);
  SDL_SetTextureBlendMode(found->texture, SDL_BLENDMODE_BLEND);
  // The ink round the core: the bands above and below it, the strips left and right of it.
  const SDL_Rect bands[4] = {{ink.x, ink.y, ink.w, core.y - ink.y},
                             {ink.x, core.y + core.h, ink.w, ink.y + ink.h - core.y - core.h},
                             {ink.x, core.y, core.x - ink.x, core.h},
                             {core.x + core.w, core.y, ink.x + ink.w - core.x - core.w, core.h}};
  for (const SDL_Rect& band : bands)
    if (band.w > 0 && band.h > 0) copyPart(found->texture, band, drawn);
  return true;
}

bool PrescaledCopies::scaleInk(SDL_Texture* texture, const QuadCopy& quad, const SDL_Rect& ink) {
  if (ink.w <= 0 || ink.h <= 0) return true;  // nothing but clear texels: nothing changes
  const auto columns = visibleTexels(quad.source.w, quad.drawn.w, ink.x, ink.w);
  const auto rows = visibleTexels(quad.source.h, quad.drawn.h, ink.y, ink.h);
  // Copied unscaled, SDL would blend it the other way.
  if (!columns || !rows || (columns->length == ink.w && rows->length == ink.h)) return false;
  const SDL_Rect texels{quad.source.x + columns->first, quad.source.y + rows->first, columns->length, rows->length};
  const SDL_Rect onto{quad.drawn.x + ink.x, quad.drawn.y + ink.y, ink.w, ink.h};
  // Untinted, whatever tint an earlier draw of the picture left on its texture.
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_GetTextureColorMod(texture, &r, &g, &b);
  SDL_GetTextureAlphaMod(texture, &a);
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  const bool drawn = SDL_RenderCopy(renderer_, texture, &texels, &onto) == 0;
  SDL_SetTextureColorMod(texture, r, g, b);
  SDL_SetTextureAlphaMod(texture, a);
  return drawn;
}

void PrescaledCopies::copyPart(SDL_Texture* texture, const SDL_Rect& part, const SDL_Rect& drawn) {
  const SDL_Rect onto{drawn.x + part.x, drawn.y + part.y, part.w, part.h};
  SDL_RenderCopy(renderer_, texture, &part, &onto);
}

SDL_Texture* PrescaledCopies::scaledCopy(SDL_Texture* texture, const Copy& copy, Uint32 format, bool readBack) {
  SDL_Texture* scaled = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, copy.width, copy.height);
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  if (!scaled || SDL_SetRenderTarget(renderer_, scaled) != 0) {
    if (scaled) SDL_DestroyTexture(scaled);
    SDL_SetRenderTarget(renderer_, previous);
    return nullptr;
  }
  // The texels as they are: no blending, no tint (those come with each draw).
  SDL_BlendMode blend = SDL_BLENDMODE_NONE;
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_GetTextureBlendMode(texture, &blend);
  SDL_GetTextureColorMod(texture, &r, &g, &b);
  SDL_GetTextureAlphaMod(texture, &a);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  const SDL_Rect whole{0, 0, copy.width, copy.height};
  bool made = SDL_RenderCopy(renderer_, texture, &copy.source, &whole) == 0;
  if (readBack) {
    readBack_.resize(size_t(copy.width) * size_t(copy.height) * 4);
    made = made && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, readBack_.data(), copy.width * 4) == 0;
  }
  SDL_SetTextureBlendMode(texture, blend);
  SDL_SetTextureColorMod(texture, r, g, b);
  SDL_SetTextureAlphaMod(texture, a);
  SDL_SetRenderTarget(renderer_, previous);
  if (!made) {
    SDL_DestroyTexture(scaled);
    return nullptr;
  }
  SDL_SetTextureScaleMode(scaled, SDL_ScaleModeNearest);
  return scaled;
}

SDL_Rect PrescaledCopies::opaqueRows(int width, int height) const {
  auto opaque = [&](int x, int y) { return readBack_[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] == 255; };
  // The opaque run through the middle of the middle row, as wide as it goes, then every row above
  // and below it opaque all along it: long rows, each copied in one go.
  const int middle = height / 2;
  int x0 = width / 2, x1 = width / 2;
  if (!opaque(x0, middle)) return SDL_Rect{};
  while (x0 > 0 && opaque(x0 - 1, middle)) --x0;
  while (x1 < width && opaque(x1, middle)) ++x1;
  auto rowOpaque = [&](int y) {
    for (int x = x0; x < x1; ++x)
      if (!opaque(x, y)) return false;
    return true;
  };
  int y0 = middle, y1 = middle + 1;
  while (y0 > 0 && rowOpaque(y0 - 1)) --y0;
  while (y1 < height && rowOpaque(y1)) ++y1;
  return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

bool PrescaledCopies::make(SDL_Texture* texture, Copy& copy, bool& targetChanged) {
  const size_t bytes = size_t(copy.width) * size_t(copy.height) * 4;
  if (keptBytes_ + bytes > byteBudget_) return false;  // tried again once others are let go
  Uint32 format = 0;
  if (SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) != 0) {
    copy.failed = true;
    return false;
  }
  targetChanged = true;
  SDL_Texture* scaled = scaledCopy(texture, copy, format, true);
  if (!scaled) {
    copy.failed = true;
    return false;
  }
  int x0 = copy.width, y0 = copy.height, x1 = -1, y1 = -1;
  for (int y = 0; y < copy.height; ++y)
    for (int x = 0; x < copy.width; ++x) {
      const uint8_t alpha = readBack_[(size_t(y) * size_t(copy.width) + size_t(x)) * 4 + 3];
      if (alpha == 0) continue;
      if (alpha != 255) copy.seeThroughEdge = true;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  copy.ink = x1 < 0 ? SDL_Rect{} : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  copy.core = opaqueRows(copy.width, copy.height);
  // Texels only clear or opaque blend alike in any layout; in the output's own (alpha, red, green,
  // blue) SDL copies their opaque rows as they are and blends the rest with its quicker blitter.
  const bool argbOutput = outputFormat_ == SDL_PIXELFORMAT_ARGB8888 || outputFormat_ == SDL_PIXELFORMAT_RGB888;
  if (!copy.seeThroughEdge && argbOutput && format != SDL_PIXELFORMAT_ARGB8888) {
    if (SDL_Texture* inOutputLayout = scaledCopy(texture, copy, SDL_PIXELFORMAT_ARGB8888, false)) {
      SDL_DestroyTexture(scaled);
      scaled = inOutputLayout;
    }
  }
  copy.texture = scaled;
  keptBytes_ += bytes;
  return true;
}

void PrescaledCopies::release(Copy& copy) {
  if (!copy.texture) return;
  SDL_DestroyTexture(copy.texture);
  copy.texture = nullptr;
  keptBytes_ -= size_t(copy.width) * size_t(copy.height) * 4;
}

void PrescaledCopies::endFrame() {
  // The lists stay (a picture's list is let go with the picture): no allocation from frame to frame.
  for (auto& [id, copies] : copies_)
    for (size_t i = 0; i < copies.size();) {
      if (copies[i].lastFrame < frame_) {
        release(copies[i]);
        copies[i] = copies.back();
        copies.pop_back();
      } else {
        ++i;
      }
    }
  ++frame_;
}

void PrescaledCopies::forget(uint32_t pictureId) {
  auto it = copies_.find(pictureId);
  if (it == copies_.end()) return;
  for (Copy& copy : it->second) release(copy);
  copies_.erase(it);
}

}  // namespace eng
