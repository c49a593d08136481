/*
 * Writes canvases as PNG and samples as WAV, reads and copies whole files, and creates directory
 * chains. The functions share no state: each takes a path, prints the reason to stderr when it
 * fails and returns false. The writers do not create parent directories, so makeDirectories has to
 * run before a write into a new one.
 */
#include "Files.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace assetgen {

bool writePng(const std::string& path, const Canvas& image) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "assetgen: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failing png_ call further down
    // also ends in this branch. The null tests come first because png_jmpbuf needs an existing
    // png.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::fprintf(stderr, "assetgen: PNG encoding failed for %s\n", path.c_str());
        return false;
    }
    png_init_io(png, file);
    // No time or text chunks: two runs must give identical bytes.
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(image.width()) * 4);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            Rgba c = image.get(x, y);
            // Resets the colour left under a fully transparent pixel, so invisible differences do
            // not reach the file.
            if (c.a == 0) c = {};
            row[size_t(x) * 4 + 0] = c.r;
            row[size_t(x) * 4 + 1] = c.g;
            row[size_t(x) * 4 + 2] = c.b;
            row[size_t(x) * 4 + 3] = c.a;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the buffered tail, so a full disk may only show up here.
    return std::fclose(file) == 0;
}

// Low byte first on any host: 0x1234 in 2 bytes gives 34, then 12.
static void putLe(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

bool writeWav(const std::string& path, const std::vector<int16_t>& samples, int sampleRate) {
    std::string data;
    uint32_t dataBytes = uint32_t(samples.size() * 2);
    data += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36. 100 samples give 236.
    putLe(data, 36 + dataBytes, 4);
    data += "WAVEfmt ";
    putLe(data, 16, 4);
    putLe(data, 1, 2); // PCM
    putLe(data, 1, 2); // mono
    putLe(data, uint32_t(sampleRate), 4);
    putLe(data, uint32_t(sampleRate * 2), 4);
    putLe(data, 2, 2);
    putLe(data, 16, 2);
    data += "data";
    putLe(data, dataBytes, 4);
    for (int16_t s : samples) putLe(data, uint16_t(s), 2);
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), std::streamsize(data.size()));
    // A failed open also leaves the stream in a failed state, so this one test covers both opening
    // and writing.
    if (!out) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool readText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "assetgen: cannot read %s\n", path.c_str());
        return false;
    }
    std::ostringstream ss;
    // An empty file sets the fail bit on ss, but str() still returns an empty string and the read
    // counts as a success.
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

bool copyFile(const std::string& from, const std::string& to) {
    std::string bytes;
    if (!readText(from, bytes)) return false;
    std::ofstream out(to, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", to.c_str());
        return false;
    }
    return true;
}

bool makeDirectories(const std::string& path) {
    std::string partial;
    // Runs one step past the last character so the final part is created too: "a/b" makes "a" at
    // the slash and "a/b" at the end. A leading slash finds partial empty and creates nothing.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!partial.empty() && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
                std::fprintf(stderr, "assetgen: cannot create %s: %s\n", partial.c_str(), std::strerror(errno));
                return false;
            }
        }
        if (i < path.size()) partial.push_back(path[i]);
    }
    return true;
}

} // namespace assetgen
