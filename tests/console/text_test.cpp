// Text in the two fonts drawn into the frame, with and without background,
// and kept inside the frame.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "render.h"
#include "tables.h"
#include "text.h"
#include "console.h"

namespace {

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A pitch wider than the frame, so a write past a row's end shows.
        frame.assign(PITCH * 200, 7);
        ASSERT_EQ(setrendertarget(frame.data(), 320, 200, PITCH), 0);
        std::memset(bigfont, 0, sizeof bigfont);
        std::memset(smallfont, 0, sizeof smallfont);
        // 'A': a left column and a top row; the small font keeps bits 6..3.
        for (int j = 0; j < 8; j++) bigfont[8 * 'A' + j] = 0x80;
        bigfont[8 * 'A'] = 0xFF;
        for (int j = 0; j < 8; j++) smallfont[8 * 'A' + j] = 0x40;
        smallfont[8 * 'A'] = 0x78;
    }
    void TearDown() override { setrendertarget(nullptr, 0, 0, 0); }
    uint8_t at(int32_t x, int32_t y) { return frame[size_t(y * PITCH + x)]; }
    static constexpr int32_t PITCH = 328;
    std::vector<uint8_t> frame;
    // The 10 x 10 area from (x, y) as rows of '#' (colour), '.' (background), ' ' (untouched).
    std::string area(int32_t x, int32_t y, int32_t w = 10, int32_t h = 9) {
        std::string s;
        for (int32_t j = 0; j < h; j++) {
            for (int32_t i = 0; i < w; i++) {
                uint8_t p = at(x + i, y + j);
                s += p == 31 ? '#' : p == 0 ? '.' : ' ';
            }
            s += '\n';
        }
        return s;
    }
};

TEST_F(TextTest, BigFontWithoutBackgroundSetsOnlyGlyphPixels) {
    printscreentext(10, 20, 31, -1, "A", FONTBIG);
    EXPECT_EQ(area(10, 20),
              "########  \n#         \n#         \n#         \n#         \n#         \n#         \n#         \n"
              "          \n");
}

TEST_F(TextTest, BackgroundZeroFillsTheCell) {
    printscreentext(10, 20, 31, 0, "A", FONTBIG);
    EXPECT_EQ(area(10, 20, 10, 2), "########  \n#.......  \n");
    printscreentext(40, 20, 31, 0, "A", FONTSMALL);
    // Four pixels from one left of the pen; the pen then moves on by 4.
    EXPECT_EQ(area(38, 20, 7, 2), " ####  \n #...  \n");
}

TEST_F(TextTest, CharactersAdvanceByTheirCellWidth) {
    printscreentext(0, 0, 31, -1, "AA", FONTBIG);
    EXPECT_EQ(at(8, 1), 31);
    printscreentext(100, 0, 31, -1, "AA", FONTSMALL);
    EXPECT_EQ(at(99, 1), 31);
    EXPECT_EQ(at(103, 1), 31);
}

TEST_F(TextTest, TextOffTheFrameAndHighCodesStayInBounds) {
    // Under the address sanitizer a write outside the frame would fail here.
    printscreentext(316, 196, 31, 0, "AAAA", FONTBIG);
    printscreentext(-20, -5, 31, 0, "AAAA", FONTSMALL);
    printscreentext(0, 100, 31, 0, "\xff\x80", FONTBIG);
    printscreentext(0, 100, 31, 0, "", FONTBIG);
    EXPECT_EQ(at(316, 196), 31);
    EXPECT_EQ(at(0, 100), 0);   // an empty cell for a code past the font
    EXPECT_EQ(at(16, 100), 7);  // and nothing after the text
    for (int32_t y = 0; y < 200; y++)
        for (int32_t x = 320; x < PITCH; x++) ASSERT_EQ(at(x, y), 7) << x << "," << y;
}

TEST_F(TextTest, PositionsAtTheEndsOfTheIntRangeClip) {
    // Under the undefined-behaviour sanitizer an overflowing pen fails here.
    printscreentext(INT32_MAX - 3, 0, 31, 0, "AAAA", FONTBIG);
    printscreentext(INT32_MIN, 0, 31, 0, "AAAA", FONTSMALL);
    printscreentext(0, INT32_MAX - 3, 31, 0, "A", FONTBIG);
    for (int32_t y = 0; y < 200; y++)
        for (int32_t x = 0; x < PITCH; x++) ASSERT_EQ(at(x, y), 7) << x << "," << y;
    // A small glyph whose pen stands just past the edge still shows its first column.
    printscreentext(320, 50, 31, 0, "A", FONTSMALL);
    EXPECT_EQ(at(319, 50), 31);
}

}  // namespace

namespace {

// The console's own drawing: the prompt in the 8 x 8 font at its cell.
TEST(ConsoleDrawing, TheDefaultRoutinesDrawThePromptAndLinesIntoTheFrame) {
    std::vector<uint8_t> frame(320 * 200, 7);
    ASSERT_EQ(setrendertarget(frame.data(), 320, 200, 320), 0);
    OSD_Reset();
    OSD_FitScreen(320, 200);  // 39 columns, row limit 23
    std::memset(bigfont, 0, sizeof bigfont);
    bigfont[8 * '>'] = 0x80;
    bigfont[8 * 'Z'] = 0x01;
    OSD_Write("Z\n");
    OSD_KeyEvent(69, 1);
    OSD_Render();
    const int32_t promptrow = 8 * 20 + 4;
    EXPECT_EQ(frame[promptrow * 320 + 8 * 2 + 4], 255);  // no palette loaded: entry 255
    EXPECT_EQ(frame[(8 * 18 + 4) * 320 + 4 + 7], 255);   // "Z" one row above the empty newest line
    EXPECT_EQ(frame[(8 * 19 + 4) * 320 + 4 + 7], 7);
    OSD_KeyEvent(69, 1);
    setrendertarget(nullptr, 0, 0, 0);
}

}  // namespace
