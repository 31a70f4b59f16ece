// Looking a short way along a direction for the nearest tagged object: the
// game's "use" action.
#include "fixed.h"
#include "geometry.h"
#include "geometry_internal.h"
#include "tables.h"

using namespace geom;

namespace {

bool tagged(int selector, int16_t tagkind, int16_t taglink)
{
    return ((selector & 1) && tagkind != 0) || ((selector & 2) && taglink != 0);
}

} // namespace

int findnearesttagged(int32_t x, int32_t y, int32_t z, int sector, int32_t angle, int16_t *tagsector,
                      int16_t *tagwall, int16_t *tagsprite, int32_t *distance, int32_t range, int selector)
{
    *tagsector = *tagwall = *tagsprite = -1;
    *distance = 0;
    if (!validsector(sector) || selector < 1 || selector > 3) return 0;

    // Any angle is a whole number of turns plus a part: the sum may wrap.
    int32_t co = sinetable[add(angle, 512) & 2047], si = sinetable[angle & 2047];
    int32_t vx = fixmul14(co, range), vy = fixmul14(si, range);
    // The search segment ends at (ex, ey); every find pulls the end in.
    int32_t ex = add(x, vx), ey = add(y, vy);

    scanlist.restart(sector);
    for (int i = 0; i < scanlist.count(); i++) {
        int s = scanlist[i];
        WallRange wr = sectorwalls(s);
        for (int w = wr.first; w < wr.end; w++) {
            int32_t x1 = walls[w].startx, y1 = walls[w].starty, x2, y2;
            if (!wallend(w, x2, y2)) continue;
            int n = neighbourof(w);
            int good = 0;
            if (n >= 0 && tagged(selector, sectors[n].tagkind, sectors[n].taglink)) good |= 1;
            if (tagged(selector, walls[w].tagkind, walls[w].taglink)) good |= 2;
            if (good == 0 && n < 0) continue;
            if (mul(sub(x1, x), sub(y2, y)) < mul(sub(x2, x), sub(y1, y))) continue;
            int32_t ix, iy, iz;
            if (!segmentscross(x, y, z, ex, ey, z, x1, y1, x2, y2, &ix, &iy, &iz)) continue;
            if (good) {
                if (good & 1) *tagsector = int16_t(n);
                if (good & 2) *tagwall = int16_t(w);
                *distance = fixmuladd14(sub(ix, x), co, sub(iy, y), si);
                ex = ix;
                ey = iy;
            }
            if (n >= 0) scanlist.add(n);
        }

        forsprites(s, [&](int k) {
            const Sprite &sp = sprites[k];
            if (!tagged(selector, sp.tagkind, sp.taglink)) return;
            // Every sprite counts by its facing shape, met at the looker's height.
            int32_t hx, hy, hz;
            if (!facingspritehit(Ray{x, y, z, vx, vy, 0}, sp, hx, hy, hz)) return;
            if (abs64(int64_t(hx) - x) + abs64(int64_t(hy) - y) >= abs64(int64_t(ex) - x) + abs64(int64_t(ey) - y))
                return;
            *tagsprite = int16_t(k);
            *distance = fixmuladd14(sub(hx, x), co, sub(hy, y), si);
            ex = hx;
            ey = hy;
        });
    }
    return 0;
}
