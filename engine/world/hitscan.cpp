// Following a ray through the sectors to the first surface, wall or sprite.
#include "fixed.h"
#include "geometry.h"
#include "geometry_internal.h"
#include "tables.h"

using namespace geom;

namespace {

// Starting distance of the best hit, and the x and y a miss reports.
constexpr int32_t FARAWAY = 536870911;

// The nearest hit so far. A ceiling or floor hit has a sector but leaves wall and sprite at -1; at
// most one of those two is set.
struct Hit {
    int32_t x, y, z;
    int16_t sector, wall, sprite;
};

// Distance in plan along the axes, without z. It orders points on one ray as true distance would,
// and needs no square root.
int64_t distancefrom(const Ray &r, int32_t x, int32_t y)
{
    return abs64(int64_t(x) - r.x) + abs64(int64_t(y) - r.y);
}

// Where the ray meets the floor (or the ceiling) of sector s; false when it
// does not within the reach the fixed-point parameter can express.
bool surfacecrossing(const Ray &r, int s, bool floor, int32_t &cx, int32_t &cy, int32_t &cz)
{
    const Sector &sec = sectors[s];
    int16_t flags = floor ? sec.floorflags : sec.ceilflags;
    int32_t height = floor ? sec.floorheight : sec.ceilheight;
    int32_t t;
    if (flags & 2) {
        SlopeBase b = slopebase(s);
        if (!b.ok) return false;
        int32_t len = baseroot(b);
        // A zero-length first wall gives the slope no direction: nothing to meet.
        if (len == 0) return false;
        // Slope per unit of base length, so that dx and dy carry the base direction already scaled
        // by the slope.
        int32_t i = fixdiv15(floor ? sec.floorslope : sec.ceilslope, len);
        int32_t dx = mul(b.dx, i), dy = mul(b.dy, i);
        // j is how fast the ray closes on the sloped plane and i, below, the gap at its start,
        // both scaled by 256; t is i / j. A zero j means the ray runs parallel to the plane.
        int32_t j = sub(shl(r.vz, 8), fixmuladd15(dx, r.vy, neg(dy), r.vx));
        if (j == 0) return false;
        i = add(shl(sub(height, r.z), 8), fixmuladd15(dx, sub(r.y, b.y0), neg(dy), sub(r.x, b.x0)));
        // Differing signs put the plane behind the ray. With 30 fraction bits t must stay below 2,
        // so i = 300 with j = 100 is refused, and the length of the ray's vector limits its reach.
        if ((i ^ j) < 0 || (absval(i) >> 1) >= absval(j)) return false;
        t = fixdiv30(i, j);
        cz = add(r.z, fixmul30(r.vz, t));
    } else {
        int32_t i = sub(height, r.z);
        // A floor is met only going down from at or above it, a ceiling only going up from at or
        // below it.
        if (floor ? !(r.vz > 0 && r.z <= height) : !(r.vz < 0 && r.z >= height)) return false;
        if (int64_t(absval(i) >> 1) >= abs64(r.vz)) return false;
        t = fixdiv30(i, r.vz);
        cz = height;
    }
    cx = add(r.x, fixmul30(r.vx, t));
    cy = add(r.y, fixmul30(r.vy, t));
    return true;
}

} // namespace

namespace geom {

// Takes the point of the ray nearest the sprite's centre, at t / b along the vector. For vector
// (100,0) and a sprite 50 ahead and 30 aside, t = 5000, b = 10000 and u = 3000: the point is 50
// ahead and the miss distance 30.
bool facingspritehit(const Ray &r, const Sprite &sp, int32_t &cx, int32_t &cy, int32_t &cz)
{
    int32_t rx = sub(sp.worldx, r.x), ry = sub(sp.worldy, r.y);
    int32_t t = add(mul(r.vx, rx), mul(r.vy, ry));
    if (t <= 0) return false;
    int32_t b = add(mul(r.vx, r.vx), mul(r.vy, r.vy));
    // Guards the divisions below: the squares wrap, so vx = 65536 with vy = 0 also gives 0.
    if (b == 0) return false;
    int32_t iz = add(r.z, muldiv(r.vz, t, b));
    SpriteSpan span = spritespan(sp);
    if (int64_t(iz) < int64_t(span.bottom) - span.height || iz > span.bottom) return false;
    int32_t u = sub(mul(r.vx, ry), mul(r.vy, rx));
    // The offset passed is turned a quarter from the real one, but only its length matters to the
    // disc test.
    if (passesbeside(sp, muldiv(r.vx, u, b), muldiv(r.vy, u, b))) return false;
    cx = add(r.x, muldiv(r.vx, t, b));
    cy = add(r.y, muldiv(r.vy, t, b));
    cz = iz;
    return true;
}

} // namespace geom

