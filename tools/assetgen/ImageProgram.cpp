/*
 * Interprets a line-based drawing language and turns each source into pictures. collectShared has
 * to see every source first, because it fills the glyph table and base palette that run only
 * reads. run then executes its lines in order on the current picture; an image command closes the
 * previous picture and opens the next, and the end of the source closes the last. Closed pictures
 * are both returned and kept by name, so a later image, in this source or another, can start from
 * one. Errors go through fail, which prints the file name and line number last set.
 */
#include "ImageProgram.h"

#include "Effects.h"
#include "Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace assetgen {

namespace {

// Text that does not start with a number gives 0 without an error.
double number(const std::string& s) { return std::strtod(s.c_str(), nullptr); }
// Rounds halves away from zero: "2.5" gives 3 and "-2.5" gives -3.
int integer(const std::string& s) { return int(std::lround(number(s))); }

// Each digit adds four bits to v, so #ff8000 ends as 0xff8000 and the shifts give 255, 128, 0 with
// alpha 255. With eight digits the alpha sits in the lowest byte. On failure out keeps its old
// value.
bool hexColor(const std::string& token, Rgba& out) {
    if (token.size() != 7 && token.size() != 9) return false;
    unsigned v = 0;
    for (size_t i = 1; i < token.size(); ++i) {
        char c = token[i];
        int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (d < 0) return false;
        v = v * 16 + unsigned(d);
    }
    if (token.size() == 7) out = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255};
    else out = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    return true;
}

} // namespace

// Returns false so that callers can write "return fail(...)". The line number is set only at the
// top of the command loops, so an error found after reading a block names the line that opened it.
bool ImageProgram::fail(const std::string& message) const {
    std::fprintf(stderr, "%s:%d: %s\n", fileName_.c_str(), lineNumber_, message.c_str());
    return false;
}

// A single character is a palette key and anything longer is read as hex. The dot is tested before
// the palette, so here it means transparent even if the palette has an entry for it.
bool ImageProgram::parseColor(const std::string& token, Rgba& out) const {
    if (token.size() == 1) {
        if (token[0] == '.') {
            out = {};
            return true;
        }
        auto it = palette_.find(token[0]);
        if (it == palette_.end()) return false;
        out = it->second;
        return true;
    }
    return hexColor(token, out);
}

bool ImageProgram::collectShared(const std::string& fileName, const std::string& text) {
    fileName_ = fileName;
    std::vector<SourceLine> lines = splitLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        lineNumber_ = lines[i].number;
        const auto& w = lines[i].words;
        if (w.empty()) continue;
        if (w[0] == "glyph") {
            if (w.size() != 2) return fail("glyph NAME");
            Glyph g;
            // Rows are taken raw, so spaces and blank lines stay part of the glyph. i stops on the
            // "end" line and the outer loop steps past it; w still refers to the glyph line, which
            // is why w[1] is valid below.
            for (++i; i < lines.size() && !(lines[i].words.size() == 1 && lines[i].words[0] == "end"); ++i)
                g.rows.push_back(lines[i].raw);
            if (i == lines.size()) return fail("glyph without end");
            // The table spans all sources, so the same name in two files fails as well.
            if (glyphs_.count(w[1])) return fail("glyph defined twice: " + w[1]);
            glyphs_[w[1]] = g;
        } else if (w[0] == "basepal") {
            for (size_t k = 1; k + 1 < w.size(); k += 2) {
                Rgba c;
                if (w[k].size() != 1 || !hexColor(w[k + 1], c)) return fail("basepal C #rrggbb ...");
                // Unlike a glyph, a repeated key overwrites, so the last source collected wins.
                basePalette_[w[k][0]] = c;
            }
        } else if (w[0] == "grid") {
            // Skip grid bodies so their rows are not read as commands.
            for (++i; i < lines.size() && !(lines[i].words.size() == 1 && lines[i].words[0] == "end"); ++i) {}
        }
    }
    return true;
}

