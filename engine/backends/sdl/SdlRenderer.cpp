#include "engine/backends/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/OpaqueCore.h"
#include "engine/Services.h"
#include "engine/TextOutline.h"
#include "engine/TextWrap.h"
#include "engine/backends/headless/HeadlessRenderer.h"
#include "engine/backends/sdl/FontShaping.h"
#include "engine/backends/sdl/PngFile.h"
#include "engine/backends/sdl/ScaledCopyCut.h"

namespace eng {

// --- set-up ---------------------------------------------------------------------------------------

namespace {

SDL_Color toSdl(Color4B c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

SDL_Rect roundedRect(const Rect& r) {
  auto x0 = static_cast<int>(std::lround(r.minX())), y0 = static_cast<int>(std::lround(r.minY()));
  auto x1 = static_cast<int>(std::lround(r.maxX())), y1 = static_cast<int>(std::lround(r.maxY()));
  return SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

Rect intersection(const Rect& a, const Rect& b) {
  float x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
  float x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
  return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

// Whether every pixel of straight RGBA rows is fully opaque, a row at a time: the core grown from the
// centre is then the whole picture, found without walking its columns.
bool everyPixelOpaque(const uint8_t* rgba, int width, int height, int pitch) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rgba + size_t(y) * size_t(pitch);
    uint8_t all = 255;
    for (int x = 0; x < width; ++x) all &= row[4 * x + 3];
    if (all != 255) return false;
  }
  return true;
}

// RGBA bytes to BGRA in place, four bytes at a time.
void swapRedAndBlue(uint8_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint32_t p;
    std::memcpy(&p, pixels + 4 * i, 4);
    p = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
    std::memcpy(pixels + 4 * i, &p, 4);
  }
}

// Pictures this large are decoded straight into their texture on SDL's software renderer: the
// decoder's buffer and the texture were each this many fresh pages (about 2 ms apiece for the
// menu's 3.7 MB backdrop), and the copy between them went too.
constexpr size_t kDecodedIntoTextureBytes = size_t(1) << 20;

// The texture coordinate that SDL, multiplying it by the texture's `rows`, turns into the same
// texel position as it turns `v` on a texture of the picture's own `height`: the same float
// product, so the same rows copied (a texture decoded into has rows of room below the picture).
float sameTexelsOnTallerTexture(float v, int height, int rows) {
  const float wanted = v * float(height);
  float t = wanted / float(rows);
  for (int i = 0; i < 8 && t * float(rows) != wanted; ++i)
    t = std::nextafter(t, t * float(rows) < wanted ? 2.0f : -1.0f);
  return t;
}

// Fonts are opened at whole pixel sizes.
int pixelSize(float fontSize) { return std::max(1, static_cast<int>(std::lround(fontSize))); }

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* ownedSurface, Size screen, DebugLog* log)
    : renderer_(renderer), ownedSurface_(ownedSurface), log_(log), ownsRenderer_(ownedSurface != nullptr) {
  letterbox_ = Letterbox::fit(screen, int(screen.width), int(screen.height));
  ttfStarted_ = TTF_Init() == 0;
  if (!ttfStarted_) logOnce(std::string("Text is not available: ") + TTF_GetError());
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info{};
  const bool described = SDL_GetRendererInfo(renderer_, &info) == 0;
  software_ = described && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  clipsExactly_ = described && !software_;
  vertexScratch_.reserve(64);
  clipStack_.reserve(8);
  updateOutputSize();
  // Copies scaled once for the pictures drawn again and again at one size: up to twice the output's
  // own pixels in all (four bytes each).
  if (software_ && outputW_ > 0)
    prescaled_ = PrescaledCopies::create(renderer_, outputFormat(),
                                         size_t(std::max(outputW_, 540)) * size_t(std::max(outputH_, 960)) * 8);
}

std::unique_ptr<SdlRenderer> SdlRenderer::createForRenderer(SDL_Renderer* renderer, Size screen, DebugLog* log) {
  if (!renderer) return nullptr;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, nullptr, screen, log));
}

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(Size screen, DebugLog* log) {
  int w = static_cast<int>(screen.width), h = static_cast<int>(screen.height);
  if (w <= 0 || h <= 0) return nullptr;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (!renderer) {
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, surface, screen, log));
}

SdlRenderer::~SdlRenderer() {
  if (drawingIntoCanvas_) SDL_SetRenderTarget(renderer_, nullptr);
  prescaled_.reset();
  for (auto& [id, canvas] : canvases_)
    if (canvas.texture) SDL_DestroyTexture(canvas.texture);
  canvases_.clear();
  for (auto& [id, entry] : textures_) SDL_DestroyTexture(entry.texture);
  textures_.clear();
  for (auto& [key, font] : fonts_)
    if (font) TTF_CloseFont(font);
  fonts_.clear();
  // Only once no font reads them any more.
  for (auto& [file, bytes] : fontFiles_)
    if (bytes.first) ::munmap(const_cast<void*>(bytes.first), bytes.second);
  fontFiles_.clear();
  if (ttfStarted_) TTF_Quit();
  if (ownsRenderer_) SDL_DestroyRenderer(renderer_);
  if (ownedSurface_) SDL_FreeSurface(ownedSurface_);
}

