#include "Effects.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace assetgen {

uint32_t hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

double hashUnit(uint32_t a, uint32_t b, uint32_t c) {
    return double(hash32(a * 73856093U ^ hash32(b * 19349663U ^ hash32(c * 83492791U)))) / 4294967295.0;
}

namespace {

using Args = std::vector<double>;
using Colors = std::vector<Rgba>;

// A floating island seen from above and in front: a grassy oval top, a band of earth and a
// jagged rock root hanging into the void. Colours: outline, grass light/mid/dark, earth light/dark,
// rock light/mid/dark.
bool island(const Args& n, const Colors& c, Canvas& cv, std::string& error) {
    if (n.size() < 5 || c.size() < 9) {
        error = "fx island X Y W H SEED outline grassL grassM grassD earthL earthD rockL rockM rockD";
        return false;
    }
    double x0 = n[0], y0 = n[1], w = n[2], h = n[3];
    uint32_t seed = uint32_t(n[4]);
    Rgba outline = c[0], gl = c[1], gm = c[2], gd = c[3], el = c[4], ed = c[5], rl = c[6], rm = c[7], rd = c[8];
    double cx = x0 + w / 2, rx = w / 2 - 1;
    double topCy = y0 + h * 0.28, ry = h * 0.21;
    double band = std::max(2.0, h * 0.09);
    double rootTop = topCy + ry * 0.2, rootBottom = y0 + h - 1;
    Canvas layer(cv.width(), cv.height());
    // Rock root: half-width shrinks towards the tip, with a ragged edge and a few drips.
    for (int y = int(rootTop); y <= int(rootBottom); ++y) {
        double t = (y - rootTop) / (rootBottom - rootTop);
        double hw = rx * 0.94 * std::pow(1.0 - t, 0.9);
        for (int x = int(cx - rx); x <= int(cx + rx); ++x) {
            double dx = x + 0.5 - cx;
            double jag = (hashUnit(seed, uint32_t(x), 7) - 0.5) * 3.0 + std::sin(x * 0.9 + seed) * 1.2;
            double drip = hashUnit(seed, uint32_t(x / 3), 9) > 0.82 ? 5.0 * (1.0 - t) : 0.0;
            if (std::fabs(dx) > hw + jag + drip * 0.3) continue;
            if (t > 0.85 && std::fabs(dx) > hw * 0.6 + 0.5) continue;
            double side = dx / (rx + 1);
            Rgba col = side < -0.35 ? rl : side > 0.3 ? rd : rm;
            double speck = hashUnit(seed, uint32_t(x), uint32_t(y));
            if (speck > 0.9) col = rd;
            else if (speck < 0.06) col = rl;
            // Horizontal strata.
            if ((y + int(hashUnit(seed, uint32_t(x / 5), 3) * 3)) % 7 == 0) col = mix(col, rd, 0.6);
            layer.set(x, y, col);
        }
    }
    // Earth band under the grass rim.
    for (int k = int(band); k >= 1; --k)
        layer.ellipse(cx, topCy + k, rx, ry, k > band / 2 ? ed : el);
    // Grass top with lighter back and darker front rim.
    layer.ellipse(cx, topCy, rx, ry, gd);
    layer.ellipse(cx, topCy - 0.6, rx - 1, ry - 1, gm);
    layer.ellipse(cx - rx * 0.15, topCy - ry * 0.3, rx * 0.7, ry * 0.55, mix(gm, gl, 0.5));
    layer.ellipse(cx - rx * 0.3, topCy - ry * 0.45, rx * 0.35, ry * 0.25, gl);
    // Grass tufts hanging over the earth at the front.
    for (int x = int(cx - rx + 2); x < int(cx + rx - 2); ++x) {
        double dx = (x + 0.5 - cx) / rx;
        double edge = topCy + ry * std::sqrt(std::max(0.0, 1 - dx * dx));
        int hang = int(hashUnit(seed, uint32_t(x), 11) * 3.2);
        for (int k = 0; k < hang; ++k) layer.set(x, int(edge) + k, k == hang - 1 ? gd : gm);
    }
    // Blades and flowers on the top.
    for (int i = 0; i < int(w * h / 90); ++i) {
        double px = cx + (hashUnit(seed, uint32_t(i), 21) * 2 - 1) * rx * 0.8;
        double py = topCy + (hashUnit(seed, uint32_t(i), 22) * 2 - 1) * ry * 0.7;
        double ddx = (px - cx) / rx, ddy = (py - topCy) / ry;
        if (ddx * ddx + ddy * ddy > 0.75) continue;
        layer.set(int(px), int(py), hashUnit(seed, uint32_t(i), 23) > 0.5 ? gl : gd);
    }
    layer.outline(outline);
    cv.blit(layer, 0, 0);
    return true;
}

// Night sky stars: single pixels and a few four-pointed twinkles.
bool stars(const Args& n, const Colors& c, Canvas& cv, std::string& error) {
    if (n.size() < 2 || c.size() < 2) {
        error = "fx stars SEED COUNT dim bright";
        return false;
    }
    uint32_t seed = uint32_t(n[0]);
    for (int i = 0; i < int(n[1]); ++i) {
        int x = int(hashUnit(seed, uint32_t(i), 1) * cv.width());
        int y = int(hashUnit(seed, uint32_t(i), 2) * cv.height());
        double kind = hashUnit(seed, uint32_t(i), 3);
        if (kind > 0.93) {
            cv.set(x, y, c[1]);
            cv.blend(x - 1, y, withAlpha(c[0], 200));
            cv.blend(x + 1, y, withAlpha(c[0], 200));
            cv.blend(x, y - 1, withAlpha(c[0], 200));
            cv.blend(x, y + 1, withAlpha(c[0], 200));
        } else {
            cv.blend(x, y, kind > 0.6 ? c[1] : c[0]);
        }
    }
    return true;
}

// Speckles a texture onto the opaque pixels of a rectangle.
bool noise(const Args& n, const Colors& c, Canvas& cv, std::string& error) {
    if (n.size() < 6 || c.empty()) {
        error = "fx noise X Y W H SEED PERCENT colour";
        return false;
    }
    for (int y = int(n[1]); y < int(n[1] + n[3]); ++y)
        for (int x = int(n[0]); x < int(n[0] + n[2]); ++x)
            if (cv.get(x, y).a == 255 && hashUnit(uint32_t(n[4]), uint32_t(x), uint32_t(y)) * 100 < n[5]) cv.set(x, y, c[0]);
    return true;
}

// Fire blast: a bright ball that bursts into flame and ends in smoke and embers. FRAME 0..15.
bool fireball(const Args& n, const Colors& c, Canvas& cv, std::string& error) {
    if (n.empty() || c.size() < 6) {
        error = "fx fireball FRAME white yellow orange red darkred smoke";
        return false;
    }
    int f = int(n[0]);
    double cx = cv.width() / 2.0, cy = cv.height() / 2.0;
    double maxR = cv.width() / 2.0 - 1;
    double grow = std::min(1.0, (f + 1) / 7.0);
    double fade = f < 8 ? 0.0 : (f - 7) / 8.0;
    double radius = maxR * (0.25 + 0.75 * std::sqrt(grow));
    for (int y = 0; y < cv.height(); ++y)
        for (int x = 0; x < cv.width(); ++x) {
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            double d = std::hypot(dx, dy);
            double ang = std::atan2(dy, dx);
            double flick = 0.18 * std::sin(ang * 7 + f * 1.3) + 0.12 * std::sin(ang * 11 - f * 0.7) +
                           0.25 * (hashUnit(uint32_t(f / 2), uint32_t(x / 2), uint32_t(y / 2)) - 0.5);
            double r = d / (radius * (1 + flick));
            if (r > 1.0) continue;
            // Heat is highest at the centre early on and hollows out as the blast ends.
            double heat = (1.0 - r) * (1.0 - fade) + (fade > 0 ? (r - 0.2) * fade * 0.8 : 0);
            heat -= fade * 0.55;
            Rgba col;
            if (heat > 0.78) col = c[0];
            else if (heat > 0.55) col = c[1];
            else if (heat > 0.33) col = c[2];
            else if (heat > 0.15) col = c[3];
            else if (heat > 0.02) col = c[4];
            else if (fade > 0.2 && hashUnit(uint32_t(f), uint32_t(x), uint32_t(y)) > 0.55 + fade * 0.3) col = withAlpha(c[5], 200);
            else continue;
            cv.set(x, y, col);
        }
    // Embers flying outward.
    for (int i = 0; i < 10; ++i) {
        double a = hashUnit(7, uint32_t(i), 1) * 6.2832;
        double sp = 0.6 + hashUnit(7, uint32_t(i), 2) * 0.5;
        double r = (f + 2) * sp * maxR / 12.0;
        if (r > maxR || f < 3) continue;
        cv.set(int(cx + std::cos(a) * r), int(cy + std::sin(a) * r), f > 11 ? c[3] : c[1]);
    }
    return true;
}

// Healing and mana sparkles: a glowing ring that opens, with rising plus-shaped sparkles. FRAME 1..5.
bool sparkle(const Args& n, const Colors& c, Canvas& cv, std::string& error) {
    if (n.empty() || c.size() < 3) {
        error = "fx sparkle FRAME light mid dark";
        return false;
    }
    int f = int(n[0]);
    double cx = cv.width() / 2.0, cy = cv.height() / 2.0;
    double r = 4 + f * (cv.width() / 2.0 - 5) / 5.0;
    cv.ring(cx, cy, r, 2.0, withAlpha(c[1], 190));
    cv.ring(cx, cy, r - 2, 1.0, withAlpha(c[2], 120));
    cv.disc(cx, cy, r * 0.45, withAlpha(c[1], uint8_t(90 + f * 15)));
    cv.disc(cx, cy, r * 0.2, withAlpha(c[0], 200));
    for (int i = 0; i < 6 + f; ++i) {
        double a = hashUnit(11, uint32_t(i), 1) * 6.2832;
        double rr = r * (0.3 + 0.7 * hashUnit(11, uint32_t(i), 2));
        int x = int(cx + std::cos(a) * rr);
        int y = int(cy + std::sin(a) * rr - f * 1.5 * hashUnit(11, uint32_t(i), 3));
        Rgba col = i % 2 ? c[0] : c[1];
        cv.set(x, y, col);
        if (i % 3 == 0) {
            cv.set(x - 1, y, c[1]);
            cv.set(x + 1, y, c[1]);
            cv.set(x, y - 1, c[1]);
            cv.set(x, y + 1, c[1]);
            cv.set(x, y, c[0]);
        }
    }
    return true;
}

// A radial burst of rays, for auras behind icons.
bool rays(const Args& n, const Colors& c, Canvas& cv, std::string& error) {
    if (n.size() < 4 || c.empty()) {
        error = "fx rays CX CY R COUNT colour";
        return false;
    }
    double cx = n[0], cy = n[1], r = n[2];
    int count = int(n[3]);
    for (int y = 0; y < cv.height(); ++y)
        for (int x = 0; x < cv.width(); ++x) {
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            double d = std::hypot(dx, dy);
            if (d > r) continue;
            double a = std::atan2(dy, dx) * count / 6.2832;
            if (a - std::floor(a) < 0.5) cv.blend(x, y, c[0]);
        }
    return true;
}

// A crafted frame: an outline with cut corners, a raised rim lit from the top left (its inner
// edge shadowed there and lit at the bottom right, so the window looks sunk), an optional inlay
// line in the rim, rivets in the rim's corners, and a window filled with a soft vertical gradient
// under a one-pixel inner shadow. B is the rim's thickness; RIVETS 0 or 1.
// Colours: outline, rimLight, rimMid, rimDark, windowEdge, fillTop, fillBottom [, inlay].
bool plate(const Args& n, const Colors& c, Canvas& cv, std::string& error) {
    if (n.size() < 6 || c.size() < 7) {
        error = "fx plate X Y W H B RIVETS outline rimL rimM rimD edge fillTop fillBottom [inlay]";
        return false;
    }
    const int x0 = int(n[0]), y0 = int(n[1]), w = int(n[2]), h = int(n[3]), b = int(n[4]);
    const bool rivets = n[5] != 0;
    const Rgba outline = c[0], light = c[1], mid = c[2], dark = c[3], edge = c[4], top = c[5], bottom = c[6];
    const bool inlay = c.size() > 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distance from the outer edge, and whether the pixel lies on the lit (top/left) side.
            const int dl = x, dr = w - 1 - x, dt = y, db = h - 1 - y;
            const int d = std::min(std::min(dl, dr), std::min(dt, db));
            // Corners cut: two pixels off each outer corner, one off the window's.
            const bool corner = (std::min(dl, dr) + std::min(dt, db)) < 2;
            if (corner) continue;
            const bool outerCorner = (std::min(dl, dr) + std::min(dt, db)) == 2;
            const bool lit = (dt == d || dl == d) && !(db == d || dr == d);
            Rgba col;
            if (d == 0 || outerCorner) col = outline;
            else if (d <= b) {
                const int depth = d - 1;  // 0 at the outer rim row
                if (depth == 0) col = lit ? light : dark;
                else if (depth == b - 1 && b > 2) col = lit ? dark : mix(mid, light, 0.5);
                else col = mid;
                if (inlay && b >= 4 && depth == b / 2) col = c[7];
            } else if (d == b + 1) {
                col = edge;
            } else {
                const int fy = y - (b + 2), fh = std::max(1, h - 2 * (b + 2) - 1);
                col = mix(top, bottom, std::clamp(double(fy) / fh, 0.0, 1.0));
                if (fy == 0) col = mix(col, outline, 0.45);
                else if (x == b + 2) col = mix(col, outline, 0.25);
            }
            cv.set(x0 + x, y0 + y, col);
        }
    if (rivets && b >= 3) {
        // Gold corner plates over the rim, each with a stud.
        const Rgba gold = inlay ? c[7] : light;
        const Rgba shine = mix(gold, Rgba{255, 255, 255, 255}, 0.45), shade = mix(gold, outline, 0.55);
        const int k = b + 1;
        for (int corner = 0; corner < 4; ++corner) {
            const bool right = corner & 1, low = corner & 2;
            for (int j = 0; j < k; ++j)
                for (int i = 0; i < k; ++i) {
                    if (i + j < 1) continue;  // keep the cut corner
                    const int x = right ? w - 1 - i : i, y = low ? h - 1 - j : j;
                    Rgba col = gold;
                    if (i == 0 || j == 0) col = outline;
                    else if (i == k - 1 || j == k - 1) col = shade;
                    else if ((right ? i == k - 2 : i == 1) || (low ? j == k - 2 : j == 1)) col = (right || low) ? shade : shine;
                    cv.set(x0 + x, y0 + y, col);
                }
            const int sx = right ? w - 1 - k / 2 - 1 : k / 2, sy = low ? h - 1 - k / 2 - 1 : k / 2;
            cv.set(x0 + sx, y0 + sy, shine);
            cv.set(x0 + sx + 1, y0 + sy + 1, shade);
        }
    }
    return true;
}

