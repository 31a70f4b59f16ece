// Floor-aligned sprites: pictures lying flat at their height, drawn into
// sentinel-filled frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "masked.h"
#include "render.h"
#include "scene.h"
#include "tables.h"
#include "tiles.h"

using namespace scene;

namespace {

constexpr int32_t W = 320, H = 200;

int addfloorsprite(int32_t x, int32_t y, int32_t z, int16_t tile, int16_t flags = 0) {
    return addsprite(0, x, y, z, tile, int16_t(SPRITEFLOOR | flags));
}

void drawall(int32_t x, int32_t y, int32_t z) {
    drawview(x, y, z, 0, 100, 0);
    drawmaskedpass();
}

// The row of a flat surface h below the eye at world distance d.
int32_t floorrow(int32_t h, int32_t d) { return horizonrow + int32_t((int64_t(h) * 8 * rowscale) / (int64_t(65536) * d)); }

// A 64 x 64 picture at stretch 64 covers 1024 x 1024 units: lying on the
// floor 512 .. 1536 ahead, it covers the rows of the floor between.
TEST(FloorSprites, LieOnTheFloorWhereTheProjectionPutsThem) {
    for (int32_t width : {320, 640, 1280}) {
        reset();
        addsector(square(-4096, -4096, 4096, 4096));
        addfloorsprite(1024, 0, 8192, FRONTTILE);
        Frame f(width, width * 5 / 8, width);
        drawall(0, 0, 0);
        const int32_t near = floorrow(8192, 512), far = floorrow(8192, 1536);
        for (int32_t y = floorrow(8192, 4096) + 2; y < f.height; y++) {
            const uint8_t p = f.at(width / 2, y);
            if (y > far + 1 && y < near - 1) {
                ASSERT_EQ(p, FRONTCOLOUR) << width << " " << y;
            } else if (y < far - 1 || y > near + 1) {
                ASSERT_EQ(p, FLOORCOLOUR) << width << " " << y;
            }
        }
    }
}

struct SideCase {
    int16_t flags;
    int32_t eyez;
    bool drawn;
};

class OneSided : public ::testing::TestWithParam<SideCase> {};

// One-sided floor sprites show only their top, or with bit 3 only their
// underside; a sprite at the eye's height is never drawn.
TEST_P(OneSided, ShowsOnlyTheFacingSide) {
    const SideCase c = GetParam();
    reset();
    addsector(square(-4096, -4096, 4096, 4096));
    addfloorsprite(1024, 0, 0, FRONTTILE, c.flags);
    Frame f(W, H, W);
    drawall(0, 0, c.eyez);
    int seen = 0;
    for (int32_t y = 0; y < H; y++) seen += f.at(W / 2, y) == FRONTCOLOUR;
    EXPECT_EQ(seen > 0, c.drawn);
}

INSTANTIATE_TEST_SUITE_P(Sides, OneSided,
                         ::testing::Values(SideCase{0, -2048, true}, SideCase{0, 2048, true},
                                           SideCase{SPRITEONESIDED, -2048, true}, SideCase{SPRITEONESIDED, 2048, false},
                                           SideCase{SPRITEONESIDED | SPRITEYFLIP, -2048, false},
                                           SideCase{SPRITEONESIDED | SPRITEYFLIP, 2048, true},
                                           SideCase{0, 0, false}));

// The picture's columns run across the view or along it, by the sprite's
// heading relative to the eye's: a quarter turn exchanges the two.
TEST(FloorSprites, AQuarterTurnTurnsThePicture) {
    for (int16_t heading : {0, 512}) {
        reset();
        addsector(square(-4096, -4096, 4096, 4096));
        const int i = addfloorsprite(2048, 0, 8192, COLUMNTILE);
        sprites[i].heading = heading;
        Frame f(W, H, W);
        drawall(0, 0, 0);
        const int32_t row = floorrow(8192, 2048);
        std::set<int> across, along;
        for (int32_t x = W / 2 - 10; x <= W / 2 + 10; x++) across.insert(f.at(x, row));
        for (int32_t y = floorrow(8192, 2560) + 2; y < floorrow(8192, 1536) - 2; y++) along.insert(f.at(W / 2 + 3, y));
        // At heading 0 the picture's columns (its u edge) run across the view.
        if (heading == 0) {
            EXPECT_GT(across.size(), 5u);
            EXPECT_LE(along.size(), 2u);  // perspective bends the columns a little
        } else {
            EXPECT_LE(across.size(), 2u);
            EXPECT_GT(along.size(), 10u);
        }
    }
}

// A picture reaching behind the eye is cut at the view's edges and drawn
// where it is in front: it covers the bottom of the view, and nothing
// lands outside the view window.
TEST(FloorSprites, ReachingBehindTheEyeStaysInTheView) {
    reset();
    addsector(square(-65536, -65536, 65536, 65536), -8192, 8192);
    const int i = addfloorsprite(0, 0, 8192, FRONTTILE);
    sprites[i].stretchx = sprites[i].stretchy = 255;
    Frame f(W, H, W);
    setviewwindow(20, 10, W - 21, H - 11);
    drawall(0, 0, 0);
    for (int32_t y = 0; y < H; y++)
        for (int32_t x = 0; x < W; x++) {
            const bool in = x >= 20 && x <= W - 21 && y >= 10 && y <= H - 11;
            if (!in) {
                ASSERT_EQ(f.at(x, y), SENTINEL) << x << "," << y;
            }
        }
    for (int32_t x = 20; x <= W - 21; x++) ASSERT_EQ(f.at(x, H - 11), FRONTCOLOUR) << x;
}

// A tile whose sides are not powers of two shows each of its own columns,
// in order, and no texel from outside the tile.
TEST(FloorSprites, OddSizedTilesShowTheirOwnColumns) {
    reset();
    constexpr int16_t ODD = 20;
    static std::vector<uint8_t> pixels(48 * 40);
    for (int x = 0; x < 48; x++)
        for (int y = 0; y < 40; y++) pixels[size_t(x) * 40 + size_t(y)] = uint8_t(x + 100);
    tilewidth[ODD] = 48;
    tileheight[ODD] = 40;
    tileanim[ODD] = 0;
    tilesizelog[ODD] = uint8_t(sizelog(48) | sizelog(40) << 4);
    tilepixels[ODD] = pixels.data();
    tilelock[ODD] = 255;
    addsector(square(-4096, -4096, 4096, 4096));
    addfloorsprite(1024, 0, 8192, ODD);
    Frame f(W, H, W);
    drawall(0, 0, 0);
    const int32_t row = floorrow(8192, 1024);
    std::vector<int> seen;
    for (int32_t x = 0; x < W; x++) {
        const uint8_t p = f.at(x, row);
        if (p != FLOORCOLOUR) seen.push_back(p);
    }
    ASSERT_GT(seen.size(), 48u);
    std::set<int> distinct(seen.begin(), seen.end());
    EXPECT_EQ(distinct.size(), 48u);
    EXPECT_EQ(*distinct.begin(), 100);
    EXPECT_EQ(*distinct.rbegin(), 147);
    for (size_t k = 1; k < seen.size(); k++) ASSERT_LE(std::abs(seen[k] - seen[k - 1]), 1) << k;
}

} // namespace
