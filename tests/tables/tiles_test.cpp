/*
 * Checks how numbered .art files become global tables of tile sizes, offsets and animation words,
 * and how pixels are then read into a shared cache on demand. The usual path is to write small
 * files built by tilefile, call loadpics to fill the tables, call fetchtile for single tiles, and
 * let holds compare the result with the pattern from pixelof. loadpics has to come before the
 * fetches, which rely on its tables to find a tile's file and offset. Later tests put fixed blocks
 * into the same cache and check what is evicted or refused.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "cache.h"
#include "game.h"
#include "platform.h"
#include "scratchfiles.h"
#include "tiles.h"

namespace {

struct TileShape {
    int width, height;
    int32_t anim;
};

// The remainder keeps values within 0..250, so a generated pixel is never 255, the value blittile
// treats as transparent. The tile number shifts the pattern: tile 10 starts at 310 % 251 = 59, so
// pixels read from another tile's place are noticed.
uint8_t pixelof(int tile, int i) { return uint8_t((tile * 31 + i * 7) % 251); }

// Lays out a 16-byte header (version, count, first tile, last tile), then all widths, all heights
// and all animation words, 8 bytes per tile in total, then the pixels in tile order. The last tile
// is derived from the list, so an empty list gives a last tile one below the first.
std::vector<uint8_t> tilefile(int first, const std::vector<TileShape> &tiles, int version = 1) {
    Bytes f;
    f.s32(version).s32(int(tiles.size())).s32(first).s32(first + int(tiles.size()) - 1);
    for (const TileShape &t : tiles) f.s16(t.width);
    for (const TileShape &t : tiles) f.s16(t.height);
    for (const TileShape &t : tiles) f.s32(t.anim);
    for (size_t k = 0; k < tiles.size(); k++)
        for (int i = 0; i < tiles[k].width * tiles[k].height; i++) f.u8(pixelof(first + int(k), i));
    return f.b;
}

// A tile without pixels does not hold. The pixel count comes from the loaded tables, so a wrong
// size there can also make the comparison fail.
bool holds(int tile) {
    if (!tilepixels[tile]) return false;
    for (int i = 0; i < tilewidth[tile] * tileheight[tile]; i++)
        if (tilepixels[tile][i] != pixelof(tile, i)) return false;
    return true;
}

class Tiles : public ::testing::Test {
protected:
    // The tile tables are globals, so without this reset the sizes and pixels of one test would
    // still be there in the next.
    void TearDown() override { resettiles(); }
    ScratchDir scratch;
    // Tiles 10..12 in file 000, 40..41 in file 001; file 003 after a gap.
    void writetwofiles() {
        // Tile 11 has no size and takes no pixel bytes, so tile 12 directly follows the 128 bytes
        // of tile 10. The four different bytes in the last animation word would expose a wrong
        // byte order.
        writefile("tiles000.art", tilefile(10, {{16, 8, 0}, {0, 0, 0}, {3, 5, 0x01020304}}));
        writefile("tiles001.art", tilefile(40, {{100, 2, 0}, {32767, 0, 0}}));
        writefile("tiles003.art", tilefile(50, {{4, 4, 0}}));
    }
};

TEST_F(Tiles, DirectoriesOfConsecutiveFiles) {
    writetwofiles();
    ASSERT_EQ(loadpics("tiles000.art", 65536), 0);
    // The search stops at the first missing number, so file 003 is not counted even though it
    // exists.
    EXPECT_EQ(tilefilecount, 2);
    EXPECT_EQ(tilewidth[10], 16);
    EXPECT_EQ(tileheight[12], 5);
    EXPECT_EQ(tileanim[12], 0x01020304);
    EXPECT_EQ(tilefileof[41], 1);
    EXPECT_EQ(tileoffset[10], 16 + 24);
    EXPECT_EQ(tileoffset[12], 16 + 24 + 128);
    EXPECT_EQ(tileoffset[40], 16 + 16);
    EXPECT_EQ(tilewidth[50], 0);  // behind the missing file 002
    EXPECT_EQ(tilecachebytes(), 65536);
    // Width logs (low nibble) and height logs (high nibble).
    EXPECT_EQ(tilesizelog[10], 4 | 3 << 4);
    // Logs round down: 3 gives 1, 5 gives 2, 100 gives 6 and 32767 gives 14. A size of 0 has no
    // log and is expected to give 1.
    EXPECT_EQ(tilesizelog[12], 1 | 2 << 4);
    EXPECT_EQ(tilesizelog[40], 6 | 1 << 4);
    EXPECT_EQ(tilesizelog[41], 14 | 1 << 4);
    EXPECT_EQ(tilesizelog[11], 1 | 1 << 4);
    EXPECT_EQ(sizelog(4), 2);
}

TEST_F(Tiles, NoTileFileAtAll) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(loadpics("t.art", 65536), -1);  // no room for the file number
    testing::internal::GetCapturedStdout();
    // A usable name with no file behind it is not an error: the load succeeds with zero files and
    // every tile checked here is empty.
    ASSERT_EQ(loadpics("tiles000.art", 65536), 0);
    EXPECT_EQ(tilefilecount, 0);
    EXPECT_EQ(tilewidth[0], 0);
    fetchtile(0);
    EXPECT_EQ(tilepixels[0], nullptr);
}

TEST_F(Tiles, FetchAcrossFilesAndAfterEviction) {
    writetwofiles();
    ASSERT_EQ(loadpics("tiles000.art", 65536), 0);
    for (int t : {10, 12, 40, 10}) fetchtile(t);
    EXPECT_TRUE(holds(10));
    EXPECT_TRUE(holds(12));
    EXPECT_TRUE(holds(40));
    EXPECT_EQ(tilelock[10], 199);
    fetchtile(11);  // width 0: nothing
    EXPECT_EQ(tilepixels[11], nullptr);

    // A block the size of the whole cache evicts every tile.
    void *hog = nullptr;
    // The lock of 1 is passed by address, as is hog. Eviction shows up as null in tilepixels
    // because the cache clears the owner's pointer.
    uint8_t hoglock = 1;
    allocache(&hog, tilecachebytes(), &hoglock);
    EXPECT_EQ(tilepixels[10], nullptr);
    EXPECT_EQ(tilepixels[40], nullptr);
    // Releases the block so that the tiles fetched next can use its space.
    uncache(hog);
    // The reverse order goes from file 001 back to file 000, and there from offset 168 back to 40,
    // so a fetch cannot depend on reading forward.
    for (int t : {40, 12, 10}) fetchtile(t);
    EXPECT_TRUE(holds(40));
    EXPECT_TRUE(holds(12));
    EXPECT_TRUE(holds(10));
}

TEST_F(Tiles, FetchingKeepsTheGameClockSampled) {
    writetwofiles();
    ASSERT_EQ(loadpics("tiles000.art", 65536), 0);
    // The game's hook samples one tick's controls per 3 clock units due.
    resetgamestate();
    // With the clock at 300 and 3 units per tick, 100 ticks are due, and a single fetch has to
    // sample at least one of them.
    readytosend = 1;
    engineclock = 300;
    fetchtile(40);
    EXPECT_GT(sendclock, 0);
    resetgamestate();
    engineclock = 0;
}

TEST_F(Tiles, VanishedFileGivesBlankPixels) {
    writetwofiles();
    ASSERT_EQ(loadpics("tiles000.art", 65536), 0);
    // The directories are already in memory, so the loss is only noticed when fetchtile needs the
    // pixels.
    std::remove("tiles001.art");
    writefile("tiles000.art", std::vector<uint8_t>(50, 7));  // shrunk under us
    testing::internal::CaptureStdout();
    fetchtile(40);
    fetchtile(10);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("cannot open tiles001.art"), std::string::npos);
    ASSERT_NE(tilepixels[40], nullptr);
    ASSERT_NE(tilepixels[10], nullptr);
    EXPECT_EQ(tilepixels[40][199], 0);
    // Tile 10 starts at byte 40; bytes from 50 on are gone.
    EXPECT_EQ(tilepixels[10][9], 7);
    // Bytes 40 to 49 supply pixels 0 to 9. The other 118 must be zero and not leftovers from
    // earlier use of the cache block.
    EXPECT_EQ(tilepixels[10][10], 0);
    EXPECT_EQ(tilepixels[10][127], 0);
}

struct Damage {
    const char *what;
    std::vector<uint8_t> file;
    const char *message;
};

TEST_F(Tiles, DamagedDirectoriesAreRefused) {
    std::vector<uint8_t> good = tilefile(10, {{2, 2, 0}, {3, 3, 0}});
    std::vector<uint8_t> shortpixels(good.begin(), good.end() - 1);
    std::vector<uint8_t> shortdirectory(good.begin(), good.begin() + 20);
    // Two tiles from 9215 would end at 9216, and an empty list from 10 ends at 9. The 20-byte file
    // has its whole header but only 4 of the 16 directory bytes.
    const Damage cases[] = {
        {"range above the limit", tilefile(9215, {{1, 1, 0}, {1, 1, 0}}), "outside 0..9215"},
        {"negative first tile", tilefile(-1, {{1, 1, 0}}), "outside 0..9215"},
        {"last before first", tilefile(10, {}), "outside 0..9215"},
        {"negative width", tilefile(10, {{-2, 2, 0}}), "negative size"},
        {"negative height", tilefile(10, {{2, -2, 0}}), "negative size"},
        {"pixels past the end", shortpixels, "run past the end"},
        {"directory past the end", shortdirectory, "too short for the directory"},
        {"header past the end", std::vector<uint8_t>(good.begin(), good.begin() + 10), "too short for its header"},
    };
    for (const Damage &c : cases) {
        writefile("tiles000.art", c.file);
        writefile("tiles001.art", tilefile(30, {{2, 3, 0}}));
        testing::internal::CaptureStdout();
        EXPECT_EQ(loadpics("tiles000.art", 65536), 0) << c.what;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
        // The widths are combined with OR, so one nonzero width among the three fails the check.
        EXPECT_EQ(tilewidth[10] | tilewidth[9215] | tilewidth[0], 0) << c.what;
        // The next file keeps its number and loads.
        fetchtile(30);
        EXPECT_TRUE(holds(30)) << c.what;
    }
}

TEST_F(Tiles, WrongVersionFailsTheLoad) {
    writefile("tiles000.art", tilefile(10, {{2, 2, 0}}, 2));
    testing::internal::CaptureStdout();
    // Unlike a damaged directory, which is skipped with a result of 0, a wrong version makes the
    // whole load fail.
    EXPECT_EQ(loadpics("tiles000.art", 65536), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("loadpics(): Invalid art file version in tiles000.art\n"),
              std::string::npos);
    EXPECT_EQ(tilewidth[10], 0);
}

TEST_F(Tiles, AnimationFrames) {
    struct Frame {
        int32_t anim, clock, offset;
    };
    // Frames take bits 0 to 5, the type bits 6 and 7, the speed the bits from 24 up. The clock is
    // shifted right by the speed before a frame is chosen.
    auto animword = [](int frames, int type, int speed) { return frames | type << 6 | speed << 24; };
    // With 3 frames, type 1 runs 0 1 2 3 2 1 and repeats after 6 steps, type 2 runs 0 to 3 and
    // repeats after 4, and type 3 does the same with negative offsets. In the last case 0x7fffffff
    // >> 15 is 65535, and 65535 % 126 = 15; the extra bits set around the fields must not matter.
    const Frame cases[] = {
        {animword(3, 1, 0), 0, 0}, {animword(3, 1, 0), 1, 1}, {animword(3, 1, 0), 3, 3},
        {animword(3, 1, 0), 4, 2}, {animword(3, 1, 0), 6, 0}, {animword(3, 1, 0), 7, 1},
        {animword(3, 2, 0), 5, 1}, {animword(3, 2, 1), 9, 0}, {animword(3, 2, 4), -16, 3},
        {animword(3, 3, 2), 13, -3}, {animword(3, 3, 0), 4, 0},
        {animword(0, 2, 0), 5, 0}, {animword(3, 0, 0), 5, 0},
        {animword(63, 1, 15) | int32_t(0xf0ffff00), 0x7fffffff, 15},
    };
    for (const Frame &c : cases) {
        tileanim[100] = c.anim;
        frameclock = c.clock;
        EXPECT_EQ(tileframeoffset(100), c.offset) << std::hex << c.anim << std::dec << " at " << c.clock;
    }
    EXPECT_EQ(tileframeoffset(-1), 0);
    EXPECT_EQ(tileframeoffset(TILELIMIT), 0);
    frameclock = 0;
    tileanim[100] = 0;
}

TEST_F(Tiles, PermanentTilesAndCopies) {
    writefile("tiles000.art", tilefile(10, {{3, 2, 0}}));
    ASSERT_EQ(loadpics("tiles000.art", 65536), 0);
    // A leftover animation word, so that the zero expected below proves that makepermanenttile
    // clears it.
    tileanim[9215] = 5;
    uint8_t *composite = makepermanenttile(9215, 5, 4);
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(tilelock[9215], 255);
    EXPECT_EQ(tilesizelog[9215], 2 | 2 << 4);
    EXPECT_EQ(tileanim[9215], 0);
    std::memset(composite, 9, 20);
    EXPECT_EQ(makepermanenttile(9216, 5, 5), nullptr);
    EXPECT_EQ(makepermanenttile(1, 0, 5), nullptr);
    EXPECT_EQ(makepermanenttile(1, 40000, 1), nullptr);

    // Source 10 is 3 x 2 with pixel (x, y) at x * 2 + y; make one transparent.
    fetchtile(10);
    // Index 3 is pixel (1, 1), since columns are stored one after another: 1 * 2 + 1.
    tilepixels[10][3] = 255;
    // A 5 x 3 rectangle from (1, 1) repeats the source in both directions and
    // is clipped at the bottom of the 5 x 4 destination, placed at (0, 2).
    blittile(10, 1, 1, 5, 3, 9215, 0, 2);
    // Where the source is transparent, the 9 filled in earlier has to remain.
    auto src = [](int x, int y) { return x * 2 + y == 3 ? uint8_t(9) : pixelof(10, x * 2 + y); };
    for (int x = 0; x < 5; x++)
        for (int y = 0; y < 4; y++) {
            uint8_t want = y < 2 ? 9 : src((1 + x) % 3, (1 + y - 2) % 2);
            EXPECT_EQ(composite[x * 4 + y], want) << x << "," << y;
        }
    // Start positions beyond the source wrap too.
    blittile(10, 8, -3, 1, 1, 9215, 0, 0);
    // 8 wraps to 2 in a width of 3, and -3 wraps to 1 in a height of 2. A plain % would give -1
    // for the latter and pick the wrong pixel.
    EXPECT_EQ(composite[0], pixelof(10, 2 * 2 + 1));
    // Copies into a tile without pixels do nothing.
    blittile(10, 0, 0, 2, 2, 11, 0, 0);
    EXPECT_EQ(tilepixels[11], nullptr);
}

TEST_F(Tiles, ATileWithoutRoomBesideTheFixedBlocksIsRefused) {
    // One tile of 252 x 250 = 63000 bytes in a 65536-byte cache.
    writefile("tiles000.art", tilefile(10, {{252, 250, 0}}));
    ASSERT_EQ(loadpics("tiles000.art", 65536), 0);
    ASSERT_EQ(tilecachebytes(), 65536);
    fetchtile(10);
    ASSERT_TRUE(holds(10));
    // A permanent tile of 4096 bytes beside it leaves 61440 for the big one.
    ASSERT_NE(makepermanenttile(9215, 64, 64), nullptr);
    EXPECT_EQ(tilepixels[10], nullptr);
    testing::internal::CaptureStdout();
    fetchtile(10);
    EXPECT_EQ(tilepixels[10], nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("tile 10 (63000 bytes) does not fit in the cache"),
              std::string::npos);
    // A permanent tile is refused the same way; remaking one in place may reuse its own block.
    EXPECT_EQ(makepermanenttile(9000, 248, 248), nullptr);
    EXPECT_NE(makepermanenttile(9215, 248, 250), nullptr);  // 62000 of 65536, more than 61440
    EXPECT_EQ(makepermanenttile(9214, 70, 70), nullptr);    // 4900 beside it
    // Shrinking the tile to 64 bytes gives the space back, so the 63000 bytes fit again.
    uint8_t *small = makepermanenttile(9215, 8, 8);
    ASSERT_NE(small, nullptr);
    fetchtile(10);
    EXPECT_TRUE(holds(10));
}

} // namespace
