// Angles, box tests, ray and segment crossings, rotation and line of sight.
#include "fixed.h"
#include "geometry.h"
#include "geometry_internal.h"
#include "tables.h"

using namespace geom;

// Gives the direction of (dx, dy) in 2048 steps per turn: 0 along +x, 512 along +y. The axes and
// diagonals are answered exactly first, which also keeps zero divisors away from the quotients
// below. The zero vector gives 0.
int32_t vectorangle(int32_t dx, int32_t dy)
{
    int64_t ax = abs64(dx), ay = abs64(dy);
    if (dx == 0 && dy == 0) return 0;
    if (dx == 0) return dy > 0 ? 512 : 1536;
    if (dy == 0) return dx > 0 ? 0 : 1024;
    if (dx == dy) return dx > 0 ? 256 : 1280;
    // Widened before negating, because the most negative 32-bit value has no 32-bit opposite.
    if (int64_t(dx) == -int64_t(dy)) return dx < 0 ? 768 : 1792;
    // The quotients stay inside -159..159, so the index never leaves the table.
    if (ax > ay) return ((atantable[640 + muldiv(160, dy, dx)] >> 6) + (dx < 0 ? 1024 : 0)) & 2047;
    // A steep vector is measured from the y axis, so the quotient is turned over and subtracted,
    // and a quarter turn is added. Opposite vectors share a quotient; the sign of dy picks the
    // half turn.
    return ((atantable[640 - muldiv(160, dx, dy)] >> 6) + 512 + (dy < 0 ? 1024 : 0)) & 2047;
}

// Returns 0 when the segment's line misses the square around (x, y), otherwise 1 or 2 for the side
// the centre lies on. Reversing the segment swaps 1 and 2.
int segmentnearbox(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t halfsize)
{
    int32_t r = halfsize, r2 = shl(halfsize, 1);
    // Shifts the square to 0..r2 on both axes with its centre at (r, r), so the rejections below
    // are plain comparisons.
    x1 = add(x1, sub(r, x)); y1 = add(y1, sub(r, y));
    x2 = add(x2, sub(r, x)); y2 = add(y2, sub(r, y));
    if ((x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0)) return 0;
    if ((x1 >= r2 && x2 >= r2) || (y1 >= r2 && y2 >= r2)) return 0;
    int32_t dx = sub(x2, x1), dy = sub(y2, y1);
    int32_t a, b;
    // Finds the centre's side of the line, then tests the corner reaching furthest towards the
    // other side. For a centre at 0,0, halfsize 10 and segment (-20,5) to (20,5), the shifted
    // start is (-10,15): -200 >= 0 fails, then a = 200 and b = 0 give 2.
    if (mul(dx, sub(r, y1)) >= mul(dy, sub(r, x1))) {
        a = dx > 0 ? mul(dx, neg(y1)) : mul(dx, sub(r2, y1));
        b = dy > 0 ? mul(dy, sub(r2, x1)) : mul(dy, neg(x1));
        return a < b ? 1 : 0;
    }
    a = dx > 0 ? mul(dx, sub(r2, y1)) : mul(dx, neg(y1));
    b = dy > 0 ? mul(dy, neg(x1)) : mul(dy, sub(r2, x1));
    return a >= b ? 2 : 0;
}

int wallnearbox(int32_t x, int32_t y, int wall, int32_t halfsize)
{
    int32_t x2, y2;
    if (!validwall(wall) || !wallend(wall, x2, y2)) return 0;
    return segmentnearbox(x, y, walls[wall].startx, walls[wall].starty, x2, y2, halfsize);
}

namespace {

// The common part of the two crossing tests: the crossing parameter's
// numerator and denominator, or false when the ray misses the segment.
bool crossing(int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
              bool bounded, int32_t &topt, int32_t &bot)
{
    // Solves start + v*t = p1 + u*(p2 - p1) by cross products, with t = topt/bot and u = topu/bot.
    // From (0,0) along (10,0) to the segment (5,-5)-(5,5), bot is -100 and both numerators are
    // -50, so t and u are one half.
    int32_t ex = sub(x1, x2), ey = sub(y1, y2);
    bot = sub(mul(vx, ey), mul(vy, ex));
    topt = sub(mul(sub(x1, x), ey), mul(sub(y1, y), ex));
    int32_t topu = sub(mul(vx, sub(y1, y)), mul(vy, sub(x1, x)));
    // Range checks compare numerators with bot, so nothing is divided, and a negative bot needs
    // the mirrored tests. The segment's second end is excluded, so a corner shared by consecutive
    // walls belongs to one of them. Parallel lines give bot 0 and miss.
    if (bot > 0) return !(topt < 0 || topu < 0 || topu >= bot || (bounded && topt >= bot));
    if (bot < 0) return !(topt > 0 || topu > 0 || topu <= bot || (bounded && topt <= bot));
    return false;
}

} // namespace

