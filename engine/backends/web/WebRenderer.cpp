/*
 * Records a frame's quads and triangles as vertices in output pixels and sends them to OpenGL ES
 * in one upload at the end. beginFrame clears and sets the bottom clip, the draw methods append to
 * vertices_ and to a batch, and endFrame draws the batches in order. Loaded images and rasterised
 * text share atlas pages where they fit, so neighbouring draws can stay in one batch. Textures are
 * uploaded and released at once while drawing waits for the flush, so a picture must not be
 * released between its draw call and endFrame.
 */
#include "engine/backends/web/WebRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/OpaqueCore.h"
#include "engine/Services.h"
#include "engine/TextWrap.h"
#include "engine/backends/headless/HeadlessRenderer.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO_FAILURE_STRINGS
#include <stb/stb_image.h>

namespace eng {

namespace {

// Positions arrive in output pixels with y downwards, and toClip is 2 / output size. On an output
// 800 wide, x = 400 gives 400 * 2 / 800 - 1 = 0, the middle; y is subtracted from 1 because clip
// space points up.
constexpr const char* kVertexShader = R"(
attribute vec2 position;
attribute vec2 texel;
attribute vec2 origin;
attribute vec4 color;
uniform vec2 toClip;
varying vec2 vTexel;
varying vec2 vOrigin;
varying vec4 vColor;
void main() {
  vTexel = texel;
  vOrigin = origin;
  vColor = color;
  gl_Position = vec4(position.x * toClip.x - 1.0, 1.0 - position.y * toClip.y, 0.0, 1.0);
}
)";

// Nearest sampling by hand: the texel is the floor of the picture's own texel coordinate, then its
// centre is looked up where the picture sits. A pixel centre that falls on the line between two
// texels so takes the same one wherever the picture was packed. Full precision where the device has
// it: a 2048-pixel atlas needs more than half floats' eleven bits to tell its texels apart.
constexpr const char* kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D image;
uniform vec2 textureSize;
varying vec2 vTexel;
varying vec2 vOrigin;
varying vec4 vColor;
void main() { gl_FragColor = texture2D(image, (vOrigin + floor(vTexel) + 0.5) / textureSize) * vColor; }
)";

// These numbers are bound to the shader's names in initialiseGl and used again for the vertex
// layout in flush.
enum Attribute : GLuint { kPosition = 0, kTexel = 1, kOrigin = 2, kColor = 3 };

GLuint compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Pictures are placed on atlas pages up to these sizes (output pixels); larger ones get their own.
constexpr int kAtlasLargestImage = 512;
// The text limits apply to each side apart, in output pixels and with the outline included:
// 1000x40 may share a page, 600x300 may not, although it has fewer pixels across.
constexpr int kAtlasWidestText = 1024;
constexpr int kAtlasTallestText = 256;
// A white square of this many pixels is put on each atlas page, so that plain colour fills can be
// drawn from the same texture as the pictures around them.
constexpr int kWhitePatch = 4;
// Every image of the game fits on two pages; past them, pictures get textures of their own rather
// than 16 MB more for a few of them.
constexpr int kMostAtlasPages = 2;

// The picture with a one-pixel border copied from its own edge pixels, so that sampling just past
// its edge (nearest, at a scaled quad's border) finds the same texel a texture of its own would
// clamp to, never a neighbour's.
void withBorder(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out) {
  const int w = width + 2, h = height + 2;
  out.resize(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y) {
    // The first two rows of the result both read source row 0 and the last two both read the last
    // row, which gives the top and bottom borders and their corners. Width and height must be at
    // least 1.
    const int sy = std::clamp(y - 1, 0, height - 1);
    const uint8_t* row = rgba + size_t(sy) * size_t(width) * 4;
    uint8_t* to = out.data() + size_t(y) * size_t(w) * 4;
    std::copy(row, row + 4, to);
    std::copy(row, row + size_t(width) * 4, to + 4);
    std::copy(row + size_t(width - 1) * 4, row + size_t(width) * 4, to + size_t(w - 1) * 4);
  }
}

// Clamping to the edge and filters without mipmaps are what OpenGL ES 2 requires before it will
// sample a texture whose sides are not powers of two.
GLuint makeTexture(const uint8_t* rgba, int width, int height) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return name;
}

}  // namespace

// Needs a current GL context. When the shaders fail, the half-built renderer is destroyed on
// return, and its destructor deletes only the objects that were made.
std::unique_ptr<WebRenderer> WebRenderer::create(Size screen, int outputWidth, int outputHeight, DebugLog* log,
                                                 int atlasPageSize) {
  std::unique_ptr<WebRenderer> renderer(new WebRenderer(screen, log));
  if (!renderer->initialiseGl(atlasPageSize)) {
    if (log) log->write("WebGL: cannot make the shaders");
    return nullptr;
  }
  renderer->setOutputSize(outputWidth, outputHeight);
  return renderer;
}