// Blends a picture's borders into a colour (the scene's background), so that a picture smaller
// than the screen melts into it: TOP, BOTTOM, LEFT, RIGHT are the widths of the blends in art
// pixels. The blend moves in dithered quarter steps, as a pixel artist would shade it.
bool fade(const Args& n, const Colors& c, Canvas& cv, std::string& error) {
    if (n.size() < 4 || c.empty()) {
        error = "fx fade TOP BOTTOM LEFT RIGHT colour";
        return false;
    }
    static const double bayer[2][2] = {{0.125, 0.625}, {0.875, 0.375}};
    for (int y = 0; y < cv.height(); ++y)
        for (int x = 0; x < cv.width(); ++x) {
            double t = 1.0;
            auto edge = [&](double distance, double width) {
                if (width > 0) t = std::min(t, (distance + 0.5) / width);
            };
            edge(y, n[0]);
            edge(cv.height() - 1 - y, n[1]);
            edge(x, n[2]);
            edge(cv.width() - 1 - x, n[3]);
            if (t >= 1.0) continue;
            const double steps = 4.0;
            double q = std::floor(t * steps + bayer[y & 1][x & 1]) / steps;
            q = std::clamp(q, 0.0, 1.0);
            Rgba px = cv.get(x, y);
            if (px.a == 0) px = c[0];
            cv.set(x, y, mix(c[0], px, q));
        }
    return true;
}

} // namespace

bool runEffect(const std::string& name, const std::vector<double>& numbers, const std::vector<Rgba>& colors,
               Canvas& canvas, std::string& error) {
    using Fn = std::function<bool(const Args&, const Colors&, Canvas&, std::string&)>;
    static const std::map<std::string, Fn> effects = {
        {"island", island}, {"stars", stars},   {"noise", noise},
        {"fireball", fireball}, {"sparkle", sparkle}, {"rays", rays},
        {"plate", plate}, {"fade", fade},
    };
    auto it = effects.find(name);
    if (it == effects.end()) {
        error = "unknown effect " + name;
        return false;
    }
    return it->second(numbers, colors, canvas, error);
}

} // namespace assetgen
