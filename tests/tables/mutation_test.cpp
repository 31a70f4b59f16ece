// Damaged files of every kind, made by overwriting bytes of good ones: the
// loaders must refuse or accept them without touching memory they do not own
// (the sanitizers watch every read and write).
#include <gtest/gtest.h>

#include "scratchfiles.h"
#include "tables.h"
#include "tiles.h"

namespace {

// Holds tiles 100 to 102 with widths 4, 0, 3 and heights 5, 7, 2. Tile 101 has no width and so no
// pixels, which leaves 4 * 5 + 3 * 2 = 26 pixel bytes at the end.
std::vector<uint8_t> goodtiles() {
    Bytes f;
    f.s32(1).s32(3).s32(100).s32(102);
    f.s16(4).s16(0).s16(3).s16(5).s16(7).s16(2);
    f.s32(0x00000043).s32(0).s32(0x000000c1);
    return f.fill(4 * 5 + 3 * 2, 9).b;
}

// One level of 53 bytes behind its length, then 768 zero bytes. The numbers 24, 29 and 29 fit
// offsets counted from their own start: 12 bytes of them and 12 of 16-bit values lead to 24, and
// the five bytes after that end at 29.
std::vector<uint8_t> goodvoxels() {
    Bytes level;
    level.s32(2).s32(2).s32(0).s32(0).s32(0).s32(0);
    level.s32(24).s32(29).s32(29);
    level.s16(0).s16(5).s16(5).s16(0).s16(0).s16(0);
    level.u8(1).u8(2).u8(63).u8(4).u8(4);
    Bytes f;
    f.s32(int64_t(level.size())).append(level.b);
    return f.fill(768, 0).b;
}

// The seed is carried from call to call, so rounds differ but a run can be repeated exactly. The
// same byte may be hit twice, and bytes must not be empty because its size is the divisor.
void mutate(std::vector<uint8_t> &bytes, uint32_t &seed, int changes) {
    for (int i = 0; i < changes; i++) {
        seed = seed * 27584621u + 1;
        size_t at = (seed >> 8) % bytes.size();
        seed = seed * 27584621u + 1;
        // Mostly extreme values: they are the ones that break bounds.
        static constexpr uint8_t values[] = {0, 1, 0x7f, 0x80, 0xff, 0xfe};
        bytes[at] = (seed >> 12) & 1 ? values[(seed >> 16) % 6] : uint8_t(seed >> 20);
    }
}

TEST(DamagedFiles, MutatedTileAndVoxelFiles) {
    ScratchDir scratch;
    writefile("tiles000.art", goodtiles());
    writefile("voxel000.qvx", goodvoxels());
    // The undamaged files must load first; otherwise the rounds below could pass by refusing
    // everything.
    ASSERT_EQ(loadpics("tiles000.art", 65536), 0);
    ASSERT_EQ(tilewidth[102], 3);
    ASSERT_EQ(loadvoxelmodel(0, "voxel000.qvx"), 0);
    uint32_t seed = 7;
    for (int round = 0; round < 300; round++) {
        std::vector<uint8_t> tiles = goodtiles(), voxels = goodvoxels();
        mutate(tiles, seed, 1 + round % 4);
        mutate(voxels, seed, 1 + round % 3);
        // Takes off at most size - 1 bytes, so at least one is left.
        if (round % 5 == 0) tiles.resize(tiles.size() - (seed >> 4) % tiles.size());
        writefile("tiles000.art", tiles);
        writefile("voxel000.qvx", voxels);
        testing::internal::CaptureStdout();
        // A refusal is a good outcome too. Voxels are tried only in rounds where the tile file was
        // accepted.
        if (loadpics("tiles000.art", 65536) == 0) {
            for (int t = 0; t < TILELIMIT; t++)
                if (tilewidth[t] > 0 && tileheight[t] > 0) {
                    // Fetching makes the damaged sizes count, because the pixels are now really
                    // read.
                    fetchtile(t);
                    ASSERT_NE(tilepixels[t], nullptr);
                    (void)tileframeoffset(t);
                }
            if (loadvoxelmodel(0, "voxel000.qvx") == 0) {
                // After a successful load a level has both data and a size, or neither.
                for (int l = 0; l < VOXELLEVELS; l++)
                    ASSERT_EQ(voxeldata[0][l] == nullptr, voxelbytes[0][l] == 0);
            }
        }
        testing::internal::GetCapturedStdout();
    }
    resettiles();
}

} // namespace
