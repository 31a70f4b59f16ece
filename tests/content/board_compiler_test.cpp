// The board compiler: portals found from shared edges, loops ordered and
// turned, the engine's reader taking what the writer wrote, and broken
// sources refused with the line at fault.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "../support/testfiles.h"
#include "boardsource.h"
#include "world.h"

namespace {

// Room west is written clockwise, room east counter-clockwise (the compiler
// turns it); they share the edge x = 1024, y 0..1024.
const char *tworooms = R"(
start 512 512 0 west
sector west
  floor 0 5
  ceil -20480 8
  walls tile 1
  loop
    0 0
    1024 0
    1024 1024  tile 2
    0 1024
    0 0
sector east
  floor -1024 5
  ceil -20480 8
  loop
    1024 0
    1024 1024
    2048 1024
    2048 0
    1024 0
sprite 1536 512 76
)";

// Scans the sector's own run of walls, firstwall up to firstwall + nwalls, and gives the index
// into b.walls of the first one that starts at (x, y). A result of -1 means no wall starts there,
// so a caller has to check it before indexing.
int wallfrom(const CompiledBoard &b, int sector, int32_t x, int32_t y) {
    const Sector &s = b.sectors[size_t(sector)];
    for (int i = s.firstwall; i < s.firstwall + s.nwalls; i++)
        if (b.walls[size_t(i)].startx == x && b.walls[size_t(i)].starty == y) return i;
    return -1;
}

// In the source both rooms list the shared edge from (1024, 0) to (1024, 1024). A wall of east
// that starts at (1024, 1024) and runs back exists only once the compiler has turned that loop, so
// finding e already tests the turning.
TEST(BoardCompiler, PairsTheSharedEdgeOfTwoRooms) {
    CompiledBoard b;
    std::string error;
    ASSERT_TRUE(compileboard("two.board", tworooms, b, error)) << error;
    // The counts are asserted, not just expected, because everything after them indexes into these
    // vectors.
    ASSERT_EQ(b.sectors.size(), 2u);
    ASSERT_EQ(b.walls.size(), 8u);
    int west = b.sectornames.at("west"), east = b.sectornames.at("east");
    // West's wall from (1024, 0) runs to (1024, 1024); east's runs back.
    int w = wallfrom(b, west, 1024, 0), e = wallfrom(b, east, 1024, 1024);
    ASSERT_GE(w, 0);
    ASSERT_GE(e, 0);
    EXPECT_EQ(b.walls[size_t(w)].otherwall, e);
    EXPECT_EQ(b.walls[size_t(w)].othersector, east);
    EXPECT_EQ(b.walls[size_t(e)].otherwall, w);
    EXPECT_EQ(b.walls[size_t(e)].othersector, west);
    // A wall stores only its start, so its end is the start of its loopnext. Ending at (1024, 0)
    // shows that e covers the same edge as w in the opposite direction.
    EXPECT_EQ(b.walls[size_t(b.walls[size_t(e)].loopnext)].startx, 1024);
    EXPECT_EQ(b.walls[size_t(b.walls[size_t(e)].loopnext)].starty, 0);
    // The other six walls are solid.
    int solid = 0;
    // A solid wall has both links negative. Two of the eight walls form the portal pair, which
    // leaves six.
    for (const Wall &x : b.walls) solid += x.otherwall < 0 && x.othersector < 0;
    EXPECT_EQ(solid, 6);
    // Options reach the wall that starts at their point, defaults the rest.
    EXPECT_EQ(b.walls[size_t(w + 1)].tile, 2);
    // The wall w carries no option of its own, so it takes tile 1 from the sector's "walls tile 1"
    // line.
    EXPECT_EQ(b.walls[size_t(w)].tile, 1);
    EXPECT_EQ(b.walls[size_t(w)].stretchx, 8);  // 1024 long: one repeat of 128 units
    // The start and the sprite land in their sectors and on their floors.
    EXPECT_EQ(b.startsector, west);
    // Heights grow downwards: the ceiling at -20480 lies above the floor at 0. The start therefore
    // hangs 8192 units above west's floor.
    EXPECT_EQ(b.startz, -8192);
    ASSERT_EQ(b.sprites.size(), 1u);
    EXPECT_EQ(b.sprites[0].sector, east);
    // The source gives the sprite no height, so it takes the floor height of east, the sector it
    // falls in.
    EXPECT_EQ(b.sprites[0].worldz, -1024);
    EXPECT_TRUE(checkboard(b, error)) << error;
}

