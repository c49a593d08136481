#pragma once

#include "Canvas.h"

#include <map>
#include <string>
#include <vector>

namespace assetgen {

// One finished picture: its file name, the art-pixel canvas and the integer
// enlargement written to disk (the game sizes some effects by an image's pixel size).
struct Picture {
    std::string name;
    Canvas art;
    int scale = 1;
};

// Runs the image programs of assets/images (see assets/README.md for the language).
// Glyphs are shared by every program; palettes start from the shared base palette.
class ImageProgram {
public:
    // First pass over every source: collects glyphs and the base palette.
    bool collectShared(const std::string& fileName, const std::string& text);
    // Second pass: draws the pictures of one source.
    bool run(const std::string& fileName, const std::string& text, std::vector<Picture>& out);

private:
    struct Glyph {
        std::vector<std::string> rows;
    };
    using Palette = std::map<char, Rgba>;

    bool parseColor(const std::string& token, Rgba& out) const;
    bool stamp(const std::vector<std::string>& args);
    bool effect(const std::vector<std::string>& args);
    void drawGrid(const std::vector<std::string>& rows, int x, int y, const std::map<char, char>& remap, int scale,
                  bool flipX, bool flipY, bool rotate, int squashWidth);
    bool fail(const std::string& message) const;

    std::map<std::string, Glyph> glyphs_;
    Palette basePalette_;
    Palette palette_;
    std::map<std::string, Picture> finished_;
    Picture* current_ = nullptr;
    Picture working_;
    std::string fileName_;
    int lineNumber_ = 0;
};

} // namespace assetgen