// Paints the rows onto a scratch canvas, then rotates, flips, squashes and enlarges it before
// blitting it onto the current picture, so current_ must be set. The order matters: fx and fy
// mirror the shape as it stands after rotation.
void ImageProgram::drawGrid(const std::vector<std::string>& rows, int x, int y, const std::map<char, char>& remap,
                            int scale, bool flipX, bool flipY, bool rotate, int squashWidth) {
    int gh = int(rows.size()), gw = 0;
    // Rows may differ in length; the longest sets the width.
    for (const auto& r : rows) gw = std::max(gw, int(r.size()));
    Canvas g(gw, gh);
    for (int j = 0; j < gh; ++j)
        for (int i = 0; i < int(rows[size_t(j)].size()); ++i) {
            char c = rows[size_t(j)][size_t(i)];
            // Remapping comes before the blank test, so a=. removes the cells drawn with a, and
            // .=a paints the dots.
            if (auto m = remap.find(c); m != remap.end()) c = m->second;
            if (c == '.' || c == ' ') continue;
            auto it = palette_.find(c);
            // A character without a palette entry is left blank, without an error.
            if (it == palette_.end()) continue;
            g.set(i, j, it->second);
        }
    // A quarter turn clockwise: in a grid 3 wide and 2 high, the top left cell (0,0) moves to
    // (1,0), the top right of the new 2 by 3 canvas.
    if (rotate) {
        Canvas r(gh, gw);
        for (int j = 0; j < gh; ++j)
            for (int i = 0; i < gw; ++i) r.set(gh - 1 - j, i, g.get(i, j));
        g = r;
    }
    if (flipX || flipY) {
        Canvas f(g.width(), g.height());
        for (int j = 0; j < g.height(); ++j)
            for (int i = 0; i < g.width(); ++i)
                f.set(flipX ? g.width() - 1 - i : i, flipY ? g.height() - 1 - j : j, g.get(i, j));
        g = f;
    }
    if (squashWidth > 0) {
        Canvas s = g.resized(squashWidth, g.height());
        // Keeps the squashed shape centred: at scale 1, going from 16 wide to 10 moves it right by
        // 3.
        x += (g.width() - squashWidth) / 2;
        g = s;
    }
    current_->art.blit(g.upscaled(scale), x, y);
}

bool ImageProgram::stamp(const std::vector<std::string>& w) {
    if (w.size() < 4) return fail("stamp NAME X Y [s=N] [fx] [fy] [r90] [w=N] [a=b]...");
    auto it = glyphs_.find(w[1]);
    if (it == glyphs_.end()) return fail("unknown glyph " + w[1]);
    int scale = 1, squash = 0;
    bool flipX = false, flipY = false, rotate = false;
    std::map<char, char> remap;
    // Options may come in any order. The s= and w= forms are tested before a=b, so s=2 sets the
    // scale and cannot remap the character s.
    for (size_t k = 4; k < w.size(); ++k) {
        const std::string& a = w[k];
        if (a == "fx") flipX = true;
        else if (a == "fy") flipY = true;
        else if (a == "r90") rotate = true;
        else if (a.rfind("s=", 0) == 0) scale = integer(a.substr(2));
        else if (a.rfind("w=", 0) == 0) squash = integer(a.substr(2));
        else if (a.size() == 3 && a[1] == '=') remap[a[0]] = a[2];
        else return fail("bad stamp option " + a);
    }
    drawGrid(it->second.rows, integer(w[2]), integer(w[3]), remap, scale, flipX, flipY, rotate, squash);
    return true;
}

