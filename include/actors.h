// Actors: the sprites' positions at the last save, for the frame blend.
#pragma once
#include <cstdint>
#include "world.h"

struct SpritePosition {
    int32_t x, y, z;
};
extern SpritePosition spriteoldpos[SPRITELIMIT];

// A sprite the game has just made: its old position is its position and
// it shows on the overhead map exactly when its sector has been seen.
void applyspawnrule(int sprite);