WebRenderer::WebRenderer(Size screen, DebugLog* log) : log_(log) {
  letterbox_.screen = screen;
  vertices_.reserve(6 * 1024);
  batches_.reserve(64);
  clipStack_.reserve(8);
}

WebRenderer::~WebRenderer() {
  // An entry on an atlas page holds the page's texture name, not one of its own; the pages are
  // deleted once, in the loop after this one.
  for (auto& [id, entry] : textures_)
    if (entry.page < 0) glDeleteTextures(1, &entry.glName);
  for (AtlasPage& page : atlasPages_) glDeleteTextures(1, &page.glName);
  if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
  if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
  if (program_) glDeleteProgram(program_);
}

bool WebRenderer::initialiseGl(int atlasPageSize) {
  GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader), fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
  if (!vs || !fs) return false;
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  // Locations given by glBindAttribLocation take effect at the next link, so these calls must stay
  // ahead of glLinkProgram.
  glBindAttribLocation(program_, kPosition, "position");
  glBindAttribLocation(program_, kTexel, "texel");
  glBindAttribLocation(program_, kOrigin, "origin");
  glBindAttribLocation(program_, kColor, "color");
  glLinkProgram(program_);
  // Deleting an attached shader only marks it; GL keeps it until the program is gone.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) return false;
  glUseProgram(program_);
  projectionUniform_ = glGetUniformLocation(program_, "toClip");
  textureSizeUniform_ = glGetUniformLocation(program_, "textureSize");
  glUniform1i(glGetUniformLocation(program_, "image"), 0);
  glGenBuffers(1, &vertexBuffer_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glEnableVertexAttribArray(kPosition);
  glEnableVertexAttribArray(kTexel);
  glEnableVertexAttribArray(kOrigin);
  glEnableVertexAttribArray(kColor);
  const uint8_t white[4] = {255, 255, 255, 255};
  whiteTexture_ = makeTexture(white, 1, 1);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // Alpha is blended with a source factor of 1, so the canvas stays opaque: a half-transparent
  // quad over alpha 1 leaves 0.5 + 0.5 = 1. With the colour factors it would leave 0.25 + 0.5 =
  // 0.75, and the page behind could show through.
  glEnable(GL_BLEND);
  // Straight alpha, as the desktop's SDL blending.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  // Cut to what the device can hold. A result below 1024 becomes 0, and 0 turns sharing off
  // everywhere: placeInAtlas refuses, clips go back to the scissor, and clearInstead does nothing.
  atlasPageSize_ = std::min(atlasPageSize, int(largest));
  if (atlasPageSize_ < 2 * kAtlasLargestImage) atlasPageSize_ = 0;  // too small to be worth it
  return true;
}

void WebRenderer::setOutputSize(int width, int height) {
  // A size without area is ignored and the last one kept, which also keeps a zero out of the
  // division in flush.
  if (width <= 0 || height <= 0) return;
  outputWidth_ = width;
  outputHeight_ = height;
  // Fitted anew from the unchanged screen size, so resizing can be repeated without drift. Text
  // textures already made keep the scale they were rasterised at.
  letterbox_ = Letterbox::fit(letterbox_.screen, width, height);
}

void WebRenderer::logOnce(const std::string& line) {
  // The line is remembered even when there is no log; the search is linear, which suits a short
  // list of distinct messages.
  if (std::find(logged_.begin(), logged_.end(), line) != logged_.end()) return;
  logged_.push_back(line);
  if (log_) log_->write(line);
}

bool WebRenderer::textMayShare(int width, int height) {
  return width <= kAtlasWidestText && height <= kAtlasTallestText;
}

// --- images --------------------------------------------------------------------------------------

WebRenderer::AtlasPage* WebRenderer::openAtlasPage() {
  if (atlasPages_.size() >= size_t(kMostAtlasPages)) return nullptr;
  AtlasPage page{0, AtlasPacker(atlasPageSize_, atlasPageSize_)};
  // Placed first on the empty page, ahead of any picture, so a page in use has its white patch
  // however full it becomes later.
  std::optional<AtlasPacker::Slot> white = page.packer.place(kWhitePatch, kWhitePatch);
  if (!white) return nullptr;
  glGenTextures(1, &page.glName);
  glBindTexture(GL_TEXTURE_2D, page.glName);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, atlasPageSize_, atlasPageSize_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  const std::vector<uint8_t> whitePixels(kWhitePatch * kWhitePatch * 4, 255);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, white->x, white->y, kWhitePatch, kWhitePatch, GL_RGBA, GL_UNSIGNED_BYTE,
                  whitePixels.data());
  page.whiteX = uint16_t(white->x);
  page.whiteY = uint16_t(white->y);
  atlasPages_.push_back(std::move(page));
  // The pointer is good only until another page is added, since that may move the vector's
  // elements.
  return &atlasPages_.back();
}

