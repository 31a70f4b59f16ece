#include "fixture.h"
#include <cmath>
#include <numbers>
#include "geometry.h"
#include "tables.h"
#include "tiles.h"

namespace fixture {

namespace {

// The same tables the engine's set-up builds from its data files.
void filltables()
{
    loadenginetables();
    if (sinetable[512] == 0) {
        for (int i = 0; i <= 512; i++) sinetable[i] = int16_t(std::lround(16384.0 * std::sin(i * std::numbers::pi / 1024.0)));
        for (int i = 513; i < 1024; i++) sinetable[i] = sinetable[1024 - i];
        for (int i = 1024; i < 2048; i++) sinetable[i] = int16_t(-sinetable[i - 1024]);
    }
    if (atantable[1279] == 0) {
        for (int k = 0; k < 640; k++) {
            auto v = int16_t(std::lround(std::atan(k / 160.0) * 2048.0 / (2.0 * std::numbers::pi) * 64.0));
            atantable[640 + k] = v;
            atantable[639 - k] = int16_t(-v);
        }
    }
}

} // namespace

void clearboard()
{
    filltables();
    sectorcount = 0;
    wallcount = 0;
    resetspritelists();
    tilewidth[TESTTILE] = 64;
    tileheight[TESTTILE] = 64;
    tileanim[TESTTILE] = 0;
}

int addsector(const std::vector<Loop> &loops, int32_t ceil, int32_t floor)
{
    int s = sectorcount++;
    Sector &sec = sectors[s];
    sec = Sector{};
    sec.firstwall = wallcount;
    sec.ceilheight = ceil;
    sec.floorheight = floor;
    for (const Loop &loop : loops) {
        int first = wallcount;
        for (size_t i = 0; i < loop.size(); i++) {
            Wall &w = walls[wallcount];
            w = Wall{};
            w.startx = loop[i].first;
            w.starty = loop[i].second;
            w.otherwall = w.othersector = -1;
            w.loopnext = int16_t(i + 1 == loop.size() ? first : wallcount + 1);
            wallcount++;
        }
    }
    sec.nwalls = int16_t(wallcount - sec.firstwall);
    return s;
}

void linkportals()
{
    for (int s = 0; s < sectorcount; s++) {
        for (int w = sectors[s].firstwall; w < sectors[s].firstwall + sectors[s].nwalls; w++) {
            const Wall &a = walls[w], &an = walls[a.loopnext];
            for (int t = 0; t < sectorcount; t++) {
                if (t == s) continue;
                for (int v = sectors[t].firstwall; v < sectors[t].firstwall + sectors[t].nwalls; v++) {
                    const Wall &b = walls[v], &bn = walls[b.loopnext];
                    if (a.startx == bn.startx && a.starty == bn.starty && an.startx == b.startx &&
                        an.starty == b.starty) {
                        walls[w].otherwall = int16_t(v);
                        walls[w].othersector = int16_t(t);
                    }
                }
            }
        }
    }
}

int wallat(int s, int32_t x, int32_t y)
{
    for (int w = sectors[s].firstwall; w < sectors[s].firstwall + sectors[s].nwalls; w++)
        if (walls[w].startx == x && walls[w].starty == y) return w;
    return -1;
}

int addsprite(int sector, int32_t x, int32_t y, int32_t z, int16_t flags, int16_t heading)
{
    int i = allocsprite(sector, 0);
    Sprite &sp = sprites[i];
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
        if (walls[w].othersector >= 0) continue;
        const Wall &a = walls[w], &b = walls[a.loopnext];
        if (segmentnearbox(x, y, a.startx, a.starty, b.startx, b.starty, reach) != 0) return true;
    }
    return false;
}

} // namespace fixture
