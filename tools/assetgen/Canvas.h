#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

// An RGBA pixel grid with the few drawing primitives the image programs use.
// Coordinates are in art pixels, origin top-left, y down.
class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * height) {}

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }

    Rgba get(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
        return pixels_[size_t(y) * width_ + x];
    }
    void set(int x, int y, Rgba c) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        pixels_[size_t(y) * width_ + x] = c;
    }
    // Source-over blend; opaque colours simply replace.
    void blend(int x, int y, Rgba c);

    void fillRect(int x, int y, int w, int h, Rgba c);
    void strokeRect(int x, int y, int w, int h, Rgba c);
    void disc(double cx, double cy, double r, Rgba c);
    void ring(double cx, double cy, double r, double thickness, Rgba c);
    void ellipse(double cx, double cy, double rx, double ry, Rgba c);
    void line(int x0, int y0, int x1, int y1, Rgba c);
    // Adds a one-pixel outline of colour c around every opaque pixel.
    void outline(Rgba c);
    void recolor(Rgba from, Rgba to);
    // Every pixel that shows becomes this colour, keeping its own opacity: a figure's flash.
    void silhouette(Rgba to);
    void blit(const Canvas& src, int dx, int dy);
    // Nearest-neighbour enlargement by an integer factor.
    Canvas upscaled(int factor) const;
    // Nearest-neighbour resize to any size.
    Canvas resized(int w, int h) const;

    const std::vector<Rgba>& pixels() const { return pixels_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Rgba> pixels_;
};

Rgba mix(Rgba a, Rgba b, double t);
Rgba withAlpha(Rgba c, uint8_t a);

} // namespace assetgen
