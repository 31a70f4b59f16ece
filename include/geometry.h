// Geometry queries shared by the game and the renderer.
#pragma once
#include <cstdint>

// 1 inside, 0 outside, -1 for a sector number out of range.
int pointinsector(int32_t x, int32_t y, int sector);
// Updates *sector to the sector holding the point, -1 if none.
void tracksector(int32_t x, int32_t y, int16_t *sector);
