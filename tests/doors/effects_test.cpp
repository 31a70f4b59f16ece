// The sector effects on small boards: triggers, teleporters, decoration,
// drifting platforms, swinging doors, rotating sectors and trains.
#include <gtest/gtest.h>
#include <string>
#include "actors.h"
#include "console.h"
#include "doors.h"
#include "effects.h"
#include "fixture.h"
#include "game.h"
#include "geometry.h"
#include "player.h"
#include "tables.h"
#include "world.h"

namespace {

using namespace doortest;

// The geometry's rotation of (x, y) about (px, py).
std::pair<int32_t, int32_t> rotated(int32_t px, int32_t py, int32_t x, int32_t y, int32_t angle) {
    // A full turn is 2048 table steps, so 512 further on gives the cosine, and the shift by 14
    // takes out the table's scale. The tests compare points exactly, so the rounding of this shift
    // matters. At angle 1536, (2048, 2048) about (1024, 2048) lands on (1024, 1024).
    int64_t co = sinetable[(angle + 512) & 2047], si = sinetable[angle & 2047];
    return {int32_t(px + (((x - px) * co + (py - y) * si) >> 14)),
            int32_t(py + (((y - py) * co + (x - px) * si) >> 14))};
}

std::pair<int32_t, int32_t> point(int w) { return {walls[w].startx, walls[w].starty}; }

// Joins the console lines from index 8 down to 0 with nothing between them, so a message that runs
// on from one line into the next lower index is still found.
bool consolesaid(const std::string &text) {
    std::string all;
    for (int k = 8; k >= 0; k--) all += OSD_Line(k);
    return all.find(text) != std::string::npos;
}

// A shut door on the channel next to a room it opens into; watch() gives
// the ticks at which the channel operated it.
struct ChannelDoor {
    int door;
    // The goal seen at the last call. It tells a door that was turned back in mid-travel from one
    // that simply keeps moving.
    int32_t lastgoal = 0;
    bool moving = false;
    explicit ChannelDoor(int16_t link, int32_t y) {
        // The room's ceiling at -16384 is what the shut door opens to; a door with no higher
        // ceiling beside it would start no animation and the channel's firing would go unseen.
        // Construct this after clearboard() and before linkportals(), which makes the two
        // neighbours.
        int room = addsector({box(-4096, y, -3072, y + 1024)}, -16384, 0);
        door = addsector({box(-3072, y, -2048, y + 1024)}, 0, 0, 6, link);
        (void)room;
    }
    // Call this once after each tick. It compares with the previous call: an animation that was
    // not there before, or one whose goal has changed, counts as one firing. Opening has the goal
    // -16384 and closing 0, so a reversal shows as a changed goal.
    bool operated() {
        int i = findanimation(ceilingref(door));
        bool now = i >= 0 && (!moving || animgoal[i] != lastgoal);
        moving = i >= 0;
        if (moving) lastgoal = animgoal[i];
        return now;
    }
};

TEST(Triggers, AOneShotSectorFiresOnceForTheFirstPlayerAndThenIsOrdinary) {
    clearboard();
    int trigger = addsector({box(0, 0, 1024, 1024)}, -16384, 0, 1, 7);
    ChannelDoor door(7, 4096);
    linkportals();
    // Both players stand in the trigger, so the second would fire it again if the first had not
    // already turned it into an ordinary sector.
    placeplayers(2, 512, 512, 0, int16_t(trigger));
    tick();
    int i = findanimation(ceilingref(door.door));
    ASSERT_GE(i, 0);
    EXPECT_EQ(animgoal[i], -16384) << "a second firing in the same tick would have turned it back";
    EXPECT_EQ(sectors[trigger].tagkind, 0);
    EXPECT_EQ(sectors[trigger].taglink, 0);
}

TEST(Triggers, AnEntrySectorFiresOnEveryEntryAndNotWhileStandingInIt) {
    clearboard();
    int hall = addsector({box(0, 0, 1024, 1024)}, -16384, 0);
    int trigger = addsector({box(1024, 0, 2048, 1024)}, -16384, 0, 2, 7);
    ChannelDoor door(7, 4096);
    linkportals();
    placeplayers(1, 900, 512, 0, int16_t(hall));
    std::vector<int> fired;
    auto walk = [&](int8_t forward, int ticks) {
        for (int n = 0; n < ticks; n++) {
            tick(PlayerInput{forward, 0, 0, 0, 0});
            if (door.operated()) fired.push_back(tickcount);
        }
    };
    walk(40, 20);  // in, and on inside it
    ASSERT_EQ(plrsector[0], trigger);
    // Standing still must fire nothing, and the pause also lets the door finish. Its travel after
    // n ticks is 9n(n + 1), which passes 16384 at n = 43, so the next firing starts a fresh
    // animation.
    walk(0, 100);
    ASSERT_EQ(fired.size(), 1u);
    walk(-40, 20);  // out
    ASSERT_EQ(plrsector[0], hall);
    walk(40, 20);  // in again
    EXPECT_EQ(fired.size(), 2u);
}

// Two teleporters of link 100 and one of another link between them in the
// table; the arrival pad opens east and, by its last wall, west.
struct Teleporters {
    int hall, pad, other, arrival, beyond, before;
};
Teleporters teleporters() {
    clearboard();
    Teleporters t;
    t.hall = addsector({box(0, 0, 2048, 1024)}, -16384, 0);
    t.pad = addsector({box(2048, 0, 3072, 1024)}, -16384, 0, 10, 100);
    // Placed between the two partners so that the search has to compare links; taking the next
    // teleporter would send the player here.
    t.other = addsector({box(5000, 0, 6000, 1000)}, -16384, 0, 10, 55);
    // Floor and ceiling differ from the pad's, so a height kept from the departure side would show
    // up in the tests.
    t.arrival = addsector({box(8192, 0, 9216, 1024)}, -20480, -1024, 10, 100);
    t.beyond = addsector({box(9216, 0, 10240, 1024)}, -20480, -1024);
    t.before = addsector({box(7168, 0, 8192, 1024)}, -20480, -1024);
    linkportals();
    scaneffects();
    return t;
}

TEST(Teleporter, APlayerWhoEntersArrivesAtThePartnersCentreFacingOutAndStaysThere) {
    Teleporters t = teleporters();
    placeplayers(1, 1900, 512, 0, int16_t(t.hall));
    int16_t before = plrsector[0];
    for (int n = 0; n < 40 && plrsector[0] == before; n++) tick(PlayerInput{40, 0, 0, 0, 0});
    ASSERT_EQ(plrsector[0], t.arrival) << "the player went through on the tick it entered";
    EXPECT_EQ(plrx[0], 8704);
    EXPECT_EQ(plry[0], 512);
    // The player's own height is 8192 above the arrival floor, while the sprite checked below
    // stands on the floor itself.
    EXPECT_EQ(plrz[0], -1024 - 8192);
    EXPECT_EQ(plrangle[0], 1024) << "facing the midpoint of its last way out, west";
    int sprite = plrsprite[0];
    EXPECT_EQ(sprites[sprite].worldz, -1024);
    // The loop ended on the arrival tick, and the old x already equals the new one, which leaves
    // no distance to blend across.
    EXPECT_EQ(spriteoldpos[sprite].x, 8704);
    // The arrival pad is a teleporter of the same link, so these idle ticks show that arriving
    // does not count as entering and send the player back.
    for (int n = 0; n < 20; n++) tick();
    EXPECT_EQ(plrsector[0], t.arrival);
    EXPECT_EQ(plrx[0], 8704);
}

TEST(Teleporter, PartnersAreFoundCyclicallyAndALoneOneSendsToItsOwnCentre) {
    Teleporters t = teleporters();
    const struct {
        int from, to;
        int32_t x, y;
    } cases[] = {{t.arrival, t.pad, 2560, 512}, {t.pad, t.arrival, 8704, 512}, {t.other, t.other, 5500, 500}};
    for (const auto &c : cases) {
        int32_t x = 0, y = 0, z = 0;
        // The sector goes in as the teleporter being left and comes out as the one reached.
        int16_t angle = 7, sector = int16_t(c.from);
        int32_t seed = randstate;
        findteleportexit(&x, &y, &z, &angle, &sector);
        EXPECT_EQ(sector, c.to) << c.from;
        EXPECT_EQ(x, c.x) << c.from;
        EXPECT_EQ(y, c.y) << c.from;
        EXPECT_EQ(z, sectors[c.to].floorheight - 8192) << c.from;
        EXPECT_NE(randstate, seed) << "the warp sounds draw their pitches";
    }
}

TEST(Decoration, GlowPanningSpinningAndSlimeFollowTheGameClock) {
    clearboard();
    int tele = addsector({box(0, 0, 1024, 1024)}, -16384, 0, 10, 1);
    int pan = addsector({box(2048, 0, 3072, 1024)}, -16384, 0, 11, 0);
    int slime = addsector({box(4096, 0, 5120, 1024)}, -16384, 0, 4, 0);
    walls[0].tagkind = 1;  // a wall of the teleporter pans vertically
    int sign = allocsprite(pan, 0);
    sprites[sign].tagkind = 3;
    sprites[sign].heading = 2040;
    scaneffects();
    firstplayer = -1;
    // These clocks sit at the turning points of the glow and past its first cycle of 128 units.
    for (int32_t clock : {0, 63, 64, 100, 127, 1003}) {
        gameclock = clock;
        int16_t heading = sprites[sign].heading;
        runsectoreffects();
        // The glow climbs from 0 to 15 and falls back. Clock 63 gives 15, 64 gives 16 and so 31 -
        // 16 = 15, 100 gives 25 and so 6, and 127 gives 31 and so 0.
        int32_t glow = (clock & 127) >> 2;
        if (glow >= 16) glow = 31 - glow;
        EXPECT_EQ(sectors[tele].ceildark, glow) << clock;
        EXPECT_EQ(sectors[tele].floordark, glow) << clock;
        EXPECT_EQ(walls[sectors[tele].firstwall + 2].dark, glow) << clock;
        EXPECT_EQ(walls[sectors[pan].firstwall + 3].panx, (clock >> 2) & 255) << clock;
        EXPECT_EQ(walls[0].pany, 255 - (clock & 255)) << clock;
        // Unlike the others, this depends on the number of calls and not on the clock, hence the
        // heading read just before the call. The first step wraps: 2040 + 12 = 2052 becomes 4.
        EXPECT_EQ(sprites[sign].heading, (heading + 12) & 2047) << clock;
        EXPECT_EQ(sectors[slime].floorpanx, (clock >> 2) & 255) << clock;
        EXPECT_EQ(sectors[slime].floorpany, (clock >> 2) & 255) << clock;
    }
}

// A platform of 512 inside a pit of 2048, marked to start south-east.
struct Pit {
    int pit, platform;
};
Pit pit(bool marked) {
    clearboard();
    Pit p;
    // The hole runs round the opposite way to the platform's box and shares its four corners, so
    // the two outlines can be linked as portals.
    p.pit = addsector({box(0, 0, 2048, 2048), {{512, 512}, {512, 1024}, {1024, 1024}, {1024, 512}}}, -16384, 4096);
    p.platform = addsector({box(512, 512, 1024, 1024)}, -16384, 0, 12, 0);
    if (marked) walls[wallat(p.platform, 1024, 1024)].tagkind = 3;
    linkportals();
    scaneffects();
    return p;
}

TEST(DriftingPlatform, SlidesSixteenATickBouncesInsideThePitBobsAndCarriesItsRider) {
    Pit p = pit(true);
    placeplayers(1, 768, 768, 0, int16_t(p.platform));
    int first = sectors[p.platform].firstwall;
    // Looked up before the first tick, because the search goes by coordinates and this point is
    // about to move.
    int hole = wallat(p.pit, 512, 512);
    for (int n = 1; n <= 66; n++) {
        tick();
        // From 512 the first point may go to 2048 - 512 = 1536: 64 ticks out,
        // then back.
        int32_t expected = n <= 64 ? 512 + 16 * n : 1536 - 16 * (n - 64);
        ASSERT_EQ(point(first), std::make_pair(expected, expected)) << "tick " << n;
        ASSERT_EQ(point(hole), point(first)) << "the pit's edge moves with it";
        // The bob is worked out afresh from the clock around the original floor height 0, so it
        // does not build up. One swing takes 2048 / 16 = 128 clock units.
        ASSERT_EQ(sectors[p.platform].floorheight, 0 + (sinetable[(gameclock * 16) & 2047] >> 3)) << "tick " << n;
        ASSERT_EQ(plrx[0], 768 + expected - 512) << "tick " << n;
    }
}

TEST(DriftingPlatform, WithoutADirectionOrASectorAroundItStaysStill) {
    OSD_Reset();
    Pit p = pit(false);
    EXPECT_EQ(driftcount, 0);
    EXPECT_TRUE(consolesaid("Drifting platform 1 has no wall marking its direction"));
    clearboard();
    // The reverse case: the direction is marked on a wall, but no sector surrounds the platform.
    addsector({box(0, 0, 512, 512)}, -16384, 0, 12, 0);
    walls[2].tagkind = 3;
    scaneffects();
    EXPECT_EQ(driftcount, 0);
    firstplayer = -1;
    runsectoreffects();
    EXPECT_EQ(point(0), std::make_pair(0, 0));
    (void)p;
}

// A room of kind 13 with a slab hinged at (1024, 2048) that opens a
// quarter turn northwards.
int swingroom() {
    clearboard();
    int room = addsector({box(0, 0, 4096, 4096), {{1024, 2048}, {2048, 2048}, {2048, 2096}, {1024, 2096}}}, -16384, 0, 13);
    walls[wallat(room, 1024, 2048)].tagkind = 4;
    scaneffects();
    return room;
}

TEST(SwingingDoor, TurnsTwelveATickAndStopsExactlyOpenThenClosed) {
    int room = swingroom();
    placeplayers(1, 3500, 3500, 0, int16_t(room));
    ASSERT_EQ(swingdoorcount, 1);
    const SwingDoor &d = swingdoors[0];
    usesector(room);
    // A quarter turn is 512 and 512 / 12 is not whole. After 42 ticks the angle is 2048 - 504 =
    // 1544, and the 43rd step is cut short to stop at 1536. Opening lowers the angle, so the shut
    // position counts as 2048 here.
    for (int n = 1; n <= 43; n++) {
        tick();
        int32_t angle = n < 43 ? 2048 - 12 * n : 1536;
        ASSERT_EQ(d.angle, angle) << "tick " << n;
        ASSERT_EQ(point(d.walls[1]), rotated(1024, 2048, 2048, 2048, angle)) << "tick " << n;
    }
    EXPECT_EQ(d.speed, 0);
    EXPECT_EQ(point(d.walls[1]), std::make_pair(1024, 1024));
    usesector(room);
    for (int n = 0; n < 43; n++) tick();
    // Closing climbs from 1536 to 2040 in 42 ticks; the last step reaches 2048, which is stored as
    // 0.
    EXPECT_EQ(d.angle, 0);
    EXPECT_EQ(d.speed, 0);
    EXPECT_EQ(point(d.walls[3]), std::make_pair(1024, 2096));
}

TEST(SwingingDoor, APlayerInItsWayTurnsItBackAndItNeverSweepsThroughHim) {
    int room = swingroom();
    // About 867 from the hinge, so inside the 1024 the slab sweeps on its way to open.
    placeplayers(1, 1600, 1400, 0, int16_t(room));
    const SwingDoor &d = swingdoors[0];
    usesector(room);
    bool reversed = false;
    for (int n = 0; n < 200; n++) {
        tick();
        // Opening lowers the angle, so a positive speed means the door is on its way back to
        // closed.
        reversed = reversed || d.speed > 0;
        for (int j = 0; j < 4; j++) ASSERT_EQ(wallnearbox(plrx[0], plry[0], d.walls[j], 128), 0) << "tick " << n;
        ASSERT_NE(d.angle, d.openangle);
    }
    EXPECT_TRUE(reversed);
    EXPECT_EQ(d.angle, d.closedangle);
    EXPECT_EQ(d.speed, 0);
}

TEST(SwingingDoor, StillBlockedWhereItWasItBacksOffStepByStepTheWayItNowTurns) {
    int room = swingroom();
    placeplayers(1, 3500, 3500, 0, int16_t(room));
    SwingDoor &d = swingdoors[0];
    usesector(room);
    for (int n = 0; n < 10; n++) tick();
    ASSERT_EQ(d.angle, 2048 - 120);
    // A player standing on the slab's line, 600 from the hinge.
    auto [x, y] = rotated(1024, 2048, 1624, 2048, d.angle);
    // The position is written directly and only the effects are run, so no player movement can
    // shift him off the slab first.
    plrx[0] = x, plry[0] = y;
    runsectoreffects();
    EXPECT_EQ(d.speed, 1) << "it turned back toward closed";
    EXPECT_GT(d.angle, 2048 - 120) << "and backed off past where it stood";
    for (int j = 0; j < 4; j++) EXPECT_EQ(wallnearbox(x, y, d.walls[j], 128), 0);
}

TEST(RotatingSector, ItsWallPointsAfterNTicksAreItsStartPointsTurnedByMinusTwelveN) {
    clearboard();
    int room = addsector({box(0, 0, 4096, 4096), {{1024, 1024}, {1024, 2048}, {2048, 2048}, {2048, 1024}}}, -16384, 0);
    int table = addsector({box(1024, 1024, 2048, 2048)}, -16384, -512, 14);
    linkportals();
    scaneffects();
    placeplayers(1, 3500, 3500, 0, int16_t(room));
    const std::pair<int32_t, int32_t> start[4] = {{1024, 1024}, {2048, 1024}, {2048, 2048}, {1024, 2048}};
    int n = 0;
    // The ticks add up from one target to the next. At 171 the turn is 2052 units, just past a
    // full circle, so the angle has wrapped to 2044.
    for (int target : {1, 10, 171}) {
        for (; n < target; n++) tick();
        int32_t angle = (-12 * n) & 2047;
        for (int j = 0; j < 4; j++) {
            // Always turned from the start points, so a table that rotated its already rounded
            // points would drift away from these values.
            auto expected = rotated(1536, 1536, start[j].first, start[j].second, angle);
            EXPECT_EQ(point(sectors[table].firstwall + j), expected) << "tick " << n << " wall " << j;
            EXPECT_GE(wallat(room, expected.first, expected.second), 0) << "the room's edge follows";
        }
    }
}

// A trench from x 0 to 8192 with stops at 1024 and 7168 and a car of 1024
// marked at 1024; the player rides the car.
struct Trench {
    int track, car;
};
Trench trench(int stops) {
    clearboard();
    Trench t;
    Loop outline = {{0, 0}, {1024, 0}, {7168, 0}, {8192, 0}, {8192, 1024}, {0, 1024}};
    t.track = addsector({outline, {{1024, 256}, {1024, 768}, {2048, 768}, {2048, 256}}}, -16384, 1024, 15, 30);
    walls[wallat(t.track, 1024, 0)].tagkind = 5;
    if (stops > 1) walls[wallat(t.track, 7168, 0)].tagkind = 5;
    // The marker carries the same tag as the stops, but sits on the inner loop around the car
    // instead of the trench's outline.
    walls[wallat(t.track, 1024, 256)].tagkind = 5;  // the marker
    t.car = addsector({box(1024, 256, 2048, 768)}, -16384, 0);
    return t;
}

TEST(Train, WaitsTwoHundredFortyTicksAtAStopFiringItsLinkOnArrivalAndBeforeLeavingThenRides) {
    Trench t = trench(2);
    ChannelDoor door(30, 4096);
    linkportals();
    scaneffects();
    ASSERT_EQ(traincount, 1);
    const Train &train = trains[0];
    EXPECT_NE(sectors[t.car].floorflags & 0x40, 0) << "a carried floor of its own height travels";
    placeplayers(1, 1536, 512, 0, int16_t(t.car));
    std::vector<int> fired;
    int arrived = -1, left = -1;
    for (int n = 1; n <= 600 && left < 0; n++) {
        tick();
        if (door.operated()) fired.push_back(n);
        // 717 is what is left of the 720 unit wait once its first tick has been taken off.
        if (arrived < 0 && train.wait == 720 - 3) arrived = n;
        if (arrived >= 0 && train.currentstop == 1) left = n;
    }
    // Waiting 720 clock units at 3 a tick; the second firing 120 units before leaving.
    ASSERT_GE(arrived, 1);
    // The firings are 600 / 3 = 200 ticks apart. The door needs only 43 to open, so the second one
    // finds it at rest and shows as a new animation.
    EXPECT_EQ(fired, (std::vector<int>{arrived, arrived + (720 - 120) / 3}));
    EXPECT_EQ(left, arrived + 720 / 3);
    int32_t x0 = train.trainx, px = plrx[0], wx = walls[sectors[t.car].firstwall].startx;
    for (int n = 0; n < 60; n++) tick();
    int32_t travel = train.trainx - x0;
    EXPECT_GT(travel, 0);
    EXPECT_EQ(walls[sectors[t.car].firstwall].startx - wx, travel) << "the car goes with it";
    EXPECT_EQ(plrx[0] - px, travel) << "and its rider";
    // The 60 ticks before this must already have brought the train above speed 2, or the loop
    // would end at once and the distance check would fail.
    for (int n = 0; n < 1000 && !(train.velocity >= -2 && train.velocity <= 2); n++) tick();
    EXPECT_LT(std::abs(7168 - train.trainx), 2048) << "it stops at the far stop";
}

TEST(Train, WithOneStopItStaysStill) {
    OSD_Reset();
    // Only the stop at 1024 is tagged. The car's marker has the same tag, yet the message shows it
    // is not counted as a stop.
    trench(1);
    linkportals();
    scaneffects();
    EXPECT_EQ(traincount, 0);
    EXPECT_TRUE(consolesaid("Train 0 has fewer than two stops"));
}

TEST(EffectTables, ABoardWithMoreThanATableHoldsIsRefusedTheRestWithAConsoleLine) {
    OSD_Reset();
    clearboard();
    // One sector more than the table holds: sectors 0 to 15 fill it and sector 16 is the one named
    // in the message.
    for (int i = 0; i <= TELEPORTLIMIT; i++) addsector({box(i * 2048, 0, i * 2048 + 1024, 1024)}, -16384, 0, 10, 1);
    scaneffects();
    EXPECT_EQ(teleportcount, TELEPORTLIMIT);
    EXPECT_TRUE(consolesaid("teleportsectors is full: sector 16"));
}

TEST(EffectTables, APlayerOutsideEverySectorAndSectorsWithoutWallsAreLeftAlone) {
    clearboard();
    int empty = addsector({}, -16384, 0, 10, 1);
    addsector({}, -16384, 0, 14);
    scaneffects();
    placeplayers(2, 0, 0, 0, int16_t(empty));
    // One player has no sector to look up at all. The other stands in a teleporter without walls,
    // and the previous sector of -1 makes it look as if he has just entered.
    plrsector[0] = -1;
    plrsector[1] = int16_t(empty);
    plrprevsector[1] = -1;
    runsectoreffects();
    EXPECT_EQ(plrsector[1], empty);
}

}  // namespace
