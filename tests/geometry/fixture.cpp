/*
 * Builds the boards in the engine's global arrays, so only one exists at a time and a test starts
 * with clearboard. Sectors are appended next, and linkportals then joins the edges they share.
 * Sprites need their sector's list, which resetspritelists empties without touching the walls.
 */
#include "fixture.h"
#include "../support/smallboards.h"
#include "geometry.h"
#include "tables.h"
#include "tiles.h"

namespace fixture {


void clearboard()
{
    smallboards::filltables();
    sectorcount = 0;
    wallcount = 0;
    resetspritelists();
    tilewidth[TESTTILE] = 64;
    tileheight[TESTTILE] = 64;
    tileanim[TESTTILE] = 0;
}

int addsector(const std::vector<Loop> &loops, int32_t ceil, int32_t floor)
{
    return smallboards::addsector(loops, ceil, floor);
}

void linkportals() { smallboards::linkportals(); }

int wallat(int s, int32_t x, int32_t y) { return smallboards::wallat(s, x, y); }

int addsprite(int sector, int32_t x, int32_t y, int32_t z, int16_t flags, int16_t heading)
{
    int i = allocsprite(sector, 0);
    Sprite &sp = sprites[i];
    // allocsprite has already put the slot in its lists, so sector and status must outlive the
    // wipe that clears the remaining fields.
    Sprite listed = sp;
    sp = Sprite{};
    sp.sector = listed.sector;
    sp.status = listed.status;
    sp.worldx = x;
    sp.worldy = y;
    sp.worldz = z;
    sp.flags = flags;
    sp.tile = TESTTILE;
    sp.stretchx = sp.stretchy = 64;
    sp.cliprad = 32;
    sp.shiftx = sp.shifty = 0;
    sp.heading = heading;
    return i;
}

bool nearsolidwall(int32_t x, int32_t y, int32_t reach)
{
    for (int w = 0; w < wallcount; w++) {
        // Portals are skipped, as a mover may stand across one.
        if (walls[w].othersector >= 0) continue;
        const Wall &a = walls[w], &b = walls[a.loopnext];
        if (segmentnearbox(x, y, a.startx, a.starty, b.startx, b.starty, reach) != 0) return true;
    }
    return false;
}

} // namespace fixture
