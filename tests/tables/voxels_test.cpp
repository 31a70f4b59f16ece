#include <gtest/gtest.h>

#include "scratchfiles.h"
#include "tiles.h"

namespace {

// A level of sizex x 1 columns: column (0, 0) holds one slab of two
// voxels, the others are empty.
struct LevelShape {
    int sizex = 2;
    int slice0 = -1;    // slab data of slice 0 from offset 24; -1: right after the tables
    int columnend = 5;  // end of column (0, 0) within slice 0
    int slabheight = 2;
    int slice1 = -1;    // slab data of slice 1 from offset 24; -1: right after slice 0's
};

std::vector<uint8_t> level(const LevelShape &s = {}) {
    int slice0 = s.slice0 >= 0 ? s.slice0 : 4 + 4 * s.sizex + 4 * s.sizex;
    Bytes d;
    d.s32(s.sizex).s32(1).s32(0).s32(256).s32(128).s32(512);
    for (int x = 0; x <= s.sizex; x++) d.s32(x == 0 ? slice0 : x == 1 && s.slice1 >= 0 ? s.slice1 : slice0 + 5);
    for (int x = 0; x < s.sizex; x++) d.s16(0).s16(x == 0 ? s.columnend : 0);
    d.u8(10).u8(s.slabheight).u8(0x3f).u8(5).u8(6);
    return d.b;
}

std::vector<uint8_t> model(const std::vector<std::vector<uint8_t>> &levels) {
    Bytes f;
    for (const auto &l : levels) f.s32(int64_t(l.size())).append(l);
    return f.fill(768, 1).b;
}

class Voxels : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(loadpics("tiles000.art", 262144), 0); }
    void TearDown() override { resettiles(); }
    ScratchDir scratch;
};

TEST_F(Voxels, LoadsEveryLevelIntoTheCache) {
    std::vector<uint8_t> coarse = level({.sizex = 1});
    writefile("voxel000.qvx", model({level(), coarse}));
    ASSERT_EQ(loadvoxelmodel(0, "voxel000.qvx"), 0);
    ASSERT_NE(voxeldata[0][0], nullptr);
    EXPECT_EQ(voxelbytes[0][0], int32_t(level().size()));
    std::vector<uint8_t> fine = level();
    EXPECT_TRUE(std::equal(fine.begin(), fine.end(), voxeldata[0][0]));
    ASSERT_NE(voxeldata[0][1], nullptr);
    EXPECT_EQ(voxelbytes[0][1], int32_t(coarse.size()));
    EXPECT_EQ(voxeldata[0][2], nullptr);  // the file holds two levels
    EXPECT_EQ(voxellock[0][0], 200);
    EXPECT_EQ(loadvoxelmodel(1, "voxel001.qvx"), -1);  // missing
    EXPECT_EQ(loadvoxelmodel(VOXELMODELLIMIT, "voxel000.qvx"), -1);
}

std::vector<uint8_t> padded(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size, 7);
    return bytes;
}

TEST_F(Voxels, BytesNoTableReachesAreNotKept) {
    writefile("voxel000.qvx", model({padded(level(), 200000)}));
    ASSERT_EQ(loadvoxelmodel(0, "voxel000.qvx"), 0);
    EXPECT_EQ(voxelbytes[0][0], int32_t(level().size()));
    std::vector<uint8_t> fine = level();
    EXPECT_TRUE(std::equal(fine.begin(), fine.end(), voxeldata[0][0]));
    // The rest of the cache is still there for tiles.
    EXPECT_NE(makepermanenttile(34, 256, 256), nullptr);
}

// A level whose empty slice 1 starts `reach` bytes into it, so its tables
// reach that far.
std::vector<uint8_t> reaching(int reach) { return padded(level({.slice1 = reach - 24}), size_t(reach)); }

TEST_F(Voxels, AModelThatLeavesTheCacheTooLittleRoomIsRefused) {
    // Beside never-evicted blocks a quarter of the cache stays (no tile
    // file is larger); the fixture's cache holds 262144 bytes.
    const int limit = 262144 - 262144 / 4;
    writefile("voxel000.qvx", model({reaching(limit)}));
    writefile("voxel001.qvx", model({reaching(limit - 4000), reaching(4000)}));
    writefile("voxel002.qvx", model({reaching(limit + 1)}));
    writefile("voxel003.qvx", model({reaching(64)}));
    ASSERT_EQ(loadvoxelmodel(0, "voxel000.qvx"), 0);
    EXPECT_EQ(voxelbytes[0][0], limit);
    // The model's own levels make room for the ones that replace them.
    ASSERT_EQ(loadvoxelmodel(0, "voxel001.qvx"), 0);
    EXPECT_EQ(voxelbytes[0][1], 4000);
    const uint8_t *kept = voxeldata[0][0];
    struct Refusal {
        int index;
        const char *file;
    };
    for (Refusal r : {Refusal{0, "voxel002.qvx"}, Refusal{1, "voxel003.qvx"}}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(loadvoxelmodel(r.index, r.file), -1) << r.file;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("leaving less than the 65536 it needs to run"), std::string::npos) << out;
    }
    EXPECT_EQ(voxeldata[0][0], kept);
    EXPECT_EQ(voxelbytes[0][1], 4000);
    EXPECT_EQ(voxeldata[1][0], nullptr);
    EXPECT_NE(makepermanenttile(34, 256, 256), nullptr);
}

struct Damage {
    const char *what;
    std::vector<uint8_t> file;
    const char *message;
};

TEST_F(Voxels, DamagedModelsAreRefusedWhole) {
    writefile("voxel000.qvx", model({level()}));
    ASSERT_EQ(loadvoxelmodel(3, "voxel000.qvx"), 0);
    const uint8_t *before = voxeldata[3][0];

    std::vector<uint8_t> whole = level();
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + 30);
    Bytes toolong;
    toolong.s32(1000).append(level()).fill(768, 0);
    Bytes huge;  // column counts whose table sizes overflow 64 bits when multiplied
    huge.s32(0x7fffffff).s32(0x7fffffff).fill(16, 0);
    Bytes negative;
    negative.s32(-4).append(level()).fill(768, 0);
    const Damage cases[] = {
        {"count past the file", toolong.b, "more than the file holds"},
        {"negative count", negative.b, "more than the file holds"},
        {"no palette room", std::vector<uint8_t>(700, 0), "too short"},
        {"no columns", model({level({.sizex = 0})}), "no voxel columns"},
        {"column counts beyond any file", model({huge.b}), "too short for its column tables"},
        {"tables past the data", model({cut}),
         "too short for its column tables"},
        {"slice outside", model({level({.slice0 = 4000})}), "slice outside"},
        {"column outside", model({level({.columnend = 300})}), "column outside"},
        {"column backwards", model({level({.columnend = -1})}), "column outside"},
        {"empty slab", model({level({.slabheight = 0})}), "damaged run"},
        {"slab past its column", model({level({.columnend = 4})}), "damaged run"},
        {"second level damaged", model({level(), level({.slabheight = 9})}), "level 1"},
    };
    for (const Damage &c : cases) {
        writefile("voxel009.qvx", c.file);
        testing::internal::CaptureStdout();
        EXPECT_EQ(loadvoxelmodel(3, "voxel009.qvx"), -1) << c.what;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
        EXPECT_EQ(voxeldata[3][0], before) << c.what;
        EXPECT_EQ(voxeldata[3][1], nullptr) << c.what;
    }
}

} // namespace
