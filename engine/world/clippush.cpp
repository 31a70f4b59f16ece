// Pushing a point that ended up too close to a wall back out of it.
#include "clipshared.h"
#include "fixed.h"
#include "geometry.h"
#include "tables.h"

using namespace geom;

namespace {

// Pushes a point out of the walls it is too close to, in passes over the sectors reachable from
// its own. Each pass restarts scanlist, steps away from blocking walls and adds the sectors behind
// open ones. The passes alternate their wall order and share one budget, so walls that push
// against each other end in failure instead of an endless loop.
constexpr int PUSHBUDGET = 32;
constexpr int NUDGESPERPUSH = 16;

// The point of the segment nearest to (x, y): where the step heights count.
void nearestonwall(int32_t x1, int32_t y1, int32_t dx, int32_t dy, int32_t x, int32_t y, int32_t &px, int32_t &py)
{
    // For a wall from (0, 0) to (100, 0) and the point (30, 40), 3000 / 10000 gives (30, 0). A
    // wall of no length has projection 0 and takes the first branch, which avoids a division by
    // zero.
    int32_t projection = add(mul(dx, sub(x, x1)), mul(dy, sub(y, y1)));
    int32_t len2 = add(mul(dx, dx), mul(dy, dy));
    int32_t t;
    if (projection <= 0) t = 0;
    else if (projection >= len2) t = 1 << 30;
    else t = fixdiv30(projection, len2);
    px = add(x1, fixmul30(dx, t));
    py = add(y1, fixmul30(dy, t));
}

enum class Pass { clear, pushed, gaveup };

Pass pushpass(int32_t *x, int32_t *y, int32_t z, int16_t *sector, int direction, int &budget, const ClipParams &p)
{
    Pass outcome = Pass::clear;
    // Slightly less than walldist, so a point resting at the full distance is left alone.
    int32_t boxsize = sub(p.walldist, 4);
    scanlist.restart(*sector);
    for (int i = 0; i < scanlist.count(); i++) {
        int s = scanlist[i];
        WallRange r = sectorwalls(s);
        for (int k = 0; k < r.end - r.first; k++) {
            int w = direction > 0 ? r.first + k : r.end - 1 - k;
            if (wallnearbox(*x, *y, w, boxsize) != 1) continue;
            int32_t x1 = walls[w].startx, y1 = walls[w].starty, x2, y2;
            if (!wallend(w, x2, y2)) continue;
            int32_t dx = sub(x2, x1), dy = sub(y2, y1);
            int32_t px, py;
            nearestonwall(x1, y1, dx, dy, *x, *y, px, py);
            if (!wallblocks(s, w, px, py, z, p)) {
                scanlist.add(neighbourof(w));
                continue;
            }
            // Step out along the wall's normal, towards its front.
            int32_t a = vectorangle(dx, dy);
            // Half and quarter turns give (-sin, cos) of the wall's angle: a wall along +x pushes
            // towards +y.
            int32_t stepx = sinetable[(a + 1024) & 2047] >> 11, stepy = sinetable[(a + 512) & 2047] >> 11;
            for (int n = 0; n < NUDGESPERPUSH; n++) {
                *x = add(*x, stepx);
                *y = add(*y, stepy);
                if (wallnearbox(*x, *y, w, boxsize) == 0) break;
            }
            if (--budget <= 0) return Pass::gaveup;
            // The push may have crossed into another sector, and the next pass starts its scan
            // from this one.
            tracksector(*x, *y, sector);
            outcome = Pass::pushed;
        }
    }
    return outcome;
}

} // namespace

int pushclear(int32_t *x, int32_t *y, int32_t z, int16_t *sector, int32_t walldist, int32_t ceildist,
              int32_t flordist, uint32_t mask)
{
    ClipParams p{walldist, ceildist, flordist, mask};
    int budget = PUSHBUDGET;
    int direction = 1;
    bool donebothways = false;
    for (;;) {
        if (!validsector(*sector)) return -1;
        Pass pass = pushpass(x, y, z, sector, direction, budget, p);
        if (pass == Pass::gaveup) return -1;
        // Stop at a clean pass, but only once each direction has been tried.
        if (direction < 0) donebothways = true;
        // A point that is clear from the start therefore still takes two passes.
        if (pass == Pass::clear && donebothways) return 0;
        direction = -direction;
    }
}
