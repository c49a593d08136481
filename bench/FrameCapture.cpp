#include "bench/FrameCapture.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "engine/TextureCache.h"
#include "engine/backends/sdl/PngFile.h"

namespace bench {

eng::TextBlock CapturingRenderer::renderText(const eng::TextRequest& request) {
  eng::TextBlock block = inner_.renderText(request);
  if (block.id) texts[block.id] = request;
  return block;
}

void CapturingRenderer::drawImage(uint32_t id, const eng::Rect& src, const eng::Vec2 corners[4], eng::Color4B tint) {
  if (capturing) {
    DrawOp op{DrawOp::Kind::Image, id, src, {corners[0], corners[1], corners[2], corners[3]}, tint, {}};
    ops.push_back(op);
  }
  inner_.drawImage(id, src, corners, tint);
}

void CapturingRenderer::drawText(uint32_t id, const eng::Vec2 corners[4], eng::Color4B tint) {
  if (capturing) {
    DrawOp op{DrawOp::Kind::Text, id, {}, {corners[0], corners[1], corners[2], corners[3]}, tint, {}};
    ops.push_back(op);
  }
  inner_.drawText(id, corners, tint);
}

void CapturingRenderer::drawTriangles(uint32_t id, const eng::Vertex* vertices, int count) {
  if (capturing) {
    DrawOp op;
    op.kind = DrawOp::Kind::Triangles;
    op.id = id;
    op.vertices.assign(vertices, vertices + std::max(0, count));
    ops.push_back(op);
  }
  inner_.drawTriangles(id, vertices, count);
}

void CapturingRenderer::fillRect(const eng::Rect& rect, eng::Color4B color) {
  if (capturing) {
    DrawOp op;
    op.kind = DrawOp::Kind::Fill;
    op.rect = rect;
    op.color = color;
    ops.push_back(op);
  }
  inner_.fillRect(rect, color);
}

void CapturingRenderer::fillQuad(const eng::Vec2 corners[4], eng::Color4B color) {
  if (capturing) {
    DrawOp op;
    op.kind = DrawOp::Kind::Quad;
    for (int i = 0; i < 4; ++i) op.corners[i] = corners[i];
    op.color = color;
    ops.push_back(op);
  }
  inner_.fillQuad(corners, color);
}

void CapturingRenderer::pushClip(const eng::Rect& rect) {
  if (capturing) {
    DrawOp op;
    op.kind = DrawOp::Kind::PushClip;
    op.rect = rect;
    ops.push_back(op);
  }
  inner_.pushClip(rect);
}

void CapturingRenderer::popClip() {
  if (capturing) {
    DrawOp op;
    op.kind = DrawOp::Kind::PopClip;
    ops.push_back(op);
  }
  inner_.popClip();
}

// --- the plain loop ------------------------------------------------------------------------------

namespace {

SDL_Color sdlColor(eng::Color4B c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

SDL_Rect clipRect(const eng::Rect& r, float screenHeight) {
  auto x0 = static_cast<int>(std::lround(r.minX())), y0 = static_cast<int>(std::lround(screenHeight - r.maxY()));
  auto x1 = static_cast<int>(std::lround(r.maxX())), y1 = static_cast<int>(std::lround(screenHeight - r.minY()));
  return SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// A text with its rim, as a program of its own would make it once: every glyph pixel stamps the rim
// colour at the eight places the rim's width away, then the glyphs go over the stamps in their
// colour. Takes the text's ARGB surface (alpha 0 clear) and gives the grown RGBA one.
SDL_Surface* withRim(SDL_Surface* glyphs, const eng::TextRequest& request) {
  const int rim = std::max(1, static_cast<int>(std::lround(request.outlineWidth)));
  const int w = glyphs->w, h = glyphs->h;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w + 2 * rim, h + 2 * rim, 32, SDL_PIXELFORMAT_RGBA32);
  if (!out) {
    SDL_FreeSurface(glyphs);
    return nullptr;
  }
  SDL_FillRect(out, nullptr, 0);
  auto ink = [&](int x, int y) {
    return (reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(glyphs->pixels) + y * glyphs->pitch)[x] >> 24) != 0;
  };
  auto put = [&](int x, int y, eng::Color4B c) {
    static_cast<uint32_t*>(out->pixels)[y * (out->pitch / 4) + x] = SDL_MapRGBA(out->format, c.r, c.g, c.b, c.a);
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (ink(x, y))
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy) put(x + rim + dx * rim, y + rim + dy * rim, request.outlineColor);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (ink(x, y)) put(x + rim, y + rim, request.inkColor);
  SDL_FreeSurface(glyphs);
  return out;
}

// The text laid out as a label lays it out: lines at each line break and, in a box, broken greedily
// at spaces; each line aligned in the block, white glyphs on a clear ARGB surface.
SDL_Surface* textSurface(TTF_Font* font, const eng::TextRequest& request) {
  const bool boxed = request.dimensions.width > 0 && request.dimensions.height > 0;
  auto widthOf = [font](const std::string& s) {
    int w = 0, h = 0;
    return s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0 ? 0 : w;
  };
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < request.text.size()) {
    size_t end = request.text.find('\n', start);
    if (end == std::string::npos) end = request.text.size();
    std::string paragraph = request.text.substr(start, end - start);
    start = end + 1;
    if (!boxed) {
      lines.push_back(paragraph);
      continue;
    }
    std::string line;
    size_t at = 0;
    while (at < paragraph.size()) {
      size_t wordStart = paragraph.find_first_not_of(" \t\r\v\f", at);
      if (wordStart == std::string::npos) break;
      size_t wordEnd = paragraph.find_first_of(" \t\r\v\f", wordStart);
      if (wordEnd == std::string::npos) wordEnd = paragraph.size();
      std::string word = paragraph.substr(wordStart, wordEnd - wordStart);
      at = wordEnd;
      if (line.empty()) {
        line = word;
      } else if (float(widthOf(line + " " + word)) <= request.dimensions.width) {
        line += " " + word;
      } else {
        lines.push_back(line);
        line = word;
      }
    }
    lines.push_back(line);
  }
  if (lines.empty()) lines.emplace_back();
  const int skip = TTF_FontLineSkip(font);
  int textWidth = 0;
  for (const std::string& line : lines) textWidth = std::max(textWidth, widthOf(line));
  const int textHeight = skip * int(lines.size());
  const int w = boxed ? int(std::lround(request.dimensions.width)) : textWidth;
  const int h = boxed ? int(std::lround(request.dimensions.height)) : textHeight;
  if (w <= 0 || h <= 0) return nullptr;
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!canvas) return nullptr;
  SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, 255, 255, 255, 0));
  int top = request.vAlign == eng::TextVAlign::Center ? (h - textHeight) / 2
            : request.vAlign == eng::TextVAlign::Bottom ? h - textHeight
                                                        : 0;
  for (size_t i = 0; i < lines.size(); ++i, top += skip) {
    if (lines[i].empty()) continue;
    SDL_Surface* glyphs = TTF_RenderUTF8_Solid(font, lines[i].c_str(), SDL_Color{255, 255, 255, 255});
    if (!glyphs) continue;
    const int lineWidth = widthOf(lines[i]);
    int left = request.hAlign == eng::TextHAlign::Center ? (w - lineWidth) / 2
               : request.hAlign == eng::TextHAlign::Right ? w - lineWidth
                                                          : 0;
    SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
    SDL_Rect place{left, top, glyphs->w, glyphs->h};
    SDL_BlitSurface(glyphs, nullptr, canvas, &place);
    SDL_FreeSurface(glyphs);
  }
  return canvas;
}