bool WebRenderer::placeInAtlas(const uint8_t* rgba, int width, int height, TextureEntry& entry) {
  if (atlasPageSize_ <= 0 || width <= 0 || height <= 0) return false;
  std::optional<AtlasPacker::Slot> slot;
  size_t page = 0;
  // The increment still runs after the page that had room, so page ends one past it: a hit on page
  // 0 leaves 1. The branch for a new page sets the same one-past value, and the decrement below
  // serves both.
  for (; page < atlasPages_.size() && !slot; ++page) slot = atlasPages_[page].packer.place(width + 2, height + 2);
  if (!slot) {
    // Fails once the limit of pages is reached; addPicture then falls back to a texture of the
    // picture's own.
    if (!openAtlasPage()) return false;
    page = atlasPages_.size();
    slot = atlasPages_.back().packer.place(width + 2, height + 2);
    if (!slot) return false;
  }
  --page;
  withBorder(rgba, width, height, uploadScratch_);
  glBindTexture(GL_TEXTURE_2D, atlasPages_[page].glName);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, slot->x, slot->y, width + 2, height + 2, GL_RGBA, GL_UNSIGNED_BYTE,
                  uploadScratch_.data());
  entry.glName = atlasPages_[page].glName;
  entry.page = int(page);
  entry.slot = *slot;
  // The origin skips the border: a slot at (40, 8) has its picture's first texel at (41, 9). Texel
  // coordinates in the vertices count from there, so they do not depend on where the picture was
  // packed.
  entry.originX = uint16_t(slot->x + 1);
  entry.originY = uint16_t(slot->y + 1);
  entry.textureWidth = entry.textureHeight = float(atlasPageSize_);
  return true;
}

uint32_t WebRenderer::addRgbaTexture(const uint8_t* rgba, int width, int height) {
  return addPicture(rgba, width, height, std::max(width, height) <= kAtlasLargestImage);
}

uint32_t WebRenderer::addPicture(const uint8_t* rgba, int width, int height, bool mayShare) {
  uint32_t id = nextId_++;
  TextureEntry entry;
  entry.width = width;
  entry.height = height;
  if (!mayShare || !placeInAtlas(rgba, width, height, entry)) {
    entry.glName = makeTexture(rgba, width, height);
    // At least 1, because the fragment shader divides by the texture's size.
    entry.textureWidth = float(std::max(1, width));
    entry.textureHeight = float(std::max(1, height));
  }
  textures_.emplace(id, entry);
  return id;
}

bool WebRenderer::loadImage(const std::string& path, ImageInfo& out) {
  int w = 0, h = 0, channels = 0;
  // The last argument asks for four channels whatever the file has, as the upload and opaqueCore's
  // row length of w * 4 expect.
  stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!pixels) return false;  // the texture cache logs the name
  out.id = addRgbaTexture(pixels, w, h);
  textures_[out.id].opaque = opaqueCore(pixels, w, h, w * 4);
  out.width = w;
  out.height = h;
  stbi_image_free(pixels);
  return true;
}

void WebRenderer::releaseImage(uint32_t id) {
  auto it = textures_.find(id);
  if (it == textures_.end()) return;
  // A shared picture gives back only its rectangle. The page keeps its texture and old pixels
  // until a later picture is uploaded over them.
  if (it->second.page >= 0) atlasPages_[size_t(it->second.page)].packer.release(it->second.slot);
  else glDeleteTextures(1, &it->second.glName);
  textures_.erase(it);
}

Rect WebRenderer::opaqueArea(uint32_t imageId) const {
  const TextureEntry* entry = findTexture(imageId);
  return entry ? entry->opaque : Rect();
}

const WebRenderer::TextureEntry* WebRenderer::findTexture(uint32_t id) const {
  auto it = textures_.find(id);
  return it == textures_.end() ? nullptr : &it->second;
}

// --- text ----------------------------------------------------------------------------------------

