// Tiles: the source list of pictures (data/tiles.txt), the painters that make
// them, and the tile file writer.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bytewriter.h"
#include "canvas.h"
#include "palettedata.h"

struct Tile {
    int16_t width = 0, height = 0;
    int32_t anim = 0;
    std::vector<uint8_t> pixels;  // column-major, width * height
};
using TileSet = std::map<int, Tile>;

struct TileParams {
    std::map<std::string, int32_t> numbers;
    std::string text;  // the "text" parameter, underscores read as spaces
    int32_t get(const std::string &key, int32_t fallback) const {
        auto it = numbers.find(key);
        return it == numbers.end() ? fallback : it->second;
    }
    // A size or divisor from the source, held to lo..hi.
    int32_t size(const std::string &key, int32_t fallback, int32_t lo, int32_t hi) const {
        int32_t v = get(key, fallback);
        return v < lo ? lo : v > hi ? hi : v;
    }
};

struct TileContext {
    const Palette &palette;
    const uint8_t *bigfont;  // 1024 bytes
};

using Painter = void (*)(Canvas &, const TileParams &, const TileContext &);
// nullptr when no painter has that name.
Painter findpainter(const std::string &name);
// Every painter's name, for tests that paint them all.
std::vector<std::string> painternames();

// tile <number> <width> <height> <painter> [key=value ...]
bool parsetiles(const std::string &file, const std::string &text, const TileContext &context, TileSet &out,
                std::string &error);
// One tile file covering the lowest to the highest tile number of the set.
Bytes writeartfile(const TileSet &tiles);

// Drawing helpers shared by the painters.
void drawglyphs(Canvas &c, const uint8_t *font, int x, int y, const std::string &text, int scale, uint8_t colour);
// A shaded ellipse lit from the upper left: ramp entries lo..hi.
void shadedellipse(Canvas &c, int cx, int cy, int rx, int ry, int ramp, int lo, int hi);
// Darkest-ramp outline around every opaque region, for sprites.
void outline(Canvas &c);
