// What the weapon, projectile and pick-up files share.
#pragma once
#include <cstdint>

constexpr int16_t TARGETWALLTILE = 48;
constexpr int16_t COMPOSITETILE = 9215;  // made at start-up when memory allows

// The first player of the chain whose sprite this is, skipping the one
// whose shot has exceptparent as its parent; -1 when none.
int playerofsprite(int sprite, int16_t exceptparent);
// A shot on the target wall shows the composite picture, when it exists.
void hittargetwall(int wall);
// The owner of a grabber by its parent, or -1 when the parent names no
// player (a grabber that bounced has none): its gains are then dropped.
int grabberowner(int16_t parent);
// The projectile step's last part, what a projectile does to what stopped
// it; h is the move's hit code (not 0).
void impact(int projectile, int32_t h);
