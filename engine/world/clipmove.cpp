// Clipped movement: collect the lines a move may not cross, then slide.
#include "clipshared.h"
#include "fixed.h"
#include "geometry.h"
#include "tables.h"

using namespace geom;

namespace {

// Moves a point by a velocity and slides it along whatever stops it. The sectors around the move
// are scanned first: blocking walls and sprites become lines grown by walldist, while passable
// walls append their neighbours to scanlist. The mover is then treated as a bare point that is cut
// short at the nearest line and sent on along it for a few steps. The order of a line's ends
// matters, since a line stops points coming from its front. scanlist has to stay untouched until
// the final sector is settled.
constexpr int CLIPLINELIMIT = 1024;
// Also the size of hits, which gains at most one entry per step.
constexpr int SLIDESTEPS = 3;
constexpr int BACKOFFTRIES = 256;
// A nudge normally takes a step or two; a goal left far behind a degenerate
// line must not spin for ever.
constexpr int NUDGELIMIT = 4096;

struct ClipLine {
    int32_t x1, y1, x2, y2;
    int16_t object;
};

ClipLine cliplines[CLIPLINELIMIT];
int cliplinecount;

void addclipline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t object)
{
    if (cliplinecount >= CLIPLINELIMIT) return;
    cliplines[cliplinecount++] = {x1, y1, x2, y2, int16_t(object)};
}

void clipwalls(int s, int32_t x, int32_t y, int32_t z, int32_t gx, int32_t gy, const Box &box,
               const ClipParams &p)
{
    WallRange r = sectorwalls(s);
    for (int w = r.first; w < r.end; w++) {
        int32_t x1 = walls[w].startx, y1 = walls[w].starty, x2, y2;
        if (!wallend(w, x2, y2)) continue;
        if (!wallinbox(x1, y1, x2, y2, box)) continue;
        int32_t dx = sub(x2, x1), dy = sub(y2, y1);
        // A wall is passed over when the start lies behind it. For a wall from (0, 0) to (10, 0)
        // that means y below 0, so the front is the side of growing y.
        if (mul(dx, sub(y, y1)) < mul(sub(x, x1), dy)) continue;

        int32_t hx, hy, hz;
        if (!rayhitsline(x, y, 0, gx, gy, 0, x1, y1, x2, y2, &hx, &hy, &hz)) { hx = x; hy = y; }
        if (!wallblocks(s, w, hx, hy, z, p)) {
            // A wall without a neighbour counts as blocking, so the link is valid here. The
            // caller's loop reaches the added sector later.
            scanlist.add(neighbourof(w));
            continue;
        }
        int32_t object = HITWALL + w, d = p.walldist;
        // The two lines at either end are the sides of a square, walldist in half-width, that face
        // the move. Going right with walldist 100, a corner at (500, 0) gives x = 400 from y =
        // -100 to 100, its front to the left.
        int32_t sx = gx < 0 ? neg(d) : d;
        addclipline(sub(x1, sx), sub(y1, sx), sub(x1, sx), add(y1, sx), object);
        addclipline(sub(x2, sx), sub(y2, sx), sub(x2, sx), add(y2, sx), object);
        int32_t sy = gy < 0 ? neg(d) : d;
        addclipline(add(x1, sy), sub(y1, sy), sub(x1, sy), sub(y1, sy), object);
        addclipline(add(x2, sy), sub(y2, sy), sub(x2, sy), sub(y2, sy), object);
        // The wall shifts towards its front on both axes: with walldist 100, (0, 0) to (1000, 0)
        // becomes (100, 100) to (1100, 100). The squares cover the gap at the first end.
        int32_t ox = dy > 0 ? neg(d) : d, oy = dx < 0 ? neg(d) : d;
        addclipline(add(x1, ox), add(y1, oy), add(x2, ox), add(y2, oy), object);
    }
}

// Edge a->b of a floor sprite seen from its front by (x, y).
bool edgefaces(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t x, int32_t y)
{
    // With a at (0, 0) and b at (10, 0), the point (5, -5) gives -25 < 25 and passes, while (5, 5)
    // fails. A clip line has its front on the other side, so the callers add the edge from b to a.
    return mul(sub(ax, x), sub(by, y)) < mul(sub(bx, x), sub(ay, y));
}

