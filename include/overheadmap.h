// The textured overhead map: the seen sectors' floors from straight above.
#pragma once
#include <cstdint>

// Draws inside the view window, centred on world point (x, y); zoom 16384
// shows one pixel per world unit (low 24 bits used); angle is the world
// direction that points up on the screen. Clears visitedsectors and sets
// the bit of every sector drawn. Locks the frame itself.
void drawtexturedmap(int32_t x, int32_t y, int32_t zoom, int16_t angle);