void SdlRenderer::logOnce(const std::string& line) {
  if (std::find(logged_.begin(), logged_.end(), line) != logged_.end()) return;
  logged_.push_back(line);
  if (log_) log_->write(line);
}

Uint32 SdlRenderer::outputFormat() const {
  SDL_Window* window = SDL_RenderGetWindow(renderer_);
  Uint32 format = ownedSurface_ ? ownedSurface_->format->format
                  : window      ? SDL_GetWindowPixelFormat(window)
                                : Uint32(SDL_PIXELFORMAT_UNKNOWN);
  return format == SDL_PIXELFORMAT_UNKNOWN ? Uint32(SDL_PIXELFORMAT_ARGB8888) : format;
}

bool SdlRenderer::bgrxOutput() const {
  const Uint32 format = outputFormat();
  return SDL_BYTEORDER == SDL_LIL_ENDIAN && (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888);
}

void SdlRenderer::updateOutputSize() {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return;
  letterbox_ = Letterbox::fit(letterbox_.screen, w, h);
  outputW_ = w;
  outputH_ = h;
}

// --- textures ------------------------------------------------------------------------------------

uint32_t SdlRenderer::addTexture(SDL_Texture* texture, int width, int height) {
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  uint32_t id = nextId_++;
  textures_.emplace(id, TextureEntry{texture, width, height, {}});
  return id;
}

const SdlRenderer::TextureEntry* SdlRenderer::findTexture(uint32_t id) const {
  auto it = textures_.find(id);
  return it == textures_.end() ? nullptr : &it->second;
}

bool SdlRenderer::loadImage(const std::string& path, ImageInfo& out) {
  // On SDL's software renderer a large picture is decoded into a streaming texture's own pixels
  // (locked, they are the texture's surface), with rows of room below the picture for the filter
  // bytes the inflated rows carry; the texture is made in the layout of a wholly opaque picture,
  // which such a picture almost always is.
  SDL_Texture* decodedInto = nullptr;
  int decodedRows = 0;
  void* lockedPixels = nullptr;
  PngPixelMemory intoTexture;
  if (software_)
    intoTexture = [&](int width, int height, size_t bytes) -> unsigned char* {
      const size_t rowBytes = size_t(width) * 4;
      if (rowBytes * size_t(height) < kDecodedIntoTextureBytes) return nullptr;
      const int rows = height + int((bytes - rowBytes * size_t(height) + rowBytes - 1) / rowBytes);
      const Uint32 format = bgrxOutput() ? outputFormat() : Uint32(SDL_PIXELFORMAT_RGBA32);
      SDL_Texture* texture = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, width, rows);
      int pitch = 0;
      if (!texture || SDL_LockTexture(texture, nullptr, &lockedPixels, &pitch) != 0 || size_t(pitch) != rowBytes) {
        if (texture) SDL_DestroyTexture(texture);
        lockedPixels = nullptr;
        return nullptr;
      }
      decodedInto = texture;
      decodedRows = rows;
      return static_cast<unsigned char*>(lockedPixels);
    };
  PngPixels image;
  // Decoded into the texture, the rows are seen as they come and, for an output that keeps blue
  // first, swapped there while still in the cache: one pass over the picture's memory fewer.
  const bool read = readPngFile(path, image, nullptr, intoTexture, bgrxOutput());
  if (decodedInto && (!read || image.rgba != lockedPixels)) {  // decoded elsewhere after all
    SDL_UnlockTexture(decodedInto);
    SDL_DestroyTexture(decodedInto);
    decodedInto = nullptr;
  }
  if (!read) return false;  // the texture cache logs the name
  // A texture filled straight from the decoded pixels (no surface between), in their own layout or,
  // for a wholly opaque image, the output's.
  const int w = image.width, h = image.height;
  const Rect opaque = image.everyPixelOpaque || everyPixelOpaque(image.rgba, w, h, image.pitch())
                          ? Rect(0, 0, float(w), float(h))
                          : opaqueCore(image.rgba, w, h, image.pitch());
  // A wholly opaque image is kept in the output's own layout when that is blue, green, red and a
  // fourth byte in memory: drawn at full strength it is then copied row by row, not blended pixel
  // by pixel with its channels swapped (the same pixels, several times cheaper in software).
  const bool whollyOpaque = opaque.size.width >= float(w) && opaque.size.height >= float(h);
  const Uint32 format = whollyOpaque && bgrxOutput() ? outputFormat() : Uint32(SDL_PIXELFORMAT_RGBA32);
  Uint32 madeAs = 0;
  if (decodedInto) SDL_QueryTexture(decodedInto, &madeAs, nullptr, nullptr, nullptr);
  // A picture decoded into a texture made in another layout (not wholly opaque after all) goes to a
  // texture of its own layout, as any other.
  const bool keepDecodedInto = decodedInto && madeAs == format;
  if ((format != SDL_PIXELFORMAT_RGBA32) != image.blueFirst)
    for (int y = 0; y < h; ++y) swapRedAndBlue(image.row(y), size_t(w));
  SDL_Texture* texture = nullptr;
  int rows = h;
  if (keepDecodedInto) {
    SDL_UnlockTexture(decodedInto);
    texture = decodedInto;
    rows = decodedRows;
  } else {
    // SDL's software renderer copies rows at any pitch; OpenGL takes its row length in whole pixels,
    // so there the rows are first closed up over the decoder's filter bytes (top to bottom: each row
    // moves down onto memory already read).
    if (!software_ && image.pitch() != w * 4) {
      const size_t packed = size_t(w) * 4;
      for (int y = 1; y < h; ++y) std::memmove(image.rgba + size_t(y) * packed, image.row(y), packed);
      image.rowPitch = w * 4;
    }
    texture = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, w, h);
    if (texture && SDL_UpdateTexture(texture, nullptr, image.rgba, image.pitch()) != 0) {
      SDL_DestroyTexture(texture);
      texture = nullptr;
    }
    if (decodedInto) {  // its pixels are copied by now
      SDL_UnlockTexture(decodedInto);
      SDL_DestroyTexture(decodedInto);
    }
  }
  if (!texture) {
    logOnce("Cannot make a texture of " + path + ": " + SDL_GetError());
    return false;
  }
  out.id = addTexture(texture, w, h);
  textures_[out.id].opaque = opaque;
  textures_[out.id].format = format;
  textures_[out.id].rows = rows;
  out.width = w;
  out.height = h;
  return true;
}