// The whole pixels a source rectangle covers, cut to nothing if it is not whole.
SDL_Rect wholePixelsOf(const eng::Rect& r) {
  return SDL_Rect{int(std::floor(r.minX())), int(std::floor(r.minY())), int(std::ceil(r.maxX())) - int(std::floor(r.minX())),
                  int(std::ceil(r.maxY())) - int(std::floor(r.minY()))};
}

// Whether every pixel of `area` in a decoded picture (4 bytes a pixel, alpha last) is opaque.
bool opaqueIn(const SDL_Surface* picture, const SDL_Rect& area) {
  if (!picture || picture->format->BytesPerPixel != 4 || area.w <= 0 || area.h <= 0 || area.x < 0 || area.y < 0 ||
      area.x + area.w > picture->w || area.y + area.h > picture->h)
    return false;
  const Uint32 alphaMask = picture->format->Amask;
  if (alphaMask == 0) return true;
  for (int y = area.y; y < area.y + area.h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(picture->pixels) + y * picture->pitch);
    for (int x = area.x; x < area.x + area.w; ++x)
      if ((row[x] & alphaMask) != alphaMask) return false;
  }
  return true;
}

}  // namespace

SDL_Texture* MinimalSdlFrame::imageTexture(const std::string& path, Uint32 screenFormat, SDL_Surface*& pixels) {
  SDL_Surface* surface = eng::loadPngFile(path, nullptr);
  if (!surface) return nullptr;
  // A picture without a see-through pixel goes up in the screen's own format: its unblended draws
  // are then plain row copies.
  SDL_Surface* converted = nullptr;
  if (opaqueIn(surface, SDL_Rect{0, 0, surface->w, surface->h}) &&
      (screenFormat == SDL_PIXELFORMAT_ARGB8888 || screenFormat == SDL_PIXELFORMAT_RGB888))
    converted = SDL_ConvertSurfaceFormat(surface, screenFormat, 0);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, converted ? converted : surface);
  if (converted) SDL_FreeSurface(converted);
  if (!texture) {
    SDL_FreeSurface(surface);
    return nullptr;
  }
  pixels = surface;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  owned_.push_back(texture);
  return texture;
}

