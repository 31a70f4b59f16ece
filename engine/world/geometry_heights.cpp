// Heights of flat and sloped floors and ceilings, and neighbouring heights.
#include "fixed.h"
#include "geometry.h"
#include "geometry_internal.h"

namespace geom {

// Computes floor and ceiling heights, sets slopes and searches neighbouring heights. A sloped
// surface hinges on the sector's first wall: along it the stored height holds, and away from it
// the height changes with the distance. Reading and tilting share this base line, so moving that
// wall changes the sloped heights too. A slope counts while flag 2 is set, and a missing or
// zero-length base line reads as flat.
SlopeBase slopebase(int s)
{
    WallRange r = sectorwalls(s);
    int32_t x2, y2;
    if (r.first == r.end || !wallend(r.first, x2, y2)) return {0, 0, 0, 0, false};
    const Wall &w = walls[r.first];
    return {w.startx, w.starty, sub(x2, w.startx), sub(y2, w.starty), true};
}

int32_t baseroot(const SlopeBase &b) { return fastsqrt(uint32_t(add(mul(b.dx, b.dx), mul(b.dy, b.dy)))); }

} // namespace geom

using namespace geom;

namespace {

// Scaled length of the base line; 0 when it has none, and then the
// surface is taken as flat.
int32_t baselength(const SlopeBase &b) { return b.ok ? baseroot(b) * 32 : 0; }

// A slope of 256 is one unit of height per unit of distance. With the base from (0, 0) to (100, 0)
// and the point (0, 50), d is 625 and length 3200, so the height changes by 50. The length must
// not be 0.
int32_t slopedheight(int32_t height, int16_t slope, const SlopeBase &b, int32_t length, int32_t x, int32_t y)
{
    int32_t d = fixmuladd3(b.dx, sub(y, b.y0), neg(b.dy), sub(x, b.x0));
    return add(height, muldiv(slope, d, length));
}

void tilt(int s, int32_t x, int32_t y, int32_t z, bool ceiling)
{
    if (!validsector(s)) return;
    SlopeBase b = slopebase(s);
    if (!b.ok) return;
    int32_t i = sub(mul(sub(y, b.y0), b.dx), mul(sub(x, b.x0), b.dy));
    // A point on the base line keeps the stored height under any slope, so none can be derived
    // from it.
    if (i == 0) return;
    Sector &sec = sectors[s];
    int32_t height = ceiling ? sec.ceilheight : sec.floorheight;
    // The inverse of slopedheight: a rise of 50 at (0, 50) over that base gives 12800 * 100 / 5000
    // = 256.
    int16_t slope = int16_t(muldiv(shl(sub(z, height), 8), baseroot(b), i));
    int16_t &field = ceiling ? sec.ceilslope : sec.floorslope;
    int16_t &flags = ceiling ? sec.ceilflags : sec.floorflags;
    field = slope;
    flags = int16_t(slope ? (flags | 2) : (flags & ~2));
}

// One surface of a valid sector at (x, y); flat unless flag 2 is set.
int32_t surfacez(int s, int32_t height, int16_t slope, int16_t flags, int32_t x, int32_t y)
{
    if (!(flags & 2)) return height;
    SlopeBase b = slopebase(s);
    int32_t len = baselength(b);
    return len ? slopedheight(height, slope, b, len, x, y) : height;
}

} // namespace

int32_t ceilingzat(int sector, int32_t x, int32_t y)
{
    if (!validsector(sector)) return 0;
    const Sector &sec = sectors[sector];
    return surfacez(sector, sec.ceilheight, sec.ceilslope, sec.ceilflags, x, y);
}

int32_t floorzat(int sector, int32_t x, int32_t y)
{
    if (!validsector(sector)) return 0;
    const Sector &sec = sectors[sector];
    return surfacez(sector, sec.floorheight, sec.floorslope, sec.floorflags, x, y);
}

void heightsat(int sector, int32_t x, int32_t y, int32_t *ceil, int32_t *floor)
{
    if (!validsector(sector)) { *ceil = 0; *floor = 0; return; }
    const Sector &sec = sectors[sector];
    *ceil = sec.ceilheight;
    *floor = sec.floorheight;
    if (!((sec.ceilflags | sec.floorflags) & 2)) return;
    SlopeBase b = slopebase(sector);
    int32_t len = baselength(b);
    if (!len) return;
    if (sec.ceilflags & 2) *ceil = slopedheight(sec.ceilheight, sec.ceilslope, b, len, x, y);
    if (sec.floorflags & 2) *floor = slopedheight(sec.floorheight, sec.floorslope, b, len, x, y);
}

void tiltceiling(int sector, int32_t x, int32_t y, int32_t z) { tilt(sector, x, y, z, true); }
void tiltfloor(int sector, int32_t x, int32_t y, int32_t z) { tilt(sector, x, y, z, false); }

int neighbourheight(int sector, int32_t height, int which, int direction)
{
    if (!validsector(sector)) return -1;
    int32_t best = direction == 1 ? INT32_MAX : INT32_MIN;
    int result = -1;
    WallRange r = sectorwalls(sector);
    for (int w = r.first; w < r.end; w++) {
        int n = neighbourof(w);
        if (n < 0) continue;
        int32_t v = which == 1 ? sectors[n].floorheight : sectors[n].ceilheight;
        // With height 0 and neighbours at 100, 300 and -50, direction 1 picks 100 and any other
        // direction -50. Neighbours level with height are left out, slopes are ignored, and -1
        // means none fits.
        bool take = direction == 1 ? (height < v && v < best) : (best < v && v < height);
        if (take) { best = v; result = n; }
    }
    return result;
}