Rect SdlRenderer::opaqueArea(uint32_t imageId) const {
  const TextureEntry* entry = findTexture(imageId);
  return entry ? entry->opaque : Rect();
}

void SdlRenderer::releaseImage(uint32_t id) {
  auto it = textures_.find(id);
  if (it == textures_.end()) return;
  if (prescaled_) prescaled_->forget(id);
  SDL_DestroyTexture(it->second.texture);
  textures_.erase(it);
}

void SdlRenderer::releaseText(uint32_t id) { releaseImage(id); }

// --- text ----------------------------------------------------------------------------------------

TTF_Font* SdlRenderer::font(const std::string& file, float fontSize) {
  if (!ttfStarted_) return nullptr;
  auto key = std::make_pair(file, pixelSize(fontSize));
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  // The pixel font's own hinting is kept: changing it turns its edges grey. Every size reads the
  // same mapped bytes: opened by name, each size read the font's tables through the file again,
  // with hundreds of seeks and reads (about 0.2 ms a size at start).
  TTF_Font* opened = nullptr;
  if (const auto* bytes = fontFile(file))
    if (SDL_RWops* source = SDL_RWFromConstMem(bytes->first, int(bytes->second)))
      opened = TTF_OpenFontRW(source, 1, key.second);
  fonts_.emplace(key, opened);
  return opened;
}

const std::pair<const void*, size_t>* SdlRenderer::fontFile(const std::string& file) {
  auto it = fontFiles_.find(file);
  if (it == fontFiles_.end()) {
    std::pair<const void*, size_t> bytes{nullptr, 0};
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 && info.st_size < INT32_MAX) {
      void* mapped = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (mapped != MAP_FAILED) bytes = {mapped, size_t(info.st_size)};
    }
    if (fd >= 0) ::close(fd);
    // SDL_ttf lays text out glyph by glyph here (FontShaping.h): right for the game's font, which
    // has no layout tables; another font's ligatures and kerning would be left out.
    if (bytes.first && FontShaping::hasLayoutTables(bytes.first, bytes.second))
      logOnce("The font " + file + " has ligature or kerning tables the game does not apply");
    it = fontFiles_.emplace(file, bytes).first;
  }
  return it->second.first ? &it->second : nullptr;
}

SdlRenderer::TextLayout SdlRenderer::layout(TTF_Font* f, const std::string& text, float boxWidth) const {
  WrappedText wrapped = wrapText(text, boxWidth, [f](const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
  });
  TextLayout result;
  result.lineSkip = TTF_FontLineSkip(f);
  result.lines = std::move(wrapped.lines);
  result.lineWidths = std::move(wrapped.lineWidths);
  result.width = wrapped.width;
  result.height = result.lineSkip * static_cast<int>(result.lines.size());
  return result;
}

Size SdlRenderer::measureText(const TextRequest& request) {
  return measured_.measure(request, [this](const TextRequest& r) { return measureUncached(r); });
}

Size SdlRenderer::measureUncached(const TextRequest& request) {
  TTF_Font* f = font(request.fontFile, request.fontSize);
  if (!f) {
    // No font: the size a fixed-width pixel font would take, so layouts still hold together.
    HeadlessRenderer estimate;
    return estimate.measureText(request);
  }
  // Laid out at the font's whole pixel size, then brought back to the size asked for.
  float ratio = request.fontSize / float(pixelSize(request.fontSize));
  TextLayout l = layout(f, request.text, request.dimensions.width / ratio);
  return Size(float(l.width) * ratio, float(l.height) * ratio);
}

