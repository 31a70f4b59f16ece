// Pick-ups: each kind's effect and delay, hiding and coming back, items
// that do not come back, and grabbers collecting for their owners.
#include <gtest/gtest.h>
#include "actors.h"
#include "draws.h"
#include "fixture.h"
#include "game.h"
#include "platform.h"
#include "player.h"
#include "weapons.h"

namespace {

using namespace actortest;

// Each row sets one pick-up within reach of a player of health 50, takes it, and then runs out its
// delay to the tick. In several rows the delay grows with the stretch: tile 101 at 64 by 64 waits
// (64 + 64) x 60 = 7680, and at 3 a tick that is 2561 ticks.
TEST(Pickups, EachKindGivesItsDueAndReturnsAfterItsDelay) {
    const struct {
        int16_t tile;
        uint8_t stretch;
        int32_t health;  // after, from 50
        int16_t bombs, missiles, grabbers;
        int32_t flyuntil;
        int key;  // weapon key set on this machine, 0 none
        int32_t delay;
    } cases[] = {
        {76, 64, 55, 0, 0, 0, 0, 0, 7200},
        {77, 64, 75, 0, 0, 0, 0, 0, 21600},
        {79, 64, 65, 0, 0, 0, 0, 0, 14400},
        {78, 64, 50 + (64 * 64 >> 8), 0, 0, 0, 0, 0, 128 * 90},
        {78, 8, 51, 0, 0, 0, 0, 0, 16 * 90},  // a small corpse still gives 1
        {101, 64, 50, 64, 0, 0, 0, 4, 128 * 60},
        {171, 40, 50, 0, 40, 0, 0, 5, 80 * 90},
        {168, 64, 50, 0, 0, 64, 0, 6, 128 * 120},
        {148, 64, 50, 0, 0, 0, 300 + 128 * 60, 0, 128 * 120},
    };
    for (const auto &c : cases) {
        setup({{0, 0, 4096, 4096}}, 2048, 2048);
        plrhealth[0] = 50;
        // A clock other than 0 shows that flight is stored as an end time: 300 + 128 x 60 = 7980.
        gameclock = 300;
        // Cleared before each row, so that a 1 found afterwards can only come from this touch.
        for (int k = 0; k < 8; k++) keydown[k + 2] = 0;
        // 300 + 200 = 500, just inside the reach of 511.
        int item = put(0, LISTSTILL, c.tile, 2048 + 300, 2048 + 200, c.stretch);
        touchpickups(0, 0);
        EXPECT_EQ(plrhealth[0], c.health) << c.tile;
        EXPECT_EQ(plrbombs[0], c.bombs) << c.tile;
        EXPECT_EQ(plrmissiles[0], c.missiles) << c.tile;
        EXPECT_EQ(plrgrabbers[0], c.grabbers) << c.tile;
        EXPECT_EQ(plrflyuntil[0], c.flyuntil) << c.tile;
        for (int k = 0; k < 8; k++) EXPECT_EQ(keydown[k + 2], k + 2 == c.key ? 1 : 0) << c.tile;
        EXPECT_EQ(sprites[item].status, LISTWAITING) << c.tile;
        EXPECT_TRUE(sprites[item].flags & FLAGHIDDEN) << c.tile;
        // A hidden item cannot be taken again.
        plrhealth[0] = 50;
        touchpickups(0, 0);
        EXPECT_EQ(plrhealth[0], 50);
        // The delay counts down by 3 a tick and the item is back once it falls below 0.
        int32_t ticks = c.delay / 3 + 1;
        // Stops one tick short: 7200 takes 2400 ticks to reach 0, where the item still waits, and
        // the tick after, which makes it -3, is measured by itself below.
        for (int32_t t = 0; t < ticks - 1; t++) actortick();
        EXPECT_EQ(sprites[item].status, LISTWAITING) << c.tile;
        EXPECT_EQ(drawsof(actortick), 1) << "the warp sound";
        EXPECT_EQ(sprites[item].status, LISTSTILL) << c.tile;
        EXPECT_FALSE(sprites[item].flags & FLAGHIDDEN);
        // The rows' delays are multiples of 3, so the count ends at -3; the return must put -1 in
        // its place.
        EXPECT_EQ(sprites[item].gameword, -1);
    }
    // keydown is shared state, so no key stays down for the tests that follow.
    for (int k = 0; k < 8; k++) keydown[k + 2] = 0;
}

TEST(Pickups, ReachAndHeightDecideTheTouch) {
    // |dx| + |dy| <= 511; |(plrz >> 8) + (tileheight >> 1) - (z >> 8)| <= 40.
    // Player eye at -8192: -32 + 8 (tile 76 is 16 high) - (z >> 8).
    const struct { int32_t dx, dy, z; bool taken; } cases[] = {
        {300, 211, 0, true}, {300, 212, 0, false}, {-511, 0, 0, true},
        {0, 0, 16 * 256, true}, {0, 0, 17 * 256, false}, {0, 0, -64 * 256, true}, {0, 0, -65 * 256, false},
    };
    for (const auto &c : cases) {
        setup({{0, 0, 4096, 4096, -65536, 8192}}, 2048, 2048);
        plrz[0] = -8192;
        int item = put(0, LISTSTILL, TILEHEALTH5, 2048 + c.dx, 2048 + c.dy);
        // put stands the item on the floor at 8192, so its height is set afterwards. At z = 16 x
        // 256 the sum is -32 + 8 - 16 = -40 and it is taken; one step lower gives -41 and it is
        // not.
        sprites[item].worldz = c.z;
        touchpickups(0, 0);
        EXPECT_EQ(sprites[item].status == LISTWAITING, c.taken) << c.dx << " " << c.dy << " " << c.z;
    }
}

TEST(Pickups, DroppedItemsAreGoneAndBigDelaysWrap) {
    setup({{0, 0, 4096, 4096}}, 2048, 2048);
    // An item in LISTGONE is deleted when taken, where one in LISTSTILL is hidden and waits.
    int corpse = put(0, LISTGONE, TILECORPSE, 2048, 2048);
    int other = put(0, LISTSTILL, 40, 2048, 2048);  // not an item
    touchpickups(0, 0);
    EXPECT_GE(sprites[corpse].status, STATUSLIMIT);
    EXPECT_EQ(sprites[other].status, LISTSTILL);
    // (255 + 255) x 120 = 61200 is stored in 16 bits as -4336: back on the next tick.
    int big = put(0, LISTSTILL, TILEFLIGHT, 2048, 2048, 255);
    touchpickups(0, 0);
    EXPECT_EQ(sprites[big].gameword, int16_t(61200));
    actortick();
    EXPECT_EQ(sprites[big].status, LISTSTILL);
    // One sector below the valid range and one past its end: the calls need only return.
    touchpickups(0, -1);
    touchpickups(0, sectorcount);
}

TEST(Pickups, AGrabberCollectsForItsOwnerAndOneWithoutOwnerDropsTheGains) {
    // Its touch is |dx| + |dy| < 512, a unit shorter than a player's.
    const struct { int16_t parent; int32_t dx, dy; bool taken; } cases[] = {
        {PLAYERPARENT + 0, 300, 211, true}, {PLAYERPARENT + 0, 300, 212, false}, {-1, 300, 200, true},
    };
    for (const auto &c : cases) {
        setup({{0, 0, 8192, 4096}}, 1024, 2048);
        plrhealth[0] = 50;
        int item = put(0, LISTSTILL, TILEHEALTH25, 6000, 2048);
        int grabber = put(0, LISTPROJECTILE, TILEGRABBER, 6000 - c.dx, 2048 + c.dy);
        sprites[grabber].worldz = sprites[item].worldz - 16 * 256;
        sprites[grabber].parent = c.parent;
        grabbertouch(grabber, 0);
        EXPECT_EQ(sprites[item].status == LISTWAITING, c.taken) << c.dx << " " << c.dy;
        // Without an owner the item is still used up, but player 0 stays at 50.
        EXPECT_EQ(plrhealth[0], c.taken && c.parent >= 0 ? 75 : 50) << c.parent;
        EXPECT_EQ(sprites[grabber].status, LISTPROJECTILE) << "it flies on";
    }
}

TEST(Pickups, AGrabberInFlightCollectsOnItsWay) {
    setup({{0, 0, 16384, 4096, -32768, 0}}, 1024, 2048);
    plrhealth[0] = 50;
    plrz[0] = -8192;
    // 4976 units from the player, far past his own reach, so the 15 health can only arrive through
    // the grabber.
    int item = put(0, LISTSTILL, TILEHEALTH15, 6000, 2048);
    fireweapon(0, plrx[0], plry[0], -2048, 0, 100, 0, 4);
    int grabber = firstinstatus[LISTPROJECTILE];
    ASSERT_GE(grabber, 0);
    for (int t = 0; t < 40 && sprites[item].status == LISTSTILL; t++) actortick();
    EXPECT_EQ(sprites[item].status, LISTWAITING);
    EXPECT_EQ(plrhealth[0], 65);
}

}  // namespace

namespace {

using namespace actortest;

TEST(Pickups, TheFirstPlayerInTheChainTakesAnItemTwoTouch) {
    setup({{0, 0, 4096, 4096}}, 2048, 2048);
    // The chain runs from 0 to 1 and forplayers follows it, so player 0 is served first and hides
    // the item before player 1 looks. Both stand in reach, 12 and 40 units away.
    nextplayer[0] = 1, nextplayer[1] = -1, playercount = 2;
    plrx[1] = 2048, plry[1] = 2100, plrz[1] = plrz[0], plrsector[1] = 0;
    plrhealth[0] = plrhealth[1] = 50;
    put(0, LISTSTILL, TILEHEALTH25, 2048, 2060);
    forplayers([](int p) { touchpickups(p, 0); });
    EXPECT_EQ(plrhealth[0], 75);
    EXPECT_EQ(plrhealth[1], 50) << "the second finds it hidden";
}

}  // namespace