PixelFont* WebRenderer::font(const std::string& file) {
  auto it = fonts_.find(file);
  // A font that could not be opened is stored as null, so a missing or unreadable file is not read
  // again on the next request. The map owns the font through a pointer, so the raw pointer
  // returned stays good as the map grows.
  if (it != fonts_.end()) return it->second.get();
  std::ifstream in(file, std::ios::binary);
  std::unique_ptr<PixelFont> opened;
  if (in) opened = PixelFont::fromBytes(std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}));
  PixelFont* result = opened.get();
  fonts_.emplace(file, std::move(opened));
  return result;
}

Size WebRenderer::measureText(const TextRequest& request) {
  return measured_.measure(request, [this](const TextRequest& r) { return measureUncached(r); });
}

Size WebRenderer::measureUncached(const TextRequest& request) {
  PixelFont* f = font(request.fontFile);
  if (!f) {
    // No font: the size a fixed-width pixel font would take, so layouts still hold together.
    HeadlessRenderer estimate;
    return estimate.measureText(request);
  }
  return eng::measureText(*f, request);
}

// Works in output pixels throughout and divides by the output scale for the sizes it reports, so
// the block keeps its screen size while its texture has the output's resolution.
TextBlock WebRenderer::renderText(const TextRequest& request) {
  TextBlock block;
  PixelFont* f = font(request.fontFile);
  if (!f) {
    block.fontLoaded = false;  // the label has the missing font logged once
    block.size = measureText(request);
    return block;
  }
  // Rasterised at the output's own scale so that text stays sharp on a dense screen.
  float outputScale = letterbox_.scale > 0 ? letterbox_.scale : 1;
  // At an output scale of 1.5 a font size of 16 is rasterised at 24 pixels.
  int px = wholePixelSize(request.fontSize * outputScale);
  PixelFont::Metrics metrics = f->metrics(px);
  // Both sides must be set for a box to count. Without one, the wrap width passed is 0 and the
  // texture takes its size from the laid-out lines.
  bool boxed = request.dimensions.width > 0 && request.dimensions.height > 0;
  WrappedText lines = wrapText(request.text, boxed ? request.dimensions.width * outputScale : 0,
                               [&](const std::string& s) { return f->lineWidth(s, px); });
  int textHeight = metrics.lineSkip * int(lines.lines.size());
  int width = boxed ? static_cast<int>(std::lround(request.dimensions.width * outputScale)) : lines.width;
  int height = boxed ? static_cast<int>(std::lround(request.dimensions.height * outputScale)) : textHeight;
  block.size = Size(float(width) / outputScale, float(height) / outputScale);
  // Text without area still reports its size but gets no texture, so no empty image reaches the
  // upload.
  if (width <= 0 || height <= 0) return block;

  textScratch_.assign(size_t(width) * size_t(height), 0);
  // The top may be negative when the lines do not fit: 60 pixels of text centred in a 40-pixel box
  // start at -10, and drawLine cuts off the rows outside.
  int top = 0;
  if (request.vAlign == TextVAlign::Center) top = (height - textHeight) / 2;
  if (request.vAlign == TextVAlign::Bottom) top = height - textHeight;
  for (size_t i = 0; i < lines.lines.size(); ++i) {
    // An empty line draws nothing but keeps its place, because the next line's top is counted from
    // its index.
    if (lines.lines[i].empty()) continue;
    int left = 0;
    if (request.hAlign == TextHAlign::Center) left = (width - lines.lineWidths[i]) / 2;
    if (request.hAlign == TextHAlign::Right) left = width - lines.lineWidths[i];
    f->drawLine(lines.lines[i], px, textScratch_.data(), width, height, left, top + int(i) * metrics.lineSkip);
  }
  if (request.outlineWidth > 0) {
    // The rim is at least one pixel, so a thin outline does not vanish at a small scale: 0.3
    // rounds to 0 and becomes 1. The size set above leaves the rim out; margin reports it
    // separately, in screen units.
    int rim = std::max(1, static_cast<int>(std::lround(request.outlineWidth * outputScale)));
    block.margin = float(rim) / outputScale;
    bakeOutline(textScratch_.data(), width, height, rim, request.inkColor, request.outlineColor, outlineScratch_);
    block.id = addPicture(outlineScratch_.rgba.data(), outlineScratch_.width, outlineScratch_.height,
                          textMayShare(outlineScratch_.width, outlineScratch_.height));
    return block;
  }
  rgbaScratch_.resize(textScratch_.size() * 4);
  for (size_t i = 0; i < textScratch_.size(); ++i) {
    // White ink with the coverage in alpha lets the tint at draw time give the colour, so the same
    // texture serves for different tints.
    rgbaScratch_[4 * i] = rgbaScratch_[4 * i + 1] = rgbaScratch_[4 * i + 2] = 255;
    rgbaScratch_[4 * i + 3] = textScratch_[i];
  }
  block.id = addPicture(rgbaScratch_.data(), width, height, textMayShare(width, height));
  return block;
}