// The round trip goes through a real file: the compiled board is written out, read by readboard
// into the engine's global arrays, and those are compared with the board in memory.
TEST(BoardCompiler, WrittenBoardReadsBackThroughTheEngine) {
    CompiledBoard b;
    std::string error;
    ASSERT_TRUE(compileboard("two.board", tworooms, b, error)) << error;
    Bytes bytes = writeboardfile(b);
    // Two sectors of 40 bytes, eight walls of 32 and one sprite of 44, plus 26 bytes besides the
    // records, make 406.
    ASSERT_EQ(bytes.size(), 26u + 40 * 2 + 32 * 8 + 44);
    // mkstemp replaces the X's in place, so the path has to be a writable array and not a pointer
    // to a literal.
    char path[] = "/tmp/contentboardXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(fd);
    int32_t x, y, z;
    int16_t heading, sector;
    int result = readboard(path, &x, &y, &z, &heading, &sector);
    // The file goes before the result is asserted, since a failed ASSERT returns at once and would
    // leave it behind.
    std::remove(path);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(x, 512);
    EXPECT_EQ(y, 512);
    EXPECT_EQ(z, -8192);
    EXPECT_EQ(sector, b.startsector);
    ASSERT_EQ(sectorcount, 2);
    ASSERT_EQ(wallcount, 8);
    // Sectors and walls are compared as raw memory, so a single byte changed in any field on the
    // way through the file fails the test.
    EXPECT_EQ(std::memcmp(sectors, b.sectors.data(), sizeof(Sector) * 2), 0);
    EXPECT_EQ(std::memcmp(walls, b.walls.data(), sizeof(Wall) * 8), 0);
    EXPECT_EQ(sprites[0].sector, b.sprites[0].sector);
    EXPECT_EQ(sprites[0].tile, 76);
}

// The room surrounds the island, and both describe the square from 1024 to 2048 clockwise. Shared
// edges pair when they run in opposite directions, so the hole must be turned before it can meet
// the island's outline.
TEST(BoardCompiler, TurnsHolesAndPairsThemWithTheSectorInside) {
    // The hole comes first and runs clockwise like an outline; the compiler
    // puts the outline first and turns the hole.
    const char *source = R"(
start 100 100 0
sector room
  floor 0 5
  ceil -20480 8
  hole
    1024 1024
    2048 1024
    2048 2048
    1024 2048
    1024 1024
  loop
    0 0
    4096 0
    4096 4096
    0 4096
    0 0
sector island
  floor -2048 5
  ceil -20480 8
  loop
    1024 1024
    2048 1024
    2048 2048
    1024 2048
    1024 1024
)";
    CompiledBoard b;
    std::string error;
    ASSERT_TRUE(compileboard("hole.board", source, b, error)) << error;
    int portals = 0;
    for (const Wall &w : b.walls) portals += w.otherwall >= 0;
    // The square's four edges are portals seen from both sides: four walls of the room and four of
    // the island.
    EXPECT_EQ(portals, 8);
    // The point (1536, 1536) is the middle of the hole. It lies within the room's outline but must
    // count as the island's, while (512, 512) lies between outline and hole and belongs to the
    // room.
    EXPECT_EQ(pointinboardsector(b, 1536, 1536, b.sectornames.at("room")), 0);
    EXPECT_EQ(pointinboardsector(b, 1536, 1536, b.sectornames.at("island")), 1);
    EXPECT_EQ(pointinboardsector(b, 512, 512, b.sectornames.at("room")), 1);
    const Sector &room = b.sectors[size_t(b.sectornames.at("room"))];
    // The outline starts at x = 0 and the hole at x = 1024, so the first wall's x tells which loop
    // was stored first.
    EXPECT_EQ(b.walls[size_t(room.firstwall)].startx, 0) << "the outline is the first loop";
    EXPECT_TRUE(checkboard(b, error)) << error;
}