MinimalSdlFrame::MinimalSdlFrame(SDL_Renderer* renderer, eng::Size screen, Uint32 screenFormat,
                                 const CapturingRenderer& capture, eng::TextureCache& textures)
    : renderer_(renderer), screen_(screen), screenFormat_(screenFormat) {
  // The same images, loaded again by their file names; the same texts, rendered again.
  struct Loaded {
    SDL_Texture* texture = nullptr;
    SDL_Surface* pixels = nullptr;  // the decoded picture, until every step is worked out
    int width = 0, height = 0;
  };
  std::map<uint32_t, Loaded> images;
  for (const std::string& name : textures.namesAsked()) {
    eng::Texture* texture = textures.get(name);
    if (!texture || !texture->getId()) continue;
    Loaded loaded;
    loaded.texture = imageTexture(textures.resolve(name), screenFormat, loaded.pixels);
    if (!loaded.texture) continue;
    loaded.width = loaded.pixels->w;
    loaded.height = loaded.pixels->h;
    images[texture->getId()] = loaded;
  }
  std::map<uint32_t, SDL_Texture*> texts;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts;
  for (const auto& [id, request] : capture.texts) {
    int size = std::max(1, static_cast<int>(std::lround(request.fontSize)));
    TTF_Font*& font = fonts[{request.fontFile, size}];
    if (!font) font = TTF_OpenFont(request.fontFile.c_str(), size);
    if (!font || request.text.empty()) continue;
    SDL_Surface* surface = textSurface(font, request);
    if (!surface) continue;
    if (request.outlineWidth > 0) surface = withRim(surface, request);
    if (!surface) continue;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (!texture) continue;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    owned_.push_back(texture);
    texts[id] = texture;
  }
  for (auto& [key, font] : fonts)
    if (font) TTF_CloseFont(font);

  // Every step worked out once: the loop only hands SDL what it needs.
  float h = screen.height;
  auto out = [h](eng::Vec2 p) { return SDL_FPoint{p.x, h - p.y}; };
  auto whole = [](float v) { return v == std::round(v); };
  std::vector<eng::Rect> clipStack{eng::Rect(0, 0, screen.width, screen.height)};
  bool first = true;
  bool cutAtClip = false;  // a veil has been drawn, and nothing clipped since
  for (const DrawOp& op : capture.ops) {
    Step step;
    bool firstDraw = first && op.kind != DrawOp::Kind::PushClip && op.kind != DrawOp::Kind::PopClip;
    if (firstDraw) first = false;
    switch (op.kind) {
      case DrawOp::Kind::Image:
      case DrawOp::Kind::Text: {
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        if (op.kind == DrawOp::Kind::Image) {
          auto it = images.find(op.id);
          if (it == images.end()) continue;
          step.texture = it->second.texture;
          float w = float(it->second.width), th = float(it->second.height);
          u0 = op.rect.minX() / w, v0 = op.rect.minY() / th, u1 = op.rect.maxX() / w, v1 = op.rect.maxY() / th;
          // Every pixel it shows opaque and drawn at full strength: it hides what is under it.
          step.unblended = op.color.a == 255 && opaqueIn(it->second.pixels, wholePixelsOf(op.rect));
        } else {
          auto it = texts.find(op.id);
          if (it == texts.end()) continue;
          step.texture = it->second;
        }
        SDL_Color c = sdlColor(op.color);
        // Corners bottom-left, bottom-right, top-left, top-right, drawn as two indexed triangles.
        step.kind = StepKind::Quad;
        step.vertices = {{out(op.corners[0]), c, {u0, v1}},
                         {out(op.corners[1]), c, {u1, v1}},
                         {out(op.corners[2]), c, {u0, v0}},
                         {out(op.corners[3]), c, {u1, v0}}};
        scaleOnce(step, clipRect(clipStack.back(), h));
        ++quads_;
        break;
      }
      case DrawOp::Kind::Triangles:
        if (op.id) {
          auto it = images.find(op.id);
          if (it == images.end()) continue;
          step.texture = it->second.texture;
        }
        step.kind = StepKind::Triangles;
        for (const eng::Vertex& v : op.vertices)
          step.vertices.push_back({out(v.position), sdlColor(v.color), {v.texCoord.x, v.texCoord.y}});
        // A textured quad as two triangles (a bar's fill): SDL's software renderer copies it as a
        // quad, so the loop draws it as one.
        if (op.id && asQuad(step)) {
          auto it = images.find(op.id);
          const SDL_Vertex& tl = step.vertices[2];
          const SDL_Vertex& br = step.vertices[1];
          const eng::Rect texels(tl.tex_coord.x * float(it->second.width), tl.tex_coord.y * float(it->second.height),
                                 (br.tex_coord.x - tl.tex_coord.x) * float(it->second.width),
                                 (br.tex_coord.y - tl.tex_coord.y) * float(it->second.height));
          step.unblended = tl.color.a == 255 && opaqueIn(it->second.pixels, wholePixelsOf(texels));
          scaleOnce(step, clipRect(clipStack.back(), h));
        }
        break;
      case DrawOp::Kind::Quad: {
        SDL_FPoint bl = out(op.corners[0]), br = out(op.corners[1]), tl = out(op.corners[2]), tr = out(op.corners[3]);
        bool upright = bl.x == tl.x && br.x == tr.x && bl.y == br.y && tl.y == tr.y;
        bool wholePixels = whole(bl.x) && whole(br.x) && whole(bl.y) && whole(tl.y);
        if (op.color.a == 255 && upright && wholePixels) {
          SDL_Rect r{int(std::min(bl.x, br.x)), int(std::min(bl.y, tl.y)), int(std::fabs(br.x - bl.x)),
                     int(std::fabs(bl.y - tl.y))};
          // The layer under everything is the clear itself.
          if (firstDraw && r.x <= 0 && r.y <= 0 && r.x + r.w >= int(screen.width) && r.y + r.h >= int(screen.height)) {
            clear_ = sdlColor(op.color);
            continue;
          }
          step.kind = StepKind::OpaqueRect;
          step.rect = r;
          step.color = sdlColor(op.color);
          break;
        }
        SDL_Color c = sdlColor(op.color);
        step.kind = StepKind::Triangles;
        step.vertices = {{bl, c, {}}, {br, c, {}}, {tl, c, {}}, {br, c, {}}, {tr, c, {}}, {tl, c, {}}};
        break;
      }
      case DrawOp::Kind::Fill:
        step.kind = op.color.a == 255 ? StepKind::OpaqueRect : StepKind::BlendedRect;
        step.fill = SDL_FRect{op.rect.minX(), h - op.rect.maxY(), op.rect.size.width, op.rect.size.height};
        step.rect = SDL_Rect{int(step.fill.x), int(step.fill.y), int(step.fill.w), int(step.fill.h)};
        step.color = sdlColor(op.color);
        // A see-through veil over the whole screen, unclipped: all before it, and it, is a backdrop.
        if (op.color.a < 255 && clipStack.size() == 1 && op.rect.minX() <= 0 && op.rect.minY() <= 0 &&
            op.rect.maxX() >= screen.width && op.rect.maxY() >= screen.height) {
          firstLiveStep_ = steps_.size() + 1;
          cutAtClip = true;
        }
        break;
      case DrawOp::Kind::PushClip: {
        // The panel's first clipped window is a list that scrolls: what the panel draws before it
        // holds still too.
        if (cutAtClip && clipStack.size() == 1) firstLiveStep_ = steps_.size();
        cutAtClip = false;
        const eng::Rect& below = clipStack.back();
        float x0 = std::max(below.minX(), op.rect.minX()), y0 = std::max(below.minY(), op.rect.minY());
        float x1 = std::min(below.maxX(), op.rect.maxX()), y1 = std::min(below.maxY(), op.rect.maxY());
        clipStack.push_back(eng::Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)));
        step.kind = StepKind::Clip;
        step.clip = clipRect(clipStack.back(), h);
        break;
      }
      case DrawOp::Kind::PopClip:
        if (clipStack.size() > 1) clipStack.pop_back();
        step.kind = StepKind::Clip;
        step.clip = clipRect(clipStack.back(), h);
        break;
    }
    steps_.push_back(std::move(step));
  }
  for (auto& [id, loaded] : images) SDL_FreeSurface(loaded.pixels);

  // What lies under the veil is drawn once; the frames copy it.
  if (firstLiveStep_ > 0 && SDL_RenderTargetSupported(renderer_)) {
    backdrop_ = SDL_CreateTexture(renderer_, screenFormat, SDL_TEXTUREACCESS_TARGET, int(screen.width), int(screen.height));
    if (backdrop_ && SDL_SetRenderTarget(renderer_, backdrop_) == 0) {
      SDL_SetTextureBlendMode(backdrop_, SDL_BLENDMODE_NONE);
      SDL_RenderSetClipRect(renderer_, nullptr);
      SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, 255);
      SDL_RenderClear(renderer_);
      drawSteps(0, firstLiveStep_);
      SDL_SetRenderTarget(renderer_, nullptr);
    } else if (backdrop_) {
      SDL_DestroyTexture(backdrop_);
      backdrop_ = nullptr;
    }
  }
}

