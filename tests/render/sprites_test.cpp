// Sprites and see-through walls over the solid view: small scenes drawn
// into sentinel-filled frames, each checking one rule of the masked pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "inner.h"
#include "masked.h"
#include "render.h"
#include "scene.h"
#include "tables.h"
#include "tiles.h"

using namespace scene;

namespace {

constexpr int32_t W = 320, H = 200;

// A solid pillar standing in sector s: a hole loop facing the room.
void addpillar(int s, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const Loop loop{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    const int first = wallcount;
    for (size_t i = 0; i < loop.size(); i++) {
        Wall &w = walls[first + int(i)];
        w = Wall{};
        w.startx = loop[i].first;
        w.starty = loop[i].second;
        w.loopnext = int16_t(first + int((i + 1) % loop.size()));
        w.otherwall = w.othersector = -1;
        w.tile = WALLTILE;
        w.stretchx = w.stretchy = 8;
    }
    wallcount = int16_t(wallcount + 4);
    sectors[s].nwalls = int16_t(sectors[s].nwalls + 4);
}

// The whole frame: the solid view, then the masked pass.
void drawall(int32_t x, int32_t y, int32_t z, int32_t angle, int sector) {
    drawview(x, y, z, angle, 100, sector);
    drawmaskedpass();
}

[[maybe_unused]] void dump(const Frame &f, const char *name) {
    if (!std::getenv("SPRITETEST_DUMP")) return;
    FILE *o = std::fopen((std::string(std::getenv("SPRITETEST_DUMP")) + "/" + name + ".pgm").c_str(), "wb");
    std::fprintf(o, "P5 %d %d 255\n", f.width, f.height);
    for (int32_t y = 0; y < f.height; y++)
        for (int32_t x = 0; x < f.width; x++) std::fputc(f.at(x, y) * 3 & 255, o);
    std::fclose(o);
}

int count(const Frame &f, int32_t y, uint8_t colour) {
    int n = 0;
    for (int32_t x = 0; x < f.width; x++) n += f.at(x, y) == colour;
    return n;
}

// A sprite behind a pillar: hidden in the pillar's columns, seen beside it.
TEST(Sprites, HiddenBehindAPillarVisibleBesideIt) {
    for (int16_t kind : {SPRITEFACEON, SPRITEWALL}) {
        reset();
        addsector(square(-4096, -4096, 4096, 4096));
        addsprite(0, 2048, 0, 8192, FRONTTILE, int16_t(kind));
        sprites[0].stretchx = 128;
        sprites[0].heading = 1024;  // a wall sprite facing the eye
        Frame reference(W, H, W);
        drawall(-3072, 0, 0, 0, 0);
        addpillar(0, -1024, -64, -768, 64);
        Frame f(W, H, W);
        drawall(-3072, 0, 0, 0, 0);
        dump(f, kind ? "pillarw" : "pillarf");
        dump(reference, kind ? "refw" : "reff");
        const int32_t y = horizonrow;
        int hidden = 0, seen = 0;
        for (int32_t x = 0; x < W; x++) {
            if (reference.at(x, y) != FRONTCOLOUR) continue;
            const uint8_t p = f.at(x, y);
            ASSERT_TRUE(p == FRONTCOLOUR || p == WALLCOLOUR) << kind << " " << x;
            (p == WALLCOLOUR ? hidden : seen)++;
        }
        EXPECT_GT(hidden, 10) << kind;
        EXPECT_GT(seen, 10) << kind;
        // The pillar is nearer at every column it covers.
        for (int32_t x = 0; x < W; x++)
            if (f.at(x, y) == WALLCOLOUR && reference.at(x, y) == FRONTCOLOUR) {
                EXPECT_EQ(f.at(x, y - 20), WALLCOLOUR) << kind << " " << x;
            }
    }
}

// A tall sprite seen through a window (a short sector with a raised floor
// and a lowered ceiling): the lintel above and the sill below hide its top
// and its foot, only the opening shows it.
TEST(Sprites, WindowSillAndLintelHideItsEnds) {
    reset();
    addsector(square(-4096, -4096, -64, 4096));
    addsector(square(-64, -4096, 64, 4096), -2048, 2048);
    const int far = addsector(square(64, -4096, 4096, 4096));
    linkportals();
    addsprite(far, 2048, 0, 8192, FRONTTILE);
    Frame reference(W, H, W);
    drawall(-3072, 0, 0, 0, 0);
    // The same sprite with the window filled in as an open doorway.
    sectors[1].ceilheight = -8192;
    sectors[1].floorheight = 8192;
    Frame open(W, H, W);
    drawall(-3072, 0, 0, 0, 0);
    const int32_t x = W / 2;
    int above = 0, below = 0, seen = 0;
    for (int32_t y = 0; y < H; y++) {
        if (open.at(x, y) != FRONTCOLOUR) continue;
        const uint8_t p = reference.at(x, y);
        ASSERT_TRUE(p == FRONTCOLOUR || p == WALLCOLOUR) << y;
        if (p == FRONTCOLOUR) seen++;
        else (seen ? below : above)++;
    }
    EXPECT_GT(seen, 10);
    EXPECT_GT(above, 3);
    EXPECT_GT(below, 3);
}

// Two sprites at exactly the same depth: the one whose picture's centre is
// nearer the eye's height, then the lower status, is painted last (on top).
struct TieCase {
    int32_t za, zb;
    int sa, sb;
    bool firstontop;
};

class EqualDepth : public ::testing::TestWithParam<TieCase> {};

TEST_P(EqualDepth, FollowHeightThenStatus) {
    const TieCase c = GetParam();
    // The eye above both pictures, so neither centre counts as at its height.
    const int32_t eyeheight = -20000;
    for (int order = 0; order < 2; order++) {
        reset();
        addsector(square(-4096, -4096, 4096, 4096), -65536, 65536);
        // Gathered in both orders: the result must not depend on it.
        if (order == 0) {
            addsprite(0, 2048, 0, c.za, FRONTTILE, 0, c.sa);
            addsprite(0, 2048, 0, c.zb, CEILTILE, 0, c.sb);
        } else {
            addsprite(0, 2048, 0, c.zb, CEILTILE, 0, c.sb);
            addsprite(0, 2048, 0, c.za, FRONTTILE, 0, c.sa);
        }
        Frame f(W, H, W);
        drawall(0, 0, eyeheight, 0, 0);
        // Height 2048 lies inside both pictures (16384 high, standing on z);
        // its row at depth 2048 x 256 with the default spread.
        const int32_t row = horizonrow + int32_t((int64_t(2048 - eyeheight) * 8 * rowscale) / (int64_t(65536) * 2048));
        ASSERT_LT(row, H);
        EXPECT_EQ(f.at(W / 2, row), c.firstontop ? FRONTCOLOUR : CEILCOLOUR) << order;
    }
}

INSTANTIATE_TEST_SUITE_P(Ties, EqualDepth,
                         ::testing::Values(TieCase{8192, 8192, 1, 2, true}, TieCase{8192, 8192, 3, 2, false},
                                           TieCase{8192, 12288, 1, 1, true}, TieCase{12288, 8192, 1, 1, false},
                                           // Status decides after the height.
                                           TieCase{8192, 12288, 2, 1, false}));

// A translucent sprite and a translucent masked wall blend over the wall
// behind them through the table in the order their flag bit 9 picks.
TEST(Sprites, TranslucencyFollowsTheBlendOrder) {
    std::vector<uint8_t> table(65536);
    for (int a = 0; a < 256; a++)
        for (int b = 0; b < 256; b++) table[size_t(a) * 256 + size_t(b)] = uint8_t((a * 2 + b * 5) % 250);
    const uint8_t dest = WALLCOLOUR, source = FRONTCOLOUR;
    for (int16_t order : {int16_t(0), SPRITESOURCEBLEND}) {
        const uint8_t expect = order ? table[size_t(source) * 256 + dest] : table[size_t(dest) * 256 + source];
        // A face-on sprite.
        reset();
        blendtable = table.data();
        setblendtable(table.data());
        addsector(square(-2048, -2048, 2048, 2048));
        addsprite(0, 1024, 0, 8192, FRONTTILE, int16_t(SPRITETRANSLUCENT | order));
        Frame f(W, H, W);
        drawall(0, 0, 0, 0, 0);
        EXPECT_EQ(f.at(W / 2, horizonrow + 5), expect) << order;
        // A floor sprite over the floor.
        reset();
        blendtable = table.data();
        setblendtable(table.data());
        addsector(square(-2048, -2048, 2048, 2048));
        addsprite(0, 1024, 0, 8192, FRONTTILE, int16_t(SPRITEFLOOR | SPRITETRANSLUCENT | order));
        Frame h(W, H, W);
        drawall(0, 0, 0, 0, 0);
        const uint8_t onfloor = order ? table[size_t(source) * 256 + FLOORCOLOUR] : table[size_t(FLOORCOLOUR) * 256 + source];
        EXPECT_EQ(h.at(W / 2, horizonrow + 64), onfloor) << order;
        // A translucent masked wall between two rooms, over the far wall.
        reset();
        blendtable = table.data();
        setblendtable(table.data());
        addsector(square(-2048, -2048, 0, 2048));
        addsector(square(0, -2048, 2048, 2048));
        linkportals();
        const int portal = wallat(0, 0, -2048);
        walls[portal].flags = int16_t(0x10 | 0x80 | (order ? 0x200 : 0));
        walls[portal].masktile = FRONTTILE;
        Frame g(W, H, W);
        drawall(-1024, 0, 0, 0, 0);
        EXPECT_EQ(g.at(W / 2, horizonrow + 5), expect) << order;
        EXPECT_EQ(g.at(5, horizonrow + 5), expect) << order;
    }
}

// A sprite behind a masked wall is painted before the wall: the grate's
// bars cover it, its holes show it.
TEST(Sprites, SpriteBehindAGrateShowsThroughItsHoles) {
    reset();
    addsector(square(-2048, -2048, 0, 2048));
    addsector(square(0, -2048, 4096, 2048));
    linkportals();
    const int portal = wallat(0, 0, -2048);
    walls[portal].flags = 0x10;
    walls[portal].masktile = HOLEDTILE;
    addsprite(1, 2048, 0, 8192, FRONTTILE);
    Frame f(W, H, W);
    drawall(-1024, 0, 0, 0, 0);
    const int32_t y = horizonrow + 3;
    EXPECT_GT(count(f, y, FRONTCOLOUR), 10);
    int bars = 0;
    for (int32_t x = 0; x < W; x++) bars += f.at(x, y) != FRONTCOLOUR && f.at(x, y) != WALLCOLOUR;
    EXPECT_GT(bars, 10);
    // Without the grate every one of those columns shows the sprite.
    walls[portal].flags = 0;
    Frame g(W, H, W);
    drawall(-1024, 0, 0, 0, 0);
    EXPECT_GT(count(g, y, FRONTCOLOUR), count(f, y, FRONTCOLOUR));
}

// Mirrored left to right, the picture's last column is at its left edge.
TEST(Sprites, FlippedSpritesMirror) {
    for (int16_t kind : {SPRITEFACEON, SPRITEWALL})
        for (int16_t flip : {int16_t(0), SPRITEXFLIP}) {
            reset();
            addsector(square(-4096, -4096, 4096, 4096));
            Frame reference(W, H, W);
            drawall(0, 0, 0, 0, 0);
            addsprite(0, 1024, 0, 8192, COLUMNTILE, int16_t(kind | flip));
            sprites[0].heading = 1024;
            Frame f(W, H, W);
            drawall(0, 0, 0, 0, 0);
            std::vector<int> seen;
            for (int32_t x = 0; x < W; x++)
                if (f.at(x, horizonrow + 2) != reference.at(x, horizonrow + 2)) seen.push_back(f.at(x, horizonrow + 2));
            ASSERT_GT(seen.size(), 60u) << kind << " " << flip;
            EXPECT_EQ(flip ? seen.back() : seen.front(), 1) << kind << " " << flip;
            EXPECT_EQ(flip ? seen.front() : seen.back(), 64) << kind << " " << flip;
            for (size_t k = 1; k < seen.size(); k++)
                ASSERT_TRUE(flip ? seen[k] <= seen[k - 1] : seen[k] >= seen[k - 1]) << kind << " " << k;
            // Evenly across: the middle column of the picture shows its middle.
            EXPECT_NEAR(seen[seen.size() / 2], 32.5, 2) << kind << " " << flip;
            EXPECT_NEAR(seen[seen.size() / 4], flip ? 48.5 : 16.5, 2) << kind << " " << flip;
        }
}

// A picture standing on its z covers the rows between its projected top
// and bottom edges and no row above or below them, and down those rows its
// texture rows run evenly from the first to the last (a tile whose row r
// has colour r + 1); opaque or translucent, face-on or along a wall facing
// the eye.
TEST(Sprites, PictureCoversItsProjectedRows) {
    std::vector<uint8_t> table(65536);
    for (int a = 0; a < 256; a++)
        for (int b = 0; b < 256; b++) table[size_t(a) * 256 + size_t(b)] = uint8_t(b);  // the source colour
    // 64 rows of 64 stretch: 16384 high, from -12288 to 4096, at depth 2048.
    const auto row = [](int32_t z) { return horizonrow + int32_t((int64_t(z) * 8 * rowscale) / (int64_t(65536) * 2048)); };
    for (int16_t kind : {SPRITEFACEON, SPRITEWALL})
        for (int16_t translucent : {int16_t(0), SPRITETRANSLUCENT}) {
            const auto draw = [&](int16_t tile) {
                reset();
                setblendtable(table.data());
                addsector(square(-8192, -8192, 8192, 8192), -65536, 65536);
                const int i = addsprite(0, 2048, 0, 4096, tile, int16_t(kind | translucent));
                sprites[i].heading = 1024;
                Frame f(W, H, W);
                drawall(0, 0, 0, 0, 0);
                return f;
            };
            const Frame f = draw(FRONTTILE);
            const int32_t top = row(-12288), bottom = row(4096);
            ASSERT_GT(top, 0);
            ASSERT_LT(bottom, H);
            for (int32_t x : {W / 2 - 20, W / 2, W / 2 + 13}) {
                int32_t first = -1, last = -1;
                for (int32_t y = 0; y < H; y++)
                    if (f.at(x, y) == FRONTCOLOUR) {
                        if (first < 0) first = y;
                        last = y;
                    }
                EXPECT_NEAR(first, top, 1) << kind << " " << translucent << " " << x;
                EXPECT_NEAR(last + 1, bottom, 1) << kind << " " << translucent << " " << x;
            }
            const Frame g = draw(GRADIENTTILE);
            for (int32_t k : {1, 4, 8, 12, 15})
                EXPECT_NEAR(g.at(W / 2, top + (bottom - top) * k / 16), 1 + 64 * k / 16, 2)
                    << kind << " " << translucent << " " << k;
        }
}

// Every kind of sprite stays inside the view window, however big.
TEST(Sprites, NothingOutsideTheViewWindow) {
    for (int16_t kind : {SPRITEFACEON, SPRITEWALL, SPRITEFLOOR, SPRITEVOXEL})
        for (int16_t translucent : {int16_t(0), SPRITETRANSLUCENT}) {
            reset();
            addsector(square(-8192, -8192, 8192, 8192), -65536, 65536);
            const int i = addsprite(0, 1536, 0, 4096, HOLEDTILE, int16_t(kind | translucent));
            sprites[i].stretchx = sprites[i].stretchy = 255;
            sprites[i].heading = 1024;
            Frame f(W, H, W);
            setviewwindow(40, 30, W - 41, H - 31);
            drawall(0, 0, 0, 0, 0);
            int inside = 0;
            for (int32_t y = 0; y < H; y++)
                for (int32_t x = 0; x < W; x++) {
                    const bool in = x >= 40 && x <= W - 41 && y >= 30 && y <= H - 31;
                    if (!in) {
                        ASSERT_EQ(f.at(x, y), SENTINEL) << kind << " " << x << "," << y;
                    }
                    inside += in && f.at(x, y) != SENTINEL;
                }
            EXPECT_EQ(inside, (W - 80) * (H - 60)) << kind;
        }
}

// Through shade tables of many levels, a far sprite is darker (a higher
// level: colour + level in the scene's tables) than a near one.
TEST(Sprites, FarSpritesAreDarker) {
    for (int16_t kind : {SPRITEFACEON, SPRITEWALL}) {
        int32_t colours[2];
        for (int k = 0; k < 2; k++) {
            reset(32);
            addsector(square(-65536, -4096, 65536, 4096), -65536, 65536);
            addsprite(0, k == 0 ? 1024 : 24576, 0, 8192, FRONTTILE, kind);
            sprites[0].heading = 1024;
            Frame f(W, H, W);
            drawall(0, 0, 0, 0, 0);
            colours[k] = f.at(W / 2, horizonrow + 1);
            dump(f, k ? "far" : "near");
        }
        EXPECT_GE(colours[0], FRONTCOLOUR) << kind;
        EXPECT_GT(colours[1], colours[0] + 2) << kind;
    }
}

// The shade follows the depth alone: a face-on picture and a wall-aligned
// one facing the eye at the same place come out at the same shade level
// (within the one level of the wall's interpolated depths), near or far.
TEST(Sprites, BothKindsShadeAlikeAtOneDepth) {
    for (int32_t distance : {4096, 12288, 24576}) {
        int32_t colours[2];
        for (int16_t kind : {SPRITEFACEON, SPRITEWALL}) {
            reset(32);
            addsector(square(-65536, -4096, 65536, 4096), -65536, 65536);
            addsprite(0, distance, 0, 8192, FRONTTILE, kind);
            sprites[0].heading = 1024;
            Frame f(W, H, W);
            drawall(0, 0, 0, 0, 0);
            colours[kind ? 1 : 0] = f.at(W / 2, horizonrow + 1);
        }
        EXPECT_GE(colours[0], FRONTCOLOUR) << distance;
        EXPECT_NEAR(colours[0], colours[1], 1) << distance;
    }
}

// The near limit of face-on sprites: a depth of 1024 or less is dropped.
// Depth is 256 per unit of distance along the view at the default spread.
TEST(Sprites, FaceOnSpritesNeedDepthAbove1024) {
    for (int32_t distance : {4, 5}) {
        reset();
        addsector(square(-4096, -4096, 4096, 4096));
        addsprite(0, 0, 0, 8192, FRONTTILE);
        Frame f(W, H, W);
        drawall(-distance, 0, 0, 0, 0);
        EXPECT_EQ(count(f, horizonrow + 1, FRONTCOLOUR) > 0, distance * 256 > 1024) << distance;
        EXPECT_EQ(viewspritecount, 0);
        EXPECT_EQ(maskedwallcount, 0);
    }
}

} // namespace
