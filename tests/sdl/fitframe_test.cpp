// Where the frame lands in a window of any size, and how it is enlarged.
#include <gtest/gtest.h>
#include "platform/sdlbackend.h"

namespace {

struct FitCase {
    int32_t ow, oh;
    FrameRect want;
};

TEST(FitFrame, ScreenShapeKeptAndCentred) {
    const FitCase cases[] = {
        {640, 480, {0, 0, 640, 480}},       // the shape itself
        {320, 200, {27, 0, 266, 200}},      // pillarbox
        {1920, 1080, {240, 0, 1440, 1080}}, // a wide screen
        {800, 1000, {0, 200, 800, 600}},    // letterbox
        {1000, 1001, {0, 125, 1000, 750}},  // odd bar heights round down
        {1, 1, {0, 0, 1, 0}},               // a collapsed window
        {0, 480, {0, 0, 0, 0}},             // no window at all
        {640, -5, {0, 0, 0, 0}},
    };
    for (const FitCase &c : cases) {
        FrameRect r = fitframe(SCREENSHAPEWIDE, SCREENSHAPEHIGH, c.ow, c.oh);
        EXPECT_EQ(r.x, c.want.x) << c.ow << "x" << c.oh;
        EXPECT_EQ(r.y, c.want.y) << c.ow << "x" << c.oh;
        EXPECT_EQ(r.width, c.want.width) << c.ow << "x" << c.oh;
        EXPECT_EQ(r.height, c.want.height) << c.ow << "x" << c.oh;
    }
    EXPECT_EQ(fitframe(0, 3, 640, 480).width, 0);
}

struct SharpCase {
    int32_t fw, fh;
    FrameRect rect;
    Enlargement want;
};

TEST(FitFrame, EnlargementBeforeTheSmoothStep) {
    const SharpCase cases[] = {
        {640, 480, {0, 0, 640, 480}, {1, 1}},      // its own size: nearest
        {320, 240, {0, 0, 960, 720}, {1, 1}},      // an exact triple: nearest
        {320, 200, {0, 0, 320, 240}, {1, 2}},      // tall pixels: doubled rows, reduced
        {640, 480, {0, 0, 1440, 1080}, {3, 3}},    // 2.25 times
        {1280, 1024, {0, 0, 640, 480}, {1, 1}},    // smaller than the frame
        {640, 480, {0, 0, 0, 0}, {1, 1}},
        {0, 480, {0, 0, 640, 480}, {1, 1}},
    };
    for (const SharpCase &c : cases) {
        Enlargement e = sharpfactor(c.fw, c.fh, c.rect);
        EXPECT_EQ(e.x, c.want.x) << c.fw << "x" << c.fh << " to " << c.rect.width << "x" << c.rect.height;
        EXPECT_EQ(e.y, c.want.y) << c.fw << "x" << c.fh << " to " << c.rect.width << "x" << c.rect.height;
    }
    EXPECT_EQ(windowheightfor(320), 240);
    EXPECT_EQ(windowheightfor(1280), 960);
}

}  // namespace
