// The constants of clipped movement, pushing clear and the floor and
// ceiling range, each met at its edge: the search radius, the slide budget,
// the push budget and nudge steps, and the range query's margins.
#include <gtest/gtest.h>

#include "fixture.h"
#include "geometry.h"
#include "tables.h"

using namespace fixture;

namespace {

constexpr int32_t WALLDIST = 128, CEILDIST = 1024, FLORDIST = 1024;
constexpr uint32_t GAMEMASK = 65537;
constexpr int32_t PUSHBOX = WALLDIST - 4;  // the box a push clears
constexpr int PUSHES = 32, NUDGES = 16;
constexpr int32_t RANGEMARGIN = 768, REACH = 1024, SEARCHMARGIN = 1032;

class Clipping : public ::testing::Test {
protected:
    void SetUp() override { clearboard(); }
};

int32_t pushclear(int32_t &x, int32_t &y, int32_t z, int16_t &s) {
    return ::pushclear(&x, &y, z, &s, WALLDIST, CEILDIST, FLORDIST, GAMEMASK);
}

// The nudges of one push off wall w: (sin(a + 1024) >> 11, sin(a + 512) >>
// 11) with a the wall's angle, until the wall leaves the box; returns how
// many it took.
int nudgeoff(int32_t &x, int32_t &y, int w) {
    const Wall &a = walls[w], &b = walls[a.loopnext];
    const int32_t angle = vectorangle(b.startx - a.startx, b.starty - a.starty);
    const int32_t sx = sinetable[(angle + 1024) & 2047] >> 11, sy = sinetable[(angle + 512) & 2047] >> 11;
    int n = 0;
    while (wallnearbox(x, y, w, PUSHBOX) != 0) x += sx, y += sy, n++;
    return n;
}

// Near one wall, a push steps off along its normal until the box of
// walldist - 4 no longer touches it, however many pushes of 16 nudges that
// takes.
TEST_F(Clipping, PushesStepAlongTheWallsNormal) {
    // A room with a slanting wall from (2048, 1024) to (1024, 2048).
    const int s = addsector({{0, 0}, {2048, 0}, {2048, 1024}, {1024, 2048}, {0, 2048}});
    const struct { int32_t x, y; int wall; } cases[] = {
        {1000, 512, wallat(s, 2048, 0)},  {2040, 300, wallat(s, 2048, 0)},  {700, 20, wallat(s, 0, 0)},
        {1500, 1530, wallat(s, 2048, 1024)}, {1480, 1560, wallat(s, 2048, 1024)}, {10, 1000, wallat(s, 0, 2048)},
    };
    for (const auto &c : cases) {
        int32_t x = c.x, y = c.y, ex = c.x, ey = c.y;
        int16_t sector = int16_t(s);
        nudgeoff(ex, ey, c.wall);
        EXPECT_EQ(pushclear(x, y, 0, sector), 0) << c.x << "," << c.y;
        EXPECT_EQ(x, ex) << c.x << "," << c.y;
        EXPECT_EQ(y, ey) << c.x << "," << c.y;
        EXPECT_EQ(sector, s);
    }
}

// In a corridor too narrow for the box each push off one wall lands too
// near the other, so the pushes alternate until the budget of 32 runs out:
// the 32nd push, off the far wall, is the last, and the point stays where
// it left it. In the corridor 131 wide every push takes all 16 nudges.
TEST_F(Clipping, PushesEndWithTheBudget) {
    const struct { int32_t width, start; int nudges; } cases[] = {{200, 50, 0}, {131, 64, NUDGES}};
    for (const auto &c : cases) {
        clearboard();
        const int s = addsector(square(0, 0, 2048, c.width));
        const int top = wallat(s, 0, 0), bottom = wallat(s, 2048, c.width);
        int32_t ex = 1024, ey = c.start;
        int pushes = 0;
        for (int wall = top; pushes < PUSHES; wall = wall == top ? bottom : top) {
            const int n = nudgeoff(ex, ey, wall);
            ASSERT_LE(n, NUDGES);
            if (pushes > 0 && c.nudges) {
                ASSERT_EQ(n, c.nudges);
            }
            pushes++;
        }
        int32_t x = 1024, y = c.start;
        int16_t sector = int16_t(s);
        EXPECT_EQ(pushclear(x, y, 0, sector), -1) << c.width;
        EXPECT_EQ(x, ex) << c.width;
        EXPECT_EQ(y, ey) << c.width;
    }
}

// Room A (x 0 .. 1200) opens onto room B (x 1200 .. 4096).
void tworooms(int32_t ceilb, int32_t floorb) {
    addsector(square(0, 0, 1200, 1024), -8192, 8192);
    addsector(square(1200, 0, 4096, 1024), ceilb, floorb);
    linkportals();
}

struct Range {
    int32_t ceil, ceilhit, floor, floorhit;
};
Range rangeat(int32_t x, int32_t z) {
    Range r;
    floorceilingrange(x, 512, z, 0, &r.ceil, &r.ceilhit, &r.floor, &r.floorhit, WALLDIST, GAMEMASK);
    return r;
}

// A neighbour lends its heights only within walldist + 1 (the box of
// walldist + 1025 shrunk by the 1024 sprites may add): a portal 128 away
// counts, one 129 away does not.
TEST_F(Clipping, RangeTakesNeighboursWithinWalldist) {
    tworooms(-6000, 6000);
    const Range nearer = rangeat(1200 - WALLDIST, 0), farther = rangeat(1200 - WALLDIST - 1, 0);
    EXPECT_EQ(nearer.ceil, -6000);
    EXPECT_EQ(nearer.ceilhit, HITSECTOR + 1);
    EXPECT_EQ(nearer.floor, 6000);
    EXPECT_EQ(nearer.floorhit, HITSECTOR + 1);
    EXPECT_EQ(farther.ceil, -8192);
    EXPECT_EQ(farther.ceilhit, HITSECTOR + 0);
    EXPECT_EQ(farther.floor, 8192);
}

// A neighbour whose floor is within 768 under z, or whose ceiling is within
// 768 over it, could not hold the object: it is not entered, and its
// heights do not count. A parallaxed surface never keeps it out.
TEST_F(Clipping, RangeSkipsNeighboursTooNearZ) {
    const struct { int32_t floorb, ceilb; int16_t floorflags, ceilflags; int32_t z; bool taken; } cases[] = {
        {-2000, -8192, 0, 0, -2000 - RANGEMARGIN, false}, {-2000, -8192, 0, 0, -2000 - RANGEMARGIN - 1, true},
        {-2000, -8192, 1, 0, -2000 - RANGEMARGIN, true},  {8192, -3000, 0, 0, -3000 + RANGEMARGIN, false},
        {8192, -3000, 0, 0, -3000 + RANGEMARGIN + 1, true}, {8192, -3000, 0, 1, -3000 + RANGEMARGIN, true},
    };
    for (const auto &c : cases) {
        clearboard();
        tworooms(c.ceilb, c.floorb);
        sectors[1].floorflags = c.floorflags;
        sectors[1].ceilflags = c.ceilflags;
        const Range r = rangeat(1200 - 10, c.z);
        const bool lent = r.floorhit == HITSECTOR + 1 || r.ceilhit == HITSECTOR + 1;
        EXPECT_EQ(lent, c.taken) << c.floorb << " " << c.ceilb << " z " << c.z;
    }
}

// Sectors within walldist + 1025 are searched for sprites: a large floor
// sprite lying in B under a point in A holds it up while B's portal is
// inside that reach, and not beyond.
TEST_F(Clipping, RangeSearchesSpritesOfSectorsWithinReach) {
    for (int32_t away : {WALLDIST + REACH, WALLDIST + REACH + 1}) {
        clearboard();
        tworooms(-8192, 8192);
        const int plate = addsprite(1, 1300, 512, -5000, 1 | 32);
        sprites[plate].stretchx = sprites[plate].stretchy = 255;  // 4080 across
        const Range r = rangeat(1200 - away, -6000);
        const bool reached = away < WALLDIST + REACH + 1;
        EXPECT_EQ(r.floorhit, reached ? HITSPRITE + plate : HITSECTOR + 0) << away;
        EXPECT_EQ(r.floor, reached ? -5000 : 8192) << away;
    }
}

// A move's search box is its midpoint +- (length + walldist + 1032): a
// facing sprite of the largest clip radius (255 x 4 + walldist reach)
// placed where only that box's edge takes it in still blocks a move of one
// unit.
TEST_F(Clipping, TheSearchBoxTakesInTheFarthestSpriteThatCanBlock) {
    addsector(square(0, 0, 8192, 8192), -20000, 0);
    const int32_t x = 4000, y = 4000, reach = 255 * 4 + WALLDIST;
    const int32_t radius = 1 + WALLDIST + SEARCHMARGIN;
    ASSERT_LE(reach + 1, radius);
    const int i = addsprite(0, x + reach + 1, y + reach - 1, -1000, 1);
    sprites[i].cliprad = 255;
    int32_t mx = x, my = y;
    int16_t s = 0;
    const int32_t result = movewithclipping(&mx, &my, -1000, &s, 1 << 14, 0, WALLDIST, CEILDIST, FLORDIST, GAMEMASK);
    EXPECT_EQ(result & HITKINDMASK, HITSPRITE);
    EXPECT_EQ(mx, x);
}


// A move into the east wall slides down it onto a slanting wall and then
// along that one: two hits and a third, free step of the slide budget of
// 3. Each slide keeps the part of the rest of the move that runs along the
// clip line walldist in front of the wall it met.
TEST_F(Clipping, ASlideTakesUpToThreeSteps) {
    const int s = addsector({{0, 0}, {2048, 0}, {2048, 1000}, {548, 4000}, {0, 4000}});
    int32_t x = 1900, y = 200;
    int16_t sector = int16_t(s);
    const int32_t result = movewithclipping(&x, &y, 0, &sector, 100 << 14, 1000 << 14, WALLDIST, CEILDIST, FLORDIST,
                                            GAMEMASK);
    EXPECT_EQ(result & HITKINDMASK, HITWALL);
    EXPECT_EQ(result & HITINDEXMASK, wallat(s, 2048, 0));  // the first wall met
    // Along the east wall's clip line x = 1920 to the slanting wall's, which
    // runs from (1920, 872) in the direction (-1500, 3000); the rest of the
    // move, (0, 1200 - yc), projected onto that direction.
    const double yc = 872 + (1920 - 1919) * 2.0, rest = 1200 - yc;
    const double along = rest * 3000 / (1500.0 * 1500 + 3000.0 * 3000);
    const double ex = 1919 - 1500 * along, ey = yc + 3000 * along;
    EXPECT_NEAR(x, ex, 3);
    EXPECT_NEAR(y, ey, 3);
    EXPECT_GT(y, yc + 200);  // it did slide along the second wall
}


// With a third wall across the second slide, the third step ends where the
// slide meets it: the budget is spent, whatever is left of the move. The
// third wall is the top face of a block that juts through the slanting wall,
// running from (2382, 1332) in the direction (-1200, 400); its clip line
// lies 128 further up and left on both axes.
TEST_F(Clipping, TheThirdHitSpendsTheSlideBudget) {
    const int s = addsector({{{0, 0}, {2048, 0}, {2048, 1000}, {548, 4000}, {0, 4000}},
                             {{2382, 1332}, {1182, 1732}, {1182, 2000}, {2382, 2000}}});
    int32_t x = 1900, y = 200;
    int16_t sector = int16_t(s);
    movewithclipping(&x, &y, 0, &sector, 100 << 14, 2000 << 14, WALLDIST, CEILDIST, FLORDIST, GAMEMASK);
    // The second slide starts on the slanting wall's clip line under x = 1919
    // and heads along (-1500, 3000) by the projection of the rest, (0, 2200 -
    // yc); it meets the block's clip line where the two lines cross.
    const double yc = 872 + (1920 - 1919) * 2.0;
    const double along = (2200 - yc) * 3000 / (1500.0 * 1500 + 3000.0 * 3000);
    const double dx = -1500 * along, dy = 3000 * along;
    // Solve (1919, yc) + u (dx, dy) = (2254, 1204) + w (-1200, 400).
    const double det = dx * 400 - dy * -1200;
    const double u = ((2254 - 1919) * 400 - (1204 - yc) * -1200) / det;
    ASSERT_GT(u, 0.2);
    ASSERT_LT(u, 0.8);
    EXPECT_NEAR(x, 1919 + u * dx, 3);
    EXPECT_NEAR(y, yc + u * dy, 3);
}

} // namespace
