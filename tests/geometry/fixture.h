// Small boards built in memory for the geometry tests.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>
#include "world.h"

namespace fixture {

using Point = std::pair<int32_t, int32_t>;
using Loop = std::vector<Point>;

// Empties the world and makes sure the lookup tables the geometry needs
// are filled.
void clearboard();

// Appends a sector bounded by the loops: the outer one clockwise on the map
// (y down), holes the other way round. Returns its number.
int addsector(const std::vector<Loop> &loops, int32_t ceil = -8192, int32_t floor = 8192);
inline int addsector(const Loop &outer, int32_t ceil = -8192, int32_t floor = 8192) {
    return addsector(std::vector<Loop>{outer}, ceil, floor);
}
inline Loop square(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Joins walls of different sectors that run along the same edge in
// opposite directions.
void linkportals();

// The wall of sector s that starts at (x, y); -1 if none.
int wallat(int s, int32_t x, int32_t y);

// Whether (x, y) lies within the clip box's Chebyshev reach of any solid
// wall of the board, so a mover that stopped there went too far.
bool nearsolidwall(int32_t x, int32_t y, int32_t reach);

// Test tile used by the sprite cases: 64 x 64 pixels, no offsets.
constexpr int TESTTILE = 1;

// A sprite of the given flags in a sector, stretch 64 both ways.
int addsprite(int sector, int32_t x, int32_t y, int32_t z, int16_t flags, int16_t heading = 0);

} // namespace fixture