namespace {

// The texels SDL's software renderer shows across `count` pixels from pixel `at` of a copy of
// `length` texels onto `drawn` pixels, as a span (first, length) that SDL, scaling it onto just
// those pixels, shows the same; none when no short span does.
std::optional<std::pair<int, int>> sameTexels(int length, int drawn, int at, int count) {
  auto shown = [](int texels, int pixels, int i) {
    const uint32_t step = (uint32_t(texels) << 16) / uint32_t(pixels);
    return int((step / 2 + uint32_t(i) * step) >> 16);
  };
  if (length <= 0 || drawn <= 0 || count <= 0 || at < 0 || at + count > drawn) return std::nullopt;
  const int first = shown(length, drawn, at), last = shown(length, drawn, at + count - 1);
  for (int texels = last - first + 1; texels <= last - first + 3 && first + texels <= length; ++texels) {
    bool same = true;
    for (int i = 0; i < count && same; ++i) same = first + shown(texels, count, i) == shown(length, drawn, at + i);
    if (same) return std::make_pair(first, texels);
  }
  return std::nullopt;
}

}  // namespace

bool MinimalSdlFrame::asQuad(Step& step) {
  const std::vector<SDL_Vertex>& v = step.vertices;
  if (v.size() != 6) return false;
  auto same = [](const SDL_Vertex& a, const SDL_Vertex& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  auto sameColour = [](const SDL_Vertex& a, const SDL_Vertex& b) { return std::memcmp(&a.color, &b.color, sizeof a.color) == 0; };
  // Bottom-left, bottom-right, top-left; bottom-right, top-right, top-left: upright, one colour.
  const bool quad = same(v[3], v[1]) && same(v[5], v[2]) && sameColour(v[0], v[1]) && sameColour(v[0], v[2]) &&
                    sameColour(v[0], v[4]) && v[0].position.x == v[2].position.x && v[1].position.x == v[4].position.x &&
                    v[0].position.y == v[1].position.y && v[2].position.y == v[4].position.y &&
                    v[0].tex_coord.x == v[2].tex_coord.x && v[1].tex_coord.x == v[4].tex_coord.x &&
                    v[0].tex_coord.y == v[1].tex_coord.y && v[2].tex_coord.y == v[4].tex_coord.y;
  if (!quad) return false;
  step.vertices = {v[0], v[1], v[2], v[4]};
  step.kind = StepKind::Quad;
  return true;
}

bool MinimalSdlFrame::scaleOnce(Step& step, const SDL_Rect& clip) {
  // Only SDL's software renderer scales pixel by pixel at each draw; a GPU scales as it samples.
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return false;
  const SDL_Vertex &bl = step.vertices[0], &br = step.vertices[1], &tl = step.vertices[2], &tr = step.vertices[3];
  if (bl.position.x != tl.position.x || br.position.x != tr.position.x || bl.position.y != br.position.y ||
      tl.position.y != tr.position.y)
    return false;
  Uint32 format = 0;
  int texW = 0, texH = 0;
  if (SDL_QueryTexture(step.texture, &format, nullptr, &texW, &texH) != 0) return false;
  // SDL's software renderer turns a quad into a copy: its texture coordinates times the texture's
  // size cut to whole texels (taken here only when they are whole beyond doubt), its corner and
  // size cut to whole pixels.
  auto texel = [](float product, int& out) {
    out = int(product);
    return product >= 0 && product < 1e6f && product - float(out) < 1e-3f;
  };
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (!texel(tl.tex_coord.x * float(texW), x0) || !texel(tl.tex_coord.y * float(texH), y0) ||
      !texel(br.tex_coord.x * float(texW), x1) || !texel(br.tex_coord.y * float(texH), y1) || x1 <= x0 || y1 <= y0)
    return false;
  const float left = tl.position.x, top = tl.position.y, right = br.position.x, bottom = br.position.y;
  if (!(right > left && bottom > top) || std::fabs(left) > 1e6f || std::fabs(top) > 1e6f || right > 1e6f || bottom > 1e6f)
    return false;
  const SDL_Rect rect{int(left), int(top), int(right - left), int(bottom - top)};
  if (rect.w <= 0 || rect.h <= 0 || (rect.w == x1 - x0 && rect.h == y1 - y0)) return false;
  // Past the output's edge SDL scales the whole picture aside and copies that; inside it, a clip
  // that cuts the picture changes which texels SDL picks, so only a picture the clip leaves whole.
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const bool pastEdge = rect.x < 0 || rect.y < 0 || rect.x + rect.w > outW || rect.y + rect.h > outH;
  SDL_Rect kept{};
  if (!pastEdge && !(SDL_IntersectRect(&rect, &clip, &kept) && SDL_RectEquals(&kept, &rect))) return false;
  const auto key = std::make_tuple(step.texture, x0, y0, x1 - x0, y1 - y0, rect.w, rect.h);
  auto found = scaled_.find(key);
  if (found == scaled_.end()) {
    Scaled made;
    SDL_Texture* target = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, rect.w, rect.h);
    if (target && SDL_SetRenderTarget(renderer_, target) == 0) {
      SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
      SDL_GetTextureBlendMode(step.texture, &mode);
      SDL_SetTextureBlendMode(step.texture, SDL_BLENDMODE_NONE);
      SDL_SetTextureColorMod(step.texture, 255, 255, 255);
      SDL_SetTextureAlphaMod(step.texture, 255);
      const SDL_Rect from{x0, y0, x1 - x0, y1 - y0};
      SDL_RenderCopy(renderer_, step.texture, &from, nullptr);
      std::vector<Uint32> texels(size_t(rect.w) * size_t(rect.h));
      SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, texels.data(), rect.w * 4);
      auto alphaAt = [&](int x, int y) { return texels[size_t(y) * size_t(rect.w) + size_t(x)] >> 24; };
      int inkX0 = rect.w, inkY0 = rect.h, inkX1 = -1, inkY1 = -1;
      for (int y = 0; y < rect.h; ++y)
        for (int x = 0; x < rect.w; ++x) {
          const Uint32 alpha = alphaAt(x, y);
          if (alpha == 0) continue;
          if (alpha != 255) made.softAlpha = true;
          inkX0 = std::min(inkX0, x), inkX1 = std::max(inkX1, x + 1), inkY0 = std::min(inkY0, y), inkY1 = std::max(inkY1, y + 1);
        }
      if (inkX1 > 0) made.ink = SDL_Rect{inkX0, inkY0, inkX1 - inkX0, inkY1 - inkY0};
      // An opaque block: the run of opaque texels through the middle of the middle row, then as
      // many rows above and below as are opaque all along that run.
      const int midY = rect.h / 2;
      int runX0 = rect.w / 2, runX1 = rect.w / 2;
      while (runX1 < rect.w && alphaAt(runX1, midY) == 255) ++runX1;
      while (runX1 > runX0 && runX0 > 0 && alphaAt(runX0 - 1, midY) == 255) --runX0;
      if (runX1 > runX0) {
        auto rowSolid = [&](int y) {
          for (int x = runX0; x < runX1; ++x)
            if (alphaAt(x, y) != 255) return false;
          return true;
        };
        int top = midY, bottom = midY + 1;
        while (top > 0 && rowSolid(top - 1)) --top;
        while (bottom < rect.h && rowSolid(bottom)) ++bottom;
        made.solid = SDL_Rect{runX0, top, runX1 - runX0, bottom - top};
      }
      SDL_SetRenderTarget(renderer_, nullptr);
      // Without soft texels it may as well be in the screen's own layout: opaque rows are then
      // plain copies and the rest goes through SDL's quicker blend of like formats.
      const bool argbScreen = screenFormat_ == SDL_PIXELFORMAT_ARGB8888 || screenFormat_ == SDL_PIXELFORMAT_RGB888;
      if (!made.softAlpha && argbScreen && format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Texture* again = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, rect.w, rect.h);
        if (again && SDL_SetRenderTarget(renderer_, again) == 0) {
          SDL_RenderCopy(renderer_, step.texture, &from, nullptr);
          SDL_SetRenderTarget(renderer_, nullptr);
          SDL_DestroyTexture(target);
          target = again;
        } else if (again) {
          SDL_DestroyTexture(again);
        }
      }
      SDL_SetTextureBlendMode(step.texture, mode);
      SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
      made.texture = target;
      owned_.push_back(target);
    } else if (target) {
      SDL_DestroyTexture(target);
    }
    found = scaled_.emplace(key, made).first;
  }
  // SDL blends a soft edge with other rounding when it scales than when it copies, unless a tint
  // or a fade sends both through the same blitter (or the picture crosses the edge, where SDL too
  // copies a scaled picture): such a picture is scaled by SDL, only where it has ink.
  const SDL_Color c = bl.color;
  const bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
  if (!found->second.texture) return false;
  if (found->second.softAlpha && plain && !step.unblended && !pastEdge) {
    const SDL_Rect& ink = found->second.ink;
    const auto columns = sameTexels(x1 - x0, rect.w, ink.x, ink.w);
    const auto rows = sameTexels(y1 - y0, rect.h, ink.y, ink.h);
    if (ink.w <= 0 || !columns || !rows || (columns->second == ink.w && rows->second == ink.h)) return false;
    step.kind = StepKind::ScaledPart;
    step.texels = SDL_Rect{x0 + columns->first, y0 + rows->first, columns->second, rows->second};
    step.rect = SDL_Rect{rect.x + ink.x, rect.y + ink.y, ink.w, ink.h};
    return true;
  }
  step.kind = StepKind::Copy;
  step.scaled = &found->second;
  step.texture = found->second.texture;
  step.rect = rect;
  step.color = c;
  return true;
}