void clipsprites(int s, int32_t x, int32_t y, int32_t z, int32_t gx, int32_t gy, int32_t cx, int32_t cy,
                 int32_t radius, const Box &box, const ClipParams &p)
{
    uint32_t spritemask = p.mask >> 16;
    forsprites(s, [&](int i) {
        const Sprite &sp = sprites[i];
        if (!(uint32_t(uint16_t(sp.flags)) & spritemask)) return;
        int32_t object = HITSPRITE + i, d = p.walldist;
        int32_t sx = sp.worldx, sy = sp.worldy, sz = sp.worldz;
        SpriteSpan span = spritespan(sp);
        // z grows downward, so the top is bottom - height. With bottom 0, height 1000, ceildist
        // 100 and flordist 200, z from -1199 to 99 is blocked.
        bool inheight = int64_t(z) < int64_t(span.bottom) + p.ceildist &&
                        int64_t(z) > int64_t(span.bottom) - span.height - p.flordist;
        int heading = sp.heading & 2047;
        switch (sp.flags & 48) {
        case SPRITEKIND_FACING: {
            if (sx < box.xmin || sx > box.xmax || sy < box.ymin || sy > box.ymax || !inheight) return;
            // A square around the sprite, of which the two sides facing the move are added. A
            // cliprad of 32 and walldist 100 reach 228.
            int32_t reach = add(sp.cliprad * 4, d);
            int32_t k = gx < 0 ? neg(reach) : reach;
            addclipline(sub(sx, k), sub(sy, k), sub(sx, k), add(sy, k), object);
            k = gy < 0 ? neg(reach) : reach;
            addclipline(add(sx, k), sub(sy, k), sub(sx, k), sub(sy, k), object);
            return;
        }
        case SPRITEKIND_WALL: {
            if (!inheight) return;
            int32_t x1, y1, x2, y2;
            wallspriteends(sp, x1, y1, x2, y2);
            if (!segmentnearbox(cx, cy, x1, y1, x2, y2, radius)) return;
            int32_t ox = fixmul14(sinetable[(heading + 768) & 2047], d);
            int32_t oy = fixmul14(sinetable[(heading + 256) & 2047], d);
            // From behind, the ends are swapped so that the line's front still faces the mover.
            // With flag 64 the sprite adds nothing from behind, not even a cap.
            if (mul(sub(x1, x), sub(y2, y)) >= mul(sub(x2, x), sub(y1, y)))
                addclipline(add(x1, ox), add(y1, oy), add(x2, oy), sub(y2, ox), object);
            else if (sp.flags & 64)
                return;
            else
                addclipline(sub(x2, ox), sub(y2, oy), sub(x1, oy), add(y1, ox), object);
            // A cap across the end the mover is beyond.
            if (add(mul(sub(x2, x1), sub(x, x1)), mul(sub(y2, y1), sub(y, y1))) < 0)
                addclipline(sub(x1, oy), add(y1, ox), add(x1, ox), add(y1, oy), object);
            else if (add(mul(sub(x1, x2), sub(x, x2)), mul(sub(y1, y2), sub(y, y2))) < 0)
                addclipline(add(x2, oy), sub(y2, ox), sub(x2, ox), sub(y2, oy), object);
            return;
        }
        case SPRITEKIND_FLOOR: {
            if (!(int64_t(z) > int64_t(sz) - p.flordist && int64_t(z) < int64_t(sz) + p.ceildist)) return;
            // A sprite with flag 64 blocks from one side: from z <= sz when flag 8 is clear, from
            // z > sz when it is set.
            if ((sp.flags & 64) && (z > sz) == !(sp.flags & 8)) return;
            int32_t cxs[4], cys[4];
            floorspritecorners(sp, cxs, cys);
            int32_t ox = fixmul14(sinetable[(heading + 256) & 2047], d);
            int32_t oy = fixmul14(sinetable[(heading - 256) & 2047], d);
            auto near = [&](int a, int b) { return segmentnearbox(cx, cy, cxs[a], cys[a], cxs[b], cys[b], radius) != 0; };
            // A point can be beyond just one of two opposite edges, hence the else; the other pair
            // is tested on its own, so a corner can add two lines. Both edges at a corner use the
            // same offset, which keeps the grown outline closed.
            if (edgefaces(cxs[0], cys[0], cxs[1], cys[1], x, y) && near(1, 0))
                addclipline(sub(cxs[1], oy), add(cys[1], ox), add(cxs[0], ox), add(cys[0], oy), object);
            else if (edgefaces(cxs[2], cys[2], cxs[3], cys[3], x, y) && near(3, 2))
                addclipline(add(cxs[3], oy), sub(cys[3], ox), sub(cxs[2], ox), sub(cys[2], oy), object);
            if (edgefaces(cxs[1], cys[1], cxs[2], cys[2], x, y) && near(2, 1))
                addclipline(sub(cxs[2], ox), sub(cys[2], oy), sub(cxs[1], oy), add(cys[1], ox), object);
            else if (edgefaces(cxs[3], cys[3], cxs[0], cys[0], x, y) && near(0, 3))
                addclipline(add(cxs[0], ox), add(cys[0], oy), add(cxs[3], oy), sub(cys[3], ox), object);
            return;
        }
        default:
            return;  // kind 48 has no shape
        }
    });
}

