// Explosions: damage by distance, reach, sight, and what they do to
// monsters and creatures.
#include <gtest/gtest.h>
#include "actors.h"
#include "controls.h"
#include "draws.h"
#include "fixture.h"
#include "player.h"
#include "weapons.h"

namespace {

using namespace actortest;

// A bomb in the air of sector s at (x, y), its middle at height z.
int bombat(int16_t s, int32_t x, int32_t y, int32_t z) {
    int b = put(s, LISTPROJECTILE, TILEBOMB, x, y, 16);
    sprites[b].worldz = z;
    sprites[b].flags = FLAGMIDDLE;
    return b;
}

TEST(Detonate, DamageFallsWithDistance) {
    // Player eye at z = -8192; the bomb at the same height, dx away.
    const int32_t distances[] = {0, 100, 256, 700, 1024, 1500, 2000, 2047};
    for (int32_t dx : distances) {
        setup({{0, 0, 8192, 4096, -32768, 0}}, 1024 + dx, 2048);
        int b = bombat(0, 1024, 2048, plrz[0]);
        int64_t d2 = int64_t(dx) * dx;
        int32_t expected = int32_t((32768 / ((d2 >> 16) + 4)) >> 5);
        if (expected > 256 || expected < 15) FAIL() << "the formula's range is 15..256";
        detonate(b);
        EXPECT_EQ(plrhealth[0], expected >= 100 ? -1 : 100 - expected) << dx;
        EXPECT_GE(sprites[b].status, STATUSLIMIT) << "the bomb is freed";
    }
}

TEST(Detonate, OutOfReachOrSightNoDamage) {
    // Reach is 2048 (squared 4194304); height counts a sixteenth.
    const struct { int32_t dx, dz; int hurt; } cases[] = {
        {2047, 0, 1}, {2048, 0, 0}, {0, 16 * 2047, 1}, {0, 16 * 2048, 0}, {1448, 16 * 1448, 1}, {1449, 16 * 1449, 0},
    };
    for (const auto &c : cases) {
        setup({{0, 0, 8192, 4096, -65536, 0}}, 1024 + c.dx, 2048);
        plrz[0] = -40000;
        int b = bombat(0, 1024, 2048, plrz[0] + c.dz);
        detonate(b);
        EXPECT_EQ(plrhealth[0] < 100, c.hurt == 1) << c.dx << " " << c.dz;
    }
    // A wall between them: two rooms without an opening.
    setup({{0, 0, 2048, 4096}, {2048 + 64, 0, 4096, 4096}}, 2600, 2048, 0, 1);
    int b = bombat(0, 1800, 2048, plrz[0]);
    detonate(b);
    EXPECT_EQ(plrhealth[0], 100);
}

TEST(Detonate, FarBeyondThirtyTwoBitsIsOutOfReach) {
    // 65536 squared wraps to 0 in 32 bits, which would read as a direct hit.
    setup({{0, 0, 70000, 4096}}, 65536 + 1024, 2048);
    int b = bombat(0, 1024, 2048, plrz[0]);
    detonate(b);
    EXPECT_EQ(plrhealth[0], 100);
}

TEST(Detonate, KillsMonstersAndBurstsCreaturesInReachAndMakesItsDebris) {
    setup({{0, 0, 16384, 4096, -32768, 0}}, 15000, 2048);
    int near = put(0, LISTWAIT, TILEMONSTER, 2048, 2048);
    int far = put(0, LISTCHASE, TILEMONSTER, 6000, 2048);
    int creature = put(0, LISTCREATURE, TILECREATURE, 1024, 2048);
    int b = bombat(0, 1024, 1024, -2048);
    int16_t heading = 77;
    sprites[b].heading = heading;
    // 12 fragments draw 3 each, the sound 1; the creature's burst draws 3 speeds silently.
    EXPECT_EQ(drawsof([&] { detonate(b); }), 12 * 3 + 3 + 1);
    EXPECT_EQ(sprites[near].tile, TILECORPSE);
    EXPECT_EQ(sprites[near].status, LISTGONE);
    EXPECT_EQ(sprites[far].tile, TILEMONSTER);
    EXPECT_EQ(sprites[creature].status, LISTDEBRIS);
    EXPECT_EQ(sprites[creature].tile, TILEDEBRIS);
    int fireballs = 0, fragments = 0;
    for (int i = 0; i < SPRITELIMIT; i++) {
        if (sprites[i].status == LISTFIREBALL) {
            fireballs++;
            EXPECT_EQ(sprites[i].tagkind, 31);
        }
        if (sprites[i].status == LISTSPARK) {
            fragments++;
            EXPECT_EQ(sprites[i].worldz, -2048 + 2048);
            EXPECT_EQ(sprites[i].tagkind, 96);
            EXPECT_EQ(sprites[i].heading, heading);
        }
    }
    EXPECT_EQ(fireballs, 1);
    EXPECT_EQ(fragments, 12);
}

}  // namespace

namespace {

using namespace actortest;

TEST(Detonate, OnlyThisMachinesPlayerIsKnockedThroughItsControls) {
    for (int16_t mine : {int16_t(0), int16_t(1)}) {
        setup({{0, 0, 8192, 4096, -32768, 0}}, 2000, 2048);
        nextplayer[0] = 1, nextplayer[1] = -1, playercount = 2;
        plrx[1] = 6000, plry[1] = 2048, plrz[1] = plrz[0], plrsector[1] = 0;
        plrangle[0] = plrangle[1] = 0;  // both face +x
        myplayer = mine;
        controlforward = controlstrafe = 0;
        int b = put(0, LISTPROJECTILE, TILEBOMB, 1000, 2048, 16);
        sprites[b].flags = FLAGMIDDLE;
        sprites[b].worldz = plrz[0];
        detonate(b);
        // Player 0 is 1000 east of the blast, facing east: pushed forward by
        // (dmg x cos 0) >> 14 = dmg. Player 1 is out of reach.
        int64_t d2 = 1000 * 1000;
        int32_t dmg = int32_t((32768 / ((d2 >> 16) + 4)) >> 5);
        EXPECT_EQ(plrhealth[0], 100 - dmg);
        EXPECT_EQ(controlforward, mine == 0 ? dmg : 0) << mine;
        EXPECT_EQ(controlstrafe, 0);
    }
    myplayer = 0;
    controlforward = 0;
}

}  // namespace
