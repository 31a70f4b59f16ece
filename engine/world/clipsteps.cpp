// The blocking rule for walls shared by movement and pushing clear.
#include "clipshared.h"
#include "geometry.h"

namespace geom {

// Decides whether a wall stops an object, testing the link and flags first, then the floor step,
// then the ceiling step, in 64-bit sums that cannot wrap.
bool wallblocks(int s, int w, int32_t hx, int32_t hy, int32_t z, const ClipParams &p)
{
    int n = neighbourof(w);
    if (n < 0 || (uint32_t(uint16_t(walls[w].flags)) & (p.mask & 0xffffu))) return true;
    const Sector &other = sectors[n];
    int64_t floorhere = floorzat(s, hx, hy), floorthere = floorzat(n, hx, hy);
    // With floors at 0 here and -300 there and flordist 100, z >= -399 blocks.
    if (floorthere < floorhere - STEPTOLERANCE && !(other.floorflags & 1) && z >= floorthere - p.flordist + 1)
        return true;
    int64_t ceilhere = ceilingzat(s, hx, hy), ceilthere = ceilingzat(n, hx, hy);
    return ceilthere > ceilhere + STEPTOLERANCE && !(other.ceilflags & 1) && z <= ceilthere + p.ceildist - 1;
}

} // namespace geom