// The clip line the move from (x, y) towards the goal meets first, the goal
// pulled back to just in front of it; -1 when the way is clear.
int nearestclipline(int32_t x, int32_t y, int32_t *goalx, int32_t *goaly)
{
    // The direction stays that of the original goal, while later lines are tested against the goal
    // as shortened so far.
    int32_t vx = sub(*goalx, x), vy = sub(*goaly, y);
    int answer = -1;
    for (int c = cliplinecount - 1; c >= 0; c--) {
        const ClipLine &l = cliplines[c];
        int32_t dx = sub(l.x2, l.x1), dy = sub(l.y2, l.y1);
        int32_t top = sub(mul(dx, sub(y, l.y1)), mul(sub(x, l.x1), dy));
        // A start on or behind the line is not held by it. A goal exactly on the line counts as
        // crossing, one strictly in front does not.
        if (top <= 0) continue;
        if (mul(dx, sub(*goaly, l.y1)) > mul(sub(*goalx, l.x1), dy)) continue;
        if (mul(vx, sub(l.y1, y)) > mul(sub(l.x1, x), vy)) continue;
        if (mul(vx, sub(l.y2, y)) <= mul(sub(l.x2, x), vy)) continue;
        int32_t bot = sub(mul(vx, dy), mul(dx, vy));
        if (bot == 0) continue;
        int32_t px = x, py = y;
        bool infront = false;
        // Rounding can put the hit on or behind the line, where the next step would no longer be
        // stopped by it. From (0, 100) to (0, -100) against (-50, 0) to (50, 0), top / bot is
        // 10000 / 20000 and gives (0, 0), on the line, so top is lowered until the point is in
        // front.
        for (int tries = 0; tries < BACKOFFTRIES && !infront; tries++) {
            px = add(x, muldiv(vx, top, bot));
            py = add(y, muldiv(vy, top, bot));
            top = sub(top, 1);
            infront = mul(dx, sub(py, l.y1)) > mul(sub(px, l.x1), dy);
        }
        if (!infront) {
            *goalx = x;
            *goaly = y;
            return c;
        }
        int64_t hitdist = abs64(int64_t(x) - px) + abs64(int64_t(y) - py);
        int64_t goaldist = abs64(int64_t(x) - *goalx) + abs64(int64_t(y) - *goaly);
        // Strictly less, and the loop runs backwards, so at equal distance the line added later
        // wins.
        if (hitdist < goaldist) {
            *goalx = px;
            *goaly = py;
            answer = c;
        }
    }
    return answer;
}

// Moves the point one unit at a time, alternating the axes, until it lies
// strictly in front of the line. False when it cannot get there.
bool nudgeoffline(int32_t *px, int32_t *py, int line)
{
    const ClipLine &l = cliplines[line];
    int32_t dx = sub(l.x2, l.x1), dy = sub(l.y2, l.y1);
    // (-dy, dx) points to the front, so no step leads away from it. For dx = 100, dy = 0 the x
    // steps are 0 and the y steps 1.
    int32_t ox = signof(neg(dy)), oy = signof(dx);
    bool onx = abs64(dx) > abs64(dy);
    for (int steps = 0; steps < NUDGELIMIT; steps++) {
        if (mul(dx, sub(*py, l.y1)) > mul(sub(*px, l.x1), dy)) return true;
        if (onx) *px = add(*px, ox);
        else *py = add(*py, oy);
        onx = !onx;
    }
    return mul(dx, sub(*py, l.y1)) > mul(sub(*px, l.x1), dy);
}

// The same sign means the lines lean the same way against the initial move.
int32_t leaning(int line, int32_t velx, int32_t vely)
{
    const ClipLine &l = cliplines[line];
    return fixmuladd6(sub(l.x2, l.x1), velx, sub(l.y2, l.y1), vely);
}

// The sector that ends up holding the point: the scanned ones first, then
// the one of all whose height range holds z best.
void settlesector(int32_t x, int32_t y, int32_t z, int16_t *sector)
{
    // These are tried in the order reached, without regard to z.
    for (int i = 0; i < scanlist.count(); i++)
        if (pointinsector(x, y, scanlist[i]) == 1) { *sector = int16_t(scanlist[i]); return; }
    int best = -1;
    int64_t bestdist = 0;
    // With a ceiling at -1000 and a floor at 0, z = 200 is 200 away and z = -1300 is 300 away.
    // Equal distances keep the higher sector number; no match leaves -1.
    for (int s = sectorsinuse() - 1; s >= 0; s--) {
        if (pointinsector(x, y, s) != 1) continue;
        int32_t ceil, floor;
        heightsat(s, x, y, &ceil, &floor);
        if (ceil < z && floor >= z) { *sector = int16_t(s); return; }
        // Touching the ceiling counts as no distance, never as a negative one.
        int64_t dist = z <= ceil ? int64_t(ceil) - z : int64_t(z) - floor;
        if (best < 0 || dist < bestdist) { best = s; bestdist = dist; }
    }
    *sector = int16_t(best);
}

} // namespace