// One broken source: a label for failure messages, the text that follows the common header, the
// line that must be blamed and a fragment of the expected message.
struct Broken {
    const char *what;
    const char *source;
    int line;
    const char *message;
};

const char *header = "start 512 512 0\nsector a\n  floor 0 5\n  ceil -20480 8\n  loop\n";  // 5 lines

const Broken broken[] = {
    {"open loop", "    0 0\n    1024 0\n    1024 1024\n    0 1024\n", 5, "open loop"},
    {"start twice", "    0 0\n    1024 0\n    1024 1024\n    0 1024\n    0 0\nstart 5000 5000 0\n", 11, "the start is given twice"},
    {"overlapping edge",
     "    0 0\n    1024 0\n    1024 1024\n    0 1024\n    0 0\n"
     "sector b\n  floor 0 5\n  ceil -20480 8\n  loop\n    1024 256\n    2048 256\n    2048 768\n    1024 768\n    1024 256\n",
     18, "overlapping edge"},
    {"same edge twice",
     "    0 0\n    1024 0\n    1024 1024\n    0 1024\n    0 0\n"
     "sector b\n  floor 0 5\n  ceil -20480 8\n  loop\n    0 0\n    1024 0\n    1024 512\n    0 512\n    0 0\n",
     15, "already a wall at line 6"},
    {"crossing walls",
     "    0 0\n    1024 0\n    1024 1024\n    0 1024\n    0 0\n"
     "sector b\n  floor 0 5\n  ceil -20480 8\n  loop\n    512 512\n    2048 512\n    2048 2048\n    512 2048\n    512 512\n",
     15, "crossing walls"},
    {"ceiling below floor", "    0 0\n    1024 0\n    1024 1024\n    0 1024\n    0 0\n  floor -30000 5\n", 2, "ceiling is below the floor"},
    {"too few corners", "    0 0\n    1024 0\n    0 0\n", 5, "at least three corners"},
    {"far apart", "    0 0\n    40000 0\n    40000 1024\n    0 1024\n    0 0\n", 7, "more than 32767"},
    {"unknown wall option", "    0 0  colour 3\n    1024 0\n    1024 1024\n    0 1024\n    0 0\n", 6, "unknown wall option"},
    {"zero-length wall", "    0 0\n    1024 0\n    1024 0\n", 8, "zero length"},
    {"sprite outside", "    0 0\n    1024 0\n    1024 1024\n    0 1024\n    0 0\nsprite 3000 3000 76\n", 11, "outside every sector"},
    {"hole outside", "    0 0\n    1024 0\n    1024 1024\n    0 1024\n    0 0\n  hole\n    2000 2000\n    2100 2000\n    2100 2100\n    2000 2000\n",
     12, "outside the sector's outer loop"},
    {"not a number", "    0 zero\n", 6, "expected: <x> <y>"},
    {"beyond the coordinate range", "    0 0\n    20000000 0\n", 7, "within 16777216 of 0"},
};

