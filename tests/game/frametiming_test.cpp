// The frame-timing record: each pass split into tick, render and present,
// medians and the frame rate over the last second only.
#include <gtest/gtest.h>
#include "console.h"
#include "frametiming.h"
#include "platform.h"

namespace {

int64_t fakenow = 0;
int64_t fakeclock() { return fakenow; }

// One main-loop pass: the ticks, then the drawing, of which present is shown.
void pass(int32_t tick, int32_t render, int32_t present) {
    frametimingstart();
    fakenow += tick;
    frametimingticked();
    fakenow += render;
    presenttimemicros += uint64_t(present);
    fakenow += present;
    frametimingdrawn();
}

TEST(FrameTiming, MediansAndRateOverTheLastSecond) {
    setframetimingclock(fakeclock);
    resetframetiming();
    fakenow = 5000000;
    EXPECT_EQ(summariseframetiming().frames, 0);
    // Slow passes long ago fall out of the window.
    for (int i = 0; i < 10; i++) pass(90000, 90000, 90000);
    fakenow += 2000000;
    const struct { int32_t tick, render, present; } passes[] = {
        {100, 1400, 500}, {300, 1200, 700}, {200, 1300, 600}, {0, 5000, 400}, {400, 1100, 800}};
    for (const auto &p : passes) pass(p.tick, p.render, p.present);
    FrameTimingSummary s = summariseframetiming();
    EXPECT_EQ(s.frames, 5);
    EXPECT_EQ(s.framespersecond, 5);
    EXPECT_EQ(s.tickmicros, 200);
    EXPECT_EQ(s.rendermicros, 1300);
    EXPECT_EQ(s.presentmicros, 600);
    EXPECT_EQ(s.framemicros, 2200);  // the passes' sums: 2000, 2200, 2100, 5400, 2300

    // A full ring inside one second counts by the time it spans.
    resetframetiming();
    for (int i = 0; i < 4096; i++) pass(10, 80, 10);
    s = summariseframetiming();
    EXPECT_EQ(s.frames, 4096);
    EXPECT_EQ(s.framespersecond, int32_t(int64_t(4095) * 1000000 / (int64_t(4095) * 100)));
    EXPECT_EQ(s.framemicros, 100);

    // A repeated run of this program finds it registered by the run before.
    static bool registered = false;
    if (!registered) {
        EXPECT_EQ(OSD_LookupExact("frametiming"), nullptr) << "registered only by the game's start-up";
    }
    registered = true;
    registerframetiming();
    ASSERT_NE(OSD_LookupExact("frametiming"), nullptr);
    EXPECT_EQ(OSD_RunCommand("frametiming"), 0);
    setframetimingclock(nullptr);
    resetframetiming();
}

}  // namespace
