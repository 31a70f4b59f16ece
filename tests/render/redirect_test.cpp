// The view drawn into a tile, lines of the line map, and the mirror eye.
#include <gtest/gtest.h>

#include <vector>

#include "redirect.h"
#include "render.h"
#include "scene.h"
#include "tables.h"
#include "tiles.h"

using namespace scene;

namespace {

constexpr int16_t TARGETTILE = 300;

class Redirect : public ::testing::Test {
protected:
    // tilepixels points straight into this vector, so it must stay alive and unresized while the
    // tile is the target. permanenttile may reallocate it and therefore sets the pointer again
    // each time.
    std::vector<uint8_t> tilepixelstore;

    void SetUp() override {
        reset();
        addsector(square(-1024, -1024, 1024, 1024));
        // A pillar makes the picture lopsided: a transposition error shows.
        sectors[0].floorheight = 8192;
    }
    // A test's Frame is a local and is destroyed before TearDown runs. Clearing the target here
    // keeps the global pointer from outliving the pixels.
    void TearDown() override { setrendertarget(nullptr, 0, 0, 0); }

    // Gives the target tile w columns of h bytes each, all SENTINEL, so untouched texels can be
    // told from drawn ones. The default lock of 255 is accepted by rendertotile, while 199 is
    // refused in the cases further down.
    void permanenttile(int32_t w, int32_t h, uint8_t lock = 255) {
        tilepixelstore.assign(size_t(w * h), SENTINEL);
        tilewidth[TARGETTILE] = int16_t(w);
        tileheight[TARGETTILE] = int16_t(h);
        tilepixels[TARGETTILE] = tilepixelstore.data();
        tilelock[TARGETTILE] = lock;
    }
};

// The tile holds the view transposed: tile column r is screen row r.
TEST_F(Redirect, ViewInATileIsTheScreenViewTransposed) {
    Frame f(64, 48, 80);
    setviewaspect(65536, 65536);
    drawview(100, -200, 0, 300, 90, 0);

    // The sizes swap roles: a tile 48 wide and 64 high holds a view 64 columns wide and 48 rows
    // high.
    permanenttile(48, 64);
    rendertotile(TARGETTILE, 48, 64);
    ASSERT_TRUE(renderingtotile());
    EXPECT_EQ(viewwidth, 64);
    EXPECT_EQ(viewheight, 48);
    drawview(100, -200, 0, 300, 90, 0);
    renderback();
    EXPECT_FALSE(renderingtotile());

    // Each tile column is 64 bytes long, so screen column 5 of row 2 is found at byte 2 * 64 + 5 =
    // 133.
    for (int r = 0; r < 48; r++)
        for (int c = 0; c < 64; c++) ASSERT_EQ(tilepixelstore[size_t(r * 64 + c)], f.at(c, r)) << c << "," << r;
}

TEST_F(Redirect, RenderBackBringsBackTheScreen) {
    Frame f(320, 200, 320);
    setviewwindow(10, 20, 209, 149);
    windowtop[50] = 40;  // a game's own limit survives the redirection
    const int32_t aspect = pixelaspect;
    permanenttile(320, 320);
    rendertotile(TARGETTILE, 320, 320);
    EXPECT_EQ(screenheight, 320) << "a view taller than the screen has row tables of its own size";
    drawview(0, 0, 0, 0, 100, 0);
    renderback();
    EXPECT_EQ(screenwidth, 320);
    EXPECT_EQ(screenheight, 200);
    EXPECT_EQ(viewleft, 10);
    EXPECT_EQ(viewtop, 20);
    EXPECT_EQ(viewright, 209);
    EXPECT_EQ(viewbottom, 149);
    EXPECT_EQ(pixelaspect, aspect);
    EXPECT_EQ(windowtop[50], 40);
    // Nothing has been drawn into the frame up to here, so every byte, including those outside the
    // view window, must still be SENTINEL.
    EXPECT_TRUE(std::all_of(f.bytes.begin(), f.bytes.end(), [](uint8_t b) { return b == SENTINEL; }))
        << "the screen is not drawn into while the tile is the target";
    drawview(0, 0, 0, 0, 100, 0);
    EXPECT_EQ(f.at(100, 80), WALLCOLOUR) << "the screen is the target again";
}

TEST_F(Redirect, RefusedTargetsLeaveTheScreenInPlace) {
    struct Case {
        const char *name;
        int32_t tilew, tileh;
        uint8_t lock;
        int32_t w, h;
    };
    // Each row breaks a single condition: the lock, the width against the pixels held, or a width
    // of zero. The other values would be accepted.
    const Case cases[] = {
        {"an evictable tile", 32, 32, 199, 32, 32},
        {"larger than its pixels", 32, 32, 255, 64, 32},
        {"no size", 32, 32, 255, 0, 32},
    };
    for (const Case &c : cases) {
        Frame f(64, 48, 64);
        permanenttile(c.tilew, c.tileh, c.lock);
        rendertotile(TARGETTILE, c.w, c.h);
        EXPECT_FALSE(renderingtotile()) << c.name;
        EXPECT_EQ(screenwidth, 64) << c.name;
        // A refused redirection has saved nothing, so the matching renderback must leave the
        // screen's values alone.
        renderback();
        EXPECT_EQ(screenwidth, 64) << c.name;
    }
    // A smaller size and then the first one again: the pixels still hold it.
    Frame f(64, 48, 64);
    permanenttile(48, 64);
    rendertotile(TARGETTILE, 16, 16);
    renderback();
    // If the 16 by 16 size of the previous redirection were taken as the tile's capacity, this
    // call would be refused.
    rendertotile(TARGETTILE, 48, 64);
    EXPECT_TRUE(renderingtotile());
    renderback();
}

// The saved screen values are global state and may still hold what an earlier redirection stored,
// so a stray renderback must not restore them over the current window.
TEST_F(Redirect, RenderBackWithoutARedirectionDoesNothing) {
    Frame f(64, 48, 64);
    setviewwindow(1, 2, 30, 40);
    renderback();
    EXPECT_EQ(screenwidth, 64);
    EXPECT_EQ(viewright, 30);
}

struct LineCase {
    const char *name;
    // Both ends are in 20.12 fixed point, while the expected pixels are whole (x, y) positions.
    int32_t x1, y1, x2, y2;
    std::vector<std::pair<int, int>> pixels;  // every pixel drawn, in any order
};

// Pixel k takes 20.12 values from k * 4096 - 2048; a line is sampled half a
// pixel into each row or column it crosses, from its first end, so with
// both ends on pixel centres it draws every pixel but the last.
TEST_F(Redirect, LinesDrawTheirPixelsInsideTheWindow) {
    auto at = [](int p) { return p * 4096; };
    // The vertical case runs from row 6 up to row 2, yet row 6 is the one left out: the end with
    // the larger coordinate is dropped whichever way the line is given. In the one-pixel case the
    // ends are 18432 and 22527, the full span of pixel 5, so its centre at 20480 is sampled once.
    const LineCase cases[] = {
        {"across", at(2), at(3), at(6), at(3), {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {"down", at(4), at(6), at(4), at(2), {{4, 2}, {4, 3}, {4, 4}, {4, 5}}},
        {"diagonal", at(1), at(1), at(4), at(4), {{1, 1}, {2, 2}, {3, 3}}},
        {"the width of one pixel", at(5) - 2048, at(5), at(5) + 2047, at(5), {{5, 5}}},
        {"no length", at(5), at(5), at(5), at(5), {}},
        {"both ends left of the window", at(-9), at(3), at(-1), at(5), {}},
        {"both ends below the window", at(2), at(30), at(9), at(40), {}},
        {"clipped at the right edge", at(13), at(2), at(40), at(2), {{13, 2}, {14, 2}, {15, 2}}},
    };
    for (const LineCase &c : cases) {
        Frame f(32, 24, 32);
        // The window covers only the top left quarter or so of the frame, so a pixel that spills
        // past column 15 or row 11 still lands in the frame and shows up as an extra entry in got.
        setviewwindow(0, 0, 15, 11);
        drawviewline(c.x1, c.y1, c.x2, c.y2, 77);
        std::vector<std::pair<int, int>> got;
        for (int y = 0; y < 24; y++)
            for (int x = 0; x < 32; x++)
                if (f.at(x, y) != SENTINEL) {
                    got.push_back({x, y});
                    // The colour goes through the first row of the remap table. With the table
                    // from reset() that row maps 77 to itself.
                    EXPECT_EQ(f.at(x, y), remaptables[0][77]) << c.name;
                }
        auto want = c.pixels;
        // The frame is scanned row by row, so got is ordered by y and then x. The expected list is
        // sorted the same way before the two are compared.
        std::sort(want.begin(), want.end(), [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
        EXPECT_EQ(got, want) << c.name;
    }
}

TEST_F(Redirect, LinesNeverLeaveTheWindowOrItsColumnLimits) {
    Frame f(64, 48, 64);
    setviewwindow(8, 6, 40, 30);
    // Columns 8 to 19 may be drawn only from row 10 down, the others from row 6. A line clipped to
    // the window rectangle alone would fail in the first group.
    for (int x = 8; x <= 40; x++) windowtop[x] = int16_t(x < 20 ? 10 : 6);
    // This is 262144 pixels in 20.12. The distance from -far to far is 2 to the power 31, which no
    // longer fits in an int32_t, so the clipping needs wider arithmetic.
    const int32_t far = 1 << 30;
    const int32_t ends[][4] = {{-far, -far, far, far},    {far, -far, -far, far}, {-far, 20 << 12, far, 21 << 12},
                               {15 << 12, -far, 16 << 12, far}, {0, 0, 63 << 12, 47 << 12}};
    for (const auto &e : ends) drawviewline(e[0], e[1], e[2], e[3], 9);
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 64; x++) {
            // Only pixels outside the limits are checked, so the test does not say which pixels
            // inside them a line covers.
            const bool inside = x >= 8 && x <= 40 && y >= windowtop[x] && y <= 30;
            if (!inside) {
                ASSERT_EQ(f.at(x, y), SENTINEL) << x << "," << y;
            }
        }
}

// Reflected in the line y = 0 (a wall from (0, 0) to (1000, 0)): (x, y)
// goes to (x, -y) and the angle a to -a.
TEST_F(Redirect, MirrorEyeIsReflectedInTheWallsLine) {
    // A wall ends where its loopnext wall starts, so moving these two start points puts the mirror
    // on the line y = 0.
    const int w = wallat(0, -1024, -1024);
    walls[w].startx = 0, walls[w].starty = 0;
    walls[walls[w].loopnext].startx = 1000, walls[walls[w].loopnext].starty = 0;
    int32_t x = 0, y = 0;
    int16_t a = 0;
    mirrorpass = 0;
    mirrorview(300, 400, 0, 512 + 100, 100, int16_t(w), 0, &x, &y, &a);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, -400);
    // Angles run 2048 to the full circle, and the mask brings the negative back into range: -612
    // becomes 1436.
    EXPECT_EQ(a, (-(512 + 100)) & 2047);
    EXPECT_EQ(mirrorpass, 1);

    mirrorpass = 0;
    walls[walls[w].loopnext].startx = 0;  // zero length
    // A wall without length has no line to reflect in. The outputs start at values of their own to
    // show that mirrorview leaves them, and mirrorpass, untouched.
    x = 1, y = 2, a = 3;
    mirrorview(300, 400, 0, 512, 100, int16_t(w), 0, &x, &y, &a);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(mirrorpass, 0);
}

}  // namespace