TextBlock SdlRenderer::renderText(const TextRequest& request) {
  TextBlock block;
  // Rasterise at the output's own scale so that text stays sharp in an enlarged window.
  float outputScale = letterbox_.scale > 0 ? letterbox_.scale : 1;
  TTF_Font* f = font(request.fontFile, request.fontSize * outputScale);
  if (!f) {
    block.fontLoaded = false;  // the label has the missing font logged once
    block.size = measureText(request);
    return block;
  }
  bool boxed = request.dimensions.width > 0 && request.dimensions.height > 0;
  TextLayout l = layout(f, request.text, boxed ? request.dimensions.width * outputScale : 0);
  int width = boxed ? static_cast<int>(std::lround(request.dimensions.width * outputScale)) : l.width;
  int height = boxed ? static_cast<int>(std::lround(request.dimensions.height * outputScale)) : l.height;
  block.size = Size(float(width) / outputScale, float(height) / outputScale);
  if (width <= 0 || height <= 0) return block;

  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!canvas) return block;
  SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, 255, 255, 255, 0));
  int top = 0;
  if (request.vAlign == TextVAlign::Center) top = (height - l.height) / 2;
  if (request.vAlign == TextVAlign::Bottom) top = height - l.height;
  for (size_t i = 0; i < l.lines.size(); ++i) {
    if (l.lines[i].empty()) continue;
    // Solid: every pixel is on or off, so the pixel font is as crisp as the art beside it (no grey
    // fringes); the glyphs' sizes and advances are the same as the measured ones.
    SDL_Surface* glyphs = TTF_RenderUTF8_Solid(f, l.lines[i].c_str(), SDL_Color{255, 255, 255, 255});
    if (!glyphs) continue;
    int left = 0;
    if (request.hAlign == TextHAlign::Center) left = (width - l.lineWidths[i]) / 2;
    if (request.hAlign == TextHAlign::Right) left = width - l.lineWidths[i];
    // Lines never overlap, so their pixels are copied as they are (no blending into the clear canvas).
    SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
    SDL_Rect at{left, top + static_cast<int>(i) * l.lineSkip, glyphs->w, glyphs->h};
    SDL_BlitSurface(glyphs, nullptr, canvas, &at);
    SDL_FreeSurface(glyphs);
  }
  if (request.outlineWidth > 0) {
    int rim = std::max(1, static_cast<int>(std::lround(request.outlineWidth * outputScale)));
    block.margin = float(rim) / outputScale;
    coverageScratch_.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(canvas->pixels) + y * canvas->pitch);
      for (int x = 0; x < width; ++x) coverageScratch_[size_t(y) * size_t(width) + size_t(x)] = uint8_t(row[x] >> 24);
    }
    SDL_FreeSurface(canvas);
    bakeOutline(coverageScratch_.data(), width, height, rim, request.inkColor, request.outlineColor, outlineScratch_);
    width = outlineScratch_.width;
    height = outlineScratch_.height;
    canvas = SDL_CreateRGBSurfaceWithFormatFrom(outlineScratch_.rgba.data(), width, height, 32, width * 4,
                                                SDL_PIXELFORMAT_RGBA32);
    if (!canvas) return block;
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, canvas);
  SDL_FreeSurface(canvas);
  if (!texture) return block;
  block.id = addTexture(texture, width, height);
  return block;
}

// --- a frame -------------------------------------------------------------------------------------

void SdlRenderer::beginFrame(Color4B clearColor) {
  drawCallsThisFrame = 0;
  // The whole output every frame: after a resize or a switch to fullscreen the renderer's own
  // viewport can lag behind the window.
  updateOutputSize();
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  Rect screen(letterbox_.offsetX, letterbox_.offsetY, letterbox_.screen.width * letterbox_.scale,
              letterbox_.screen.height * letterbox_.scale);
  SDL_Rect screenPixels = roundedRect(screen);
  int outputW = 0, outputH = 0;
  SDL_GetRendererOutputSize(renderer_, &outputW, &outputH);
  // The clear waits for the first draw: when that is an opaque fill of the whole screen (a scene's
  // layer), the screen is painted once instead of three times.
  clearPending_ = true;
  clearColor_ = clearColor;
  screenPixels_ = screenPixels;
  barsShow_ = screenPixels.x > 0 || screenPixels.y > 0 || screenPixels.x + screenPixels.w < outputW ||
              screenPixels.y + screenPixels.h < outputH;
  // A part of the output alone, unless this frame goes into a canvas, which must be whole.
  frameArea_.reset();
  SDL_Rect part{};
  if (nextFrameArea_ && !drawingIntoCanvas_ && SDL_IntersectRect(&*nextFrameArea_, &screenPixels, &part))
    frameArea_ = part;
  nextFrameArea_.reset();
  const SDL_Rect& drawn = frameArea_ && clipsExactly_ ? *frameArea_ : screenPixels;
  // Nothing is drawn outside the screen, so a panel sliding in never shows on the bars.
  clipStack_.clear();
  clipStack_.push_back(Rect(float(drawn.x), float(drawn.y), float(drawn.w), float(drawn.h)));
  applyClip();
}