TEST(BoardCompiler, RefusesBrokenSourcesNamingTheLine) {
    for (const Broken &c : broken) {
        // Board and message are new for each case, so a message left by one case cannot satisfy
        // the next.
        CompiledBoard b;
        std::string error;
        EXPECT_FALSE(compileboard("bad.board", std::string(header) + c.source, b, error)) << c.what;
        std::string where = "bad.board:" + std::to_string(c.line) + ": ";
        EXPECT_EQ(error.rfind(where, 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(BoardCompiler, RefusesAStartOutsideItsSector) {
    // No sector is named here, and (5000, 5000) lies in none.
    const char *outside = "start 5000 5000 0\nsector a\n  floor 0 5\n  ceil -20480 8\n  loop\n"
                          "    0 0\n    1024 0\n    1024 1024\n    0 1024\n    0 0\n";
    // The point (1536, 512) does lie in a sector, but in b, while the start line names a. Being
    // inside some sector is not enough.
    const char *wrongsector = "start 1536 512 0 a\nsector a\n  floor 0 5\n  ceil -20480 8\n  loop\n"
                              "    0 0\n    1024 0\n    1024 1024\n    0 1024\n    0 0\n"
                              "sector b\n  floor 0 5\n  ceil -20480 8\n  loop\n"
                              "    1024 0\n    2048 0\n    2048 1024\n    1024 1024\n    1024 0\n";
    for (const char *source : {outside, wrongsector}) {
        CompiledBoard b;
        std::string error;
        EXPECT_FALSE(compileboard("start.board", source, b, error));
        EXPECT_EQ(error.rfind("start.board:1: the start point", 0), 0u) << error;
    }
}

}  // namespace

namespace {

// The build's compiler on a damaged copy of the data: it names the line and
// writes nothing, so a broken source never leaves a half-made data folder.
TEST(BoardCompiler, CompilerRunRefusesADamagedDataFolder) {
    // mkdtemp fills in the X's in place, hence the array. Copy, output and error text all live
    // under this one folder, so a single removal at the end clears them.
    char dir[] = "/tmp/contentrunXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string root = dir, src = root + "/data", out = root + "/out";
    std::string copy = "cp -r '" + std::string(TESSEL_SOURCE_DIR) + "/data' '" + src + "'";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    // Drop the point that closes the hall's outline.
    std::string board = src + "/nukeland.board";
    std::vector<std::string> lines = testfiles::readlines(board);
    size_t hall = 0;
    while (hall < lines.size() && lines[hall] != "sector hall") hall++;
    ASSERT_LT(hall, lines.size());
    size_t loopline = hall;
    while (loopline < lines.size() && lines[loopline] != "  loop") loopline++;
    ASSERT_LT(loopline + 1, lines.size()) << "the hall has no loop with points";
    size_t close = loopline + 1;
    // The search for two spaces begins after the four of the indent, so "    0 0  tile 2" is cut
    // to "    0 0". A point without options has no such gap and is kept whole. The closing point
    // is compared in this bare form.
    std::string first = lines[close].substr(0, lines[close].find("  ", 4));
    // The step comes before the comparison, because otherwise the first point would match itself.
    do close++;
    while (close < lines.size() && lines[close] != first);
    ASSERT_LT(close, lines.size()) << "the hall's loop is not closed in the source";
    lines.erase(lines.begin() + long(close));
    {
        // The inner block closes the stream, so the whole file is on disk before the compiler
        // reads it.
        std::ofstream rewritten(board);
        for (const std::string &l : lines) rewritten << l << "\n";
    }
    std::string run = "'" + std::string(TESSEL_BUILD_DIR) + "/tools/contentc' '" + src + "' '" + out + "' 2> '" + root + "/err.txt'";
    EXPECT_NE(std::system(run.c_str()), 0);
    const std::string message = testfiles::readfile(root + "/err.txt");
    // loopline counts from 0 and messages from 1, hence the + 1. The erased line stood below the
    // loop line and does not shift it.
    EXPECT_NE(message.find("nukeland.board:" + std::to_string(loopline + 1) + ": open loop"), std::string::npos) << message;
    EXPECT_FALSE(std::ifstream(out + "/nukeland.map").good());
    // The damage does not touch the palette, so its absence shows that one bad board holds back
    // the other outputs too.
    EXPECT_FALSE(std::ifstream(out + "/palette.dat").good());
    std::system(("rm -rf '" + root + "'").c_str());
}

}  // namespace
