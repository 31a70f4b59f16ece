// The eye's height tick by tick: gravity and landing, jumps, crouching,
// flying, slime, looking, the dying fall and the height after a respawn.
// Every expectation is worked out here from the movement rules' constants.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "fixture.h"
#include "player.h"
#include "world.h"

namespace {

using namespace playertest;

constexpr int32_t EYE = 8192, SLIMEEYE = 2048, GAP = 1024, HEADROOM = 4096;
constexpr int32_t GRAVITY = 48, JUMP = 4096, RUNJUMP = 6144, CROUCH = 3072, THRUST = 192;
constexpr int32_t DYINGGRAVITY = 12, RESPAWNLIFT = 256;

int32_t signof(int32_t v) { return (v > 0) - (v < 0); }

// The floor and ceiling the eye meets, and whether it flies.
struct Space {
    int32_t floor, ceil;
    bool flying = false;
};

// One tick of vertical motion towards goal: gravity while above it, an
// approach of 3/32 of the distance a tick once at or below it; a flier's
// speed decays by a quarter and one unit; the eye keeps GAP from both
// surfaces.
void settle(int32_t &z, int32_t &v, int32_t goal, const Space &s) {
    if (!s.flying) {
        if (z < goal) v += GRAVITY;
        else v = ((goal - z) * 3) >> 5;
    } else {
        v -= v >> 2;
        v -= signof(v);
    }
    z += v;
    if (z > s.floor - GAP) z = s.floor - GAP, v = 0;
    if (z < s.ceil + GAP) z = s.ceil + GAP, v = 0;
}

// The goal of a standing player and what its buttons do to it.
int32_t goalof(int32_t z, int32_t &v, uint16_t buttons, const Space &s) {
    int32_t goal = s.floor - EYE;
    if (goal < s.ceil + HEADROOM) goal = (s.floor + s.ceil) >> 1;
    const bool run = buttons & BUTTONRUN;
    if (buttons & BUTTONSTANDHIGH) {
        if (s.flying) v -= run ? 2 * THRUST : THRUST;
        else if (z >= s.floor - EYE) goal -= run ? JUMP + RUNJUMP : JUMP;
    }
    if (buttons & BUTTONSTANDLOW) {
        if (s.flying) v += run ? 2 * THRUST : THRUST;
        else goal += run ? 2 * CROUCH : CROUCH;
    }
    return goal;
}

// Runs the player and the rules side by side and compares every tick.
void follow(const Space &s, const std::vector<uint16_t> &buttons, const char *what) {
    int32_t z = plrz[0], v = plrzspeed[0];
    for (size_t t = 0; t < buttons.size(); t++) {
        const int32_t goal = goalof(z, v, buttons[t], s);
        settle(z, v, goal, s);
        tick(walk(0, 0, 0, buttons[t]));
        ASSERT_EQ(plrz[0], z) << what << " tick " << t;
        ASSERT_EQ(plrzspeed[0], v) << what << " tick " << t;
    }
}

std::vector<uint16_t> held(uint16_t b, size_t ticks) { return std::vector<uint16_t>(ticks, b); }

TEST(Vertical, FallsUnderGravityAndLandsByThreeThirtySecondsATick) {
    for (int32_t from : {-30000, -9000, -8193, -4000}) {
        makeboard({{0, 0, 8192, 8192, -65536, 0}});
        placeplayer(4096, 4096, 0, 0);
        plrz[0] = from;
        follow({0, -65536}, held(0, 120), "fall");
        EXPECT_EQ(plrz[0], -EYE) << from;
        EXPECT_EQ(plrzspeed[0], 0) << from;
    }
}

TEST(Vertical, JumpsRiseByTheSumOfTheirSpeeds) {
    // The first speed of a jump is 3/32 of its height: 384 (walking) or 960
    // (running); gravity takes 48 a tick, so the eye rises 48 (1 + .. + 8)
    // or 48 (1 + .. + 20).
    const struct { uint16_t run; int32_t rise; } jumps[] = {{0, 48 * 36}, {BUTTONRUN, 48 * 210}};
    for (const auto &j : jumps) {
        makeboard({{0, 0, 8192, 8192, -65536, 0}});
        placeplayer(4096, 4096, 0, 0);
        const uint16_t b = uint16_t(BUTTONSTANDHIGH | j.run);
        int32_t highest = plrz[0];
        for (int t = 0; t < 60; t++) {
            tick(walk(0, 0, 0, b));
            highest = std::min(highest, plrz[0]);
        }
        EXPECT_EQ(highest, -EYE - j.rise) << j.run;
        // Held all the way: it lands and jumps again, never hovering.
        makeboard({{0, 0, 8192, 8192, -65536, 0}});
        placeplayer(4096, 4096, 0, 0);
        follow({0, -65536}, held(b, 150), "held jump");
    }
}

// Under a ceiling less than EYE + HEADROOM above the floor the eye aims
// halfway between them; a jump ends GAP under the ceiling.
TEST(Vertical, LowCeilings) {
    for (int32_t ceil : {-10000, -12250, -12288, -12289}) {
        makeboard({{0, 0, 8192, 8192, ceil, 0}});
        placeplayer(4096, 4096, 0, 0);
        follow({0, ceil}, held(0, 60), "standing");
        follow({0, ceil}, held(BUTTONSTANDHIGH | BUTTONRUN, 60), "jumping");
    }
}

TEST(Vertical, CrouchingApproachesItsGoal) {
    for (uint16_t run : {uint16_t(0), BUTTONRUN}) {
        makeboard({{0, 0, 8192, 8192, -65536, 0}});
        placeplayer(4096, 4096, 0, 0);
        follow({0, -65536}, held(uint16_t(BUTTONSTANDLOW | run), 80), "crouch");
        EXPECT_EQ(plrz[0], -EYE + (run ? 2 * CROUCH : CROUCH));
        follow({0, -65536}, held(0, 80), "stand up");
        EXPECT_EQ(plrz[0], -EYE);
    }
}

TEST(Vertical, FliersThrustAndDrift) {
    makeboard({{0, 0, 8192, 8192, -65536, 0}});
    placeplayer(4096, 4096, 0, 0);
    plrflyuntil[0] = 1000000;
    const Space air{0, -65536, true};
    std::vector<uint16_t> b = held(BUTTONSTANDHIGH, 5);
    for (uint16_t x : held(0, 20)) b.push_back(x);
    for (uint16_t x : held(BUTTONSTANDHIGH | BUTTONRUN, 4)) b.push_back(x);
    for (uint16_t x : held(BUTTONSTANDLOW, 6)) b.push_back(x);
    for (uint16_t x : held(BUTTONSTANDLOW | BUTTONRUN, 30)) b.push_back(x);
    follow(air, b, "flying");
    EXPECT_EQ(plrz[0], -GAP);  // sank to the floor's margin
    // A flier at rest in the air stays there.
    plrz[0] = -30000;
    plrzspeed[0] = 0;
    follow(air, held(0, 10), "hovering");
    EXPECT_EQ(plrz[0], -30000);
    // Flying doubles the walk: 2 ((119 x 3 x 16384) >> 3) >> 14 = 89 a tick,
    // against 44 on foot.
    const int32_t x = plrx[0];
    tick(walk(119));
    EXPECT_EQ(plrx[0] - x, 89);
    plrflyuntil[0] = gameclock + 3;  // runs out at the next tick
    const int32_t x2 = plrx[0];
    tick(walk(119));
    EXPECT_EQ(plrx[0] - x2, 44);
    EXPECT_EQ(plrzspeed[0], GRAVITY);  // falling again
}

// In slime the eye sinks to 2048 above the floor, and once within 512 of
// that the current carries the player by (-49152 >> 14) = -3 on both axes.
TEST(Vertical, SlimeSinksTheEyeAndCarriesThePlayer) {
  for (int32_t from : {-EYE, -SLIMEEYE - 512, -SLIMEEYE - 513}) {
    makeboard({{0, 0, 16384, 16384, -65536, 0}});
    sectors[0].tagkind = 4;
    placeplayer(8192, 8192, 0, 0);
    plrz[0] = from;
    const Space s{0, -65536};
    int32_t z = plrz[0], v = plrzspeed[0];
    int carried = 0;
    for (int t = 0; t < 80; t++) {
        const bool current = z >= -SLIMEEYE - 512;
        settle(z, v, -SLIMEEYE, s);
        const int32_t x = plrx[0], y = plry[0];
        tick(walk(0));
        ASSERT_EQ(plrz[0], z) << t;
        ASSERT_EQ(plrx[0] - x, current ? -3 : 0) << t;
        ASSERT_EQ(plry[0] - y, current ? -3 : 0) << t;
        carried += current;
    }
    EXPECT_GT(carried, 40);
    EXPECT_EQ(plrz[0], -SLIMEEYE);
  }
}

TEST(Vertical, LookingStepsByFourWithinTheRange) {
    const struct { int32_t from; uint16_t buttons; int32_t to; } cases[] = {
        {100, BUTTONLOOKUP, 104}, {100, BUTTONLOOKDOWN, 96}, {198, BUTTONLOOKUP, 202}, {200, BUTTONLOOKUP, 200},
        {2, BUTTONLOOKDOWN, -2},  {0, BUTTONLOOKDOWN, 0},    {100, BUTTONLOOKUP | BUTTONLOOKDOWN, 100},
        {0, BUTTONLOOKUP | BUTTONLOOKDOWN, 4}, {200, BUTTONLOOKUP | BUTTONLOOKDOWN, 200},  // down first, then back up
    };
    for (const auto &c : cases) {
        makeboard({{0, 0, 8192, 8192}});
        placeplayer(4096, 4096, 0, 0);
        plrpitch[0] = c.from;
        tick(walk(0, 0, 0, c.buttons));
        EXPECT_EQ(plrpitch[0], c.to) << c.from << " " << c.buttons;
    }
}

// A dying player's own fall: 12 a tick more speed, the pitch dropping by 4,
// stopped GAP above the floor (where the pitch rises by 5); the ordinary
// motion towards the standing goal follows in the same tick.
TEST(Vertical, TheDyingFall) {
  // Standing, and falling fast enough to reach the floor's margin.
  for (const auto &[fromz, fromv] : {std::pair{-EYE, 0}, std::pair{-1500, 600}, std::pair{-2000, 1500}}) {
    makeboard({{0, 0, 8192, 8192, -65536, 0}});
    placeplayer(4096, 4096, 0, 0);
    plrhealth[0] = -1;
    plrz[0] = fromz;
    plrzspeed[0] = fromv;
    const Space s{0, -65536};
    int32_t z = fromz, v = fromv, pitch = plrpitch[0], health = -1;
    for (int t = 0; t < 50; t++) {
        health -= 3;
        v += DYINGGRAVITY;
        pitch = std::max(pitch - 4, 0);
        z += v;
        if (z > s.floor - GAP) z = s.floor - GAP, pitch = std::min(pitch + 5, 200), v = 0;
        settle(z, v, s.floor - EYE, s);
        tick(walk(0));
        ASSERT_EQ(plrz[0], z) << t;
        ASSERT_EQ(plrzspeed[0], v) << t;
        ASSERT_EQ(plrpitch[0], pitch) << t;
        const int32_t stretch = std::max((health + 128) >> 1, 0);
        ASSERT_EQ(sprites[plrsprite[0]].stretchx, stretch) << t;
        ASSERT_EQ(sprites[plrsprite[0]].stretchy, stretch) << t;
    }
  }
}

// The respawned eye starts 256 above the new sector's floor; the tick's
// ordinary motion then moves it towards the goal of where the player died.
TEST(Vertical, RespawnHeight) {
    const struct { int32_t diedfloor, newfloor; } cases[] = {{0, 0}, {0, -3000}, {-2000, 1500}};
    for (const auto &c : cases) {
        makeboard({{0, 0, 4096, 4096, -30000, c.diedfloor}, {4096, 0, 8192, 4096, -30000, c.newfloor}});
        sectors[0].tagkind = 1;  // only the second room takes a respawn
        placeplayer(2048, 2048, 0, 0);
        plrhealth[0] = -157;
        tick(walk(0));
        ASSERT_EQ(plrsector[0], 1);
        int32_t z = c.newfloor - RESPAWNLIFT, v = 0;
        settle(z, v, c.diedfloor - EYE, {c.diedfloor, -30000});
        EXPECT_EQ(plrz[0], z) << c.diedfloor << " " << c.newfloor;
        EXPECT_EQ(plrzspeed[0], v) << c.diedfloor << " " << c.newfloor;
    }
}

}  // namespace