// --- a frame -------------------------------------------------------------------------------------

void WebRenderer::beginFrame(Color4B clearColor) {
  drawCallsThisFrame = 0;
  vertices_.clear();
  batches_.clear();
  clipStack_.clear();
  clippedAway_ = false;
  // The screen's own rectangle, in whole output pixels: nothing is drawn on the bars.
  Rect screen(letterbox_.offsetX, letterbox_.offsetY, letterbox_.screen.width * letterbox_.scale,
              letterbox_.screen.height * letterbox_.scale);
  // The edges are rounded, not the width: from 10.4 to 110.8 the box runs from 10 to 111 and is
  // 101 wide, where rounding the width of 100.4 would stop it at 110.
  ScissorBox box{int(std::lround(screen.minX())), int(std::lround(screen.minY())), 0, 0};
  box.width = std::max(0, int(std::lround(screen.maxX())) - box.x);
  box.height = std::max(0, int(std::lround(screen.maxY())) - box.y);
  glViewport(0, 0, outputWidth_, outputHeight_);
  // glClear obeys the scissor. The bars are therefore cleared with it off, over the whole output,
  // and the screen's own box is then cleared on top with it on.
  glDisable(GL_SCISSOR_TEST);
  const Color4B bars = barColor();
  glClearColor(bars.r / 255.0f, bars.g / 255.0f, bars.b / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  // GL counts scissor rows from the bottom while the box counts from the top: with an output 1000
  // high, a box at y 20 and 900 high starts at 1000 - 20 - 900 = 80.
  glScissor(box.x, outputHeight_ - box.y - box.height, box.width, box.height);
  glClearColor(clearColor.r / 255.0f, clearColor.g / 255.0f, clearColor.b / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // This bottom entry is the box that runs are scissored to when an atlas is in use, and popClip
  // keeps it in place.
  clipStack_.push_back(box);
}

void WebRenderer::useBatch(const Sampling& sampling) {
  // Clips are cut on the CPU when pictures share pages (finishShape), so runs keep the screen's box.
  const ScissorBox& scissor = clipStack_.empty() ? ScissorBox{0, 0, outputWidth_, outputHeight_}
                              : atlasPageSize_ > 0 ? clipStack_.front()
                                                   : clipStack_.back();
  if (!batches_.empty()) {
    Batch& last = batches_.back();
    if (last.texture == sampling.texture && last.scissor == scissor) return;
    // A shape that was cut away whole leaves its batch empty. Such a batch is taken over rather
    // than left behind, and its first index still fits because no vertices were kept since it was
    // made.
    if (last.count == 0) {
      last = Batch{sampling.texture, sampling.width, sampling.height, scissor, last.first, 0};
      return;
    }
  }
  batches_.push_back(Batch{sampling.texture, sampling.width, sampling.height, scissor, int(vertices_.size()), 0});
}

// Must follow useBatch and the shape's vertices; first is the vertex count from before the shape.
// The count is taken after cutting, which may have removed triangles or added some. With one entry
// on the stack there is nothing to cut, as the scissor already holds the screen's box.
void WebRenderer::finishShape(size_t first) {
  if (atlasPageSize_ > 0 && clipStack_.size() > 1) cutToClip(first);
  batches_.back().count += int(vertices_.size() - first);
}

namespace {

// Where the segment a-b crosses the line at `at` along axis 0 (x) or 1 (y): every attribute
// interpolated.
template <class V>
V crossing(const V& a, const V& b, int axis, float at) {
  const float from = axis ? a.y : a.x, to = axis ? b.y : b.x;
  // The caller passes points on opposite sides of the line, so to and from differ and the division
  // is sound. From x 10 to 30 with the line at 15, t is 0.25, and a u running from 0 to 8 becomes
  // 2. The crossed coordinate is set to the line itself at the end, so rounding cannot leave it
  // just outside.
  const float t = (at - from) / (to - from);
  auto mix = [t](float p, float q) { return p + (q - p) * t; };
  auto mixByte = [t](uint8_t p, uint8_t q) {
    return static_cast<uint8_t>(std::lround(float(p) + (float(q) - float(p)) * t));
  };
  V out = a;  // the picture's origin is the same at every corner
  out.x = mix(a.x, b.x);
  out.y = mix(a.y, b.y);
  out.u = mix(a.u, b.u);
  out.v = mix(a.v, b.v);
  out.r = mixByte(a.r, b.r);
  out.g = mixByte(a.g, b.g);
  out.b = mixByte(a.b, b.b);
  out.a = mixByte(a.a, b.a);
  (axis ? out.y : out.x) = at;
  return out;
}

}  // namespace

void WebRenderer::cutToClip(size_t first) {
  const ScissorBox& box = clipStack_.back();
  const float left = float(box.x), right = float(box.x + box.width);
  const float top = float(box.y), bottom = float(box.y + box.height);
  // The shape is copied out first, because its cut triangles are written back to the same place in
  // vertices_ and may be more than went in.
  clipScratch_.assign(vertices_.begin() + long(first), vertices_.end());
  vertices_.resize(first);
  // A triangle cut by the four edges has at most seven corners.
  constexpr int kMost = 9;
  GpuVertex polygon[kMost], cut[kMost];
  for (size_t t = 0; t + 2 < clipScratch_.size(); t += 3) {
    const GpuVertex* tri = &clipScratch_[t];
    bool inside = true;
    for (int i = 0; i < 3; ++i)
      inside = inside && tri[i].x >= left && tri[i].x <= right && tri[i].y >= top && tri[i].y <= bottom;
    // A triangle wholly inside, edges included, is passed on unchanged, which skips the
    // interpolation and its rounding.
    if (inside) {
      vertices_.insert(vertices_.end(), tri, tri + 3);
      continue;
    }
    int n = 3;
    std::copy(tri, tri + 3, polygon);
    const struct {
      int axis;
      float at, side;  // inside where (coordinate - at) * side >= 0
    } edges[4] = {{0, left, 1}, {0, right, -1}, {1, top, 1}, {1, bottom, -1}};
    // Cuts the polygon by one edge after another, each pass working on the last one's result. With
    // the left edge at 10, the triangle (0,0) (20,0) (20,20) becomes (10,0) (20,0) (20,20)
    // (10,10): points inside are kept, and a crossing is added wherever a side changes over.
    for (const auto& edge : edges) {
      int m = 0;
      // A step can write two corners, so the test on m leaves room for both before it begins.
      for (int i = 0; i < n && m + 2 <= kMost; ++i) {
        const GpuVertex& p = polygon[i];
        const GpuVertex& q = polygon[(i + 1) % n];
        const bool pIn = ((edge.axis ? p.y : p.x) - edge.at) * edge.side >= 0;
        const bool qIn = ((edge.axis ? q.y : q.x) - edge.at) * edge.side >= 0;
        if (pIn) cut[m++] = p;
        if (pIn != qIn) cut[m++] = crossing(p, q, edge.axis, edge.at);
      }
      n = m;
      std::copy(cut, cut + n, polygon);
      // Fewer than three corners means that nothing is left inside this edge; the fan below then
      // adds no triangle.
      if (n < 3) break;
    }
    // The cut polygon is convex, so a fan from its first corner covers it: four corners give the
    // triangles 0-1-2 and 0-2-3.
    for (int i = 1; i + 1 < n; ++i) {
      vertices_.push_back(polygon[0]);
      vertices_.push_back(polygon[i]);
      vertices_.push_back(polygon[i + 1]);
    }
  }
}

void WebRenderer::addVertex(Vec2 p, float u, float v, const Sampling& sampling, Color4B c) {
  // Converted to output pixels here, so clipping and the vertex shader share one space and the
  // letterbox plays no part after recording.
  Vec2 o = letterbox_.toOutput(p);
  vertices_.push_back(GpuVertex{o.x, o.y, u, v, sampling.originX, sampling.originY, c.r, c.g, c.b, c.a});
}

WebRenderer::Sampling WebRenderer::whiteTexel(float& texel) const {
  texel = 0.5f;
  if (atlasPages_.empty()) return Sampling{whiteTexture_, 1, 1, 0, 0};
  const AtlasPage* page = &atlasPages_.front();
  // The page of the latest batch is preferred, so a fill between pictures of that page does not
  // end the batch. If that batch uses a texture outside the atlas, the first page serves.
  if (!batches_.empty())
    for (const AtlasPage& p : atlasPages_)
      if (p.glName == batches_.back().texture) page = &p;
  // The middle of the patch: coordinate 2 samples the texel centre at 2.5, with white texels on
  // all sides.
  texel = kWhitePatch / 2.0f;
  const float size = float(atlasPageSize_);
  return Sampling{page->glName, size, size, page->whiteX, page->whiteY};
}

void WebRenderer::addQuad(const Sampling& sampling, float u0, float v0, float u1, float v1, const Vec2 corners[4],
                          Color4B tint) {
  // Returns before a batch is opened, so a shape under an empty clip costs neither vertices nor a
  // draw call.
  if (clippedAway_) return;
  useBatch(sampling);
  const size_t first = vertices_.size();
  // Corners: bottom-left, bottom-right, top-left, top-right; v0 is the image's top row.
  addVertex(corners[0], u0, v1, sampling, tint);
  // The two triangles share the diagonal from bottom-right to top-left, using the same coordinates
  // for it, so they meet without a gap.
  addVertex(corners[1], u1, v1, sampling, tint);
  addVertex(corners[2], u0, v0, sampling, tint);
  addVertex(corners[1], u1, v1, sampling, tint);
  addVertex(corners[3], u1, v0, sampling, tint);
  addVertex(corners[2], u0, v0, sampling, tint);
  finishShape(first);
}

void WebRenderer::drawImage(uint32_t imageId, const Rect& src, const Vec2 corners[4], Color4B tint) {
  const TextureEntry* entry = findTexture(imageId);
  if (!entry || entry->width <= 0 || entry->height <= 0) return;
  // src is in the picture's own texels with row 0 at the top, so minY goes with the upper corners
  // and maxY with the lower ones.
  addQuad(entry->sampling(), src.minX(), src.minY(), src.maxX(), src.maxY(), corners, tint);
}

void WebRenderer::drawText(uint32_t textId, const Vec2 corners[4], Color4B tint) {
  const TextureEntry* entry = findTexture(textId);
  if (!entry) return;
  addQuad(entry->sampling(), 0, 0, float(entry->width), float(entry->height), corners, tint);
}

void WebRenderer::drawTriangles(uint32_t imageId, const Vertex* vertices, int count) {
  if (count < 3 || clippedAway_) return;
  // Vertices left over from an unfinished triangle are dropped: 8 become 6. The batches hold whole
  // triangles, which cutToClip and GL_TRIANGLES rely on.
  count -= count % 3;
  // Image id 0 stands for plain colour: every vertex samples the same white texel, so the vertex
  // colours alone show.
  if (!imageId) {
    float texel = 0;
    const Sampling white = whiteTexel(texel);
    useBatch(white);
    const size_t first = vertices_.size();
    for (int i = 0; i < count; ++i) addVertex(vertices[i].position, texel, texel, white, vertices[i].color);
    finishShape(first);
    return;
  }
  const TextureEntry* entry = findTexture(imageId);
  if (!entry) return;
  const Sampling sampling = entry->sampling();
  useBatch(sampling);
  const size_t first = vertices_.size();
  // Texture coordinates across the image (0 to 1) to its texels.
  const float w = float(entry->width), h = float(entry->height);
  for (int i = 0; i < count; ++i) {
    const Vec2 t = vertices[i].texCoord;
    addVertex(vertices[i].position, t.x * w, t.y * h, sampling, vertices[i].color);
  }
  finishShape(first);
}

// Turns an opaque, upright fill of the whole screen into a clear and returns true when it has done
// so. Whatever was recorded earlier in the frame would be hidden, so it is dropped unsent. A
// pushed clip rules this out, since parts outside it must stay visible.
bool WebRenderer::clearInstead(const Vec2 corners[4], Color4B color) {
  if (atlasPageSize_ <= 0 || color.a != 255 || clipStack_.size() != 1) return false;
  // Upright: bottom-left, bottom-right, top-left, top-right on the rectangle's own edges.
  if (corners[0].y != corners[1].y || corners[2].y != corners[3].y || corners[0].x != corners[2].x ||
      corners[1].x != corners[3].x)
    return false;
  // Corners may come mirrored, so the smaller and larger are picked here. There is no tolerance: a
  // fill that ends at 959.9 on a screen 960 high is drawn as an ordinary quad.
  const float left = std::min(corners[0].x, corners[1].x), right = std::max(corners[0].x, corners[1].x);
  const float bottom = std::min(corners[0].y, corners[2].y), top = std::max(corners[0].y, corners[2].y);
  if (left > 0 || bottom > 0 || right < letterbox_.screen.width || top < letterbox_.screen.height) return false;
  // Both lists are emptied together, as a batch's first index counts into vertices_. The clear
  // below acts at once, and shapes recorded after it are drawn over it at the flush.
  vertices_.clear();
  batches_.clear();
  const ScissorBox& screen = clipStack_.front();
  glScissor(screen.x, outputHeight_ - screen.y - screen.height, screen.width, screen.height);
  glClearColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  return true;
}

void WebRenderer::fillQuad(const Vec2 corners[4], Color4B color) {
  // A true result from clearInstead means that the fill is already done, not that it was refused.
  if (clippedAway_ || clearInstead(corners, color)) return;
  Renderer::fillQuad(corners, color);
}

void WebRenderer::fillRect(const Rect& r, Color4B color) {
  if (clippedAway_ || color.a == 0) return;
  Vec2 corners[4] = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.minX(), r.maxY()}, {r.maxX(), r.maxY()}};
  if (clearInstead(corners, color)) return;
  float texel = 0;
  const Sampling white = whiteTexel(texel);
  addQuad(white, texel, texel, texel, texel, corners, color);
}

