// The band outside the 3D view: the status bar's frame and fillers, text
// in the font picture, the border pattern, and the counters, which are
// written only for the player viewed, only with a bar, and the flight time
// only when its whole-second value changes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game.h"
#include "platform.h"
#include "player.h"
#include "render.h"
#include "scene.h"
#include "screen.h"
#include "statusbar.h"
#include "tiles.h"

namespace {

using scene::SENTINEL;



constexpr uint8_t FONTBLANK = 5;
// The font sheet: the blank cell at (64, 0) is colour 5; every other cell
// holds a checker of 255 (transparent) and a colour naming the cell.
uint8_t fonttexel(int x, int y) {
    if (x >= 64 && x < 72 && y < 8) return FONTBLANK;
    return ((x + y) & 1) ? 255 : uint8_t(10 + (x >> 3) + 16 * (y >> 3));
}
// What a text cell of character c shows at (i, j): the glyph over the blank.
uint8_t textpixel(unsigned char c, int i, int j) {
    uint8_t t = fonttexel((c & 15) * 8 + i, (c >> 4) * 8 + j);
    return t == 255 ? FONTBLANK : t;
}

class StatusBar : public ::testing::Test {
protected:
    void SetUp() override {
        scene::reset();
        frameshapewide = 4, frameshapehigh = 3;
        scene::painttile(87, 320, 32, [](int x, int) { return uint8_t(1 + x % 100); });
        scene::painttile(160, 8, 32, [](int x, int) { return uint8_t(150 + x); });
        scene::painttile(161, 4, 32, [](int x, int) { return uint8_t(170 + x); });
        scene::painttile(FONTTILE, 128, 128, fonttexel);
        scene::painttile(BORDERTILE, 6, 5, [](int x, int y) { return uint8_t(180 + x + 6 * y); });
        viewplayer = 0;
        redrawscreenband();
    }
    void TearDown() override { setrendertarget(nullptr, 0, 0, 0); }
    void target(scene::Frame &f) {
        setrendertarget(f.bytes.data(), f.width, f.height, f.pitch);
        viewsize = f.width;
        setviewforsize();
    }
    static bool paddinguntouched(const scene::Frame &f) {
        for (int y = 0; y < f.height; y++)
            for (int x = f.width; x < f.pitch; x++)
                if (f.at(x, y) != SENTINEL) return false;
        return true;
    }
};

TEST_F(StatusBar, FrameIsCentredWithFillersToItsSides) {
    for (int32_t W : {320, 328, 333, 360, 640}) {
        scene::Frame f(W, 200, W + 8);
        target(f);
        drawstatusbarframe();
        // The expected columns by the layout rule.
        std::vector<int> want(size_t(W), -1);
        const int32_t left = (W - 320) >> 1;
        for (int x = 0; x < 320; x++) want[size_t(left + x)] = 1 + x % 100;
        int32_t x = left;
        while (x >= 8) {
            x -= 8;
            for (int i = 0; i < 8; i++) want[size_t(x + i)] = 150 + i;
        }
        if (x >= 4)
            for (int i = 0; i < 4; i++) want[size_t(x - 4 + i)] = 170 + i;
        for (x = left + 320; x <= W - 8; x += 8)
            for (int i = 0; i < 8; i++) want[size_t(x + i)] = 150 + i;
        if (x <= W - 4)
            for (int i = 0; i < 4; i++) want[size_t(x + i)] = 170 + i;
        for (int y = 0; y < 200; y++)
            for (int c = 0; c < W; c++) {
                int expect = y >= 200 - 32 ? want[size_t(c)] : -1;
                ASSERT_EQ(f.at(c, y), expect < 0 ? SENTINEL : uint8_t(expect)) << W << " " << c << "," << y;
            }
        EXPECT_TRUE(paddinguntouched(f));
    }
}

TEST_F(StatusBar, TextCellsTakeTheBlankThenTheGlyphClippedToTheScreen) {
    scene::Frame f(320, 200, 336);
    target(f);
    const struct { int32_t x, y; } places[] = {{17, 30}, {-3, -5}, {315, 196}, {-20, 50}, {330, 10}, {40, 1 << 30}};
    for (const auto &p : places) {
        std::fill(f.bytes.begin(), f.bytes.end(), SENTINEL);
        EXPECT_EQ(drawtext(p.x, p.y, "A~", FONTTILE), 2);
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                int64_t cx = int64_t(x) - p.x, cy = int64_t(y) - p.y;
                uint8_t expect = SENTINEL;
                if (cx >= 0 && cx < 16 && cy >= 0 && cy < 8) expect = textpixel(cx < 8 ? 'A' : '~', int(cx & 7), int(cy));
                ASSERT_EQ(f.at(x, y), expect) << p.x << "," << p.y << " at " << x << "," << y;
            }
        EXPECT_TRUE(paddinguntouched(f));
    }
}