bool ImageProgram::effect(const std::vector<std::string>& w) {
    std::vector<Rgba> colors;
    std::vector<double> numbers;
    for (size_t k = 2; k < w.size(); ++k) {
        Rgba c;
        // A lone character other than a digit, or a token starting with #, is a colour; the rest
        // are numbers. So 5 is a number even if the palette has a key 5. The two kinds go into
        // separate lists, so only the order within each kind matters.
        if ((w[k].size() == 1 && !(w[k][0] >= '0' && w[k][0] <= '9')) || w[k][0] == '#') {
            if (!parseColor(w[k], c)) return fail("unknown colour " + w[k]);
            colors.push_back(c);
        } else {
            numbers.push_back(number(w[k]));
        }
    }
    std::string error;
    if (!runEffect(w[1], numbers, colors, current_->art, error)) return fail(error);
    return true;
}

bool ImageProgram::run(const std::string& fileName, const std::string& text, std::vector<Picture>& out) {
    fileName_ = fileName;
    // Starting again from the base keeps one source's pal lines from reaching the next.
    palette_ = basePalette_;
    std::vector<SourceLine> lines = splitLines(text);
    // Stores the picture before the next one opens, so "from" can name the image directly above.
    // Clearing current_ makes drawing commands fail until another image is opened.
    auto finish = [&]() {
        if (!current_) return;
        finished_[current_->name] = *current_;
        out.push_back(*current_);
        current_ = nullptr;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        lineNumber_ = lines[i].number;
        const auto& w = lines[i].words;
        if (w.empty()) continue;
        const std::string& cmd = w[0];
        auto needImage = [&]() { return current_ ? true : fail(cmd + " outside an image"); };
        auto color = [&](size_t k, Rgba& c) {
            if (k >= w.size() || !parseColor(w[k], c)) return fail("bad colour in " + cmd);
            return true;
        };
        if (cmd == "glyph") {
            // collectShared has already stored this glyph; its rows only have to be passed over so
            // they are not run as commands.
            for (++i; i < lines.size() && !(lines[i].words.size() == 1 && lines[i].words[0] == "end"); ++i) {}
        } else if (cmd == "basepal") {
            continue;
        } else if (cmd == "pal") {
            for (size_t k = 1; k + 1 < w.size(); k += 2) {
                Rgba c;
                if (w[k].size() != 1 || !hexColor(w[k + 1], c)) return fail("pal C #rrggbb ...");
                palette_[w[k][0]] = c;
            }
        } else if (cmd == "image") {
            // Must come before working_ is assigned, because current_ points at working_ and the
            // previous picture would be lost.
            finish();
            if (w.size() < 4) return fail("image NAME W H [xN] [from OTHER]");
            working_ = Picture{w[1], Canvas(integer(w[2]), integer(w[3])), 1};
            for (size_t k = 4; k < w.size(); ++k) {
                if (w[k][0] == 'x') working_.scale = integer(w[k].substr(1));
                else if (w[k] == "from" && k + 1 < w.size()) {
                    auto f = finished_.find(w[k + 1]);
                    if (f == finished_.end()) return fail("from: unknown image " + w[k + 1]);
                    working_.art = f->second.art;
                    ++k;
                } else return fail("bad image option " + w[k]);
            }
            // "from" replaces the whole canvas, so the source picture must have the size declared
            // on this line.
            if (working_.art.width() != integer(w[2]) || working_.art.height() != integer(w[3]))
                return fail("from: size differs");
            // Set only once all options have passed, so a rejected image line leaves no picture
            // open.
            current_ = &working_;
        } else if (cmd == "grid") {
            if (!needImage()) return false;
            if (w.size() < 3) return fail("grid X Y");
            std::vector<std::string> rows;
            for (++i; i < lines.size() && !(lines[i].words.size() == 1 && lines[i].words[0] == "end"); ++i)
                rows.push_back(lines[i].raw);
            // collectShared runs over an unterminated grid silently, so it is reported here.
            if (i == lines.size()) return fail("grid without end");
            int scale = 1;
            if (w.size() > 3 && w[3].rfind("s=", 0) == 0) scale = integer(w[3].substr(2));
            drawGrid(rows, integer(w[1]), integer(w[2]), {}, scale, false, false, false, 0);
        } else if (cmd == "stamp") {
            if (!needImage() || !stamp(w)) return false;
        } else if (cmd == "fx") {
            if (!needImage()) return false;
            if (w.size() < 2) return fail("fx NAME ...");
            if (!effect(w)) return false;
        } else {
            if (!needImage()) return false;
            Canvas& c = current_->art;
            Rgba a, b, d, e;
            auto n = [&](size_t k) { return k < w.size() ? number(w[k]) : 0.0; };
            auto ni = [&](size_t k) { return k < w.size() ? integer(w[k]) : 0; };
            // Each command checks its word count before its colours. A bad colour prints its own
            // message and then falls through to the last else, which prints the whole line and
            // stops.
            if (cmd == "fill" && w.size() == 6 && color(5, a)) c.fillRect(ni(1), ni(2), ni(3), ni(4), a);
            else if (cmd == "rect" && w.size() == 6 && color(5, a)) c.strokeRect(ni(1), ni(2), ni(3), ni(4), a);
            else if (cmd == "disc" && w.size() == 5 && color(4, a)) c.disc(n(1), n(2), n(3), a);
            else if (cmd == "ring" && w.size() == 6 && color(5, a)) c.ring(n(1), n(2), n(3), n(4), a);
            else if (cmd == "ellipse" && w.size() == 6 && color(5, a)) c.ellipse(n(1), n(2), n(3), n(4), a);
            else if (cmd == "line" && w.size() == 6 && color(5, a)) c.line(ni(1), ni(2), ni(3), ni(4), a);
            else if (cmd == "px" && w.size() == 4 && color(3, a)) c.blend(ni(1), ni(2), a);
            else if (cmd == "outline" && w.size() == 2 && color(1, a)) c.outline(a);
            else if (cmd == "recolor" && w.size() == 3 && color(1, a) && color(2, b)) c.recolor(a, b);
            else if (cmd == "silhouette" && w.size() == 2 && color(1, a)) c.silhouette(a);
            else if (cmd == "clear" && w.size() == 5) {
                for (int y = ni(2); y < ni(2) + ni(4); ++y)
                    for (int x = ni(1); x < ni(1) + ni(3); ++x) c.set(x, y, {});
            } else if (cmd == "vgrad" && w.size() == 7 && color(5, a) && color(6, b)) {
                int h = std::max(ni(4), 1);
                // The first row is exactly a and the last exactly b: a height of 5 mixes at 0,
                // 0.25, 0.5, 0.75 and 1. A height of 1 is handled apart to avoid dividing by zero.
                for (int y = 0; y < h; ++y) c.fillRect(ni(1), ni(2) + y, ni(3), 1, mix(a, b, h == 1 ? 0.0 : double(y) / (h - 1)));
            } else if (cmd == "bevel" && w.size() == 9 && color(5, a) && color(6, b) && color(7, d) && color(8, e)) {
                // Outline, light top-left edge, fill, dark bottom-right edge; corners cut for a rounded look.
                int x = ni(1), y = ni(2), bw = ni(3), bh = ni(4);
                // This rectangle and the next overlap as a cross, leaving the four corner pixels
                // unpainted.
                c.fillRect(x + 1, y, bw - 2, bh, a);
                c.fillRect(x, y + 1, bw, bh - 2, a);
                c.fillRect(x + 1, y + 1, bw - 2, bh - 2, d);
                c.fillRect(x + 1, y + 1, bw - 2, 1, b);
                c.fillRect(x + 1, y + 1, 1, bh - 2, b);
                // Drawn after the light edges, so the lower left inner corner takes the dark
                // colour. The right edge starts one pixel lower, which leaves the upper right
                // inner corner light.
                c.fillRect(x + 1, y + bh - 2, bw - 2, 1, e);
                c.fillRect(x + bw - 2, y + 2, 1, bh - 3, e);
            } else return fail("bad command: " + lines[i].raw);
        }
    }
    // No image line follows the last picture, so it is closed here.
    finish();
    return true;
}

} // namespace assetgen
