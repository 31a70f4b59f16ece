// Small boards, tiles, palette tables and frames built in memory for the
// view tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "render.h"

namespace scene {

using Point = std::pair<int32_t, int32_t>;
using Loop = std::vector<Point>;

// Tiles the scenes use; every one is filled with a single colour unless
// said otherwise.
enum : int16_t {
    WALLTILE = 1,      // 64 x 64, colour 10
    FLOORTILE = 2,     // 64 x 64, colour 20
    CEILTILE = 3,      // 64 x 64, colour 30
    FRONTTILE = 4,     // 64 x 64, colour 40
    PATTERNTILE = 5,   // 64 x 64, a pattern of many colours (no 255)
    ODDTILE = 6,       // 48 x 40, a pattern
    SKYTILE = 7,       // 128 x 64, a pattern
    HOLEDTILE = 8,     // 64 x 64, pattern with 255 holes
    TALLTILE = 9,      // 1 x 32767, a pattern
    TINYTILE = 10,     // 1 x 1
    GRADIENTTILE = 11, // 64 x 64, row r has colour r + 1
    COLUMNTILE = 12,   // 64 x 64, column c has colour c + 1
    SKYATILE = 13,     // 256 x 128, colour 50
    SKYBTILE = 14,     // 256 x 128, colour 60
};
constexpr uint8_t WALLCOLOUR = 10, FLOORCOLOUR = 20, CEILCOLOUR = 30, FRONTCOLOUR = 40;
constexpr uint8_t SENTINEL = 0xEE;

// Tables, palette, tiles and an empty world. shades: rows per remap table.
void reset(int shades = 1);

int addsector(const Loop &outer, int32_t ceil = -8192, int32_t floor = 8192, int16_t walltile = WALLTILE);
inline Loop square(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}
// A tile of w x h whose texel (x, y) has colour(x, y), held by the scene.
void painttile(int16_t tile, int w, int h, uint8_t (*colour)(int, int));
// Joins walls of different sectors along the same edge in opposite directions.
void linkportals();
int wallat(int s, int32_t x, int32_t y);

// A sprite of 64 x 64 stretch in a sector's lists, every other field
// cleared (a reused slot keeps what an earlier scene left in it).
int addsprite(int sector, int32_t x, int32_t y, int32_t z, int16_t tile, int16_t flags = 0, int status = 1);

// A repeatable stream of numbers for the randomised scenes.
struct Random {
    uint32_t state;
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int32_t range(int32_t lo, int32_t hi) { return lo + int32_t(next() % uint32_t(hi - lo + 1)); }
};

// A frame of the given size and pitch, every byte the sentinel, made the
// renderer's target.
struct Frame {
    int32_t width, height, pitch;
    std::vector<uint8_t> bytes;
    Frame(int32_t w, int32_t h, int32_t p);
    uint8_t at(int32_t x, int32_t y) const { return bytes[size_t(y) * size_t(pitch) + size_t(x)]; }
};

} // namespace scene