void WebRenderer::pushClip(const Rect& r) {
  // To output pixels, rounded to whole ones, inside the clip below.
  Vec2 topLeft = letterbox_.toOutput(Vec2(r.minX(), r.maxY()));
  // Rounded to whole pixels because a clip may end up as a scissor box, which has no fractions;
  // cutting on the CPU uses the same box, so both ways clip alike.
  int x0 = int(std::lround(topLeft.x)), y0 = int(std::lround(topLeft.y));
  int x1 = int(std::lround(topLeft.x + r.size.width * letterbox_.scale));
  int y1 = int(std::lround(topLeft.y + r.size.height * letterbox_.scale));
  if (!clipStack_.empty()) {
    const ScissorBox& below = clipStack_.back();
    x0 = std::max(x0, below.x);
    y0 = std::max(y0, below.y);
    x1 = std::min(x1, below.x + below.width);
    y1 = std::min(y1, below.y + below.height);
  }
  // Clips that do not overlap give a negative extent, held at 0: inside a clip from 0 to 100, one
  // from 150 to 200 yields 100 - 150. It is pushed all the same, so that the matching popClip
  // finds it.
  clipStack_.push_back(ScissorBox{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
  clippedAway_ = clipStack_.back().width <= 0 || clipStack_.back().height <= 0;
}

void WebRenderer::popClip() {
  // The screen's own clip at the bottom of the stack stays for the whole frame.
  if (clipStack_.size() > 1) clipStack_.pop_back();
  // Worked out again from the clip now on top, because an outer clip can itself be empty.
  clippedAway_ = !clipStack_.empty() && (clipStack_.back().width <= 0 || clipStack_.back().height <= 0);
}

void WebRenderer::endFrame() { flush(); }

// Sends the recorded vertices and draws the batches in the order they were recorded, which is what
// puts later shapes over earlier ones.
void WebRenderer::flush() {
  if (vertices_.empty()) return;
  glUseProgram(program_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  // One upload a frame; the buffer only grows.
  size_t bytes = vertices_.size() * sizeof(GpuVertex);
  // The capacity counts vertices, not bytes, and at least doubles: 1100 vertices against room for
  // 1000 make room for 2000, while 3000 get exactly 3000.
  if (vertices_.size() > vertexBufferCapacity_) {
    vertexBufferCapacity_ = std::max(vertices_.size(), vertexBufferCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBufferCapacity_ * sizeof(GpuVertex)), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), vertices_.data());
  // Four floats take 16 bytes, the two 16-bit origins 4 and the colour bytes 4. A change to
  // GpuVertex must be carried into the four offsets below.
  static_assert(sizeof(GpuVertex) == 24, "the attribute offsets below");
  glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(0));
  glVertexAttribPointer(kTexel, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(8));
  // Not normalised, so the shader receives the origin as a count of texels; the colour on the next
  // line is normalised, turning 255 into 1.0.
  glVertexAttribPointer(kOrigin, 2, GL_UNSIGNED_SHORT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(16));
  glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex), reinterpret_cast<void*>(20));
  glUniform2f(projectionUniform_, 2.0f / float(outputWidth_), 2.0f / float(outputHeight_));
  // Neither 0 nor the box of -1 can match a batch with something to draw, so the first one sets
  // both its texture and its scissor; later ones set just what differs.
  uint32_t boundTexture = 0;
  ScissorBox scissor{-1, -1, -1, -1};
  for (const Batch& batch : batches_) {
    // Batches whose shapes were cut away whole are passed over and do not count as draw calls.
    if (batch.count == 0) continue;
    if (batch.texture != boundTexture) {
      glBindTexture(GL_TEXTURE_2D, batch.texture);
      glUniform2f(textureSizeUniform_, batch.textureWidth, batch.textureHeight);
      boundTexture = batch.texture;
    }
    if (!(batch.scissor == scissor)) {
      scissor = batch.scissor;
      glScissor(scissor.x, outputHeight_ - scissor.y - scissor.height, scissor.width, scissor.height);
    }
    glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
    ++drawCallsThisFrame;
  }
  // Emptied after drawing, so a second flush without new shapes returns at its first line.
  vertices_.clear();
  batches_.clear();
}

}  // namespace eng