std::optional<SDL_Rect> SdlRenderer::limitNextFrameTo(std::optional<Rect> area) {
  nextFrameArea_.reset();
  if (!area || area->size.width <= 0 || area->size.height <= 0) return std::nullopt;
  updateOutputSize();
  const Vec2 topLeft = letterbox_.toOutput(Vec2(area->minX(), area->maxY()));
  const Vec2 bottomRight = letterbox_.toOutput(Vec2(area->maxX(), area->minY()));
  // Rounded out, and a pixel more on every side: a draw's edge pixels are its sampling's to decide.
  const int x0 = static_cast<int>(std::floor(std::min(topLeft.x, bottomRight.x))) - 1;
  const int y0 = static_cast<int>(std::floor(std::min(topLeft.y, bottomRight.y))) - 1;
  const int x1 = static_cast<int>(std::ceil(std::max(topLeft.x, bottomRight.x))) + 1;
  const int y1 = static_cast<int>(std::ceil(std::max(topLeft.y, bottomRight.y))) + 1;
  const SDL_Rect wanted{x0, y0, x1 - x0, y1 - y0};
  const SDL_Rect screen =
      roundedRect(Rect(letterbox_.offsetX, letterbox_.offsetY, letterbox_.screen.width * letterbox_.scale,
                       letterbox_.screen.height * letterbox_.scale));
  SDL_Rect part{};
  if (!SDL_IntersectRect(&wanted, &screen, &part)) return std::nullopt;
  nextFrameArea_ = part;
  return part;
}

bool SdlRenderer::missesFrameArea(const Vec2* points, int count) const {
  if (!frameArea_ || count <= 0) return false;
  float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
  for (int i = 1; i < count; ++i) {
    x0 = std::min(x0, points[i].x), x1 = std::max(x1, points[i].x);
    y0 = std::min(y0, points[i].y), y1 = std::max(y1, points[i].y);
  }
  const SDL_Rect& a = *frameArea_;
  // A pixel of margin: what a draw's edge touches is its sampling's to decide.
  return x1 + 1 <= float(a.x) || x0 - 1 >= float(a.x + a.w) || y1 + 1 <= float(a.y) || y0 - 1 >= float(a.y + a.h);
}

void SdlRenderer::fillUnblended(const SDL_Rect& rect, Color4B color) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, 255);
  SDL_RenderFillRect(renderer_, &rect);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::clearIfPending(bool screenCovered) {
  if (!clearPending_) return;
  clearPending_ = false;
  if (frameArea_) {
    // A clear paints the whole output whatever the clip: a frame drawn in part fills its part alone
    // (inside the screen, so no bars).
    if (!screenCovered) fillUnblended(*frameArea_, clearColor_);
    return;
  }
  if (barsShow_) {
    const Color4B bars = barColor();
    SDL_SetRenderDrawColor(renderer_, bars.r, bars.g, bars.b, 255);
    SDL_RenderClear(renderer_);
    if (screenCovered) return;
    fillUnblended(screenPixels_, clearColor_);
  } else if (!screenCovered) {
    SDL_SetRenderDrawColor(renderer_, clearColor_.r, clearColor_.g, clearColor_.b, 255);
    SDL_RenderClear(renderer_);
  }
}

void SdlRenderer::endFrame() {
  clearIfPending(false);
  frameArea_.reset();
  if (prescaled_) prescaled_->endFrame();
}

