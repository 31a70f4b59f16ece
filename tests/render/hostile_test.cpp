// Damaged boards: random world records must never make the view write
// outside its window, read outside a tile or trip the sanitizers.
#include <gtest/gtest.h>

#include "render.h"
#include "scene.h"

using namespace scene;

namespace {

void randomboard(Random &r) {
    const int nsectors = r.range(1, 6);
    int wall = 0;
    for (int s = 0; s < nsectors; s++) {
        Sector &sec = sectors[s];
        const int n = r.range(3, 7);
        sec.firstwall = int16_t(r.range(0, 20) == 0 ? r.range(-5, 60) : wall);
        sec.nwalls = int16_t(r.range(0, 20) == 0 ? r.range(-3, 40) : n);
        sec.ceilheight = r.range(-40000, 0);
        sec.floorheight = r.range(0, 40000);
        sec.ceilflags = int16_t(r.next());
        sec.floorflags = int16_t(r.next());
        sec.ceiltile = int16_t(r.range(-3, 16));
        sec.floortile = int16_t(r.range(-3, 16));
        sec.ceilslope = int16_t(r.next());
        sec.floorslope = int16_t(r.next());
        sec.ceildark = int8_t(r.next());
        sec.floordark = int8_t(r.next());
        sec.ceilremap = uint8_t(r.range(0, 2));
        sec.floorremap = uint8_t(r.range(0, 2));
        sec.ceilpanx = uint8_t(r.next());
        sec.floorpany = uint8_t(r.next());
        sec.murk = uint8_t(r.next());
        for (int i = 0; i < n && wall < 60; i++, wall++) {
            Wall &w = walls[wall];
            w.startx = r.range(-4096, 4096);
            w.starty = r.range(-4096, 4096);
            w.loopnext = int16_t(r.range(0, 10) == 0 ? r.range(-2, 70) : (i + 1 < n ? wall + 1 : wall + 1 - n));
            w.othersector = int16_t(r.range(0, 3) == 0 ? r.range(-2, nsectors + 2) : -1);
            w.otherwall = int16_t(r.range(-2, 62));
            w.flags = int16_t(r.next());
            w.tile = int16_t(r.range(-3, 16));
            w.masktile = int16_t(r.range(-3, 16));
            w.dark = int8_t(r.next());
            w.remap = uint8_t(r.range(0, 2));
            w.stretchx = uint8_t(r.next());
            w.stretchy = uint8_t(r.next());
            w.panx = uint8_t(r.next());
            w.pany = uint8_t(r.next());
        }
    }
    // Most boards keep a sound room around the eye so that the damaged parts
    // are actually reached.
    if (r.range(0, 3) != 0 && sectors[0].firstwall == 0 && sectors[0].nwalls >= 4) {
        const int32_t corners[4][2] = {{-4096, -4096}, {4096, -4096}, {4096, 4096}, {-4096, 4096}};
        sectors[0].nwalls = 4;
        for (int i = 0; i < 4; i++) {
            walls[i].startx = corners[i][0];
            walls[i].starty = corners[i][1];
            walls[i].loopnext = int16_t((i + 1) & 3);
        }
    }
    sectorcount = int16_t(nsectors);
    wallcount = int16_t(wall);
}

TEST(Hostile, RandomBoardsStayInsideTheWindow) {
    Random r{12345};
    int drawn = 0;
    for (int round = 0; round < 300; round++) {
        reset(4);
        randomboard(r);
        skymode = uint8_t(r.range(0, 3));
        skytilebits = int16_t(r.range(0, 12));
        skyyscale = r.range(-100000, 200000);
        const int32_t w = 160, h = 100, pitch = 165;
        Frame f(w, h, pitch);
        const int32_t l = r.range(0, 40), t = r.range(0, 30), rr = r.range(60, w - 1), b = r.range(50, h - 1);
        setviewwindow(l, t, rr, b);
        mirrorpass = uint8_t(r.range(0, 4) == 0);
        markseen = 1;
        drawview(r.range(-3000, 3000), r.range(-3000, 3000), r.range(-50000, 50000), r.range(-5000, 5000),
                 r.range(-400, 600), r.range(0, 8) == 0 ? r.range(-2, 1030) : r.range(0, 5));
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < pitch; x++)
                if (x < l || x > rr || y < t || y > b) {
                    ASSERT_EQ(f.at(x, y), SENTINEL) << "round " << round << " " << x << "," << y;
                }
        drawn += f.at((l + rr) / 2, (t + b) / 2) != SENTINEL;
    }
    EXPECT_GT(drawn, 60);  // the boards are damaged, not empty: most views draw
}