namespace {

// Sprite tests: each gives the point the ray strikes, or false.
bool wallspritehit(const Ray &r, const Sprite &sp, int32_t &cx, int32_t &cy, int32_t &cz)
{
    int32_t x1, y1, x2, y2;
    wallspriteends(sp, x1, y1, x2, y2);
    // Flag 64 makes the sprite one-sided: a ray starting behind its line passes through.
    if ((sp.flags & 64) && mul(sub(x1, r.x), sub(y2, r.y)) < mul(sub(x2, r.x), sub(y1, r.y))) return false;
    if (!rayhitsline(r.x, r.y, r.z, r.vx, r.vy, r.vz, x1, y1, x2, y2, &cx, &cy, &cz)) return false;
    SpriteSpan span = spritespan(sp);
    return int64_t(cz) > int64_t(span.bottom) - span.height && cz < span.bottom;
}

bool floorspritehit(const Ray &r, const Sprite &sp, int32_t &cx, int32_t &cy, int32_t &cz)
{
    if (r.vz == 0) return false;
    int32_t iz = sp.worldz, dz = sub(iz, r.z);
    if ((dz < 0 && r.vz > 0) || (dz > 0 && r.vz < 0)) return false;
    // A one-sided floor sprite is struck from above, or from below when flag 8 is set.
    if ((sp.flags & 64) && (r.z > iz) == !(sp.flags & 8)) return false;
    cx = add(r.x, muldiv(dz, r.vx, r.vz));
    cy = add(r.y, muldiv(dz, r.vy, r.vz));
    cz = iz;
    int32_t xs[4], ys[4];
    floorspritecorners(sp, xs, ys);
    for (int k = 0; k < 4; k++) {
        // Moves the corners so that the strike point is the origin, as the polygon test expects.
        xs[k] = sub(xs[k], cx);
        ys[k] = sub(ys[k], cy);
    }
    return polygonholdsorigin(xs, ys, 4);
}

// Tests one sector's surfaces, then walls, then sprites, replacing hit with anything nearer and
// listing the neighbours the ray enters.
void tracesector(const Ray &r, int s, uint32_t mask, Hit &hit)
{
    int32_t cx, cy, cz;
    for (int surface = 0; surface < 2; surface++) {
        bool floor = surface == 1;  // the ceiling first
        // The plane extends past the sector's walls, so the crossing must also lie inside the
        // sector.
        if (surfacecrossing(r, s, floor, cx, cy, cz) && distancefrom(r, cx, cy) < distancefrom(r, hit.x, hit.y) &&
            pointinsector(cx, cy, s) != 0)
            hit = {cx, cy, cz, int16_t(s), -1, -1};
    }

    WallRange wr = sectorwalls(s);
    for (int w = wr.first; w < wr.end; w++) {
        int32_t x1 = walls[w].startx, y1 = walls[w].starty, x2, y2;
        if (!wallend(w, x2, y2)) continue;
        // Skips walls seen from behind, including an opening's twin on the way out of the sector
        // just left.
        if (mul(sub(x1, r.x), sub(y2, r.y)) < mul(sub(x2, r.x), sub(y1, r.y))) continue;
        if (!rayhitsline(r.x, r.y, r.z, r.vx, r.vy, r.vz, x1, y1, x2, y2, &cx, &cy, &cz)) continue;
        // Also prunes the search: a neighbour entered beyond the current hit is not listed from
        // here.
        if (distancefrom(r, cx, cy) >= distancefrom(r, hit.x, hit.y)) continue;
        int n = neighbourof(w);
        // The low half of mask selects wall flags that stop the ray even at an opening. The flags
        // are widened as unsigned so that their top bit does not spread.
        bool stops = n < 0 || (uint32_t(uint16_t(walls[w].flags)) & (mask & 0xffffu));
        if (!stops) {
            int32_t nc, nf;
            heightsat(n, cx, cy, &nc, &nf);
            // An opening still stops the ray where the neighbour's ceiling or floor covers the
            // crossing height; the hit then names the near sector.
            stops = cz <= nc || cz >= nf;
        }
        if (stops) hit = {cx, cy, cz, int16_t(s), int16_t(w), -1};
        else scanlist.add(n);
    }

    uint32_t spritemask = mask >> 16;
    forsprites(s, [&](int i) {
        const Sprite &sp = sprites[i];
        // A sprite sharing no flag bit with the mask's high half is ignored, so a high half of
        // zero lets the ray through all sprites.
        if (!(uint32_t(uint16_t(sp.flags)) & spritemask)) return;
        bool struck = false;
        switch (sp.flags & 48) {
        case SPRITEKIND_FACING: struck = facingspritehit(r, sp, cx, cy, cz); break;
        case SPRITEKIND_WALL: struck = wallspritehit(r, sp, cx, cy, cz); break;
        case SPRITEKIND_FLOOR: struck = floorspritehit(r, sp, cx, cy, cz); break;
        default: break;
        }
        // A sprite as near as the current hit still takes it.
        if (struck && distancefrom(r, cx, cy) <= distancefrom(r, hit.x, hit.y))
            hit = {cx, cy, cz, int16_t(s), -1, int16_t(i)};
    });
}

} // namespace

// Returns -1 only for a bad starting sector. A ray that strikes nothing returns 0 with the three
// indices at -1.
int traceray(int32_t x, int32_t y, int32_t z, int sector, int32_t vx, int32_t vy, int32_t vz,
             int16_t *hitsector, int16_t *hitwall, int16_t *hitsprite, int32_t *hitx, int32_t *hity,
             int32_t *hitz, uint32_t mask)
{
    *hitsector = *hitwall = *hitsprite = -1;
    // A caller that does not check for -1 still reads a defined miss.
    *hitx = *hity = FARAWAY;
    *hitz = z;
    if (!validsector(sector)) return -1;
    Ray r{x, y, z, vx, vy, vz};
    Hit hit{FARAWAY, FARAWAY, z, -1, -1, -1};
    scanlist.restart(sector);
    // tracesector appends to the list during the loop, so count() must be read afresh on each
    // pass.
    for (int i = 0; i < scanlist.count(); i++) tracesector(r, scanlist[i], mask, hit);
    *hitx = hit.x;
    *hity = hit.y;
    *hitz = hit.z;
    *hitsector = hit.sector;
    *hitwall = hit.wall;
    *hitsprite = hit.sprite;
    return 0;
}
