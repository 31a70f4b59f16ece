// The movement steps shared by the tick and the local prediction, on
// whichever copy of a player's position they are handed.
#pragma once
#include <cstdint>
#include "input.h"

struct PlayerBody {
    int32_t *x, *y, *z;
    int16_t *angle, *sector;
    int32_t *pitch, *zspeed;
};

// What the floor and ceiling query found around the position.
struct Surroundings {
    int32_t ceil, ceilhit, floor, floorhit;
};

// Heights from the world are hostile: sums around them wrap instead of
// overflowing.
inline int32_t addwrap(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

// Walking and strafing; true when the input asked for a move.
bool walkbody(const PlayerBody &b, const PlayerInput &in, bool flying);
// Pushes the position out of walls and queries the floor and ceiling; the
// sprite's blocking bit is cleared meanwhile so that it does not stand on
// itself, and set afterwards. false when the push-out gave up.
bool settlebody(const PlayerBody &b, int sprite, Surroundings *around);
void turnbody(const PlayerBody &b, const PlayerInput &in);
void lookbody(const PlayerBody &b, const PlayerInput &in);
// The eye height the player is drawn towards. The slime floor's current
// moves the position; *inslime says it applied.
int32_t goalheight(const PlayerBody &b, const Surroundings &around, bool *inslime);
// Jumping and crouching (or rising and sinking in flight) for a live player.
void standbody(const PlayerBody &b, const PlayerInput &in, const Surroundings &around, bool flying, int32_t *goal);
// Gravity or flight damping towards the goal, held between floor and ceiling.
void fallbody(const PlayerBody &b, const Surroundings &around, bool flying, int32_t goal);