TEST_F(StatusBar, TileFillIsAlignedToTheScreenOriginAndClipped) {
    scene::Frame f(320, 200, 336);
    target(f);
    const struct { int32_t x1, y1, x2, y2; } boxes[] = {{5, 3, 70, 40}, {-100, -100, 400, 300}, {300, 190, 2000000000, 2000000000}};
    for (const auto &b : boxes) {
        std::fill(f.bytes.begin(), f.bytes.end(), SENTINEL);
        tilefill(BORDERTILE, 0, b.x1, b.y1, b.x2, b.y2, 0);
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                bool inside = x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2;
                ASSERT_EQ(f.at(x, y), inside ? uint8_t(180 + x % 6 + 6 * (y % 5)) : SENTINEL) << x << "," << y;
            }
        EXPECT_TRUE(paddinguntouched(f));
    }
}

// The flight counter by its rule: whole seconds left, a started one counting.
TEST_F(StatusBar, FlightTimeIsRedrawnOnlyWhenItsWholeSecondValueChanges) {
    scene::Frame f(320, 200, 336);
    target(f);
    const struct { int32_t left, shown; } cases[] = {
        {0, 0}, {1, 1}, {120, 1}, {121, 2}, {-500, 0}, {119999, 1000}, {2000000, 1000}, {-2000000000, 0}};
    for (const auto &c : cases) {
        lastflightshown = INT32_MIN;
        gameclock = 1000;
        plrflyuntil[0] = gameclock + c.left;
        showflighttime(0);
        EXPECT_EQ(lastflightshown, c.shown) << c.left;
    }
    // The same value again leaves the screen alone; a new one writes it.
    const int32_t x = 320 - 56, y = 200 - 20;
    lastflightshown = INT32_MIN;
    plrflyuntil[0] = gameclock + 600;  // 5 seconds
    showflighttime(0);
    ASSERT_EQ(f.at(x, y), textpixel('F', 0, 0));
    f.bytes[size_t(y) * 336 + x] = 3;
    gameclock += 119;  // 481 left: still 5
    showflighttime(0);
    EXPECT_EQ(f.at(x, y), 3);
    gameclock += 2;  // 479 left: 4
    showflighttime(0);
    EXPECT_EQ(f.at(x, y), textpixel('F', 0, 0));
    EXPECT_EQ(lastflightshown, 4);
}

TEST_F(StatusBar, CountersAreWrittenOnlyForTheViewedPlayerWithABar) {
    scene::Frame f(320, 200, 336);
    target(f);
    plrbombs[0] = plrbombs[1] = 7;
    const uint8_t before = f.at(8, 200 - 28);
    viewplayer = 1;
    showcounter(0, Counter::BOMBS);
    EXPECT_EQ(f.at(8, 200 - 28), before);
    viewplayer = 0;
    viewsize = 321;  // the view fills the screen: no bar
    setviewforsize();
    showcounter(0, Counter::BOMBS);
    showstatus(0);
    drawscreenband();
    for (uint8_t b : f.bytes) ASSERT_EQ(b, SENTINEL);
    viewsize = 320;
    setviewforsize();
    showcounter(0, Counter::BOMBS);
    EXPECT_EQ(f.at(8, 200 - 28), textpixel('B', 0, 0));
}

// Around a reduced view every pixel is drawn: nothing of an earlier frame
// survives between the view window and the screen's edges.
TEST_F(StatusBar, TheBandCoversEverythingOutsideTheViewWindow) {
    for (int32_t size : {320, 280, 200, 64}) {
        scene::Frame f(320, 200, 336);
        target(f);
        viewsize = size;
        setviewforsize();
        plrhealth[0] = 57;
        showstatus(0);
        std::fill(f.bytes.begin(), f.bytes.end(), SENTINEL);
        drawscreenband();
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                bool inview = x >= viewleft && x <= viewright && y >= viewtop && y <= viewbottom;
                ASSERT_EQ(f.at(x, y) == SENTINEL, inview) << size << " " << x << "," << y;
            }
        // The health counter is back on the bar, centred.
        const int32_t hx = 160 - 10 * 4, hy = 200 - 24;
        EXPECT_EQ(f.at(hx, hy), textpixel('H', 0, 0));
        EXPECT_EQ(f.at(hx + 8 * 8 + 1, hy + 2), textpixel('5', 1, 2));
    }
}

}  // namespace