int32_t movewithclipping(int32_t *x, int32_t *y, int32_t z, int16_t *sector, int32_t velx, int32_t vely,
                         int32_t walldist, int32_t ceildist, int32_t flordist, uint32_t mask)
{
    if ((velx == 0 && vely == 0) || !validsector(*sector)) return 0;
    ClipParams p{walldist, ceildist, flordist, mask};

    // Velocities carry 14 fraction bits: 32768 is a move of 2 units.
    int32_t goalx = add(*x, velx >> 14), goaly = add(*y, vely >> 14);
    int32_t gx = sub(goalx, *x), gy = sub(goaly, *y);
    int32_t cx = int32_t((int64_t(*x) + goalx) >> 1), cy = int32_t((int64_t(*y) + goaly) >> 1);
    // A move of (300, 400) with walldist 100 gives about 500 + 100 + 1032 = 1632 around the
    // midpoint.
    int32_t radius = add(add(fastsqrt(uint32_t(add(mul(gx, gx), mul(gy, gy)))), walldist), 1032);
    Box box{sub(cx, radius), sub(cy, radius), add(cx, radius), add(cy, radius)};

    cliplinecount = 0;
    scanlist.restart(*sector);
    // The count is read again each time round because clipwalls appends to the list.
    for (int i = 0; i < scanlist.count(); i++) {
        int s = scanlist[i];
        clipwalls(s, *x, *y, z, gx, gy, box, p);
        clipsprites(s, *x, *y, z, gx, gy, cx, cy, radius, box, p);
    }

    // Hits are compared against the velocity the move began with, as velx and vely are overwritten
    // below.
    const int32_t startvelx = velx, startvely = vely;
    int hits[SLIDESTEPS];
    int hitcount = 0;
    int32_t result = 0;
    int hit;
    int budget = SLIDESTEPS;
    do {
        int32_t ix = goalx, iy = goaly;
        hit = nearestclipline(*x, *y, &ix, &iy);
        if (hit >= 0) {
            const ClipLine &l = cliplines[hit];
            int32_t lx = sub(l.x2, l.x1), ly = sub(l.y2, l.y1);
            int32_t len2 = add(mul(lx, lx), mul(ly, ly));
            if (len2 > 0) {
                // Keep the part of the rest of the move that runs along the line.
                int32_t t = add(mul(sub(goalx, ix), lx), mul(sub(goaly, iy), ly));
                // The quotient has 20 fraction bits, so t / len2 must stay below 2048 to fit 32
                // bits; otherwise the slide is dropped. A rest of (50, -100) along (100, 0) gives
                // 5000 / 10000, a slide of (50, 0).
                int32_t i = (absval(t) >> 11) < len2 ? fixdiv20(t, len2) : 0;
                goalx = add(ix, fixmul20(lx, i));
                goaly = add(iy, fixmul20(ly, i));
            }
            int32_t lean = leaning(hit, startvelx, startvely);
            // ix and iy are not stored yet, so a return from here leaves the point where the
            // previous step put it.
            for (int k = 0; k < hitcount; k++) {
                int32_t other = leaning(hits[k], startvelx, startvely);
                if ((lean < 0 && other > 0) || (lean > 0 && other < 0)) {
                    // Wedged in a corner: stay at the last point reached.
                    tracksector(*x, *y, sector);
                    return result;
                }
            }
            // The next step starts from the contact point, but its goal must be in front of this
            // line or the line would stop it again.
            if (!nudgeoffline(&goalx, &goaly, hit)) { goalx = ix; goaly = iy; }
            // From here on the velocity just tells whether any slide is left; zero on both axes
            // ends the loop.
            velx = shl(sub(goalx, ix), 14);
            vely = shl(sub(goaly, iy), 14);
            // The caller is told the first object hit, not the last.
            if (hitcount == 0) result = l.object;
            hits[hitcount++] = hit;
        }
        *x = ix;
        *y = iy;
        budget--;
    } while ((velx != 0 || vely != 0) && hit >= 0 && budget > 0);

    settlesector(*x, *y, z, sector);
    return result;
}