void SdlRenderer::drawQuad(uint32_t id, float u0, float v0, float u1, float v1, const Vec2 corners[4], Color4B tint) {
  clearIfPending(false);
  const TextureEntry* entry = findTexture(id);
  if (!entry || clippedAway_) return;
  SDL_Color color = toSdl(tint);
  // Corners: bottom-left, bottom-right, top-left, top-right; v0 is the top row of the image.
  Vec2 bl = letterbox_.toOutput(corners[0]), br = letterbox_.toOutput(corners[1]);
  Vec2 tl = letterbox_.toOutput(corners[2]), tr = letterbox_.toOutput(corners[3]);
  const Vec2 outputCorners[4] = {bl, br, tl, tr};
  if (missesFrameArea(outputCorners, 4)) return;
  const bool taller = entry->rows > entry->height;
  const float top = taller ? sameTexelsOnTallerTexture(v0, entry->height, entry->rows) : v0;
  const float bottom = taller ? sameTexelsOnTallerTexture(v1, entry->height, entry->rows) : v1;
  SDL_Vertex v[4] = {{{bl.x, bl.y}, color, {u0, bottom}},
                     {{br.x, br.y}, color, {u1, bottom}},
                     {{tl.x, tl.y}, color, {u0, top}},
                     {{tr.x, tr.y}, color, {u1, top}}};
  static const int kIndices[6] = {0, 1, 2, 1, 3, 2};
  // An opaque part of an image at full strength hides what is under it: copied unblended it gives
  // the same pixels (a blend at full alpha is the source itself), and software copies it far faster.
  const Rect& o = entry->opaque;
  const bool covers = tint.a == 255 && o.size.width > 0 && u0 * float(entry->width) >= o.minX() &&
                      u1 * float(entry->width) <= o.maxX() && v0 * float(entry->height) >= o.minY() &&
                      v1 * float(entry->height) <= o.maxY();
  if (covers) SDL_SetTextureBlendMode(entry->texture, SDL_BLENDMODE_NONE);
  const bool upright = bl.x == tl.x && br.x == tr.x && bl.y == br.y && tl.y == tr.y;
  // A whole opaque picture in the output's format, untinted and upright, is copied by SDL's software
  // renderer unblended and scaled row by row; across the output's edge only its visible part is.
  const bool visiblePartOnly = covers && software_ && upright && tint.r == 255 && tint.g == 255 && tint.b == 255 &&
                               u0 == 0 && v0 == 0 && u1 == 1 && v1 == 1 && entry->format == outputFormat();
  bool drawn = visiblePartOnly && drawVisiblePart(*entry, tl, br);
  if (!drawn && prescaled_ && upright)
    drawn = drawPrescaled(id, *entry, u0, top, u1, bottom, tl, br, color, covers ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  if (!drawn) SDL_RenderGeometry(renderer_, entry->texture, v, 4, kIndices, 6);
  if (covers) SDL_SetTextureBlendMode(entry->texture, SDL_BLENDMODE_BLEND);
  ++drawCallsThisFrame;
}

bool SdlRenderer::drawVisiblePart(const TextureEntry& entry, Vec2 topLeft, Vec2 bottomRight) {
  // SDL copies onto whole pixels, its float corners cut towards zero. Only corners within a hair of
  // a whole pixel, where cutting and rounding agree, are taken: the rectangle is then beyond doubt.
  auto pixel = [](float v, int& out) {
    if (!(std::fabs(v) < 1e6f)) return false;
    const float nearest = std::round(v);
    out = int(nearest);
    return std::fabs(v - nearest) < 1e-3f && int(v) == out;
  };
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (!pixel(topLeft.x, x0) || !pixel(topLeft.y, y0) || !pixel(bottomRight.x, x1) || !pixel(bottomRight.y, y1)) return false;
  int w = 0, h = 0;
  if (!pixel(bottomRight.x - topLeft.x, w) || !pixel(bottomRight.y - topLeft.y, h) || w != x1 - x0 || h != y1 - y0)
    return false;
  const SDL_Rect drawn{x0, y0, w, h};
  int outputW = 0, outputH = 0;
  if (drawn.w <= 0 || drawn.h <= 0 || SDL_GetRendererOutputSize(renderer_, &outputW, &outputH) != 0) return false;
  // Inside the output SDL scales straight onto it already; unscaled copies are cut exactly anyway.
  const bool crossesEdge = drawn.x < 0 || drawn.y < 0 || drawn.x + drawn.w > outputW || drawn.y + drawn.h > outputH;
  if (!crossesEdge || (drawn.w == entry.width && drawn.h == entry.height)) return false;
  // What shows: the copy within the output and the clip (SDL copies its temporary surface clipped).
  const SDL_Rect output{0, 0, outputW, outputH};
  SDL_Rect visible{};
  if (!SDL_IntersectRect(&drawn, &output, &visible)) return true;
  if (!clipStack_.empty()) {
    const SDL_Rect clip = roundedRect(clipStack_.back());
    if (!SDL_IntersectRect(&visible, &clip, &visible)) return true;
  }
  const auto columns = visibleTexels(entry.width, drawn.w, visible.x - drawn.x, visible.w);
  const auto rows = visibleTexels(entry.height, drawn.h, visible.y - drawn.y, visible.h);
  if (!columns || !rows) return false;
  const SDL_Rect texels{columns->first, rows->first, columns->length, rows->length};
  return SDL_RenderCopy(renderer_, entry.texture, &texels, &visible) == 0;
}

bool SdlRenderer::drawPrescaled(uint32_t id, const TextureEntry& entry, float u0, float v0, float u1, float v1,
                                Vec2 topLeft, Vec2 bottomRight, SDL_Color tint, SDL_BlendMode blend) {
  // The texture's own rows: a picture decoded into a taller texture has its coordinates made for them.
  const int rows = entry.rows > 0 ? entry.rows : entry.height;
  const auto copy = PrescaledCopies::quadCopy(entry.width, rows, u0, v0, u1, v1, topLeft.x, topLeft.y, bottomRight.x,
                                              bottomRight.y);
  if (!copy) return false;
  // What is drawn into is the output's size (a canvas is made so); the clip is the one SDL was given.
  const SDL_Rect clip = clipStack_.empty() ? SDL_Rect{0, 0, outputW_, outputH_} : clipRect_;
  bool targetChanged = false;
  const bool drawn = prescaled_->draw(id, entry.texture, *copy, tint, blend, clip, outputW_, outputH_, targetChanged);
  if (targetChanged) {  // back on the output or a canvas, whose viewport and clip SDL set anew
    SDL_RenderSetViewport(renderer_, nullptr);
    applyClip();
  }
  return drawn;
}

void SdlRenderer::drawImage(uint32_t imageId, const Rect& src, const Vec2 corners[4], Color4B tint) {
  clearIfPending(false);
  const TextureEntry* entry = findTexture(imageId);
  if (!entry || entry->width <= 0 || entry->height <= 0) return;
  float w = float(entry->width), h = float(entry->height);
  drawQuad(imageId, src.minX() / w, src.minY() / h, src.maxX() / w, src.maxY() / h, corners, tint);
}

void SdlRenderer::drawText(uint32_t textId, const Vec2 corners[4], Color4B tint) {
  drawQuad(textId, 0, 0, 1, 1, corners, tint);
}

void SdlRenderer::drawTriangles(uint32_t imageId, const Vertex* vertices, int count) {
  clearIfPending(false);
  if (count < 3 || clippedAway_) return;
  // Two triangles that make an upright quad of one colour (a bar's fill) are the quad SDL's software
  // renderer turns them into: drawn as one, they take the quad's cheaper ways.
  if (software_ && imageId && count == 6) {
    const Vertex* v = vertices;
    auto sameColour = [](const Vertex& a, const Vertex& b) {
      return a.color.r == b.color.r && a.color.g == b.color.g && a.color.b == b.color.b && a.color.a == b.color.a;
    };
    auto same = [&](const Vertex& a, const Vertex& b) {
      return a.position.x == b.position.x && a.position.y == b.position.y && a.texCoord.x == b.texCoord.x &&
             a.texCoord.y == b.texCoord.y && sameColour(a, b);
    };
    const TextureEntry* entry = findTexture(imageId);
    // Corners bottom-left, bottom-right, top-left, then bottom-right, top-right, top-left.
    if (entry && entry->rows <= entry->height && same(v[3], v[1]) && same(v[5], v[2]) && sameColour(v[0], v[1]) &&
        sameColour(v[0], v[2]) && sameColour(v[0], v[4]) && v[0].position.x == v[2].position.x &&
        v[1].position.x == v[4].position.x && v[0].position.y == v[1].position.y &&
        v[2].position.y == v[4].position.y && v[0].texCoord.x == v[2].texCoord.x &&
        v[1].texCoord.x == v[4].texCoord.x && v[0].texCoord.y == v[1].texCoord.y &&
        v[2].texCoord.y == v[4].texCoord.y) {
      const Vec2 corners[4] = {v[0].position, v[1].position, v[2].position, v[4].position};
      drawQuad(imageId, v[2].texCoord.x, v[2].texCoord.y, v[1].texCoord.x, v[1].texCoord.y, corners, v[0].color);
      return;
    }
  }
  SDL_Texture* texture = nullptr;
  if (imageId) {
    const TextureEntry* entry = findTexture(imageId);
    if (!entry) return;
    texture = entry->texture;
  }
  count -= count % 3;
  vertexScratch_.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    Vec2 p = letterbox_.toOutput(vertices[i].position);
    vertexScratch_[size_t(i)] = SDL_Vertex{{p.x, p.y}, toSdl(vertices[i].color),
                                           {vertices[i].texCoord.x, vertices[i].texCoord.y}};
  }
  if (frameArea_) {
    float x0 = vertexScratch_[0].position.x, x1 = x0, y0 = vertexScratch_[0].position.y, y1 = y0;
    for (const SDL_Vertex& v : vertexScratch_) {
      x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
      y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
    }
    const Vec2 extent[2] = {Vec2(x0, y0), Vec2(x1, y1)};
    if (missesFrameArea(extent, 2)) return;
  }
  SDL_RenderGeometry(renderer_, texture, vertexScratch_.data(), count, nullptr, 0);
  ++drawCallsThisFrame;
}

