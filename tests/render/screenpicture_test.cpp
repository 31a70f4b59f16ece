// Screen pictures: placement, clipping to the rectangle and the view
// window, transparency, mirroring, rotation and translucency.
#include <gtest/gtest.h>

#include <vector>

#include "inner.h"
#include "render.h"
#include "scene.h"
#include "screenpicture.h"
#include "tables.h"
#include "tiles.h"

namespace {

constexpr int16_t PICTURE = 200;  // 9 x 9, texel (x, y) has colour 1 + 9x + y
constexpr int16_t HOLED = 201;    // 4 x 4, colour 255 on the diagonal, else 7
constexpr int16_t WIDE = 202;     // 5 x 3, texel (x, y) has colour 100 + 3x + y


class ScreenPicture : public ::testing::Test {
protected:
    scene::Frame frame{320, 200, 336};

    void SetUp() override {
        scene::reset();
        scene::painttile(PICTURE, 9, 9, [](int x, int y) { return uint8_t(1 + 9 * x + y); });
        scene::painttile(HOLED, 4, 4, [](int x, int y) { return uint8_t(x == y ? 255 : 7); });
        scene::painttile(WIDE, 5, 3, [](int x, int y) { return uint8_t(100 + 3 * x + y); });
        setrendertarget(frame.bytes.data(), 320, 200, 336);
        setviewaspect(65536, 65536);
        setviewwindow(0, 0, 319, 199);
    }
    void TearDown() override { setrendertarget(nullptr, 0, 0, 0); }

    // The pixels that changed, as a picture of their bounding box
    // (column-major like a tile); empty when none did.
    struct Drawn {
        int x0 = 0, y0 = 0, w = 0, h = 0;
        std::vector<uint8_t> pixels;
        uint8_t at(int x, int y) const { return pixels[size_t(x * h + y)]; }
    };
    Drawn drawn() const {
        int x0 = 320, y0 = 200, x1 = -1, y1 = -1;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++)
                if (frame.at(x, y) != scene::SENTINEL) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        Drawn d;
        if (x1 < 0) return d;
        d.x0 = x0, d.y0 = y0, d.w = x1 - x0 + 1, d.h = y1 - y0 + 1;
        for (int x = x0; x <= x1; x++)
            for (int y = y0; y <= y1; y++) d.pixels.push_back(frame.at(x, y));
        return d;
    }
    bool untouchedoutside(int x0, int y0, int x1, int y1) const {
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++)
                if ((x < x0 || x > x1 || y < y0 || y > y1) && frame.at(x, y) != scene::SENTINEL) return false;
        return true;
    }
};

// In the virtual screen over the whole screen, position (160, 100) is the
// screen's centre: a 9 x 9 picture centred there covers 156..164 by 96..104
// (its centre at 160.5, 100.5, its texel (4, 4) on pixel (160, 100)).
TEST_F(ScreenPicture, CentredOnTheVirtualScreensCentre) {
    drawscreenpicture(160 << 16, 100 << 16, 65536, 0, PICTURE, 0, 0, PICVIRTUAL | PICUNCLIPPED, 0, 0, 319, 199);
    Drawn d = drawn();
    ASSERT_EQ(d.x0, 156);
    ASSERT_EQ(d.y0, 96);
    ASSERT_EQ(d.w, 9);
    ASSERT_EQ(d.h, 9);
    for (int x = 0; x < 9; x++)
        for (int y = 0; y < 9; y++) EXPECT_EQ(d.at(x, y), 1 + 9 * x + y) << x << "," << y;
}

TEST_F(ScreenPicture, NothingForATinyScaleAnEmptyRectangleOrAnEmptyTile) {
    struct Case {
        const char *name;
        int32_t scale;
        int16_t tile;
        int32_t cx1, cy1, cx2, cy2;
    };
    tilewidth[WIDE + 1] = 0;
    const Case cases[] = {
        {"scale 16", 16, PICTURE, 0, 0, 319, 199},
        {"scale 0", 0, PICTURE, 0, 0, 319, 199},
        {"rectangle right before left", 65536, PICTURE, 100, 0, 99, 199},
        {"rectangle bottom above top", 65536, PICTURE, 0, 100, 319, 99},
        {"tile of width 0", 65536, WIDE + 1, 0, 0, 319, 199},
        {"tile outside the range", 65536, -1, 0, 0, 319, 199},
    };
    for (const Case &c : cases) {
        drawscreenpicture(100 << 16, 100 << 16, c.scale, 0, c.tile, 0, 0, PICTOPLEFT | PICUNCLIPPED, c.cx1, c.cy1,
                          c.cx2, c.cy2);
        EXPECT_EQ(drawn().w, 0) << c.name;
    }
}

