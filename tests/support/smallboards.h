// Small boards built in memory for the tests: the engine's lookup tables,
// sectors made of loops of points and the portals between them.
#pragma once
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>
#include "tables.h"
#include "world.h"

namespace smallboards {

using Point = std::pair<int32_t, int32_t>;
using Loop = std::vector<Point>;

// The sine and arctangent tables the engine's set-up builds from its data
// files, computed when no data file is at hand.
inline void filltables() {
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

// Appends a sector bounded by the loops, each closed back to its first
// point. Returns its number.
inline int addsector(const std::vector<Loop> &loops, int32_t ceil, int32_t floor) {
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

// Joins walls of different sectors that run along the same edge in
// opposite directions.
inline void linkportals() {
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

// The wall of sector s that starts at (x, y); -1 if none.
inline int wallat(int s, int32_t x, int32_t y) {
    for (int w = sectors[s].firstwall; w < sectors[s].firstwall + sectors[s].nwalls; w++)
        if (walls[w].startx == x && walls[w].starty == y) return w;
    return -1;
}

}  // namespace smallboards