void SdlRenderer::fillRect(const Rect& r, Color4B color) {
  clearIfPending(false);
  if (clippedAway_ || color.a == 0) return;
  Vec2 topLeft = letterbox_.toOutput(Vec2(r.minX(), r.maxY()));
  SDL_FRect rect{topLeft.x, topLeft.y, r.size.width * letterbox_.scale, r.size.height * letterbox_.scale};
  const Vec2 outputCorners[2] = {topLeft, Vec2(topLeft.x + rect.w, topLeft.y + rect.h)};
  if (missesFrameArea(outputCorners, 2)) return;
  bool opaque = color.a == 255;
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
  // Blending an opaque colour gives the colour itself: the unblended fill is the same pixels, faster.
  if (opaque) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_RenderFillRectF(renderer_, &rect);
  if (opaque) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  ++drawCallsThisFrame;
}

void SdlRenderer::fillQuad(const Vec2 corners[4], Color4B color) {
  if (color.a != 255) {
    Renderer::fillQuad(corners, color);
    return;
  }
  // Opaque and upright with its edges on whole output pixels: SDL's rectangle fill covers exactly
  // the pixels its triangles would, without the per-pixel blend they pay even at full opacity.
  Vec2 bl = letterbox_.toOutput(corners[0]), br = letterbox_.toOutput(corners[1]);
  Vec2 tl = letterbox_.toOutput(corners[2]), tr = letterbox_.toOutput(corners[3]);
  const Vec2 outputCorners[4] = {bl, br, tl, tr};
  if (missesFrameArea(outputCorners, 4)) {
    clearIfPending(false);
    return;
  }
  auto whole = [](float v) { return v == std::round(v) && std::fabs(v) < 1e7f; };
  bool upright = bl.x == tl.x && br.x == tr.x && bl.y == br.y && tl.y == tr.y;
  if (!upright || !whole(bl.x) || !whole(br.x) || !whole(bl.y) || !whole(tl.y)) {
    // Other quads keep their triangles; an opaque colour needs no blend there either.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    Renderer::fillQuad(corners, color);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return;
  }
  SDL_Rect rect{static_cast<int>(std::min(bl.x, br.x)), static_cast<int>(std::min(bl.y, tl.y)),
                static_cast<int>(std::fabs(br.x - bl.x)), static_cast<int>(std::fabs(bl.y - tl.y))};
  const bool coversScreen = clipStack_.size() == 1 && rect.x <= screenPixels_.x && rect.y <= screenPixels_.y &&
                            rect.x + rect.w >= screenPixels_.x + screenPixels_.w &&
                            rect.y + rect.h >= screenPixels_.y + screenPixels_.h;
  if (clearPending_ && coversScreen && !barsShow_ && !frameArea_) {
    // The frame's first draw paints the whole output: that is a clear in its colour, which a GPU
    // does without shading a single pixel.
    clearPending_ = false;
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, 255);
    SDL_RenderClear(renderer_);
    ++drawCallsThisFrame;
    return;
  }
  clearIfPending(coversScreen);
  if (clippedAway_ || rect.w <= 0 || rect.h <= 0) return;
  fillUnblended(rect, color);
  ++drawCallsThisFrame;
}