// A picture four times larger than the screen, clipped to a rectangle, and
// without the unclipped flag also to a smaller view window.
TEST_F(ScreenPicture, HeldToTheRectangleAndTheViewWindow) {
    drawscreenpicture(0, 0, 80 << 16, 0, PICTURE, 0, 0, PICTOPLEFT | PICUNCLIPPED, 10, 20, 200, 150);
    EXPECT_TRUE(untouchedoutside(10, 20, 200, 150));
    EXPECT_NE(frame.at(10, 20), scene::SENTINEL);
    EXPECT_NE(frame.at(200, 150), scene::SENTINEL);

    std::fill(frame.bytes.begin(), frame.bytes.end(), scene::SENTINEL);
    setviewwindow(40, 30, 119, 89);
    drawscreenpicture(0, 0, 80 << 16, 0, PICTURE, 0, 0, PICTOPLEFT, 0, 0, 319, 199);
    EXPECT_TRUE(untouchedoutside(40, 30, 119, 89));
    EXPECT_NE(frame.at(40, 30), scene::SENTINEL);
    EXPECT_NE(frame.at(119, 89), scene::SENTINEL);
}

TEST_F(ScreenPicture, PicturesPastTheScreenEdgesStayInsideTheFrame) {
    for (int32_t x : {-4000, -5, 315, 4000})
        for (int32_t y : {-4000, -5, 195, 4000})
            drawscreenpicture(x << 16, y << 16, 3 << 16, int16_t((x + y) & 2047), PICTURE, 0, 0, PICUNCLIPPED,
                              -100000, -100000, 100000, 100000);
    // The frame's pitch is wider than the screen: those bytes stay.
    for (int y = 0; y < 200; y++)
        for (int x = 320; x < 336; x++) ASSERT_EQ(frame.bytes[size_t(y * 336 + x)], scene::SENTINEL);
}

TEST_F(ScreenPicture, ColourTwoFiftyFiveIsTransparentUnlessOpaque) {
    drawscreenpicture(10 << 16, 10 << 16, 65536, 0, HOLED, 0, 0, PICTOPLEFT | PICUNCLIPPED, 0, 0, 319, 199);
    drawscreenpicture(20 << 16, 10 << 16, 65536, 0, HOLED, 0, 0, PICTOPLEFT | PICUNCLIPPED | PICOPAQUE, 0, 0, 319,
                      199);
    for (int x = 0; x < 4; x++)
        for (int y = 0; y < 4; y++) {
            EXPECT_EQ(frame.at(10 + x, 10 + y), x == y ? scene::SENTINEL : 7);
            EXPECT_EQ(frame.at(20 + x, 10 + y), x == y ? 255 : 7);
        }
}

// The same picture mirrored, upside down (half a turn) and turned a quarter:
// each is the plain picture's pixels rearranged, placed where the corners
// fall. At scale 4 around (100, 100) with the 5 x 3 picture's origin at its
// centre (ox, oy) = (2, 1), mirrored oy = 3 - 1 = 2; corner 1 is at
// (sx - 4 (ox cos - oy sin), sy - 4 (ox sin + oy cos)), rows run along
// (cos, sin) and columns along (-sin, cos).
TEST_F(ScreenPicture, MirroredAndTurnedPicturesRearrangeThePixels) {
    struct Case {
        const char *name;
        int16_t angle;
        uint8_t flags;
        int w, h, x0, y0;
        int (*sourcex)(int x, int y);
        int (*sourcey)(int x, int y);
    };
    const Case cases[] = {
        {"plain", 0, 0, 5, 3, 100 - 4 * 2, 100 - 4 * 1, [](int x, int) { return x; }, [](int, int y) { return y; }},
        {"mirrored vertically", 0, PICFLIPY, 5, 3, 100 - 4 * 2, 100 - 4 * 2, [](int x, int) { return x; },
         [](int, int y) { return 2 - y; }},
        // cos -1: corner 1 at (108, 104), the picture reaches back 20 and 12.
        {"half a turn", 1024, 0, 5, 3, 108 - 20, 104 - 12, [](int x, int) { return 4 - x; },
         [](int, int y) { return 2 - y; }},
        // sin 1: corner 1 at (104, 92), rows run down, columns to the left.
        {"a quarter turn", 512, 0, 3, 5, 104 - 12, 92, [](int, int y) { return y; }, [](int x, int) { return 2 - x; }},
    };
    for (const Case &c : cases) {
        std::fill(frame.bytes.begin(), frame.bytes.end(), scene::SENTINEL);
        drawscreenpicture(100 << 16, 100 << 16, 4 << 16, c.angle, WIDE, 0, 0, PICUNCLIPPED | c.flags, 0, 0, 319, 199);
        Drawn d = drawn();
        ASSERT_EQ(d.w, 4 * c.w) << c.name;
        ASSERT_EQ(d.h, 4 * c.h) << c.name;
        EXPECT_EQ(d.x0, c.x0) << c.name;
        EXPECT_EQ(d.y0, c.y0) << c.name;
        for (int x = 0; x < d.w; x++)
            for (int y = 0; y < d.h; y++) {
                int sx = c.sourcex(x / 4, y / 4), sy = c.sourcey(x / 4, y / 4);
                ASSERT_EQ(d.at(x, y), 100 + 3 * sx + sy) << c.name << " at " << x << "," << y;
            }
    }
}

