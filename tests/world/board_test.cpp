/*
 * Checks that readboard and writeboard carry a board between a file and the global world arrays,
 * and that a refused read or a failed write leaves the old state alone. Tests build a BoardImage,
 * usually from tworooms, turn it into file bytes, store it in a temporary directory and read it
 * back. The results are then looked up in the globals: the records, the sprite lists by sector and
 * status, and the seen marks. These globals outlive a test, so a test that depends on their
 * earlier content sets it up first.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../support/spritelists.h"
#include "../support/testfiles.h"
#include "world.h"

namespace {

// A board as the file holds it, so tests can damage any part of it.
struct BoardImage {
    // The defaults describe a valid start: version 7, and a position in the middle of the first
    // 1024 x 1024 room of tworooms.
    int32_t version = 7, x = 512, y = 512, z = 0;
    int16_t heading = 256, sector = 0;
    std::vector<Sector> sectors;
    std::vector<Wall> walls;
    std::vector<Sprite> sprites;
    // Raw counts written instead of the vector sizes when set.
    int sectorcountoverride = -99999, wallcountoverride = -99999, spritecountoverride = -99999;

    // Writes a 20-byte header, then sectors, walls and sprites, each as a 16-bit count followed by
    // the raw records. The structs are copied as they lie in memory, so their layout has to match
    // the file's.
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out;
        auto put = [&](const void *p, size_t n) {
            out.insert(out.end(), static_cast<const uint8_t *>(p), static_cast<const uint8_t *>(p) + n);
        };
        // -99999 does not fit in 16 bits, so it cannot clash with a count a test wants to write,
        // such as -1 or -32768. An override changes the count alone; the records that follow stay
        // as they are.
        auto count = [&](int override, size_t size) {
            int16_t c = int16_t(override != -99999 ? override : int(size));
            put(&c, 2);
        };
        put(&version, 4), put(&x, 4), put(&y, 4), put(&z, 4), put(&heading, 2), put(&sector, 2);
        count(sectorcountoverride, sectors.size());
        put(sectors.data(), sectors.size() * sizeof(Sector));
        count(wallcountoverride, walls.size());
        put(walls.data(), walls.size() * sizeof(Wall));
        count(spritecountoverride, sprites.size());
        put(sprites.data(), sprites.size() * sizeof(Sprite));
        return out;
    }
};

// loopnext is an index into the whole wall array, not one relative to the sector. otherwall and
// othersector belong together: both are -1 for a solid wall, and a board that sets just one of
// them is refused.
Wall makewall(int32_t x, int32_t y, int loopnext, int otherwall = -1, int othersector = -1) {
    Wall w{};
    w.startx = x, w.starty = y;
    w.loopnext = int16_t(loopnext), w.otherwall = int16_t(otherwall), w.othersector = int16_t(othersector);
    w.tile = 3, w.stretchx = w.stretchy = 8;
    return w;
}

// The tile number also serves as a name tag, by which the round trip recognises a sprite after it
// has been renumbered.
Sprite makesprite(int32_t x, int sector, int status, int16_t tile) {
    Sprite s{};
    s.worldx = x, s.worldy = 300, s.worldz = 1000;
    s.sector = int16_t(sector), s.status = int16_t(status), s.tile = tile;
    return s;
}

// Two square rooms side by side, joined through walls 1 and 7.
BoardImage tworooms() {
    BoardImage b;
    Sector room{};
    room.ceilheight = -8192, room.floorheight = 8192, room.floortile = 4;
    room.firstwall = 0, room.nwalls = 4;
    b.sectors.push_back(room);
    // The same variable is changed and pushed again. The different floor height and tag make the
    // two records unequal, so swapped sectors would be noticed.
    room.firstwall = 4, room.floorheight = 4096, room.tagkind = 20;
    b.sectors.push_back(room);
    // Wall 1 runs from (1024, 0) to (1024, 1024), and wall 7 runs along the same edge the other
    // way. Each names the other wall and the sector behind it.
    b.walls = {makewall(0, 0, 1),       makewall(1024, 0, 2, 7, 1), makewall(1024, 1024, 3), makewall(0, 1024, 0),
               makewall(1024, 0, 5),    makewall(2048, 0, 6),       makewall(2048, 1024, 7), makewall(1024, 1024, 4, 1, 0)};
    // Sectors and statuses alternate, so the order of the status lists differs from the order in
    // the file.
    b.sprites = {makesprite(100, 0, 1, 10), makesprite(1500, 1, 0, 11), makesprite(200, 0, 1, 12),
                 makesprite(1600, 1, 2, 13)};
    return b;
}

class BoardFiles : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/boardtestXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string path(const char *leaf) const { return dir + "/" + leaf; }
    void store(const std::string &file, const std::vector<uint8_t> &bytes) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // when a test reads it.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
    // For tests that need only the result; the start position is dropped.
    int read(const std::string &file) {
        int32_t x, y, z;
        int16_t heading, sector;
        return readboard(file.c_str(), &x, &y, &z, &heading, &sector);
    }
};

using spritelists::sectorlist;
using spritelists::statuslist;

// Every byte a board read may change.
std::vector<uint8_t> worldbytes() {
    std::vector<uint8_t> out;
    auto put = [&](const void *p, size_t n) {
        out.insert(out.end(), static_cast<const uint8_t *>(p), static_cast<const uint8_t *>(p) + n);
    };
    // Whole arrays are taken, not just the records in use, so a stray write behind the last
    // sector, wall or sprite shows up too.
    put(sectors, sizeof sectors), put(walls, sizeof walls), put(sprites, sizeof sprites);
    put(&sectorcount, 2), put(&wallcount, 2), put(&boardversion, 4);
    put(firstinsector, sizeof firstinsector), put(previnsector, sizeof previnsector), put(nextinsector, sizeof nextinsector);
    put(firstinstatus, sizeof firstinstatus), put(previnstatus, sizeof previnstatus), put(nextinstatus, sizeof nextinstatus);
    put(seensectors, sizeof seensectors), put(seenwalls, sizeof seenwalls), put(seensprites, sizeof seensprites);
    return out;
}

TEST_F(BoardFiles, RoundTripKeepsRecordsAndRenumbersSpritesByStatusList) {
    ASSERT_EQ(read(path("none.map")), -1);
    BoardImage b = tworooms();
    store(path("a.map"), b.bytes());
    int32_t x, y, z;
    int16_t heading, sector;
    ASSERT_EQ(readboard(path("a.map").c_str(), &x, &y, &z, &heading, &sector), 0);
    EXPECT_EQ(x, 512);
    EXPECT_EQ(y, 512);
    EXPECT_EQ(heading, 256);
    EXPECT_EQ(sector, 0);
    EXPECT_EQ(sectorcount, 2);
    EXPECT_EQ(wallcount, 8);
    EXPECT_EQ(std::memcmp(walls, b.walls.data(), 8 * sizeof(Wall)), 0);
    EXPECT_EQ(std::memcmp(sectors, b.sectors.data(), 2 * sizeof(Sector)), 0);
    // File sprite i is sprite i and lands at the front of its lists.
    EXPECT_EQ(sectorlist(0), (std::vector<int>{2, 0}));
    EXPECT_EQ(sectorlist(1), (std::vector<int>{3, 1}));
    EXPECT_EQ(statuslist(1), (std::vector<int>{2, 0}));
    // The slot after the last sector heads the list of free sprites. The file used 0 to 3, so 4 is
    // the next one.
    EXPECT_EQ(firstinsector[SECTORLIMIT], 4);

    // A mark left on purpose, so that the zero expected after the next read proves that reading
    // clears it.
    seenwalls[0] = 0xff;
    ASSERT_EQ(writeboard(path("b.map").c_str(), 700, 800, -5, 12, 1), 0);
    ASSERT_EQ(readboard(path("b.map").c_str(), &x, &y, &z, &heading, &sector), 0);
    EXPECT_EQ(x, 700);
    EXPECT_EQ(z, -5);
    EXPECT_EQ(seenwalls[0], 0);
    // Written in status-list order (list 0: old 1; list 1: old 2, 0; list 2: old 3).
    const int16_t tiles[] = {11, 12, 10, 13};
    for (int i = 0; i < 4; i++) EXPECT_EQ(sprites[i].tile, tiles[i]) << i;
    // A sector of 1024 marks a sprite slot that is not in use.
    EXPECT_EQ(sprites[4].sector, 1024);
    // Sprites go to the front of their list in ascending order, so a write and a read reverse each
    // list: status 1 held tiles 12, 10 and now holds 10, 12.
    EXPECT_EQ(statuslist(1), (std::vector<int>{2, 1}));
    EXPECT_EQ(sectorlist(0), (std::vector<int>{2, 1}));
    EXPECT_EQ(std::memcmp(walls, b.walls.data(), 8 * sizeof(Wall)), 0);
}

TEST_F(BoardFiles, BoardWithoutSpritesLeavesEverySpriteFree) {
    BoardImage b = tworooms();
    b.sprites.clear();
    store(path("a.map"), b.bytes());
    // Puts a live sprite into the world beforehand, so the test fails if reading a board without
    // sprites skips the freeing.
    allocsprite(0, 0);
    ASSERT_EQ(read(path("a.map")), 0);
    for (int i = 0; i < SPRITELIMIT; i++) ASSERT_EQ(sprites[i].status, 1024);
    EXPECT_EQ(firstinstatus[STATUSLIMIT], 0);
}

TEST_F(BoardFiles, NameEndingIn255IsNotLookedUpOnDisk) {
    // The board exists under the unmarked name, so a read that dropped the last byte and went to
    // the disk would succeed.
    store(path("a.map"), tworooms().bytes());
    std::string marked = path("a.map") + '\xff';
    EXPECT_EQ(read(marked), -1);
    EXPECT_EQ(boardversion, 7);
}

TEST_F(BoardFiles, DamagedBoardsAreRefusedWithTheWorldUnchanged) {
    // damage edits the fields before the board becomes bytes; the three sizes then change the
    // length of the result.
    struct Case {
        const char *what;
        std::function<void(BoardImage &)> damage;
        size_t cut = 0;    // bytes removed from the end
        size_t keep = 0;   // when nonzero, only this many bytes are kept
        size_t extra = 0;  // zero bytes appended
    };
    // Each case breaks a board that is otherwise accepted. Counts of 1025, 8193 and 4097 are one
    // above the limits, while 900 sectors are allowed but not present in the file. With firstwall
    // 3, wall 3 belongs to both sectors. In the open loop wall 3 points to itself, so the walk 0,
    // 1, 2, 3 never gets back to 0. Wall 2 is a valid index, but it lies in sector 0 while the
    // link names sector 1.
    const Case cases[] = {
        {"version 6", [](BoardImage &b) { b.version = 6; }},
        {"truncated inside the header", [](BoardImage &) {}, 0, 10},
        {"only the version", [](BoardImage &) {}, 0, 4},
        {"truncated inside the sprites", [](BoardImage &) {}, 10},
        {"one trailing byte", [](BoardImage &) {}, 0, 0, 1},
        {"sector count negative", [](BoardImage &b) { b.sectorcountoverride = -1; }},
        {"sector count 1025", [](BoardImage &b) { b.sectorcountoverride = 1025; }},
        {"sector count larger than the file", [](BoardImage &b) { b.sectorcountoverride = 900; }},
        {"wall count 8193", [](BoardImage &b) { b.wallcountoverride = 8193; }},
        {"wall count negative", [](BoardImage &b) { b.wallcountoverride = -8; }},
        {"sprite count 4097", [](BoardImage &b) { b.spritecountoverride = 4097; }},
        {"sprite count negative", [](BoardImage &b) { b.spritecountoverride = -32768; }},
        {"first wall negative", [](BoardImage &b) { b.sectors[0].firstwall = -1; }},
        {"no walls", [](BoardImage &b) { b.sectors[1].nwalls = 0; }},
        {"wall range past the walls", [](BoardImage &b) { b.sectors[1].nwalls = 5; }},
        {"overlapping wall ranges", [](BoardImage &b) { b.sectors[1].firstwall = 3, b.sectors[1].nwalls = 4; }},
        {"loop link negative", [](BoardImage &b) { b.walls[2].loopnext = -1; }},
        {"loop link past the walls", [](BoardImage &b) { b.walls[7].loopnext = 8; }},
        {"loop leaves its sector", [](BoardImage &b) { b.walls[3].loopnext = 4; }},
        {"open loop", [](BoardImage &b) { b.walls[3].loopnext = 3; }},
        {"other wall past the walls", [](BoardImage &b) { b.walls[1].otherwall = 8; }},
        {"other sector past the sectors", [](BoardImage &b) { b.walls[1].othersector = 2; }},
        {"other wall of another sector", [](BoardImage &b) { b.walls[1].otherwall = 2; }},
        {"other sector without other wall", [](BoardImage &b) { b.walls[1].otherwall = -1; }},
        {"sprite sector past the sectors", [](BoardImage &b) { b.sprites[2].sector = 2; }},
        {"sprite sector negative", [](BoardImage &b) { b.sprites[0].sector = -1; }},
        {"sprite status 1024", [](BoardImage &b) { b.sprites[3].status = 1024; }},
        {"sprite status negative", [](BoardImage &b) { b.sprites[3].status = -2; }},
    };

    // A different, valid world that must survive every refused read.
    BoardImage before = tworooms();
    // One sprite fewer and another tile make this world differ from tworooms, so even a partly
    // applied board changes the bytes.
    before.sprites.pop_back();
    before.walls[0].tile = 99;
    store(path("before.map"), before.bytes());
    ASSERT_EQ(read(path("before.map")), 0);
    // A successful read clears these marks, so they must be nonzero before the snapshot for a
    // clearing done too early to be noticed.
    seensectors[0] = 1, seenwalls[3] = 2, seensprites[5] = 4;
    const std::vector<uint8_t> snapshot = worldbytes();

    for (const Case &c : cases) {
        BoardImage b = tworooms();
        c.damage(b);
        std::vector<uint8_t> bytes = b.bytes();
        // A nonzero keep sets the length by itself, and cut and extra then have no effect. Bytes
        // added by resize are zero.
        bytes.resize(c.keep ? c.keep : bytes.size() - c.cut + c.extra, 0);
        store(path("bad.map"), bytes);
        int32_t x = 1, y = 2, z = 3;
        int16_t heading = 4, sector = 5;
        EXPECT_EQ(readboard(path("bad.map").c_str(), &x, &y, &z, &heading, &sector), -1) << c.what;
        EXPECT_TRUE(worldbytes() == snapshot) << c.what << ": world changed";
        // The values from before the call add up to 1 + 2 + 3 + 4 + 5 = 15.
        EXPECT_EQ(x + y + z + heading + sector, 15) << c.what << ": start position written";
    }
}

TEST_F(BoardFiles, FailedWriteKeepsTheOldFileAndReportsFailure) {
    store(path("old.map"), tworooms().bytes());
    ASSERT_EQ(read(path("old.map")), 0);
    const std::vector<uint8_t> old = testfiles::readbytes(path("old.map"));

    // A file-size limit makes the write itself fail part way, even for root.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    int result = writeboard(path("old.map").c_str(), 0, 0, 0, 0, 0);
    // Restored before the checks, because the limit holds for everything the process writes,
    // including test output sent to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(testfiles::readbytes(path("old.map")), old);

    EXPECT_EQ(writeboard((dir + "/no/such/dir.map").c_str(), 0, 0, 0, 0, 0), -1);
    // The target is now a directory with a file in it, which a plain file cannot simply replace.
    mkdir(path("adir").c_str(), 0755);
    store(path("adir/inside"), {1});
    EXPECT_EQ(writeboard(path("adir").c_str(), 0, 0, 0, 0, 0), -1);
    auto entries = std::filesystem::directory_iterator(dir);
    // Only old.map and adir may be left. The iterator does not descend, so adir/inside is not
    // counted.
    EXPECT_EQ(std::distance(begin(entries), end(entries)), 2) << "a temporary file was left behind";
}

}  // namespace
