// Where the frame lands in a window of any size, and how it is enlarged.
#include <gtest/gtest.h>
#include "platform/sdlbackend.h"

namespace {

struct FitCase {
    int32_t fw, fh, ow, oh;
    FrameRect want;
    int32_t factor;
};

TEST(FitFrame, ShapeKeptAndCentred) {
    const FitCase cases[] = {
        {640, 480, 640, 480, {0, 0, 640, 480}, 1},          // its own size
        {320, 200, 640, 400, {0, 0, 640, 400}, 1},          // an exact double stays nearest
        {640, 480, 1920, 1080, {240, 0, 1440, 1080}, 2},    // pillarbox, then smoothed from x2
        {640, 480, 800, 1000, {0, 200, 800, 600}, 1},       // letterbox, less than a double
        {320, 200, 1000, 1000, {0, 187, 1000, 625}, 3},     // odd bar heights round down
        {320, 200, 100, 100, {0, 19, 100, 62}, 1},          // smaller than the frame
        {1600, 1200, 1, 1, {0, 0, 1, 0}, 1},                // a collapsed window
        {640, 480, 0, 480, {0, 0, 0, 0}, 1},                // no window at all
        {0, 480, 640, 480, {0, 0, 0, 0}, 1},                // no frame
    };
    for (const FitCase &c : cases) {
        FrameRect r = fitframe(c.fw, c.fh, c.ow, c.oh);
        EXPECT_EQ(r.x, c.want.x) << c.fw << "x" << c.fh << " in " << c.ow << "x" << c.oh;
        EXPECT_EQ(r.y, c.want.y) << c.fw << "x" << c.fh << " in " << c.ow << "x" << c.oh;
        EXPECT_EQ(r.width, c.want.width) << c.fw << "x" << c.fh << " in " << c.ow << "x" << c.oh;
        EXPECT_EQ(r.height, c.want.height) << c.fw << "x" << c.fh << " in " << c.ow << "x" << c.oh;
        EXPECT_EQ(sharpfactor(c.fw, c.fh, r), c.factor) << c.fw << "x" << c.fh << " in " << c.ow << "x" << c.oh;
    }
}

}  // namespace
