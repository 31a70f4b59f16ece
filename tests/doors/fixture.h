// Small boards in memory for the doors and effects: sectors made of loops
// of points, edges run both ways joined into portals, and players that
// stand in them and run whole ticks.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>
#include "input.h"

namespace doortest {

using Loop = std::vector<std::pair<int32_t, int32_t>>;  // as the shared small boards take them

// Empties the world, the effect tables, the animations and tracked values.
void clearboard();
// A sector of the outline and holes (each loop as given, closed back to its
// first point); returns its number.
int addsector(const std::vector<Loop> &loops, int32_t ceil, int32_t floor, int16_t tagkind = 0, int16_t taglink = 0);
// A box (x0, y0)-(x1, y1) in the order a sector's outline takes.
Loop box(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Joins every edge to the same edge run back in another sector.
void linkportals();
// The effect scan of board preparation, and its tracked values fixed.
void scaneffects();
// Players 0 .. count-1 in the chain, all standing at (x, y) in the sector
// with their sprites.
void placeplayers(int count, int32_t x, int32_t y, int16_t angle, int16_t sector);
// One whole tick of the game with every player's input.
void tick(const PlayerInput &in = {});
inline PlayerInput pressuse() { return PlayerInput{0, 0, 0, 0, BUTTONUSE}; }

// The first wall of a sector whose point is (x, y), or -1.
int wallat(int sector, int32_t x, int32_t y);

}  // namespace doortest
