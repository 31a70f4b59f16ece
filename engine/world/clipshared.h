// What clipped movement and pushing clear share. Not part of the engine's
// interface.
#pragma once
#include <cstdint>
#include "geometry_internal.h"

namespace geom {

struct ClipParams {
    int32_t walldist, ceildist, flordist;
    uint32_t mask;  // low half: wall flags that block; high half: sprite flags
};

// Steps up or down (z growing downward) of at most this much are taken.
constexpr int32_t STEPTOLERANCE = 256;

// Whether wall w of sector s stops an object at height z, with the step
// heights measured at (hx, hy): a solid wall, a wall whose flags meet the
// mask, a floor step too high to climb or a ceiling too low to pass under.
// A parallaxed neighbouring floor or ceiling never blocks.
bool wallblocks(int s, int w, int32_t hx, int32_t hy, int32_t z, const ClipParams &p);

} // namespace geom
