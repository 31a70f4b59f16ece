// Walls as a player sees them: the texture row of every screen row, the
// wall flags that move it, and which of two overlapping walls is in front.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixed.h"
#include "render.h"
#include "scene.h"
#include "tables.h"

using namespace scene;

namespace {

// The projected row of a height h (relative to the eye) at world depth D.
int32_t projectedrow(int32_t h, int32_t depth) {
    return horizonrow + int32_t((int64_t(h) * 8 * rowscale) / (int64_t(65536) * depth));
}

struct Texturing {
    int32_t eyez, reference;  // the eye and the height the texture is pinned to
    uint8_t stretchy, pany;
    bool flipped;
};

// The texel row at screen row y of a 64-high wall square to the view at
// world depth D: the column depth (D << 8) * rowscalerecip >> 19 times the
// vertical scale stretchy << 7 is the step per row; the texture position at
// the eye's height is ((eyez - reference) * scale) << 8 plus pany << 24; a
// flipped wall negates both; the row is the position's top 6 bits.
uint32_t texelrow(const Texturing &t, int32_t depth, int32_t y) {
    uint32_t scale = uint32_t(t.stretchy) << (26 - 19);
    uint32_t origin = ((uint32_t(t.eyez - t.reference) * scale) << 8) + (uint32_t(t.pany) << 24);
    if (t.flipped) {
        scale = 0u - scale;
        origin = 0u - origin;
    }
    const uint32_t step = uint32_t(fixmul19(depth << 8, rowscalerecip)) * scale;
    return (origin + step * uint32_t(y - horizonrow + 1)) >> 26;
}

// Every row of the middle column strictly inside the wall part top .. bottom
// (heights relative to nothing: world z) shows the gradient row + 1 + dark.
void expectrows(const Frame &f, const Texturing &t, int32_t depth, int32_t top, int32_t bottom, int dark,
                const char *what) {
    const int32_t first = std::max(projectedrow(top - t.eyez, depth) + 2, 0);
    const int32_t last = std::min(projectedrow(bottom - t.eyez, depth) - 2, f.height - 1);
    ASSERT_LT(first + 8, last) << what;
    for (int32_t y = first; y <= last; y++)
        ASSERT_EQ(f.at(viewhalfwidth, y), texelrow(t, depth, y) + 1 + dark)
            << what << " eye " << t.eyez << " stretch " << int(t.stretchy) << " pan " << int(t.pany) << " row " << y;
}

struct WallCase {
    int32_t eyex, eyez;
    uint8_t stretchy, pany;
    int16_t flags;
};

// A solid wall's texture is pinned to the ceiling (to the floor with flag
// 0x04) and runs upwards with flag 0x100, exactly to the row.
TEST(Walls, TextureRowsFollowTheEyeExactly) {
    const WallCase cases[] = {
        {0, 0, 8, 0, 0},         {300, -3000, 8, 0, 0},     {600, 2500, 8, 0, 0},   {0, 0, 16, 0, 0},
        {-500, 1000, 4, 77, 0},  {0, 0, 8, 0, 0x100},       {450, 3000, 8, 0, 0x100}, {0, -1000, 13, 9, 0x100},
        {200, 0, 12, 0, 0x04},   {-300, -2000, 12, 200, 0x104},
    };
    for (const WallCase &c : cases) {
        reset();
        addsector(square(-1024, -1024, 1024, 1024));
        Wall &w = walls[wallat(0, 1024, -1024)];
        w.tile = GRADIENTTILE;
        w.stretchy = c.stretchy;
        w.pany = c.pany;
        w.flags = c.flags;
        Frame f(640, 400, 640);
        drawview(c.eyex, 0, c.eyez, 0, 100, 0);
        const Texturing t{c.eyez, (c.flags & 0x04) ? 8192 : -8192, c.stretchy, c.pany, (c.flags & 0x100) != 0};
        expectrows(f, t, 1024 - c.eyex, -8192, 8192, 0, "solid");
    }
}

// Room A opens through a portal in its wall x = 1024 onto B, whose floor is
// higher and ceiling lower: the portal wall shows an upper and a lower part.
void buildstep() {
    addsector({{-1024, -1024}, {1024, -1024}, {1024, -512}, {1024, 512}, {1024, 1024}, {-1024, 1024}});
    addsector(square(1024, -512, 3072, 512), -4096, 4096);
    linkportals();
}

// With flag 0x02 the lower part takes the far side's wall: its tile,
// panning and shade, but the near wall's vertical scale. The upper part
// keeps the near wall's own texture.
TEST(Walls, LowerPartFromTheOtherSide) {
    for (bool fromother : {false, true})
        for (int32_t eyex : {0, 400}) {
            reset(8);
            murklevel = 0;  // no distance shading: the shade is the wall's own
            buildstep();
            Wall &w = walls[wallat(0, 1024, -512)];
            ASSERT_GE(w.otherwall, 0);
            Wall &o = walls[w.otherwall];
            w.flags = fromother ? 0x02 : 0;
            w.tile = GRADIENTTILE;
            w.stretchy = 12;
            o.tile = GRADIENTTILE;
            o.stretchy = 16;
            o.pany = 40;
            o.dark = 2;
            Frame f(640, 400, 640);
            drawview(eyex, 0, 0, 0, 100, 0);
            const int32_t depth = 1024 - eyex;
            // The upper part is pinned to the far ceiling, the lower to the far floor.
            expectrows(f, Texturing{0, -4096, 12, 0, false}, depth, -8192, -4096, 0, "upper part");
            if (fromother) {
                expectrows(f, Texturing{0, 4096, 12, 40, false}, depth, 4096, 8192, 2, "lower part");
            } else {
                expectrows(f, Texturing{0, 4096, 12, 0, false}, depth, 4096, 8192, 0, "lower part");
            }
        }
}

// A pillar stands in a room between the eye and the walls behind it: the
// traversal must draw the pillar's run before theirs, or they would fill the
// pillar's columns. The pillars stand in front of the far wall and in front
// of a side wall whose line the pillar's faces cross; both orders of the
// loops in the wall list.
TEST(Walls, TheNearestRunIsDrawnFirst) {
    const struct { int32_t cx, cy, angle; } cases[] = {
        {640, 0, 0}, {640, 0, 40}, {640, 0, 2008}, {400, -700, 1792}, {-700, 500, 700}, {1500, 1700, 300},
    };
    for (const auto &c : cases)
        for (bool pillarfirst : {false, true}) {
            reset();
            const Loop outer = {{-2048, -2048}, {2048, -2048}, {2048, 2048}, {-2048, 2048}};
            // An inner loop runs the other way round.
            const Loop pillar = {{c.cx - 128, c.cy - 128}, {c.cx - 128, c.cy + 128}, {c.cx + 128, c.cy + 128},
                                 {c.cx + 128, c.cy - 128}};
            const int s = addsector(pillarfirst ? pillar : outer);
            const Loop &second = pillarfirst ? outer : pillar;
            const int16_t start = wallcount;
            for (size_t i = 0; i < second.size(); i++) {
                Wall &w = walls[wallcount + int(i)];
                w = walls[sectors[s].firstwall];
                w.startx = second[i].first;
                w.starty = second[i].second;
                w.loopnext = int16_t(start + int((i + 1) % second.size()));
            }
            wallcount = int16_t(wallcount + int(second.size()));
            sectors[s].nwalls = int16_t(sectors[s].nwalls + int(second.size()));
            for (const Point &p : pillar) walls[wallat(s, p.first, p.second)].tile = FRONTTILE;
            Frame f(640, 400, 640);
            drawview(0, 0, 0, c.angle, 100, 1024 + s);
            // The pillar's centre projects to half + half * lateral / depth.
            const int64_t cs = sinetable[(c.angle + 512) & 2047], sn = sinetable[c.angle & 2047];
            const int64_t lateral = c.cy * cs - c.cx * sn, depth = c.cx * cs + c.cy * sn;
            const int32_t x = viewhalfwidth + int32_t(lateral * viewhalfwidth / depth);
            EXPECT_EQ(f.at(x, horizonrow), FRONTCOLOUR) << c.cx << "," << c.cy << " " << pillarfirst;
            EXPECT_EQ(f.at(x < viewhalfwidth ? viewwidth - 1 : 0, horizonrow), WALLCOLOUR) << c.cx << "," << c.cy;
        }
}

} // namespace
