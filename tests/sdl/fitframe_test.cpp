// Where the frame lands in a window of any size, and how it is enlarged.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "platform.h"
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
}

// Classic modes are shown at 4:3, native ones with square pixels; without
// the correction every frame fills the window.
struct ShapeCase {
    int32_t shapewide, shapehigh;
    uint8_t correct;
    int32_t fw, fh, ow, oh;
    FrameRect want;
};

TEST(FitFrame, ShapeFollowsTheModeAndTheSetting) {
    const ShapeCase cases[] = {
        {4, 3, 1, 320, 200, 1920, 1080, {240, 0, 1440, 1080}},  // tall pixels, pillarbox
        {0, 0, 1, 1920, 1080, 1920, 1080, {0, 0, 1920, 1080}},  // native: never squashed
        {0, 0, 1, 2560, 1440, 1920, 1200, {0, 60, 1920, 1080}}, // 16:9 on 16:10
        {4, 3, 0, 320, 200, 1920, 1080, {0, 0, 1920, 1080}},    // no correction: no bars
        {0, 0, 0, 2560, 1440, 1000, 1000, {0, 0, 1000, 1000}},
    };
    for (const ShapeCase &c : cases) {
        frameshapewide = c.shapewide;
        frameshapehigh = c.shapehigh;
        aspectcorrection = c.correct;
        FrameRect r = presentrect(c.fw, c.fh, c.ow, c.oh);
        EXPECT_EQ(r.x, c.want.x) << c.fw << "x" << c.fh << " in " << c.ow << "x" << c.oh;
        EXPECT_EQ(r.y, c.want.y) << c.fw << "x" << c.fh << " in " << c.ow << "x" << c.oh;
        EXPECT_EQ(r.width, c.want.width) << c.fw << "x" << c.fh << " in " << c.ow << "x" << c.oh;
        EXPECT_EQ(r.height, c.want.height) << c.fw << "x" << c.fh << " in " << c.ow << "x" << c.oh;
    }
    frameshapewide = 4;
    frameshapehigh = 3;
    aspectcorrection = 1;
}

struct WindowCase {
    int32_t shapewide;
    uint8_t correct;
    int32_t fw, fh, dw, dh;
    WindowSize want;
};

TEST(FitFrame, WindowIsTheLargestWholeMultipleInFourFifthsOfTheDesktop) {
    const WindowCase cases[] = {
        {4, 1, 320, 200, 2560, 1600, {1600, 1200}},  // room 2048x1280: 320x240 five times
        {4, 0, 320, 200, 2560, 1600, {1920, 1200}},  // square pixels: six times
        {4, 1, 360, 200, 2560, 1600, {1440, 1080}},  // 360x270 four times
        {4, 1, 640, 480, 1280, 1024, {640, 480}},    // 1024x819 holds one
        {0, 1, 1920, 1080, 2560, 1440, {1920, 1080}},
        {0, 1, 2560, 1440, 1920, 1080, {2560, 1440}}, // larger than the desktop: its own size
        {0, 1, 640, 360, 3840, 2160, {2560, 1440}},
    };
    for (const WindowCase &c : cases) {
        frameshapewide = c.shapewide;
        frameshapehigh = c.shapewide ? 3 : 0;
        aspectcorrection = c.correct;
        WindowSize w = windowsizefor(c.fw, c.fh, c.dw, c.dh);
        EXPECT_EQ(w.width, c.want.width) << c.fw << "x" << c.fh << " on " << c.dw << "x" << c.dh;
        EXPECT_EQ(w.height, c.want.height) << c.fw << "x" << c.fh << " on " << c.dw << "x" << c.dh;
    }
    frameshapewide = 4;
    frameshapehigh = 3;
    aspectcorrection = 1;
}

// Every width, with and without a tail shorter than eight, and rows read
// and written at their own pitches.
TEST(FrameCopy, EveryPixelThroughItsColourWord) {
    uint32_t colour[256];
    for (uint32_t i = 0; i < 256; i++) colour[i] = 0x01000000u * (255 - i) + i * 0x010101u;
    for (int32_t width : {1, 7, 8, 9, 23, 64}) {
        const int32_t height = 3, pitch = width + 5, outpitch = (width + 3) * 4;
        std::vector<uint8_t> frame(size_t(pitch) * height);
        for (size_t i = 0; i < frame.size(); i++) frame[i] = uint8_t(i * 37 + 11);
        std::vector<uint8_t> out(size_t(outpitch) * height, 0xEE);
        convertframe(frame.data(), width, height, pitch, colour, out.data(), outpitch);
        for (int32_t y = 0; y < height; y++) {
            for (int32_t x = 0; x < width; x++) {
                uint32_t got;
                std::memcpy(&got, &out[size_t(y) * outpitch + size_t(x) * 4], 4);
                EXPECT_EQ(got, colour[frame[size_t(y) * pitch + x]]) << width << " wide at " << x << "," << y;
            }
            // Nothing past the row's last pixel is written.
            EXPECT_EQ(out[size_t(y) * outpitch + size_t(width) * 4], 0xEE) << width;
        }
    }
}

}  // namespace
