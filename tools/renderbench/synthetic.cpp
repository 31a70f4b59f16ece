/*
 * Makes a small board from nothing by writing tiles, sectors and walls into the engine's global
 * arrays. Rooms are appended one after another with solid walls, and linkportals then joins those
 * that share an edge, so it has to run after the last room is added. The lookup tables are filled
 * by a separate call, which leaves alone whatever the data files supplied.
 */
#include "synthetic.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "tables.h"
#include "tiles.h"
#include "world.h"

namespace {

std::vector<uint8_t> shadestore;
std::vector<std::vector<uint8_t>> tilestore;

void maketile(int t, int w, int h, int seed) {
    // Growing the outer vector moves the inner ones without moving their pixels, so tilepixels
    // entries set for earlier tiles stay valid.
    if (tilestore.size() <= size_t(t)) tilestore.resize(size_t(t) + 1);
    tilestore[size_t(t)].resize(size_t(w) * size_t(h));
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++)
            tilestore[size_t(t)][size_t(x) * size_t(h) + size_t(y)] =
                uint8_t(((x / 8 + y / 8) & 1) ? 32 + seed * 16 + (x & 7) : 160 + (y & 15));
    tilewidth[t] = int16_t(w);
    tileheight[t] = int16_t(h);
    tileanim[t] = 0;
    tilesizelog[t] = uint8_t(sizelog(w) | (sizelog(h) << 4));
    tilepixels[t] = tilestore[size_t(t)].data();
    tilelock[t] = 255;
}

// Appends one closed loop of walls and a sector owning it, and returns the sector's index.
// wallcount is raised only after the loop, because the wall indices are worked out from its old
// value.
int addsector(const std::vector<std::pair<int32_t, int32_t>> &loop, int32_t ceil, int32_t floor, int16_t tile) {
    const int s = sectorcount++;
    Sector &sec = sectors[s];
    std::memset(&sec, 0, sizeof sec);
    sec.firstwall = wallcount;
    sec.nwalls = int16_t(loop.size());
    sec.ceilheight = ceil;
    sec.floorheight = floor;
    sec.ceiltile = 2;
    sec.floortile = 3;
    for (size_t i = 0; i < loop.size(); i++) {
        Wall &w = walls[wallcount + int(i)];
        std::memset(&w, 0, sizeof w);
        w.startx = loop[i].first;
        w.starty = loop[i].second;
        w.loopnext = int16_t(wallcount + int((i + 1) % loop.size()));
        w.otherwall = w.othersector = -1;
        w.tile = tile;
        w.stretchx = w.stretchy = 8;
    }
    wallcount = int16_t(wallcount + int(loop.size()));
    return s;
}

void linkportals() {
    for (int a = 0; a < wallcount; a++)
        for (int b = 0; b < wallcount; b++) {
            const Wall &wa = walls[a], &wb = walls[b];
            // Two walls are the same opening when each starts where the other ends, which needs
            // neighbouring rooms to wind the same way. Here hall wall 2, from (8192, 3584) to
            // (8192, 4608), meets corridor wall 13, which runs back.
            if (wa.startx == walls[wb.loopnext].startx && wa.starty == walls[wb.loopnext].starty &&
                wb.startx == walls[wa.loopnext].startx && wb.starty == walls[wa.loopnext].starty) {
                for (int s = 0; s < sectorcount; s++)
                    if (b >= sectors[s].firstwall && b < sectors[s].firstwall + sectors[s].nwalls) walls[a].othersector = int16_t(s);
                walls[a].otherwall = int16_t(b);
            }
        }
}

} // namespace

void fillmissingtables() {
    loadenginetables();
    // Entry 512 is a quarter turn, where a filled table holds its peak of 16384, so zero there
    // means nothing was loaded.
    if (sinetable[512] == 0) {
        for (int i = 0; i < 2048; i++) sinetable[i] = int16_t(std::lround(16384.0 * std::sin(i * std::numbers::pi / 1024.0)));
        // Entry 640 is the zero slope and 160 entries make a slope of one: entry 800 gives 45
        // degrees, 256 * 64 = 16384.
        for (int i = 0; i < 1280; i++)
            atantable[i] = int16_t(std::lround(std::atan((i - 640) / 160.0) * 1024.0 / std::numbers::pi * 64.0));
    }
    // Each shade scales the colour number itself towards 0: colour 200 stays 200 at shade 0 and
    // becomes 100 at shade 16.
    if (!remaptables[0]) {
        shadecount = 32;
        shadestore.resize(32 * 256);
        for (int s = 0; s < 32; s++)
            for (int c = 0; c < 256; c++) shadestore[size_t(s) * 256 + size_t(c)] = uint8_t(c * (32 - s) / 32);
        remaptables[0] = shadestore.data();
    }
}

// A hall, a long corridor to a sky court with sloped ground, a side room
// with a sloped ceiling, and pillars.
BenchStart buildsyntheticboard() {
    sectorcount = 0;
    wallcount = 0;
    resetspritelists();
    maketile(1, 64, 128, 1);
    maketile(2, 64, 64, 2);
    maketile(3, 128, 128, 3);
    maketile(4, 256, 128, 4);
    const int32_t H = 16384;
    // Hall with a square pillar (a hole loop).
    const int hall = sectorcount;
    addsector({{0, 0}, {8192, 0}, {8192, 3584}, {8192, 4608}, {8192, 8192}, {0, 8192}}, -3 * H, 2 * H, 1);
    const int pillar = wallcount;
    addsector({{3072, 3072}, {3072, 5120}, {5120, 5120}, {5120, 3072}}, 0, 0, 1);
    // Works only because the pillar's walls 6 to 9 directly follow the hall's 0 to 5, so one range
    // of ten covers both loops. The pillar is wound the opposite way to the outer loop.
    sectors[hall].nwalls = int16_t(sectors[hall].nwalls + 4);
    sectorcount--;  // the pillar loop belongs to the hall
    for (int i = pillar; i < pillar + 4; i++) walls[i].loopnext = int16_t(i + 1 < pillar + 4 ? i + 1 : pillar);
    // Long corridor.
    addsector({{8192, 3584}, {40960, 3584}, {40960, 4608}, {8192, 4608}}, -H, H, 1);
    // Sky court with sloped ground.
    const int court = sectorcount;
    addsector({{40960, 0}, {57344, 0}, {57344, 8192}, {40960, 8192}, {40960, 4608}, {40960, 3584}}, -6 * H, H, 1);
    sectors[court].ceilflags = 1;
    sectors[court].ceiltile = 4;
    sectors[court].floorflags = 2;
    sectors[court].floorslope = -600;
    linkportals();
    for (int s = 0; s < sectorcount; s++) sectors[s].murk = uint8_t(s * 3);
    // The start is on the corridor's centre line, y = 4096, with the pillar standing between.
    return BenchStart{1024, 4096, 0, 0, int16_t(hall)};
}
