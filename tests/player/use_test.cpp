// Using what the player faces: drinking from a fountain and switches.
#include <gtest/gtest.h>
#include "fixture.h"
#include "player.h"
#include "world.h"

namespace {

using namespace playertest;

constexpr int EASTWALL = 1;  // the wall the player faces at angle 0

// Stands the player 500 units short of the wall at x = 4096, looking straight at it. Each call
// builds the board anew, so tags and tiles set on the wall by an earlier case are gone.
void faceeastwall() {
    makeboard({{0, 0, 4096, 4096}});
    placeplayer(4096 - 500, 2048, 0, 0);
}

TEST(Use, AFountainGivesTwoHealthEveryFortyTicksAndTurnsBackWhenLeft) {
    faceeastwall();
    walls[EASTWALL].tagkind = 7;
    walls[EASTWALL].masktile = 90;
    plrhealth[0] = 50;
    // 80 ticks of holding the button make two drinks of 2 health each: 50 + 2 * 2 = 54.
    for (int i = 0; i < 80; i++) tick(walk(0, 0, 0, BUTTONUSE));
    EXPECT_EQ(plrhealth[0], 54);
    EXPECT_EQ(walls[EASTWALL].masktile, 91);
    EXPECT_EQ(plrfountainwall[0], EASTWALL);
    tick(walk(0));
    EXPECT_EQ(walls[EASTWALL].masktile, 90);
    EXPECT_EQ(plrfountainwall[0], -1);
}

TEST(Use, SwitchesFlipOnEachPressAndOneShotsOnlyOnce) {
    // Each row gives the starting tile, the tile after the first and second press, and the wall's
    // tagkind at the end. A one-shot drops its tagkind from 2 to 0, so its second press changes
    // nothing; 66 goes to 69 and back, keeping 2.
    const struct { int16_t tile, first, second; int16_t kindafter; } cases[] = {
        {15, 78, 78, 0}, {78, 15, 15, 0}, {66, 69, 66, 2}, {147, 146, 147, 2},
    };
    for (const auto &c : cases) {
        faceeastwall();
        walls[EASTWALL].tagkind = 2;
        walls[EASTWALL].taglink = 5;
        walls[EASTWALL].tile = c.tile;
        tick(walk(0, 0, 0, BUTTONUSE));
        EXPECT_EQ(walls[EASTWALL].tile, c.first) << c.tile;
        tick(walk(0, 0, 0, BUTTONUSE));  // held: no second press
        EXPECT_EQ(walls[EASTWALL].tile, c.first) << c.tile;
        // A tick with the button up is needed before the next press counts as a new one.
        tick(walk(0));
        tick(walk(0, 0, 0, BUTTONUSE));
        EXPECT_EQ(walls[EASTWALL].tile, c.second) << c.tile;
        EXPECT_EQ(walls[EASTWALL].tagkind, c.kindafter) << c.tile;
    }
}

}  // namespace
