// Sectors that move by themselves: platforms drifting inside the sector
// around them with a bobbing floor, and sectors turning about their centre.
#include "console.h"
#include "doors.h"
#include "effects.h"
#include "game.h"
#include "game/effects_internal.h"
#include "game/sectorwalk.h"
#include "geometry.h"
#include "player.h"
#include "tables.h"
#include "world.h"

using namespace sectorwalk;

namespace {

// Set-up measures a tagged sector and fills a slot in driftplatforms or rotatingsectors; each tick
// then walks those slots and moves the sector's points through movevertex. Moving points are also
// given to trackvalue at set-up, which lets frames drawn between ticks blend them. The ticks rely
// on what was saved at set-up, so a slot is counted only once its sector has passed the checks.
constexpr int16_t STARTDIRECTIONKIND = 3;
constexpr int16_t DRIFTSTEP = 16, TURNSTEP = 12;

void trackpoint(int w) {
    trackvalue(wallxref(w));
    trackvalue(wallyref(w));
}

// A wall's point and that of the wall joined to it across its edge.
void trackpointandother(int w) {
    trackpoint(w);
    if (validwall(walls[w].otherwall)) trackpoint(walls[w].otherwall);
}

}  // namespace

void effects::setupdrift(int s) {
    if (driftcount < 0 || driftcount >= DRIFTLIMIT) return refuse("driftplatforms", "sector", s);
    Box a{}, b{};
    int d = -1;
    eachwall(s, [&](int w) {
        if (walls[w].tagkind == STARTDIRECTIONKIND) d = w;
    });
    int first = sectors[s].firstwall;
    int o = validwall(first) ? walls[first].othersector : -1;
    // Without a starting direction or a sector to drift in, it stays put.
    if (d < 0 || !validsector(o) || !sectorbox(s, &a) || !sectorbox(o, &b)) {
        OSD_Write("Drifting platform %d has no %s: it stays still.\n", s,
                  d < 0 ? "wall marking its direction" : "sector around it");
        return;
    }
    DriftPlatform &e = driftplatforms[driftcount++];
    e.sector = int16_t(s);
    e.stepx = e.stepy = 0;
    int32_t dx = walls[d].startx, dy = walls[d].starty;
    // The edge of the platform's own box on which the marked point lies gives the direction, and a
    // corner gives a diagonal. In a box from 100 to 200, a point at x 200 starts with stepx 16.
    if (dx == a.x0) e.stepx = -DRIFTSTEP;
    if (dy == a.y0) e.stepy = -DRIFTSTEP;
    if (dx == a.x1) e.stepx = DRIFTSTEP;
    if (dy == a.y1) e.stepy = DRIFTSTEP;
    eachwall(o, [s](int w) {
        trackvalue(floorref(s));
        trackpointandother(w);
    });
    int32_t fx = walls[first].startx, fy = walls[first].starty;
    // The limits are for the first wall's point, which is what the tick tests, yet they keep the
    // whole box inside the outer one. With a platform from 100 to 200, its first point at 150 and
    // surroundings from 0 to 1000, that point may run from 50 to 900.
    e.minx = wrapadd(wrapsub(fx, a.x0), b.x0);
    e.miny = wrapadd(wrapsub(fy, a.y0), b.y0);
    e.maxx = wrapsub(b.x1, wrapsub(a.x1, fx));
    e.maxy = wrapsub(b.y1, wrapsub(a.y1, fy));
    e.basefloor = sectors[s].floorheight;
}

void effects::rundrift() {
    for (int k = 0; k < driftcount && k < DRIFTLIMIT; k++) {
        DriftPlatform &e = driftplatforms[k];
        int s = e.sector, first = validsector(s) ? sectors[s].firstwall : -1;
        if (!validwall(first)) continue;
        int64_t x = walls[first].startx, y = walls[first].starty;
        // The tests look one step ahead and turn before anything moves: at 60 with step -16 and
        // minimum 50, 44 is too low, so the point goes to 76.
        if (x + e.stepx < e.minx) e.stepx = DRIFTSTEP;
        if (y + e.stepy < e.miny) e.stepy = DRIFTSTEP;
        if (x + e.stepx > e.maxx) e.stepx = -DRIFTSTEP;
        if (y + e.stepy > e.maxy) e.stepy = -DRIFTSTEP;
        int16_t sx = e.stepx, sy = e.stepy;
        eachwall(s, [sx, sy](int w) { movevertex(w, wrapadd(walls[w].startx, sx), wrapadd(walls[w].starty, sy)); });
        // Worked out from basefloor each tick, not added to the last height, so the bobbing floor
        // cannot creep away.
        sectors[s].floorheight = wrapadd(e.basefloor, sinetable[(uint32_t(gameclock) * 16) & 2047] >> 3);
        forplayers([&](int p) {
            if (plrsector[p] == s) carryplayer(p, sx, sy);
        });
    }
}

void effects::setuprotating(int s) {
    if (rotatingcount < 0 || rotatingcount >= ROTATINGLIMIT) return refuse("rotatingsectors", "sector", s);
    if (sectors[s].nwalls > ROTATINGWALLLIMIT) {
        OSD_Write("rotatingsectors holds %d walls a sector: sector %d is left without its effect.\n",
                  ROTATINGWALLLIMIT, s);
        return;
    }
    RotatingSector &e = rotatingsectors[rotatingcount];
    if (!sectorcentre(s, &e.centrex, &e.centrey)) return;
    rotatingcount++;
    e.sector = int16_t(s);
    e.angle = 0;
    int j = 0;
    eachwall(s, [&](int w) {
        e.pointsx[j] = walls[w].startx;
        e.pointsy[j] = walls[w].starty;
        j++;
        trackpointandother(w);
    });
}

void effects::runrotating() {
    for (int k = 0; k < rotatingcount && k < ROTATINGLIMIT; k++) {
        RotatingSector &e = rotatingsectors[k];
        e.angle = int16_t((e.angle - TURNSTEP) & 2047);
        int j = 0;
        eachwall(e.sector, [&](int w) {
            if (j >= ROTATINGWALLLIMIT) return;
            int32_t x, y;
            // The saved points are turned by the full angle each tick, so rounding does not build
            // up. Point j belongs to the wall at step j, so set-up and tick must walk the walls in
            // the same order.
            rotateabout(e.centrex, e.centrey, e.pointsx[j], e.pointsy[j], e.angle, &x, &y);
            movevertex(w, x, y);
            j++;
        });
    }
}
