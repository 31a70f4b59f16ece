// The resolution setting picks the mode, its shape and the view window:
// the classic modes by the view-window rule, the square-pixel ones with the
// status bar's room scaled and the view widened instead of squashed.
#include <gtest/gtest.h>
#include "config.h"
#include "fixed.h"
#include "game.h"
#include "platform.h"
#include "render.h"
#include "screen.h"

namespace {

struct ModeCase {
    int32_t setting, width, height;
    bool square;
    int32_t barscale;       // whole 320x200 virtual screens in the largest centred 4:3 area
    ScreenArea area;
};

TEST(Screen, ResolutionSettingPicksModeShapeAndViewWindow) {
    // Headless, the desktop is the virtual 1920x1200 one.
    const ModeCase cases[] = {
        {0, 320, 200, false, 1, {0, 0, 320, 200}},
        {8, 640, 480, false, 1, {0, 0, 640, 480}},
        {12, 1600, 1200, false, 1, {0, 0, 1600, 1200}},
        {13, 1920, 1080, true, 4, {240, 0, 1440, 1080}},   // 1440/320 = 4, 1080/200 = 5
        {14, 2560, 1440, true, 6, {320, 0, 1920, 1440}},   // 1920/320 = 6, 1440/200 = 7
        {15, 1920, 1200, true, 5, {160, 0, 1600, 1200}},   // the desktop's own size
        {16 + 13, 1920, 1080, true, 4, {240, 0, 1440, 1080}},  // the setting is taken AND 15
    };
    const int32_t keptresolution = cfgresolution, keptfullscreen = cfgfullscreen;
    cfgfullscreen = 0;
    for (const ModeCase &c : cases) {
        cfgresolution = c.setting;
        setupscreen();
        const int32_t W = c.width, H = c.height;
        ASSERT_EQ(screenwidth, W) << c.setting;
        ASSERT_EQ(screenheight, H) << c.setting;
        EXPECT_EQ(frameshapewide, c.square ? 0 : 4) << c.setting;
        EXPECT_EQ(statusbarscale(), c.barscale) << c.setting;
        const ScreenArea a = virtualscreenarea();
        EXPECT_EQ(a.x, c.area.x) << c.setting;
        EXPECT_EQ(a.y, c.area.y) << c.setting;
        EXPECT_EQ(a.width, c.area.width) << c.setting;
        EXPECT_EQ(a.height, c.area.height) << c.setting;

        // The view-window rule with the bar's rows at its scale.
        const int32_t bar = 32 * c.barscale;
        const int32_t h = muldiv(W, H - bar, W);
        EXPECT_EQ(viewleft, 0) << c.setting;
        EXPECT_EQ(viewright, W - 1) << c.setting;
        EXPECT_EQ(viewtop, ((H - bar) - h) >> 1) << c.setting;
        EXPECT_EQ(viewheight, h) << c.setting;
        if (c.square) {
            // 1.2 for square pixels; the view as wide as the screen is beyond 4:3.
            EXPECT_EQ(pixelaspect, int32_t((int64_t(6) << 16) / 5)) << c.setting;
            EXPECT_EQ(viewspread, int32_t((int64_t(W) * 3 << 16) / (int64_t(H) * 4))) << c.setting;
        } else {
            EXPECT_EQ(pixelaspect, int32_t((int64_t(H) * 320 << 16) / (int64_t(W) * 200))) << c.setting;
            EXPECT_EQ(viewspread, 65536) << c.setting;
        }
    }
    cfgresolution = keptresolution;
    cfgfullscreen = keptfullscreen;
    frameshapewide = 4;
    frameshapehigh = 3;
    setrendertarget(nullptr, 0, 0, 0);
}

}  // namespace
