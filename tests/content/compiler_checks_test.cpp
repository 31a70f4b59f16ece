// The compiler's own checks: numbers in the sources read the same whatever
// their sign or leading zeros, and the board check refuses a damaged board
// with a message instead of reading past its walls.
#include <gtest/gtest.h>

#include <string>

#include "boardsource.h"
#include "sourcetext.h"

namespace {

int32_t parsed(const std::string &word) {
    int32_t v = 12345;
    EXPECT_TRUE(parseint(word, -100000, 100000, v)) << word;
    return v;
}

TEST(CompilerChecks, LeadingZerosStayDecimalWithAnySign) {
    EXPECT_EQ(parsed("010"), 10);
    EXPECT_EQ(parsed("-010"), -10);
    EXPECT_EQ(parsed("+010"), 10);
    EXPECT_EQ(parsed("08"), 8);
    EXPECT_EQ(parsed("-09"), -9);
    EXPECT_EQ(parsed("0x10"), 16);
    EXPECT_EQ(parsed("-0X1f"), -31);
    EXPECT_EQ(parsed("-0"), 0);
}

TEST(CompilerChecks, WordsThatAreNotWholeNumbersAreRefused) {
    for (const char *word : {"", "-", "+", "0x", "-0x", " 5", "- 5", "5 ", "0x-5", "1e3", "12a", "--1", "0b1"}) {
        int32_t v = 12345;
        EXPECT_FALSE(parseint(word, -100000, 100000, v)) << '"' << word << '"';
        EXPECT_EQ(v, 12345);
    }
    int32_t v = 0;
    EXPECT_FALSE(parseint("100001", -100000, 100000, v));
    EXPECT_FALSE(parseint("99999999999999999999", -100000, 100000, v));
}

const char *tworooms = R"(
start 512 512 0
sector west
  floor 0 5
  ceil -20480 8
  loop
    0 0
    1024 0
    1024 1024
    0 1024
    0 0
sector east
  floor 0 5
  ceil -20480 8
  loop
    1024 0
    2048 0
    2048 1024
    1024 1024
    1024 0
)";

TEST(CompilerChecks, BoardCheckRefusesAPortalToAWallWithoutANextWall) {
    CompiledBoard b;
    std::string error;
    ASSERT_TRUE(compileboard("two.board", tworooms, b, error)) << error;
    ASSERT_TRUE(checkboard(b, error)) << error;
    // Break a wall of the second sector, which the check reaches through
    // the first sector's portal before it checks the second sector itself.
    const Sector &west = b.sectors[size_t(b.sectornames.at("west"))];
    int portal = -1;
    for (int i = west.firstwall; i < west.firstwall + west.nwalls; i++)
        if (b.walls[size_t(i)].otherwall >= 0) portal = i;
    ASSERT_GE(portal, 0);
    ASSERT_GT(b.sectornames.at("east"), b.sectornames.at("west"));
    b.walls[size_t(b.walls[size_t(portal)].otherwall)].loopnext = 30000;
    EXPECT_FALSE(checkboard(b, error));
    EXPECT_NE(error.find("wall " + std::to_string(portal)), std::string::npos) << error;
}

}  // namespace