MinimalSdlFrame::~MinimalSdlFrame() {
  if (backdrop_) SDL_DestroyTexture(backdrop_);
  for (SDL_Texture* texture : owned_) SDL_DestroyTexture(texture);
}

void MinimalSdlFrame::draw() {
  if (backdrop_) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderCopy(renderer_, backdrop_, nullptr, nullptr);
    drawSteps(firstLiveStep_, steps_.size());
  } else {
    SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, 255);
    SDL_RenderClear(renderer_);
    drawSteps(0, steps_.size());
  }
  SDL_RenderFlush(renderer_);
}

void MinimalSdlFrame::drawSteps(size_t from, size_t to) {
  static const int kQuadIndices[6] = {0, 1, 2, 1, 3, 2};
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  for (size_t i = from; i < to; ++i) {
    const Step& step = steps_[i];
    switch (step.kind) {
      case StepKind::Quad:
        if (step.unblended) SDL_SetTextureBlendMode(step.texture, SDL_BLENDMODE_NONE);
        SDL_RenderGeometry(renderer_, step.texture, step.vertices.data(), 4, kQuadIndices, 6);
        if (step.unblended) SDL_SetTextureBlendMode(step.texture, SDL_BLENDMODE_BLEND);
        break;
      case StepKind::Copy: {
        SDL_SetTextureColorMod(step.texture, step.color.r, step.color.g, step.color.b);
        SDL_SetTextureAlphaMod(step.texture, step.color.a);
        if (step.unblended) {
          SDL_SetTextureBlendMode(step.texture, SDL_BLENDMODE_NONE);
          SDL_RenderCopy(renderer_, step.texture, nullptr, &step.rect);
          break;
        }
        // Clear texels change nothing; opaque ones at full strength need no blending.
        const SDL_Rect& ink = step.scaled->ink;
        const SDL_Rect& solid = step.scaled->solid;
        auto put = [&](int x, int y, int w, int hh) {
          if (w <= 0 || hh <= 0) return;
          const SDL_Rect from{x, y, w, hh}, to{step.rect.x + x, step.rect.y + y, w, hh};
          SDL_RenderCopy(renderer_, step.texture, &from, &to);
        };
        if (step.color.a == 255 && solid.w > 0) {
          SDL_SetTextureBlendMode(step.texture, SDL_BLENDMODE_NONE);
          put(solid.x, solid.y, solid.w, solid.h);
          SDL_SetTextureBlendMode(step.texture, SDL_BLENDMODE_BLEND);
          put(ink.x, ink.y, ink.w, solid.y - ink.y);
          put(ink.x, solid.y + solid.h, ink.w, ink.y + ink.h - solid.y - solid.h);
          put(ink.x, solid.y, solid.x - ink.x, solid.h);
          put(solid.x + solid.w, solid.y, ink.x + ink.w - solid.x - solid.w, solid.h);
        } else {
          SDL_SetTextureBlendMode(step.texture, SDL_BLENDMODE_BLEND);
          put(ink.x, ink.y, ink.w, ink.h);
        }
        break;
      }
      case StepKind::ScaledPart:
        SDL_SetTextureBlendMode(step.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(step.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(step.texture, 255);
        SDL_RenderCopy(renderer_, step.texture, &step.texels, &step.rect);
        break;
      case StepKind::Triangles:
        SDL_RenderGeometry(renderer_, step.texture, step.vertices.data(), int(step.vertices.size()), nullptr, 0);
        break;
      case StepKind::OpaqueRect:
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, step.color.r, step.color.g, step.color.b, 255);
        SDL_RenderFillRect(renderer_, &step.rect);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        break;
      case StepKind::BlendedRect:
        SDL_SetRenderDrawColor(renderer_, step.color.r, step.color.g, step.color.b, step.color.a);
        SDL_RenderFillRectF(renderer_, &step.fill);
        break;
      case StepKind::Clip:
        SDL_RenderSetClipRect(renderer_, &step.clip);
        break;
    }
  }
}

}  // namespace bench