// Coordinates anywhere in their range and view factors at their limits:
// walls four billion units long, sloped surfaces aligned to them, an eye on
// a portal's line, the widest spread.
TEST(Hostile, ExtremeCoordinatesAndFactorsDrawDefinedViews) {
    const int32_t lo = INT32_MIN + 1, hi = INT32_MAX;
    const struct { int32_t spread; int16_t flags; } cases[] = {
        {65536, 0x02}, {65536, 0x42}, {INT32_MAX, 0x00}, {INT32_MAX, 0x42},
    };
    for (const auto &c : cases) {
        reset();
        addsector({{lo, lo}, {0, lo}, {0, hi}, {lo, hi}}, -4096, 4096);
        addsector({{0, lo}, {hi, lo}, {hi, hi}, {0, hi}}, -4096, 4096);
        linkportals();
        for (int s = 0; s < 2; s++) {
            sectors[s].ceilflags = sectors[s].floorflags = c.flags;
            sectors[s].ceilslope = 3000;
            sectors[s].floorslope = -3000;
        }
        // The transform wraps at such distances, so the picture is whatever
        // the wrapped values give; what matters is that every step of it is
        // defined (the sanitizers watch) and stays in the frame.
        Frame f(160, 104, 164);
        setviewwindow(0, 0, 159, 99);
        setviewaspect(c.spread, pixelaspect);
        drawview(0, 0, 0, 0, 100, 0);
        for (int32_t y = 0; y < 104; y++)
            for (int32_t x = 0; x < 164; x++)
                if (x >= 160 || y >= 100) {
                    ASSERT_EQ(f.at(x, y), SENTINEL) << c.spread << " " << c.flags;
                }
    }
}

// A floor aligned to its first wall, that wall running exactly 2^31 units
// along y (a board the fuzzer made): negating the wall's y difference must
// not overflow. The sanitizers watch the drawing.
TEST(Hostile, FloorAlignedToAWallOfTheLargestLength) {
    reset();
    const int32_t points[8][2] = {{64, 0},     {1024, INT32_MIN}, {1024, 1024}, {1818585088, 1136},
                                  {1024, 0},   {2048, 0},         {2048, 1024}, {1024, 0}};
    const int16_t next[8] = {1, 2, 3, 0, 5, 6, 7, 4};
    for (int i = 0; i < 8; i++) {
        walls[i] = Wall{};
        walls[i].startx = points[i][0], walls[i].starty = points[i][1];
        walls[i].loopnext = next[i];
        walls[i].otherwall = walls[i].othersector = -1;
        walls[i].tile = WALLTILE;
    }
    walls[1].otherwall = 7, walls[1].othersector = 1;
    walls[7].otherwall = 1, walls[7].othersector = 0;
    wallcount = 8;
    for (int s = 0; s < 2; s++) {
        sectors[s] = Sector{};
        sectors[s].firstwall = int16_t(4 * s), sectors[s].nwalls = 4;
        sectors[s].ceilheight = -8192, sectors[s].floorheight = s ? 6144 : 8192;
        sectors[s].floortile = FLOORTILE, sectors[s].ceiltile = CEILTILE;
    }
    sectors[0].floorflags = 468;
    sectorcount = 2;
    Frame f(64, 48, 64);
    for (int16_t angle = 0; angle < 2048; angle += 128) drawview(512, 512, 0, angle, 100, 0);
}

} // namespace
