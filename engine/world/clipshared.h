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

// The square around a point or a move that bounds what it can reach.
struct Box {
    int32_t xmin, ymin, xmax, ymax;
};

// Whether the wall from (x1, y1) to (x2, y2) can matter to the box: their
// bounds overlap and part of the box lies behind the wall's line.
inline bool wallinbox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const Box &box)
{
    if ((x1 < box.xmin && x2 < box.xmin) || (x1 > box.xmax && x2 > box.xmax)) return false;
    if ((y1 < box.ymin && y2 < box.ymin) || (y1 > box.ymax && y2 > box.ymax)) return false;
    int32_t dx = sub(x2, x1), dy = sub(y2, y1);
    int32_t a = dx > 0 ? mul(dx, sub(box.ymin, y1)) : mul(dx, sub(box.ymax, y1));
    int32_t b = dy > 0 ? mul(dy, sub(box.xmax, x1)) : mul(dy, sub(box.xmin, x1));
    return a < b;
}

// Steps up or down (z growing downward) of at most this much are taken.
constexpr int32_t STEPTOLERANCE = 256;

// Whether wall w of sector s stops an object at height z, with the step
// heights measured at (hx, hy): a solid wall, a wall whose flags meet the
// mask, a floor step too high to climb or a ceiling too low to pass under.
// A parallaxed neighbouring floor or ceiling never blocks.
bool wallblocks(int s, int w, int32_t hx, int32_t hy, int32_t z, const ClipParams &p);

} // namespace geom
