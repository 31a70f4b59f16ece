// The line map's transform and clipping, and the mirror flip that turns the
// reflected view round into the mirror's place.
#include <gtest/gtest.h>

#include <vector>

#include "frame.h"
#include "game.h"
#include "player.h"
#include "redirect.h"
#include "render.h"
#include "scene.h"
#include "tables.h"
#include "world.h"

using namespace scene;

namespace {

void seeeverything() {
    for (auto &b : seenwalls) b = 0xFF;
    for (auto &b : seensectors) b = 0xFF;
}

class LineMap : public ::testing::Test {
protected:
    void SetUp() override {
        reset();
        viewplayer = 0;
        plrsprite[0] = -1;
        plrmapmode[0] = 1;
    }
    void TearDown() override {
        setrendertarget(nullptr, 0, 0, 0);
        for (auto &b : seenwalls) b = 0;
        for (auto &b : seensectors) b = 0;
    }
};

// World +x is up the screen when facing along it, +y to the right; at zoom
// 16384 a world unit is a pixel.
TEST_F(LineMap, SolidWallsLandWhereTheTransformPutsThem) {
    Frame f(320, 200, 336);
    setviewaspect(65536, 65536);
    addsector(square(-50, -30, 50, 30));
    seeeverything();
    drawlinemap(0, 0, 16384, 0);
    // The square's sides: x = +-50 at rows 100 -+ 50, y = +-30 at columns 160 +- 30.
    EXPECT_NE(f.at(160, 50), SENTINEL);
    EXPECT_NE(f.at(160, 150), SENTINEL);
    EXPECT_NE(f.at(130, 100), SENTINEL);
    EXPECT_NE(f.at(190, 100), SENTINEL);
    EXPECT_EQ(f.at(160, 100), SENTINEL);
    EXPECT_EQ(f.at(160, 40), SENTINEL);
    EXPECT_EQ(f.at(200, 100), SENTINEL);
    // A quarter turn of the view (facing +y): +y is up now.
    std::fill(f.bytes.begin(), f.bytes.end(), SENTINEL);
    drawlinemap(0, 0, 16384, 512);
    EXPECT_NE(f.at(110, 100), SENTINEL);
    EXPECT_NE(f.at(160, 70), SENTINEL);
    EXPECT_EQ(f.at(160, 50), SENTINEL);
}

// Whatever the zoom and angle, nothing is drawn outside the view window.
TEST_F(LineMap, NothingOutsideTheViewWindowAtAnyZoom) {
    Frame f(320, 200, 336);
    setviewwindow(40, 30, 279, 169);
    addsector(square(-4096, -4096, 4096, 4096));
    addsector(square(4096, -4096, 12288, 4096), -8192, 4096);  // a step
    linkportals();
    seeeverything();
    int drawn = 0;
    for (int32_t zoom : {16, 4096, 16384, 1 << 20, 1 << 26, INT32_MAX})
        for (int32_t angle : {0, 300, 1024, 1700}) {
            std::fill(f.bytes.begin(), f.bytes.end(), SENTINEL);
            drawlinemap(1000, -700, zoom, angle);
            for (int y = 0; y < 200; y++)
                for (int x = 0; x < 336; x++) {
                    const bool inside = x >= 40 && x <= 279 && y >= 30 && y <= 169;
                    if (!inside) ASSERT_EQ(f.at(x, y), SENTINEL) << zoom << " " << angle << " " << x << "," << y;
                    else drawn += f.at(x, y) != SENTINEL;
                }
        }
    EXPECT_GT(drawn, 0);
}

class Flip : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { setrendertarget(nullptr, 0, 0, 0); }
    static uint8_t pattern(int x, int y) { return uint8_t((x * 7 + y * 3) % 200); }
    void fill(Frame &f) {
        for (int y = 0; y < f.height; y++)
            for (int x = 0; x < f.pitch; x++) f.bytes[size_t(y * f.pitch + x)] = pattern(x, y);
    }
};

TEST_F(Flip, TheMirrorsColumnsTakeTheirPlaceTurnedRound) {
    Frame f(320, 200, 336);
    setviewwindow(20, 10, 299, 189);  // 280 x 180
    const struct { int32_t left, right; } extents[] = {{100, 150}, {0, 279}, {0, 10}, {270, 279}, {-5, 400}};
    for (const auto &e : extents) {
        fill(f);
        mirrorpass = 0;
        mirrorleft = e.left, mirrorright = e.right, mirrortop = 5, mirrorbottom = 170;
        flipmirror();
        const int32_t first = e.left < 0 ? 0 : e.left, last = e.right > 279 ? 279 : e.right;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 336; x++) {
                const int c = x - 20, r = y - 10;
                uint8_t want = pattern(x, y);
                // Columns of the real view from (279 - last - 1) to (279 - first + 1).
                if (r >= 5 && r < 170 && c >= 279 - last - 1 && c <= 279 - first + 1 && c >= 0 && c <= 279) {
                    int src = 279 - c;
                    src = src < first ? first : src > last ? last : src;
                    want = pattern(20 + src, y);
                }
                ASSERT_EQ(f.at(x, y), want) << e.left << "-" << e.right << " at " << x << "," << y;
            }
    }
    // Not drawn: the flag is cleared and the picture kept.
    fill(f);
    mirrorpass = 1;
    flipmirror();
    EXPECT_EQ(mirrorpass, 0);
    for (int x = 0; x < 336; x++) ASSERT_EQ(f.at(x, 50), pattern(x, 50));
}

}  // namespace
