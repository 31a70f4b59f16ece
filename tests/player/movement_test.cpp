// A player walking the board: distances per tick, jumping, sliding along
// walls, steps, squeezing and dying.
#include <gtest/gtest.h>
#include "counters.h"
#include "fixture.h"
#include "geometry.h"
#include "player.h"
#include "world.h"

namespace {

using namespace playertest;

constexpr int32_t STAND = -8192;  // eye height over a floor at 0

TEST(Walking, FromRestAtAngleZeroMovesTheDistancesOfTheSpeed) {
    // The speeds readcontrols gives a held key from rest; the move per tick
    // is speed x 3 / 8 (x 6 / 8 running), truncated.
    const struct { int8_t forward; uint16_t buttons; int32_t step; } cases[] = {
        {18, 0, 6},   {36, 0, 13},  {54, 0, 20},  {72, 0, 27}, {90, 0, 33},
        {108, 0, 40}, {119, 0, 44}, {119, BUTTONRUN, 89}, {-120, 0, -45},
    };
    makeboard({{0, 0, 8192, 8192}});
    placeplayer(1024, 4096, 0, 0);
    // The player is not put back between rows, so each step is measured from the last position.
    // The rows add up to 227 units and never come near a wall. At 90 the move is 33.75, cut to 33.
    for (const auto &c : cases) {
        int32_t x = plrx[0], y = plry[0];
        tick(walk(c.forward, 0, 0, c.buttons));
        EXPECT_EQ(plrx[0] - x, c.step) << int(c.forward);
        EXPECT_EQ(plry[0], y);
        EXPECT_EQ(plrmoved[0], 1);
    }
    tick(walk(0));
    EXPECT_EQ(plrmoved[0], 0);
    EXPECT_EQ(plrz[0], STAND);
    EXPECT_EQ(plrsector[0], 0);
    // The sprite follows, standing below the eye.
    const Sprite &sp = sprites[plrsprite[0]];
    EXPECT_EQ(sp.worldx, plrx[0]);
    // z grows downwards, so adding puts the sprite below the eye.
    EXPECT_EQ(sp.worldz, plrz[0] + EYEABOVESPRITE);
}

TEST(Walking, StrafeAndTurn) {
    makeboard({{0, 0, 8192, 8192}});
    placeplayer(4096, 4096, 0, 0);
    tick(walk(0, 64));  // positive strafe is to the left: -y at angle 0
    EXPECT_EQ(plrx[0], 4096);
    EXPECT_EQ(plry[0], 4096 - 24);
    // The walking turns amount to 3/16 of the speed, cut: 111 gives 20, and 2040 + 20 = 2060 wraps
    // to 12. Turning by -3 from 0 wraps to 2045.
    const struct { int8_t turn; uint16_t buttons; int16_t from, to; } turns[] = {
        {16, 0, 0, 3}, {16, BUTTONRUN, 0, 4}, {-16, 0, 0, 2045}, {111, 0, 2040, (2040 + 20) & 2047},
    };
    for (const auto &t : turns) {
        plrangle[0] = t.from;
        tick(walk(0, 0, t.turn, t.buttons));
        EXPECT_EQ(plrangle[0], t.to) << int(t.turn);
    }
}

TEST(Jumping, RisesAndLandsOnTheSameFloor) {
    for (uint16_t run : {uint16_t(0), BUTTONRUN}) {
        makeboard({{0, 0, 8192, 8192, -65536, 0}});
        placeplayer(4096, 4096, 0, 0);
        tick(walk(0, 0, 0, uint16_t(BUTTONSTANDHIGH | run)));
        // Up is negative, so the highest point is the smallest z.
        int32_t highest = plrz[0];
        for (int i = 0; i < 200; i++) {
            tick(walk(0, 0, 0, uint16_t(BUTTONSTANDHIGH | run)));  // held: no second jump in the air
            highest = std::min(highest, plrz[0]);
        }
        EXPECT_LT(highest, STAND - 1000) << run;
        // The held button may have left the player in mid-air. A hundred ticks without it give
        // time to land before the resting height and speed are compared.
        for (int i = 0; i < 100; i++) tick(walk(0));
        EXPECT_EQ(plrz[0], STAND) << run;
        EXPECT_EQ(plrzspeed[0], 0) << run;
    }
}

TEST(Jumping, CrouchLowersTheEyeAndALowCeilingStopsTheRise) {
    makeboard({{0, 0, 8192, 8192, -65536, 0}});
    placeplayer(4096, 4096, 0, 0);
    // A hundred ticks let the eye settle. Crouching leaves it 8192 - 3072 = 5120 above the floor,
    // and with the run button 2048.
    for (int i = 0; i < 100; i++) tick(walk(0, 0, 0, BUTTONSTANDLOW));
    EXPECT_EQ(plrz[0], STAND + 3072);
    for (int i = 0; i < 100; i++) tick(walk(0, 0, 0, BUTTONSTANDLOW | BUTTONRUN));
    EXPECT_EQ(plrz[0], STAND + 6144);
    // Under a ceiling this low the eye stays halfway between floor and ceiling.
    makeboard({{0, 0, 8192, 8192, -10240, 0}});
    placeplayer(4096, 4096, 0, 0);
    for (int i = 0; i < 100; i++) tick(walk(0));
    // The usual 8192 would fit below a ceiling at 10240, but with only 2048 to spare; the eye
    // settles at 10240 / 2 instead.
    EXPECT_EQ(plrz[0], -5120);
    for (int i = 0; i < 100; i++) {
        tick(walk(0, 0, 0, BUTTONSTANDHIGH | BUTTONRUN));
        // Checked on every tick, because the eye must keep 1024 clear of the ceiling during the
        // rise as well as at the end.
        ASSERT_GE(plrz[0], -10240 + 1024);
    }
}

TEST(Walls, WalkingIntoAWallSlidesAlongIt) {
    makeboard({{0, 0, 8192, 8192}});
    // Angle 128 is 22.5 degrees, so a step of about 44 gives some 41 in x. The wall is 1192 away
    // and is reached within 30 ticks, well before the sliding check starts.
    placeplayer(7000, 1024, 128, 0);  // heading mostly +x, a little +y
    for (int i = 0; i < 200; i++) {
        int32_t y = plry[0];
        tick(walk(119));
        ASSERT_LE(plrx[0], 8192 - PLAYERWALLDIST);
        if (i > 40) {
            ASSERT_GT(plry[0], y) << i;  // still sliding once against the wall
        }
    }
    // Together with the upper limit in the loop this holds the player within 2 units of the
    // nearest allowed position, so it slid along the wall and did not bounce off.
    EXPECT_GE(plrx[0], 8192 - PLAYERWALLDIST - 2);
    EXPECT_EQ(plrsector[0], 0);
}

TEST(Steps, ClimbsALowStepButNotAHighOne) {
    // The greatest step that can be climbed lies between 6144 and 8192. The second room's floor is
    // at -height, as up is negative.
    const struct { int32_t height; bool climbs; } steps[] = {{2048, true}, {6144, true}, {8192, false}};
    for (const auto &s : steps) {
        makeboard({{0, 0, 4096, 4096, -32768, 0}, {4096, 0, 8192, 4096, -32768, -s.height}});
        placeplayer(3000, 2048, 0, 0);
        // The edge is 1096 away, about 25 ticks at 44 a tick. The rest is enough to settle on the
        // upper floor, or to show that the high step keeps blocking.
        for (int i = 0; i < 100; i++) tick(walk(119));
        EXPECT_EQ(plrsector[0], s.climbs ? 1 : 0) << s.height;
        if (s.climbs) {
            EXPECT_EQ(plrz[0], -s.height + STAND) << s.height;
        } else {
            EXPECT_LE(plrx[0], 4096 - PLAYERWALLDIST) << s.height;
            EXPECT_EQ(plrz[0], STAND);
        }
    }
}

TEST(Squeezing, LowSectorHurtsEachTickAndKills) {
    makeboard({{0, 0, 4096, 4096, -1024, 0}});
    placeplayer(2048, 2048, 0, 0);
    tick(walk(0));
    EXPECT_EQ(plrhealth[0], 97);
    // The squeeze takes 3 a tick, which would make 1 into -2. A death is stored as -1 whatever the
    // excess, so that the countdown has a fixed start.
    plrhealth[0] = 1;
    tick(walk(0));
    EXPECT_EQ(plrhealth[0], -1);
    EXPECT_EQ(sprites[plrsprite[0]].tile, DEADTILE);
    // The dead are not hurt again; the countdown runs by 3 a tick.
    tick(walk(0));
    EXPECT_EQ(plrhealth[0], -4);
}

TEST(Squeezing, APlayerOutsideEverySectorCannotBePushedClearAndDies) {
    makeboard({{0, 0, 4096, 4096}});
    placeplayer(2048, 2048, 0, 0);
    // Set only after placeplayer, which uses the sector as an index to find the floor.
    plrsector[0] = -1;
    tick(walk(64, 0, 0, BUTTONUSE | BUTTONSTANDHIGH));
    EXPECT_EQ(plrhealth[0], -4);  // killed by the failed push-out, then the countdown
    EXPECT_EQ(plrx[0], 2048);     // no move without a sector
    // Longer than the rest of the countdown, so the last ticks also show the respawned player
    // keeping full health.
    for (int i = 0; i < 60; i++) tick(walk(0));
    EXPECT_EQ(plrhealth[0], 100);
    EXPECT_EQ(plrsector[0], 0);   // respawned inside the board
}

// Values as a damaged saved game may hold them.
TEST(DamagedTable, ExtremePitchAndZoomStayDefined) {
    // Zooming in adds a sixteenth: from INT32_MIN that is -2^31 - 2^27, which wraps to 0x78000000.
    // Zooming out from INT32_MAX cannot overflow. A dying player's pitch is brought into range
    // first, and on the floor it also rises by 5 from the lowest value.
    const struct {
        const char *what;
        int32_t health, pitch, zoom, eyeabovefloor;
        uint16_t buttons;
        int32_t pitchafter, zoomafter;
    } cases[] = {
        {"dying, lowest pitch", -10, INT32_MIN, 768, 8192, 0, 0, 768},
        {"dying on the floor, lowest pitch", -10, INT32_MIN, 768, 1000, 0, 5, 768},
        {"dying on the floor, highest pitch", -10, INT32_MAX, 768, 1000, 0, PITCHMAX, 768},
        {"zooming in from the lowest zoom", 100, 100, INT32_MIN, 8192, BUTTONZOOMIN, 100, int32_t(0x78000000)},
        {"zooming out from the highest zoom", 100, 100, INT32_MAX, 8192, BUTTONZOOMOUT, 100, INT32_MAX - (INT32_MAX >> 4)},
    };
    for (const auto &c : cases) {
        makeboard({{0, 0, 4096, 4096}});
        placeplayer(2048, 2048, 0, 0);
        // The map mode is set because the zoom buttons do nothing in the 3D view.
        plrhealth[0] = c.health, plrpitch[0] = c.pitch, plrmapzoom[0] = c.zoom, plrmapmode[0] = 1;
        plrz[0] = sectors[0].floorheight - c.eyeabovefloor;
        tick(walk(0, 0, 0, c.buttons));
        EXPECT_EQ(plrpitch[0], c.pitchafter) << c.what;
        EXPECT_EQ(plrmapzoom[0], c.zoomafter) << c.what;
    }
}

TEST(Dying, RespawnsFiftyThreeTicksAfterDeathWithSparks) {
    makeboard({{0, 0, 4096, 4096}, {4096, 0, 8192, 4096}});
    placeplayer(2048, 2048, 0, 0);
    // Far more than the player has, yet health stops at -1, so the length of the countdown does
    // not depend on the blow.
    addhealth(0, -1000);
    ASSERT_EQ(plrhealth[0], -1);
    int ticks = 0;
    // The limit of 100 ends the loop if the player never respawns. At 3 a tick health is -157
    // after 52 ticks and would reach -160 on the 53rd, where the respawn sets it to 100.
    while (plrhealth[0] < 0 && ticks < 100) {
        tick(walk(0));
        ticks++;
    }
    EXPECT_EQ(ticks, 53);
    EXPECT_EQ(plrhealth[0], 100);
    EXPECT_EQ(plrdeaths[0], 1);
    EXPECT_EQ(plrpitch[0], PITCHLEVEL);
    ASSERT_GE(plrsector[0], 0);
    const Sprite &sp = sprites[plrsprite[0]];
    EXPECT_EQ(sp.tile, PLAYERTILE);
    EXPECT_EQ(sp.sector, plrsector[0]);
    EXPECT_EQ(sp.stretchx, 64);
    int sparks = 0;
    // makeboard emptied the sprite lists, so the sprites found in status 7 were made during this
    // test.
    for (int i = firstinstatus[7]; i >= 0; i = nextinstatus[i]) sparks++;
    EXPECT_EQ(sparks, 16);
}

}  // namespace
