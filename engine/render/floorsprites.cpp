// Floor-aligned sprites: a tile lying flat at the sprite's height, turned
// by its heading, clipped to the view as a polygon and filled row by row.
#include "masked.h"

bool drawfloorsprite(const Sprite &, int32_t, int32_t, int32_t, int32_t) { return false; }
