// The view through the platform's frame: mode setting, presenting and the
// capture asked for by the automation interface.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform.h"
#include "render.h"
#include "scene.h"

namespace {

TEST(Screen, ModeDrawPresentAndCaptureThroughThePlatform) {
    scene::reset();
    scene::addsector(scene::square(-1024, -1024, 1024, 1024));
    ASSERT_EQ(setgraphicsmode(0, 640, 480), 0);
    EXPECT_EQ(screenwidth, 640);
    EXPECT_EQ(screenheight, 480);
    EXPECT_EQ(screenstate, SCREENREADY);
    // The same mode again changes nothing, not even the frame.
    lockframe();
    framebase[5] = 77;
    unlockframe();
    ASSERT_EQ(setgraphicsmode(0, 640, 480), 0);
    lockframe();
    EXPECT_EQ(framebase[5], 77);
    unlockframe();

    drawview(0, 0, 0, 0, 100, 0);
    presentframe();
    int32_t w = 0, h = 0, pitch = 0;
    const uint8_t *shown = shownframe(&w, &h, &pitch);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(w, 640);
    EXPECT_EQ(shown[size_t(240) * size_t(pitch) + 320], scene::WALLCOLOUR);
    EXPECT_EQ(shown[size_t(2) * size_t(pitch) + 320], scene::CEILCOLOUR);
    EXPECT_EQ(shown[size_t(477) * size_t(pitch) + 320], scene::FLOORCOLOUR);

    const auto dir = std::filesystem::temp_directory_path() / "tessel_render_screen";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto kept = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    capturecount = 0;
    requestcapture();
    presentframe();
    EXPECT_TRUE(std::filesystem::exists(dir / "capt0000.tga"));
    EXPECT_EQ(std::filesystem::file_size(dir / "capt0000.tga"), 18u + 768u + 640u * 480u);
    std::filesystem::current_path(kept);
    std::filesystem::remove_all(dir);

    // Sizes beyond what the platform offers are fitted, never half-set.
    ASSERT_EQ(setgraphicsmode(0, 100000, 100000), 0);
    EXPECT_EQ(screenwidth, MAXMODEWIDTH);
    EXPECT_EQ(screenheight, MAXMODEHEIGHT);
    EXPECT_EQ(viewwidth, MAXMODEWIDTH);
    setrendertarget(nullptr, 0, 0, 0);
}

// Presenting counts frames and ages the cache whatever the clock reads,
// also across a clock that wrapped, with or without a mode.
TEST(Screen, PresentingFollowsAnyClock) {
    setrendertarget(nullptr, 0, 0, 0);
    const int32_t kept = engineclock;
    const int32_t before = framecount;
    for (int32_t clock : {INT32_MIN + 5, INT32_MAX, INT32_MIN, 0, 8}) {
        engineclock = clock;
        presentframe();
        EXPECT_EQ(framepresented, 1);
    }
    EXPECT_EQ(framecount, before + 5);
    engineclock = kept;
}

} // namespace
