// Doors used by hand and through channels: heights that accelerate to the
// neighbour's height and stop exactly there, reversals, sliding doors and
// the switches that fire channels.
#include <gtest/gtest.h>
#include <algorithm>
#include "doors.h"
#include "fixture.h"
#include "geometry.h"
#include "player.h"
#include "world.h"

namespace {

using namespace doortest;

// Height doors: speed 6 in the first tick, 6 more each tick, in
// steps of speed x 3.
constexpr int32_t DOORSPEED = 6, DOORACCEL = 6;
int32_t heightdoortravel(int ticks) {
    int64_t travel = 0;
    for (int k = 0; k < ticks; k++) travel += int64_t(DOORSPEED + DOORACCEL * k) * 3;
    return int32_t(std::min<int64_t>(travel, INT32_MAX));
}

// Three rooms in a row, the door in the middle, shut at height z.
struct Corridor {
    int west, door, east;
};
Corridor corridor(int16_t kind, int32_t z, int16_t link = 0) {
    clearboard();
    Corridor c;
    c.west = addsector({box(0, 0, 1024, 1024)}, -16384, 4096);
    c.door = addsector({box(1024, 0, 2048, 1024)}, z, z, kind, link);
    c.east = addsector({box(2048, 0, 3072, 1024)}, -20480, 2048);
    linkportals();
    return c;
}

void runanimationsuntilstill(int limit = 1000) {
    for (int n = 0; n < limit && animationcount > 0; n++) runanimations();
}

TEST(HeightDoor, OpensByTheStepsOfItsSpeedAndStopsExactlyAtTheNearestCeilingAbove) {
    Corridor c = corridor(6, 0);
    usesector(c.door);
    const int32_t goal = -16384;  // the west room's ceiling is nearer above than the east's
    int n = 1;
    for (; n < 100; n++) {
        runanimations();
        int32_t expected = std::max(-heightdoortravel(n), goal);
        ASSERT_EQ(sectors[c.door].ceilheight, expected) << "tick " << n;
        if (expected == goal) break;
    }
    EXPECT_EQ(animationcount, 0);
    EXPECT_EQ(trackedcount, 0) << "a finished animation stops being blended";
    runanimations();
    EXPECT_EQ(sectors[c.door].ceilheight, goal);
    EXPECT_EQ(sectors[c.door].floorheight, 0);
}

TEST(HeightDoor, EachKindOpensItsSurfacesToTheNearestNeighbourAndClosesAgain) {
    const struct {
        int16_t kind;
        int32_t shut, openceil, openfloor, closedceil, closedfloor;
    } cases[] = {
        {6, 0, -16384, 0, 0, 0},              // the ceiling rises, closes onto the floor
        {7, 0, 0, 2048, 0, 0},                // the floor drops to the nearer floor below
        {8, -8192, -16384, 2048, -7168, -7168},  // both part, and meet again in the middle
    };
    for (const auto &k : cases) {
        Corridor c = corridor(k.kind, k.shut);
        int32_t seed = randstate;
        usesector(c.door);
        EXPECT_NE(randstate, seed) << "kind " << k.kind << ": the door sound draws its pitch";
        runanimationsuntilstill();
        EXPECT_EQ(sectors[c.door].ceilheight, k.openceil) << "kind " << k.kind;
        EXPECT_EQ(sectors[c.door].floorheight, k.openfloor) << "kind " << k.kind;
        usesector(c.door);
        runanimationsuntilstill();
        EXPECT_EQ(sectors[c.door].ceilheight, k.closedceil) << "kind " << k.kind;
        EXPECT_EQ(sectors[c.door].floorheight, k.closedfloor) << "kind " << k.kind;
    }
}

TEST(HeightDoor, WithNoNeighbourBeyondItStaysShutAndSilent) {
    Corridor c = corridor(6, 0);
    sectors[c.west].ceilheight = sectors[c.east].ceilheight = 0;  // nothing above the shut door
    int32_t seed = randstate;
    usesector(c.door);
    EXPECT_EQ(animationcount, 0);
    EXPECT_EQ(randstate, seed);
    runanimations();
    EXPECT_EQ(sectors[c.door].ceilheight, 0);
}

TEST(HeightDoor, UsedWhileMovingItTurnsBackFromRestAndUsedAgainItTurnsOnceMore) {
    Corridor c = corridor(6, 0);
    usesector(c.door);
    for (int n = 0; n < 3; n++) runanimations();
    int32_t high = sectors[c.door].ceilheight;
    ASSERT_EQ(high, -heightdoortravel(3));
    int32_t seed = randstate;
    usesector(c.door);  // opening: now it closes
    EXPECT_EQ(randstate, seed) << "a reversal makes no sound";
    runanimations();
    EXPECT_EQ(sectors[c.door].ceilheight, high) << "it starts again from speed 0";
    runanimations();
    EXPECT_EQ(sectors[c.door].ceilheight, high + DOORACCEL * 3);
    usesector(c.door);  // closing: it reopens toward the neighbour
    runanimationsuntilstill();
    EXPECT_EQ(sectors[c.door].ceilheight, -16384);
}

TEST(HeightDoor, AFullTableStartsNothing) {
    Corridor c = corridor(6, 0);
    for (int i = 0; i < ANIMATIONLIMIT; i++) ASSERT_GE(startanimation(wallxref(100 + i), 5, 1, 0), 0);
    EXPECT_EQ(startanimation(wallxref(99), 5, 1, 0), -1);
    int32_t seed = randstate;
    usesector(c.door);
    EXPECT_EQ(randstate, seed);
    EXPECT_EQ(findanimation(ceilingref(c.door)), -1);
}

TEST(Animations, RunBackwardsSoAnEntryMovedIntoAFinishedSlotHasHadItsStep) {
    clearboard();
    addsector({box(0, 0, 1024, 1024)}, -1000, 0);
    ASSERT_EQ(startanimation(ceilingref(0), -1003, 1, 0), 0);  // finishes in its first tick
    ASSERT_EQ(startanimation(floorref(0), 300, 2, 0), 1);
    runanimations();
    EXPECT_EQ(sectors[0].ceilheight, -1003);
    EXPECT_EQ(animationcount, 1);
    EXPECT_EQ(animtarget[0], floorref(0));
    EXPECT_EQ(sectors[0].floorheight, 6);
}

TEST(Channels, OperateEverySectorOfTheLinkAndNothingOnLinkZero) {
    clearboard();
    addsector({box(0, 0, 1024, 1024)}, -16384, 0);
    int a = addsector({box(1024, 0, 2048, 1024)}, 0, 0, 6, 9);
    int b = addsector({box(0, 1024, 1024, 2048)}, 0, 0, 6, 9);
    int byhand = addsector({box(-1024, 0, 0, 1024)}, 0, 0, 6, 0);
    linkportals();
    triggerchannel(0);
    EXPECT_EQ(animationcount, 0) << "link 0 is the link of every door used by hand";
    triggerchannel(9);
    EXPECT_GE(findanimation(ceilingref(a)), 0);
    EXPECT_GE(findanimation(ceilingref(b)), 0);
    EXPECT_EQ(findanimation(ceilingref(byhand)), -1);
}

// A door on link 5 next to the room where the player faces a switch.
struct SwitchRoom {
    int room, door, switchwall;
};
SwitchRoom switchroom(int16_t tile) {
    clearboard();
    SwitchRoom r;
    r.room = addsector({box(0, 0, 4096, 4096)}, -16384, 0);
    r.door = addsector({box(0, 4096, 4096, 5120)}, 0, 0, 6, 5);
    linkportals();
    r.switchwall = wallat(r.room, 4096, 0);  // the east wall, faced at angle 0
    walls[r.switchwall].tile = tile;
    walls[r.switchwall].tagkind = 2;
    walls[r.switchwall].taglink = 5;
    placeplayers(1, 4096 - 500, 2048, 0, int16_t(r.room));
    return r;
}

void press() {
    tick(pressuse());
    tick();
}

TEST(Switches, AOneShotSwitchFiresOnceAndShowsItsUsedPicture) {
    SwitchRoom r = switchroom(15);
    press();
    EXPECT_EQ(walls[r.switchwall].tile, 78);
    EXPECT_GE(findanimation(ceilingref(r.door)), 0) << "the press fired link 5";
    for (int n = 0; n < 100; n++) tick();
    ASSERT_EQ(sectors[r.door].ceilheight, -16384);
    press();
    EXPECT_EQ(walls[r.switchwall].tile, 78);
    EXPECT_EQ(findanimation(ceilingref(r.door)), -1) << "a used one-shot switch fires nothing";
}

TEST(Switches, AToggleSwitchFlipsAndFiresOnEveryPress) {
    SwitchRoom r = switchroom(66);
    press();
    EXPECT_EQ(walls[r.switchwall].tile, 69);
    for (int n = 0; n < 100; n++) tick();
    ASSERT_EQ(sectors[r.door].ceilheight, -16384);
    press();
    EXPECT_EQ(walls[r.switchwall].tile, 66);
    for (int n = 0; n < 100; n++) tick();
    EXPECT_EQ(sectors[r.door].ceilheight, 0) << "the second press closed the door";
}

TEST(Use, SpaceOpensTheDoorThePlayerFaces) {
    Corridor c = corridor(6, 0);
    sectors[c.west].floorheight = 0;
    placeplayers(1, 700, 512, 0, int16_t(c.west));
    press();
    for (int n = 0; n < 100; n++) tick();
    EXPECT_EQ(sectors[c.door].ceilheight, -16384);
}

// The sliding doors of the demo board: two pointed panels whose tips meet
// at the sector's centre (kind 9), or whose tagged edges do (kind 16).
int slidingdoor(int16_t kind) {
    clearboard();
    int16_t tip = kind == 16 ? 6 : 0;  // kind 16 finds its panels by these walls
    Loop outline = {{10240, 14336}, {11264, 14336}, {11264, 14432}, {11776, 14432}, {11776, 14496}, {11264, 14496},
                    {11264, 14592}, {10240, 14592}, {10240, 14496}, {9728, 14496}, {9728, 14432}, {10240, 14432}};
    Loop east = kind == 16 ? Loop{{11776, 14432}, {11264, 14432}, {10752, 14432}, {10752, 14496}, {11264, 14496}}
                           : Loop{{11776, 14432}, {11264, 14432}, {10752, 14464}, {11264, 14496}, {11776, 14496}};
    Loop west = kind == 16 ? Loop{{9728, 14496}, {10240, 14496}, {10752, 14496}, {10752, 14432}, {10240, 14432}}
                           : Loop{{9728, 14496}, {10240, 14496}, {10752, 14464}, {10240, 14432}, {9728, 14432}};
    int s = addsector({outline, east, west}, -16384, 0, kind);
    const int easttip = 14, westtip = 19;  // the third point of each panel
    walls[sectors[s].firstwall + easttip].tagkind = walls[sectors[s].firstwall + westtip].tagkind = tip;
    return s;
}

std::vector<int32_t> xs(int s) {
    std::vector<int32_t> out;
    for (int w = sectors[s].firstwall; w < sectors[s].firstwall + sectors[s].nwalls; w++) out.push_back(walls[w].startx);
    return out;
}

TEST(SlidingDoor, BothKindsDrawTheirPanelsBackAtTwelveUnitsATickAndCloseThemAgain) {
    for (int16_t kind : {9, 16}) {
        int s = slidingdoor(kind);
        std::vector<int32_t> shut = xs(s), open = shut;
        // Each panel's tip and its two neighbours (kind 16: the tagged edge
        // and the points either side) move back by the panel's length, 512.
        const int east[] = {13, 14, 15}, west[] = {18, 19, 20};
        for (int i : east) open[size_t(i)] += 512;
        for (int i : west) open[size_t(i)] -= 512;
        if (kind == 16) open[16] += 512, open[21] -= 512;
        usesector(s);
        runanimations();
        EXPECT_EQ(walls[sectors[s].firstwall + 14].startx, shut[14] + 12) << "kind " << kind;
        runanimationsuntilstill();
        EXPECT_EQ(xs(s), open) << "kind " << kind;
        usesector(s);
        runanimationsuntilstill();
        EXPECT_EQ(xs(s), shut) << "kind " << kind;
    }
}

}  // namespace