int rayhitsline(int32_t x, int32_t y, int32_t z, int32_t vx, int32_t vy, int32_t vz, int32_t x1, int32_t y1,
                int32_t x2, int32_t y2, int32_t *hx, int32_t *hy, int32_t *hz)
{
    int32_t topt, bot;
    if (!crossing(x, y, vx, vy, x1, y1, x2, y2, false, topt, bot)) return 0;
    // The ray has no far end, so t may exceed 1 and needs whole-number bits; segmentscross keeps t
    // below 1 and can spend 24 bits on the fraction.
    int32_t t = fixdiv16(topt, bot);
    *hx = add(x, fixmul16(vx, t));
    *hy = add(y, fixmul16(vy, t));
    *hz = add(z, fixmul16(vz, t));
    return 1;
}

int segmentscross(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2, int32_t x3, int32_t y3,
                  int32_t x4, int32_t y4, int32_t *hx, int32_t *hy, int32_t *hz)
{
    int32_t vx = sub(x2, x1), vy = sub(y2, y1), vz = sub(z2, z1);
    int32_t topt, bot;
    if (!crossing(x1, y1, vx, vy, x3, y3, x4, y4, true, topt, bot)) return 0;
    int32_t t = fixdiv24(topt, bot);
    *hx = add(x1, fixmul24(vx, t));
    *hy = add(y1, fixmul24(vy, t));
    *hz = add(z1, fixmul24(vz, t));
    return 1;
}

// A positive angle turns from +x towards +y: at 512, a point 10 to the +x side of the pivot lands
// 10 to its +y side.
void rotateabout(int32_t px, int32_t py, int32_t x, int32_t y, int32_t angle, int32_t *ox, int32_t *oy)
{
    // Any angle is a whole number of turns plus a part: the sum may wrap.
    int32_t co = sinetable[add(angle, 512) & 2047], si = sinetable[angle & 2047];
    *ox = add(px, fixmuladd14(sub(x, px), co, sub(py, y), si));
    *oy = add(py, fixmuladd14(sub(y, py), co, sub(x, px), si));
}

namespace {
// Its own list, so that a sight test never disturbs a movement's scan.
ScanList sightlist;
} // namespace

// Floods outwards from sector1 through the openings the line crosses. A single blocked crossing
// settles the answer as 0; otherwise sector2 must have been reached.
int lineofsight(int32_t x1, int32_t y1, int32_t z1, int sector1, int32_t x2, int32_t y2, int32_t z2, int sector2)
{
    if (x1 == x2 && y1 == y2) return sector1 == sector2 ? 1 : 0;
    if (!validsector(sector1)) return 0;
    int32_t dx = sub(x2, x1), dy = sub(y2, y1), dz = sub(z2, z1);
    sightlist.restart(sector1);
    for (int i = 0; i < sightlist.count(); i++) {
        int s = sightlist[i];
        WallRange r = sectorwalls(s);
        for (int w = r.first; w < r.end; w++) {
            int32_t wx1 = walls[w].startx, wy1 = walls[w].starty, wx2, wy2;
            if (!wallend(w, wx2, wy2)) continue;
            int32_t ex = sub(wx1, wx2), ey = sub(wy1, wy2);
            int32_t bot = sub(mul(dy, ex), mul(dx, ey));
            // Keeps walls crossed in one direction only. An opening's twin wall, running the
            // opposite way, gives a negative bot, so the line does not go back through it.
            if (bot <= 0) continue;
            int32_t rx = sub(wx1, x1), ry = sub(wy1, y1);
            int32_t along = sub(mul(dy, rx), mul(dx, ry));
            int32_t u = sub(mul(ry, ex), mul(rx, ey));
            // As unsigned, a negative numerator exceeds any positive bot, so one comparison checks
            // both ends of the range.
            if (uint32_t(along) >= uint32_t(bot) || uint32_t(u) >= uint32_t(bot)) continue;
            int n = neighbourof(w);
            if (n < 0 || (walls[w].flags & 32)) return 0;
            int32_t t = fixdiv24(u, bot);
            int32_t cx = add(x1, fixmul24(dx, t)), cy = add(y1, fixmul24(dy, t)), cz = add(z1, fixmul24(dz, t));
            int32_t ceil, floor;
            heightsat(s, cx, cy, &ceil, &floor);
            // z grows down, so the line must pass strictly below the ceiling and above the floor,
            // on both sides of the opening.
            if (cz <= ceil || cz >= floor) return 0;
            heightsat(n, cx, cy, &ceil, &floor);
            if (cz <= ceil || cz >= floor) return 0;
            sightlist.add(n);
        }
    }
    return sightlist.contains(sector2) ? 1 : 0;
}
