// Long decoder blocks: a mono stream whose long block is 8192 samples can
// hand back 4096 samples at once, which must fit the stream's buffers.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "sound/music.h"
#include "oggsynth.h"

namespace {

// The checksum of an Ogg page: CRC-32 with polynomial 0x04c11db7, not
// reflected, over the page with its own checksum field zeroed.
uint32_t pagechecksum(const std::vector<uint8_t> &page) {
    uint32_t crc = 0;
    for (uint8_t byte : page) {
        crc ^= uint32_t(byte) << 24;
        for (int bit = 0; bit < 8; bit++) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

TEST(MusicBlocks, AnEightThousandSampleBlockStaysInsideTheBuffers) {
    std::vector<uint8_t> song;
    if (!oggsynth::encode(44100, 44100, [](int32_t i) { return 0.5 * std::sin(i * 0.05); }, song))
        GTEST_SKIP() << "no encoder library at run time";
    // The first page holds only the identification header: 27 bytes of page
    // header, one lacing byte, then the packet, whose block-size byte is at 56.
    ASSERT_GT(song.size(), 58u);
    ASSERT_EQ(song[26], 1);
    const size_t pagelength = 28 + size_t(song[27]);
    song[56] = uint8_t((song[56] & 0x0f) | (13 << 4));
    std::vector<uint8_t> page(song.begin(), song.begin() + long(pagelength));
    page[22] = page[23] = page[24] = page[25] = 0;
    const uint32_t crc = pagechecksum(page);
    for (int i = 0; i < 4; i++) song[size_t(22 + i)] = uint8_t(crc >> (8 * i));

    MusicStream stream;
    const char *reason = nullptr;
    ASSERT_TRUE(stream.open(song, 44100, &reason)) << reason;
    std::vector<int32_t> stereo(size_t(44100) * 2, 0);
    stream.add(stereo.data(), 44100);
    bool heard = false;
    for (int32_t v : stereo) heard = heard || v != 0;
    EXPECT_TRUE(heard);
}

// Chained streams: each link is a logical stream of its own serial number.
TEST(MusicLinks, AChainOfMoreThanSixteenLinksIsRefused) {
    std::vector<uint8_t> song;
    for (int link = 0; link < 16; link++)
        if (!oggsynth::encode(8000, 800, [](int32_t i) { return 0.5 * std::sin(i * 0.05); }, song, link + 1))
            GTEST_SKIP() << "no encoder library at run time";
    MusicStream stream;
    const char *reason = nullptr;
    ASSERT_TRUE(stream.open(song, 44100, &reason)) << reason;
    EXPECT_EQ(stream.sourceframes(), 16 * 800);
    oggsynth::encode(8000, 800, [](int32_t i) { return 0.5 * std::sin(i * 0.05); }, song, 17);
    EXPECT_FALSE(stream.open(song, 44100, &reason));
    EXPECT_STREQ(reason, "more than 16 chained streams");
    EXPECT_FALSE(stream.isopen());
}

}  // namespace
