// Weapons, projectiles and pick-ups.
#pragma once
#include <cstdint>

// A shot of the weapon from the position, looking along angle and pitch.
void fireweapon(int player, int32_t x, int32_t y, int32_t z, int32_t angle, int32_t pitch, int sector,
                int weapon);
