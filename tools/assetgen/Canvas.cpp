/*
 * Draws shapes on a pixel grid and recolours, copies and rescales it. Shapes and blit go through
 * blend, which mixes by alpha, while outline, recolor and silhouette overwrite pixels. Reads
 * outside the grid give a transparent pixel and writes there are dropped, so shapes may run past
 * the edges without clipping of their own. Blending depends on what is already there, so the order
 * of calls shows in the picture.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace assetgen {

// Keep t within 0..1: it is not clamped, and a channel pushed outside 0..255 would wrap in
// uint8_t.
Rgba mix(Rgba a, Rgba b, double t) {
    auto lerp = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return {lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)};
}

Rgba withAlpha(Rgba c, uint8_t a) {
    c.a = a;
    return c;
}

void Canvas::blend(int x, int y, Rgba c) {
    if (c.a == 0) return;
    if (c.a == 255) {
        set(x, y, c);
        return;
    }
    Rgba d = get(x, y);
    // Integer source-over so the result never depends on floating-point rounding modes.
    int sa = c.a, da = d.a * (255 - sa) / 255;
    // With alpha 128 over an opaque pixel, da is 255 * 127 / 255 = 127 and oa is 255, so the
    // result stays opaque.
    int oa = sa + da;
    if (oa == 0) return;
    auto ch = [&](int s, int dd) { return uint8_t((s * sa + dd * da) / oa); };
    set(x, y, {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), uint8_t(oa)});
}

void Canvas::fillRect(int x, int y, int w, int h, Rgba c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) blend(i, j, c);
}

void Canvas::strokeRect(int x, int y, int w, int h, Rgba c) {
    for (int i = x; i < x + w; ++i) {
        blend(i, y, c);
        // A one-row rectangle has the same top and bottom edge; blending it twice would darken a
        // translucent colour.
        if (h > 1) blend(i, y + h - 1, c);
    }
    // The corners already belong to the horizontal edges, so the sides skip them.
    for (int j = y + 1; j < y + h - 1; ++j) {
        blend(x, j, c);
        if (w > 1) blend(x + w - 1, j, c);
    }
}

void Canvas::disc(double cx, double cy, double r, Rgba c) { ellipse(cx, cy, r, r, c); }

void Canvas::ellipse(double cx, double cy, double rx, double ry, Rgba c) {
    if (rx <= 0 || ry <= 0) return;
    int x0 = int(std::floor(cx - rx)), x1 = int(std::ceil(cx + rx));
    int y0 = int(std::floor(cy - ry)), y1 = int(std::ceil(cy + ry));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Measured from the pixel's centre, hence the half.
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) blend(x, y, c);
        }
}

void Canvas::ring(double cx, double cy, double r, double thickness, Rgba c) {
    int x0 = int(std::floor(cx - r)), x1 = int(std::ceil(cx + r));
    int y0 = int(std::floor(cy - r)), y1 = int(std::ceil(cy + r));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // The inner bound is exclusive, so a ring of radius r - thickness fits inside without
            // sharing pixels.
            if (d <= r && d > r - thickness) blend(x, y, c);
        }
}

void Canvas::line(int x0, int y0, int x1, int y1, Rgba c) {
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // Bresenham's error term in integers: one pass may step in x, y or both, and both end points
    // are drawn.
    int err = dx + dy;
    for (;;) {
        blend(x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Canvas::outline(Rgba c) {
    // Tests read the untouched copy; otherwise fresh outline pixels would count as opaque and the
    // outline would spread.
    Canvas copy = *this;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            if (copy.get(x, y).a >= 128) continue;
            bool touches = copy.get(x - 1, y).a >= 128 || copy.get(x + 1, y).a >= 128 ||
                           copy.get(x, y - 1).a >= 128 || copy.get(x, y + 1).a >= 128;
            if (touches) set(x, y, c);
        }
}

// The match includes alpha, so a translucent shade of the same colour stays.
void Canvas::recolor(Rgba from, Rgba to) {
    for (auto& p : pixels_)
        if (p == from) p = to;
}

void Canvas::silhouette(Rgba to) {
    for (auto& p : pixels_)
        if (p.a) p = Rgba{to.r, to.g, to.b, p.a};
}

void Canvas::blit(const Canvas& src, int dx, int dy) {
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) blend(dx + x, dy + y, src.get(x, y));
}

Canvas Canvas::upscaled(int factor) const {
    if (factor <= 1) return *this;
    Canvas out(width_ * factor, height_ * factor);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) out.set(x, y, get(x / factor, y / factor));
    return out;
}

// Sizes below 1 become 1. Integer division picks the source pixel: widening 4 to 6 reads columns
// 0, 0, 1, 2, 2, 3.
Canvas Canvas::resized(int w, int h) const {
    Canvas out(std::max(w, 1), std::max(h, 1));
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.set(x, y, get(x * width_ / out.width(), y * height_ / out.height()));
    return out;
}

} // namespace assetgen
