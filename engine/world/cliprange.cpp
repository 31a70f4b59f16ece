// The nearest floor and ceiling around a point, within reach of walldist.
#include "clipshared.h"
#include "fixed.h"
#include "geometry.h"
#include "tables.h"

using namespace geom;

namespace {

// Neighbouring sectors whose floor or ceiling lies this near z are not
// entered: the object could not stand in them.
constexpr int32_t INRANGEMARGIN = 768;
// The largest clip distance a sprite can add.
constexpr int32_t REACHMARGIN = 1024;

// Grows the sprite's rectangle by the same corner offsets that clipsprites uses, shifts it so that
// (x, y) becomes the origin, and tests whether it holds the origin.
bool floorspriteunder(const Sprite &sp, int32_t x, int32_t y, int32_t margin)
{
    int32_t xs[4], ys[4];
    floorspritecorners(sp, xs, ys);
    int heading = sp.heading & 2047;
    int32_t ox = fixmul14(sinetable[(heading + 256) & 2047], margin);
    int32_t oy = fixmul14(sinetable[(heading - 256) & 2047], margin);
    const int32_t mx[4] = {ox, neg(oy), neg(ox), oy}, my[4] = {oy, ox, neg(oy), neg(ox)};
    for (int k = 0; k < 4; k++) {
        xs[k] = add(sub(xs[k], x), mx[k]);
        ys[k] = add(sub(ys[k], y), my[k]);
    }
    return polygonholdsorigin(xs, ys, 4);
}

} // namespace

void floorceilingrange(int32_t x, int32_t y, int32_t z, int sector, int32_t *ceil, int32_t *ceilhit,
                       int32_t *floor, int32_t *floorhit, int32_t walldist, uint32_t mask)
{
    // With no valid sector the range is unbounded and both hits are -1.
    if (!validsector(sector)) {
        *ceil = INT32_MIN;
        *ceilhit = -1;
        *floor = INT32_MAX;
        *floorhit = -1;
        return;
    }
    // Two squares around the point: with walldist 100 the outer one reaches 1125 and decides which
    // sectors are scanned, the inner one reaches 101 and decides which heights count.
    int32_t r = add(walldist, REACHMARGIN + 1);
    Box box{sub(x, r), sub(y, r), add(x, r), add(y, r)};
    Box inner{add(box.xmin, REACHMARGIN), add(box.ymin, REACHMARGIN), sub(box.xmax, REACHMARGIN),
              sub(box.ymax, REACHMARGIN)};
    // The point's own sector sets the starting range; what follows can only narrow it.
    heightsat(sector, x, y, ceil, floor);
    *ceilhit = *floorhit = HITSECTOR + sector;
    uint32_t wallmask = mask & 0xffffu;

    scanlist.restart(sector);
    for (int i = 0; i < scanlist.count(); i++) {
        WallRange wr = sectorwalls(scanlist[i]);
        for (int w = wr.first; w < wr.end; w++) {
            int k = neighbourof(w);
            if (k < 0) continue;
            int32_t x1 = walls[w].startx, y1 = walls[w].starty, x2, y2;
            if (!wallend(w, x2, y2) || !wallinbox(x1, y1, x2, y2, box)) continue;
            if (mul(sub(x2, x1), sub(y, y1)) < mul(sub(x, x1), sub(y2, y1))) continue;
            if (uint32_t(uint16_t(walls[w].flags)) & wallmask) continue;
            const Sector &other = sectors[k];
            // A parallaxed surface is exempt. With a neighbouring ceiling at -1000, z must be
            // greater than -232 to enter.
            if (!(other.ceilflags & 1) && int64_t(z) <= int64_t(other.ceilheight) + INRANGEMARGIN) continue;
            if (!(other.floorflags & 1) && int64_t(z) >= int64_t(other.floorheight) - INRANGEMARGIN) continue;
            // Added before the inner test, since a sprite in a sector further off can still reach
            // the point.
            scanlist.add(k);
            // Only a neighbour within walldist itself lends its heights.
            if (!wallinbox(x1, y1, x2, y2, inner)) continue;
            int32_t kc, kf;
            heightsat(k, x, y, &kc, &kf);
            // z grows downward, so the nearest ceiling is the largest value and the nearest floor
            // the smallest. Ties keep the earlier hit.
            if (kc > *ceil) { *ceil = kc; *ceilhit = HITSECTOR + k; }
            if (kf < *floor) { *floor = kf; *floorhit = HITSECTOR + k; }
        }
    }

    uint32_t spritemask = mask >> 16;
    // Runs after the wall scan because it needs the finished sector list.
    for (int i = 0; i < scanlist.count(); i++) {
        forsprites(scanlist[i], [&](int n) {
            const Sprite &sp = sprites[n];
            if (!(uint32_t(uint16_t(sp.flags)) & spritemask)) return;
            SpriteSpan span = spritespan(sp);
            int32_t bottom = span.bottom, top = sub(span.bottom, span.height);
            bool counts = false;
            switch (sp.flags & 48) {
            case SPRITEKIND_FACING: {
                // With walldist 100 and cliprad 32 the sprite counts up to 229 away on either
                // axis.
                int64_t reach = int64_t(walldist) + sp.cliprad * 4 + 1;
                counts = abs64(int64_t(sp.worldx) - x) <= reach && abs64(int64_t(sp.worldy) - y) <= reach;
                break;
            }
            case SPRITEKIND_WALL: {
                int32_t x1, y1, x2, y2;
                wallspriteends(sp, x1, y1, x2, y2);
                counts = segmentnearbox(x, y, x1, y1, x2, y2, add(walldist, 1)) != 0;
                break;
            }
            case SPRITEKIND_FLOOR:
                bottom = top = sp.worldz;
                // The one-sided rule of clipsprites: flag 8 clear leaves the sprite out for z
                // below it, flag 8 set for z level with it or above.
                if ((sp.flags & 64) && (z > sp.worldz) == !(sp.flags & 8)) return;
                counts = floorspriteunder(sp, x, y, add(walldist, 4));
                break;
            default:
                return;
            }
            if (!counts) return;
            // A sprite wholly above z can act as a ceiling and one wholly below as a floor. When z
            // lies within its span it changes neither.
            if (z > bottom && bottom > *ceil) { *ceil = bottom; *ceilhit = HITSPRITE + n; }
            if (z < top && top < *floor) { *floor = top; *floorhit = HITSPRITE + n; }
        });
    }
}