TEST_F(ScreenPicture, ShadeRowsComeFromTheRemapTable) {
    scene::reset(4);
    scene::painttile(PICTURE, 9, 9, [](int x, int y) { return uint8_t(1 + 9 * x + y); });
    for (int8_t shade : {int8_t(-3), int8_t(2), int8_t(100)}) {
        drawscreenpicture(0, 0, 65536, 0, PICTURE, shade, 0, PICTOPLEFT | PICUNCLIPPED, 0, 0, 319, 199);
        const int level = shade < 0 ? 0 : shade > 3 ? 3 : shade;
        EXPECT_EQ(frame.at(2, 3), remaptables[0][256 * level + 1 + 9 * 2 + 3]) << int(shade);
    }
}

// Translucent pictures blend through the table, in either row order.
TEST_F(ScreenPicture, TranslucencyInBothOrders) {
    uint8_t *const kept = blendtable;
    std::vector<uint8_t> table(65536);
    for (int row = 0; row < 256; row++)
        for (int col = 0; col < 256; col++) table[size_t(row * 256 + col)] = uint8_t(row * 3 + col);
    blendtable = table.data();
    setblendtable(blendtable);
    const uint8_t under = scene::SENTINEL, texel = 1 + 9 * 2 + 3;
    drawscreenpicture(0, 0, 65536, 0, PICTURE, 0, 0, PICTOPLEFT | PICUNCLIPPED | PICTRANSLUCENT, 0, 0, 319, 199);
    EXPECT_EQ(frame.at(2, 3), uint8_t(under * 3 + texel)) << "the destination picks the row";
    drawscreenpicture(20 << 16, 0, 65536, 0, PICTURE, 0, 0, PICTOPLEFT | PICUNCLIPPED | PICTRANSLUCENT | PICSOURCEBLEND,
                      0, 0, 319, 199);
    EXPECT_EQ(frame.at(22, 3), uint8_t(texel * 3 + under)) << "the source picks the row";
    EXPECT_EQ(blendorder(), 0) << "the view's own order is kept";
    blendtable = kept;
    setblendtable(kept);
}

}  // namespace

namespace {

// Where a picture lands, as its bounding box and its pixels row by row.
struct Footprint {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    std::vector<uint8_t> pixels;
};
Footprint footprint(const scene::Frame &f, int shift) {
    Footprint p;
    for (int y = 0; y < f.height; y++)
        for (int x = 0; x < f.width; x++)
            if (f.at(x, y) != scene::SENTINEL) {
                p.x0 = std::min(p.x0, x - shift), p.y0 = std::min(p.y0, y);
                p.x1 = std::max(p.x1, x - shift), p.y1 = std::max(p.y1, y);
            }
    for (int y = p.y0; y <= p.y1; y++)
        for (int x = p.x0; x <= p.x1; x++) p.pixels.push_back(f.at(x + shift, y));
    return p;
}

// A 1920x1080 view of square pixels, widened to see further to the sides,
// shows the virtual screen as a 1440x1080 screen does, 240 columns in: the
// same place, size and pixels, never stretched across the whole width.
TEST_F(ScreenPicture, AWidenedViewKeepsTheVirtualScreenOnItsFourByThreePart) {
    for (uint8_t flags : {uint8_t(PICVIRTUAL), uint8_t(PICVIRTUAL | PICUNCLIPPED)}) {
        Footprint seen[2];
        for (int wide = 0; wide < 2; wide++) {
            const int32_t w = wide ? 1920 : 1440, h = 1080;
            scene::Frame big{w, h, w};
            setrendertarget(big.bytes.data(), w, h, w);
            setviewwindow(0, 0, w - 1, h - 1);
            // 1.2: square pixels; the spread that makes 16:9 see as high as 4:3.
            setviewaspect(wide ? int32_t((int64_t(1920) * 3 << 16) / (1080 * 4)) : 65536, 78643);
            drawscreenpicture(160 << 16, 150 << 16, 65536, 0, PICTURE, 0, 0, flags, 0, 0, w - 1, h - 1);
            seen[wide] = footprint(big, wide ? 240 : 0);
        }
        ASSERT_GE(seen[0].x1, seen[0].x0) << int(flags);
        EXPECT_EQ(seen[1].x0, seen[0].x0) << int(flags);
        EXPECT_EQ(seen[1].x1, seen[0].x1) << int(flags);
        EXPECT_EQ(seen[1].y0, seen[0].y0) << int(flags);
        EXPECT_EQ(seen[1].y1, seen[0].y1) << int(flags);
        EXPECT_EQ(seen[1].pixels, seen[0].pixels) << int(flags);
    }
}

}  // namespace