void SdlRenderer::pushClip(const Rect& r) {
  Vec2 topLeft = letterbox_.toOutput(Vec2(r.minX(), r.maxY()));
  Rect output(topLeft.x, topLeft.y, r.size.width * letterbox_.scale, r.size.height * letterbox_.scale);
  Rect below = clipStack_.empty() ? output : clipStack_.back();
  clipStack_.push_back(intersection(below, output));
  applyClip();
}

void SdlRenderer::popClip() {
  // The screen's own clip at the bottom of the stack stays for the whole frame.
  if (clipStack_.size() > 1) clipStack_.pop_back();
  applyClip();
}

void SdlRenderer::applyClip() {
  if (clipStack_.empty()) {
    clippedAway_ = false;
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  SDL_Rect rect = roundedRect(clipStack_.back());
  clipRect_ = rect;
  // SDL treats an empty clip rectangle as no clipping at all; draw nothing instead.
  clippedAway_ = rect.w <= 0 || rect.h <= 0;
  if (!clippedAway_) SDL_RenderSetClipRect(renderer_, &rect);
}

// --- canvases ------------------------------------------------------------------------------------

uint32_t SdlRenderer::createCanvas() {
  if (!SDL_RenderTargetSupported(renderer_)) return 0;
  uint32_t id = nextId_++;
  canvases_.emplace(id, Canvas{});
  return id;
}

void SdlRenderer::releaseCanvas(uint32_t id) {
  auto it = canvases_.find(id);
  if (it == canvases_.end()) return;
  if (drawingIntoCanvas_) drawIntoOutput();
  if (it->second.texture) SDL_DestroyTexture(it->second.texture);
  canvases_.erase(it);
}

bool SdlRenderer::drawIntoCanvas(uint32_t id) {
  auto it = canvases_.find(id);
  if (it == canvases_.end() || drawingIntoCanvas_) return false;
  Canvas& canvas = it->second;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
  if (!canvas.texture || canvas.width != w || canvas.height != h) {
    if (canvas.texture) SDL_DestroyTexture(canvas.texture);
    // The output's own pixel format: the software renderer then blends onto the canvas with the
    // very code (and rounding) it blends onto the output with.
    canvas = Canvas{SDL_CreateTexture(renderer_, outputFormat(), SDL_TEXTUREACCESS_TARGET, w, h), w, h, false};
    if (!canvas.texture) {
      logOnce(std::string("No canvas for the output (every frame is drawn whole): ") + SDL_GetError());
      return false;
    }
    SDL_SetTextureBlendMode(canvas.texture, SDL_BLENDMODE_NONE);
  }
  canvas.filled = false;
  if (SDL_SetRenderTarget(renderer_, canvas.texture) != 0) return false;
  drawingIntoCanvas_ = true;
  return true;
}

void SdlRenderer::drawIntoOutput() {
  if (!drawingIntoCanvas_) return;
  clearIfPending(false);  // a canvas with nothing drawn on it still shows the frame's clear
  const SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  for (auto& [id, canvas] : canvases_)
    if (canvas.texture == target) canvas.filled = true;
  SDL_SetRenderTarget(renderer_, nullptr);
  drawingIntoCanvas_ = false;
  // The output's viewport and clip come back as they were before the canvas: set them as now.
  SDL_RenderSetViewport(renderer_, nullptr);
  applyClip();
}

bool SdlRenderer::canvasFits(uint32_t id) const {
  auto it = canvases_.find(id);
  if (it == canvases_.end() || !it->second.filled || drawingIntoCanvas_) return false;
  int w = 0, h = 0;
  return SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w == it->second.width && h == it->second.height;
}

void SdlRenderer::copyCanvas(uint32_t id) {
  if (!canvasFits(id)) return;
  // The canvas paints every pixel of the output (of the frame's part): beginFrame's clear is not needed.
  clearPending_ = false;
  SDL_RenderSetClipRect(renderer_, frameArea_ ? &*frameArea_ : nullptr);
  SDL_RenderCopy(renderer_, canvases_.at(id).texture, nullptr, nullptr);
  applyClip();
  ++drawCallsThisFrame;
}

// --- screenshots ---------------------------------------------------------------------------------

bool SdlRenderer::saveScreenshot(const std::string& path, std::string* error) {
  SDL_Rect area = roundedRect(Rect(letterbox_.offsetX, letterbox_.offsetY, letterbox_.screen.width * letterbox_.scale,
                                   letterbox_.screen.height * letterbox_.scale));
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 24, SDL_PIXELFORMAT_RGB24);
  if (!shot) {
    if (error) *error = SDL_GetError();
    return false;
  }
  bool ok = SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0 &&
            savePngFile(shot, path, error);
  if (!ok && error && error->empty()) *error = SDL_GetError();
  SDL_FreeSurface(shot);
  return ok;
}

}  // namespace eng
