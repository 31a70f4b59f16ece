// The scans of board preparation and the reachable map.
#include <gtest/gtest.h>
#include "board.h"
#include "effects.h"
#include "fixture.h"
#include "tiles.h"
#include "world.h"

namespace {

using namespace playertest;

// One bit per number, lowest bit first: number 10 is bit 2 of byte 1.
bool seen(const uint8_t *bits, int n) { return bits[n >> 3] & (1 << (n & 7)); }

TEST(BoardScan, MirrorsTakeTheirTilesAndASecondWallReusesTheSectorsMirror) {
    // Sector 1 lies behind two walls of sector 0; sector 2 behind a third.
    makeboard({{0, 0, 4096, 4096}, {4096, 0, 8192, 4096}, {0, 4096, 4096, 8192}});
    // makeboard numbers a room's walls from its y0 edge: 0 along y0, 1 along x1, 2 along y1, 3
    // along x0. The next room's walls start at 4.
    int east = 1, south = 2;  // walls of sector 0 leading into sectors 1 and 2
    ASSERT_EQ(walls[east].othersector, 1);
    ASSERT_EQ(walls[south].othersector, 2);
    for (int w : {east, south}) walls[w].masktile = MIRRORMASKTILE, walls[w].flags = 0x20;
    // A second wall into sector 1, made a portal by hand.
    walls[3].othersector = 1;
    // Only othersector was set by hand; otherwall is still -1, so the scan has to go by the sector
    // behind the wall.
    walls[3].masktile = MIRRORMASKTILE;
    walls[3].flags = 0x20;
    // The one wall with a tagkind, which the scan has to count as the single panning wall.
    walls[0].tagkind = 1;
    cleareffecttables();  // as board preparation does before the scan
    scanboardwalls();
    // Three walls carry the mask tile but only two sectors lie behind them. Walls 1 and 3 both
    // lead to sector 1 and share MIRRORTILE; wall 2 gets the next tile.
    ASSERT_EQ(mirrorcount, 2);
    EXPECT_EQ(mirrorwalls[0], east);
    EXPECT_EQ(mirrorsectors[0], 1);
    EXPECT_EQ(walls[east].masktile, MIRRORTILE);
    EXPECT_EQ(sectors[1].floortile, MIRRORTILE);
    EXPECT_EQ(sectors[1].floorflags & 1, 1);
    EXPECT_EQ(walls[3].masktile, MIRRORTILE);
    EXPECT_EQ(walls[south].masktile, MIRRORTILE + 1);
    // Walls 4 to 7 are the four walls of sector 1, the sector behind the first mirror.
    for (int w = 4; w < 8; w++) EXPECT_EQ(walls[w].tile, MIRRORMASKTILE);
    EXPECT_EQ(panningwallcount, 1);
    EXPECT_EQ(tilewidth[MIRRORTILE], 0);
}

TEST(BoardScan, MonstersWaitUnlessAlreadyChasingAndKeepAMiddleZ) {
    makeboard({{0, 0, 4096, 4096}});
    tilewidth[110] = 64;
    tileheight[110] = 32;
    // In the first two rows the sprite rises by tile height x stretch x 2 = 32 x 64 x 2 = 4096.
    // The third has flag 0x80 set beforehand and keeps its z of 777. Status 1 stays 1, while 0 and
    // 5 become 2.
    const struct { int status; int16_t flags; int32_t z, wantz; int wantstatus; } cases[] = {
        {0, 0, 0, -32 * 64 * 2, 2},
        {1, 0, 0, -32 * 64 * 2, 1},
        {5, 0x80, 777, 777, 2},
    };
    int made[3];
    for (int i = 0; i < 3; i++) {
        made[i] = allocsprite(0, cases[i].status);
        Sprite &sp = sprites[made[i]];
        sp.tile = 110, sp.flags = cases[i].flags, sp.worldz = cases[i].z;
        sp.stretchx = sp.stretchy = 64;
        sp.heading = 300;
    }
    prepareboardsprites();
    for (int i = 0; i < 3; i++) {
        const Sprite &sp = sprites[made[i]];
        EXPECT_EQ(sp.worldz, cases[i].wantz) << i;
        EXPECT_EQ(sp.status, cases[i].wantstatus) << i;
        EXPECT_EQ(sp.tagkind, 128) << i;
        EXPECT_EQ(sp.cliprad, 32) << i;
        EXPECT_EQ(sp.gameword, 300) << i;
        EXPECT_EQ(sp.flags & 0x181, 0x181) << i;
    }
}

TEST(BoardScan, ReachableMapFollowsOpenWallsOnly) {
    // 0 and 1 are joined; 2 stands apart.
    makeboard({{0, 0, 4096, 4096}, {4096, 0, 8192, 4096}, {20000, 0, 24096, 4096}});
    int s = allocsprite(1, 0);
    markreachable(0);
    EXPECT_TRUE(seen(seensectors, 0));
    EXPECT_TRUE(seen(seensectors, 1));
    EXPECT_FALSE(seen(seensectors, 2));
    // Wall 5 belongs to sector 1 (walls 4 to 7); wall 8 is the first of the detached sector 2.
    EXPECT_TRUE(seen(seenwalls, 5));
    EXPECT_FALSE(seen(seenwalls, 8));
    EXPECT_TRUE(seen(seensprites, s));
    // Outside the board nothing changes.
    markreachable(-1);
    // With three sectors, 3 is the first number past the end, as -1 is the one before the start.
    // The marks of the first call must survive both.
    markreachable(3);
    EXPECT_TRUE(seen(seensectors, 1));
}

}  // namespace
