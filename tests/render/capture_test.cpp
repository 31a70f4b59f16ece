// Screen captures decode back to the frame and the palette.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "../support/testfiles.h"
#include "platform.h"
#include "render.h"
#include "scene.h"

namespace {

using testfiles::readbytes;

// Joins two bytes, low one first: 0x40 and 1 give 64 + 256 = 320.
int read16(const std::vector<uint8_t> &b, size_t at) { return b[at] | b[at + 1] << 8; }

TEST(Capture, HeaderColourMapAndRowsDecodeToTheFrame) {
    scene::reset();
    const auto dir = std::filesystem::temp_directory_path() / "tessel_render_capture";
    // Files left by an earlier run would satisfy the existence checks below, so the folder starts
    // empty.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const int32_t w = 320, h = 200, pitch = 328;
    scene::Frame f(w, h, pitch);
    // Each row has 8 bytes beyond the visible 320, filled with 0xAB. A capture that copied by
    // width and ignored the pitch would drift by 8 bytes a row and fail the comparison.
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < pitch; x++) f.bytes[size_t(y * pitch + x)] = uint8_t(x < w ? (x * 3 + y * 7) & 255 : 0xAB);
    uint8_t entries[256 * 4];
    // Palette parts range from 0 to 63, and the three follow different patterns so that swapped
    // channels show up. The file holds them shifted left by two, so 63 is stored as 252.
    for (int i = 0; i < 256; i++) {
        entries[i * 4] = uint8_t(i & 63);
        entries[i * 4 + 1] = uint8_t((i >> 1) & 63);
        entries[i * 4 + 2] = uint8_t((i >> 2) & 63);
        entries[i * 4 + 3] = 0;
    }
    ASSERT_EQ(applypalette(0, 256, entries), 0);
    capturecount = 0;
    const std::string name = (dir / "captxxxx.tga").string();
    ASSERT_EQ(capturescreen(name.c_str(), 0), 0);
    ASSERT_EQ(capturescreen(name.c_str(), 1), 0);
    EXPECT_EQ(capturecount, 2);
    EXPECT_TRUE(std::filesystem::exists(dir / "capt0001.tga"));
    const std::vector<uint8_t> b = readbytes(dir / "capt0000.tga");
    // An 18-byte header, 256 colours of 3 bytes and one byte a pixel: 18 + 768 + 64000 = 64786.
    ASSERT_EQ(b.size(), size_t(18 + 768 + w * h));
    const uint8_t header[18] = {0, 1, 1, 0, 0, 0, 1, 24, 0, 0, 0, 0, 0x40, 1, 200, 0, 8, 0};
    for (int i = 0; i < 18; i++) EXPECT_EQ(b[size_t(i)], header[i]) << i;
    EXPECT_EQ(read16(b, 12), w);
    EXPECT_EQ(read16(b, 14), h);
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++) ASSERT_EQ(b[size_t(18 + i * 3 + c)], entries[i * 4 + c] << 2) << i;
    // Rows are stored bottom first, after the 786 bytes of header and colours: the frame's last
    // row sits at 786 and its top row at 786 + 199 * 320 = 64466.
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) ASSERT_EQ(b[size_t(786 + (h - 1 - y) * w + x)], f.at(x, y));

    capturecount = 1234;
    ASSERT_EQ(capturescreen(name.c_str(), 0), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "capt1234.tga"));
    // A file that cannot be created fails and keeps the number.
    const std::string missing = (dir / "no" / "such" / "captxxxx.tga").string();
    EXPECT_EQ(capturescreen(missing.c_str(), 0), -1);
    // Two characters before the extension leave no room for the four digits, so this name is
    // refused as well.
    EXPECT_EQ(capturescreen("xx.tga", 0), -1);
    EXPECT_EQ(capturecount, 1235);
    std::filesystem::remove_all(dir);
}

} // namespace
