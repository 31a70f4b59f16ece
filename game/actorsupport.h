// Small helpers shared by the actor, weapon and pick-up files. Everything
// here is part of the tick: integer only, random draws one at a time.
#pragma once
#include <cstdint>
#include <cstdlib>
#include "geometry.h"
#include "playermotion.h"
#include "sound.h"
#include "tables.h"
#include "tiles.h"
#include "world.h"

namespace actorsupport {

inline int32_t sine(int32_t a) { return sinetable[a & 2047]; }
inline int32_t cosine(int32_t a) { return sinetable[(a + 512) & 2047]; }

inline bool validsector(int s) { return s >= 0 && s < sectorcount; }
inline bool validwall(int w) { return w >= 0 && w < wallcount; }
inline bool spriteinuse(int i) { return i >= 0 && i < SPRITELIMIT && sprites[i].status < STATUSLIMIT; }
// A damaged tile number counts as a picture of no height.
inline int32_t tileheightof(int tile) { return tile >= 0 && tile < TILELIMIT ? tileheight[tile] : 0; }

// Sums of squares in 64 bits: board coordinates may lie far enough apart
// to wrap 32 bits, and a wrapped value would look near.
inline int64_t square(int64_t v) { return v * v; }
// |dx| + |dy|, the game's cheap measure of nearness.
inline int64_t flatdistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return std::abs(int64_t(x1) - x2) + std::abs(int64_t(y1) - y2);
}
// A squared distance handed to fastsqrt, held to what it takes.
inline uint32_t sqrtarg(int64_t v) { return v < 0 ? 0u : v > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(v); }

// Plays a wave at pitch (random AND mask) + base: one draw.
inline void play(const char *name, int32_t mask, int32_t base, int32_t volume) {
    int32_t pitch = (nextrandom() & mask) + base;
    playsound(name, pitch, volume);
}

// Calls visit(i) for each sprite of a chain of the sprite lists, reading
// the next one first so that the current one may leave it. Bounded against
// damaged links.
template <class Visit> void forchain(int first, const int16_t *next, Visit visit) {
    int i = first;
    for (int n = 0; i >= 0 && i < SPRITELIMIT && n < SPRITELIMIT; n++) {
        int after = next[i];
        visit(i);
        i = after;
    }
}
template <class Visit> void forlist(int list, Visit visit) { forchain(firstinstatus[list], nextinstatus, visit); }
template <class Visit> void forsector(int sector, Visit visit) { forchain(firstinsector[sector], nextinsector, visit); }

}  // namespace actorsupport
