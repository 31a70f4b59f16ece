// Weapons, projectiles and pick-ups.
#pragma once
#include <cstdint>

// The ray mask: wall flag bit 6 and sprite flag bit 8; projectiles fly with it.
constexpr uint32_t RAYMASK = 16777280;

// A shot of the weapon from the position, looking along angle and pitch.
// `shooter` becomes the shot's parent (+ 4096); it is a player, or a sprite
// that throws, and is never used to index the player table.
void fireweapon(int shooter, int32_t x, int32_t y, int32_t z, int32_t angle, int32_t pitch, int sector,
                int weapon);
// One step of a sprite of the projectile list.
void projectilestep(int sprite);
// The explosion of a bomb or missile; frees it.
void detonate(int sprite);
// The player, or the grabber for its owner, collects the items of the sector.
void touchpickups(int player, int sector);
void grabbertouch(int grabber, int sector);
