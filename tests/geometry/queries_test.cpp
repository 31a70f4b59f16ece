// Sector membership, heights, angles, crossings, sight and editing helpers.
#include <gtest/gtest.h>
#include <cmath>
#include <numbers>
#include "fixture.h"
#include "geometry.h"

using namespace fixture;

namespace {

class Queries : public ::testing::Test {
protected:
    void SetUp() override { clearboard(); }
};

// Two rooms side by side, joined along x = 1024.
void tworooms(int32_t floorb = 8192, int32_t ceilb = -8192)
{
    addsector(square(0, 0, 1024, 1024));
    addsector(square(1024, 0, 2048, 1024), ceilb, floorb);
    linkportals();
}

} // namespace

TEST_F(Queries, PointInSectorFollowsTheBoundaryRules)
{
    addsector(square(0, 0, 100, 100));
    struct Case { int32_t x, y; int sector, expected; };
    const Case cases[] = {
        {50, 50, 0, 1},   {100, 50, 0, 1},  {50, 100, 0, 1}, {0, 50, 0, 0},   {50, 0, 0, 0},
        {101, 50, 0, 0},  {-1, 50, 0, 0},   {50, 101, 0, 0}, {50, -1, 0, 0},  {50, 50, -1, -1},
        {50, 50, 1, -1},  {99, 1, 0, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pointinsector(c.x, c.y, c.sector), c.expected) << c.x << "," << c.y << " in " << c.sector;
}

TEST_F(Queries, PointInSectorWithAHoleAndDamagedRecords)
{
    addsector({square(0, 0, 300, 300), {{100, 100}, {100, 200}, {200, 200}, {200, 100}}});
    EXPECT_EQ(pointinsector(50, 50, 0), 1);
    EXPECT_EQ(pointinsector(150, 150, 0), 0);  // inside the pillar
    EXPECT_EQ(pointinsector(250, 150, 0), 1);

    sectors[0].nwalls = 9000;  // claims walls that do not exist
    EXPECT_EQ(pointinsector(50, 50, 0), 0);
    sectors[0].nwalls = 8;
    walls[2].loopnext = 30000;  // a broken link drops just that edge
    EXPECT_NO_FATAL_FAILURE(pointinsector(50, 50, 0));
}

TEST_F(Queries, TrackSectorPrefersNeighboursThenScansFromTheTop)
{
    tworooms();
    addsector(square(0, 0, 1024, 1024));  // sector 2 overlaps sector 0
    struct Case { int32_t x, y; int16_t from, expected; };
    const Case cases[] = {
        {500, 500, 0, 0},    // still inside
        {1500, 500, 0, 1},   // crossed into the neighbour
        {1500, 500, 2, 1},   // found by the full scan
        {500, 500, -1, 2},   // the full scan starts at the highest number
        {500, 500, 1, 0},    // the neighbour of sector 1 wins over the scan
        {5000, 500, 0, -1},  // in no sector
        {500, 500, 77, 2},   // out of range behaves like -1
    };
    for (const Case &c : cases) {
        int16_t s = c.from;
        tracksector(c.x, c.y, &s);
        EXPECT_EQ(s, c.expected) << c.x << "," << c.y << " from " << c.from;
    }
}

TEST_F(Queries, SlopedHeightsTruncateTowardZero)
{
    // First wall along y = 0, so the distance into the sector is y.
    int s = addsector(square(0, 0, 1024, 1024), -4096, 1000);
    struct Case { int16_t slope; int32_t y, expected; };
    const Case cases[] = {
        {256, 100, 1100}, {-256, 100, 900}, {3, 100, 1001}, {-3, 100, 999},
        {-1, 100, 1000},  {1, 100, 1000},   {512, 0, 1000},  {128, 1023, 1511},
    };
    for (const Case &c : cases) {
        sectors[s].floorflags = 2;
        sectors[s].floorslope = c.slope;
        EXPECT_EQ(floorzat(s, 300, c.y), c.expected) << "slope " << c.slope << " at y " << c.y;
        sectors[s].ceilflags = 2;
        sectors[s].ceilslope = c.slope;
        int32_t ceil, floor;
        heightsat(s, 300, c.y, &ceil, &floor);
        EXPECT_EQ(floor, c.expected);
        EXPECT_EQ(ceil, ceilingzat(s, 300, c.y));
        EXPECT_EQ(ceil - -4096, c.expected - 1000);
    }
    sectors[s].floorflags = 0;  // flat again: the slope field is ignored
    EXPECT_EQ(floorzat(s, 300, 900), 1000);
}

TEST_F(Queries, ZeroLengthFirstWallLeavesTheSurfaceFlat)
{
    int s = addsector({{0, 0}, {0, 0}, {1024, 0}, {1024, 1024}, {0, 1024}}, -4096, 1000);
    sectors[s].floorflags = 2;
    sectors[s].floorslope = 256;
    EXPECT_EQ(floorzat(s, 500, 500), 1000);
    tiltfloor(s, 500, 500, 2000);  // no direction to tilt along
    EXPECT_EQ(sectors[s].floorslope, 256);
}

TEST_F(Queries, TiltSetsAndClearsTheSlope)
{
    int s = addsector(square(0, 0, 1024, 1024), -4096, 1000);
    tiltfloor(s, 0, 512, 1512);
    EXPECT_EQ(sectors[s].floorslope, 256);
    EXPECT_EQ(sectors[s].floorflags & 2, 2);
    EXPECT_EQ(floorzat(s, 700, 512), 1512);
    tiltceiling(s, 0, 512, -4096 - 256);
    EXPECT_EQ(sectors[s].ceilslope, -128);
    tiltfloor(s, 0, 512, 1000);
    EXPECT_EQ(sectors[s].floorslope, 0);
    EXPECT_EQ(sectors[s].floorflags & 2, 0);
}

TEST_F(Queries, NeighbourHeightIsTheNearestStrictlyBeyond)
{
    // A centre room with one neighbour on each side: top, right, bottom, left.
    int c = addsector(square(100, 100, 200, 200), -1000, 0);
    int n[4];
    n[0] = addsector(square(100, 0, 200, 100), -1000, 300);
    n[1] = addsector(square(200, 100, 300, 200), -2000, 100);
    n[2] = addsector(square(100, 200, 200, 300), -500, 100);
    n[3] = addsector(square(0, 100, 100, 200), -3000, -200);
    linkportals();
    struct Case { int32_t height; int which, direction, expected; };
    const Case cases[] = {
        {0, 1, 1, n[1]},      // floors below 0: 100 (twice, first wall wins), 300
        {100, 1, 1, n[0]},    // exactly 100 is ignored
        {300, 1, 1, -1},
        {0, 1, -1, n[3]},     // floors above 0
        {-200, 1, -1, -1},
        {-1000, 0, 1, n[2]},  // ceilings below -1000
        {-1000, 0, -1, n[1]}, // ceilings above -1000: -2000 is nearer than -3000
        {-3000, 0, -1, -1},
    };
    for (const Case &k : cases)
        EXPECT_EQ(neighbourheight(c, k.height, k.which, k.direction), k.expected)
            << k.height << " which " << k.which << " dir " << k.direction;
    EXPECT_EQ(neighbourheight(-1, 0, 1, 1), -1);
}

TEST_F(Queries, VectorAngleSpecialDirections)
{
    struct Case { int32_t dx, dy, expected; };
    const Case cases[] = {
        {1, 0, 0},      {0, 1, 512},     {-1, 0, 1024},  {0, -1, 1536}, {5, 5, 256},
        {-5, -5, 1280}, {5, -5, 1792},   {-5, 5, 768},   {0, 0, 0},     {INT32_MIN, INT32_MIN, 1280},
        {INT32_MIN, 0, 1024},
    };
    for (const Case &c : cases) EXPECT_EQ(vectorangle(c.dx, c.dy), c.expected) << c.dx << "," << c.dy;
}

TEST_F(Queries, VectorAngleTracksTheTrueAngle)
{
    for (int32_t a = 0; a < 2048; a += 7) {
        double r = a * 2 * std::numbers::pi / 2048;
        int32_t dx = int32_t(std::lround(100000 * std::cos(r))), dy = int32_t(std::lround(100000 * std::sin(r)));
        int32_t got = vectorangle(dx, dy);
        int32_t diff = ((got - a) % 2048 + 2048 + 1024) % 2048 - 1024;
        // 160 table steps per octant, quotients truncated toward zero.
        EXPECT_LE(std::abs(diff), 4) << "angle " << a;
    }
}

TEST_F(Queries, NextRandomSequence)
{
    randstate = 0;
    const int32_t expected[] = {0, 420, 31314, 46367, 3241, 186};
    for (int32_t e : expected) EXPECT_EQ(nextrandom(), e);
    randstate = -1;  // any state is valid and stays in range
    for (int i = 0; i < 1000; i++) {
        int32_t r = nextrandom();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 65535);
    }
}

TEST_F(Queries, SegmentNearBoxSides)
{
    // A segment running +x (its front is +y) near a box of half-size 20 at the origin.
    struct Case { int32_t y, expected; };
    const Case cases[] = {{-30, 0}, {-20, 0}, {-19, 1}, {-10, 1}, {10, 2}, {19, 2}, {20, 0}, {30, 0}};
    for (const Case &c : cases) EXPECT_EQ(segmentnearbox(0, 0, -100, c.y, 100, c.y, 20), c.expected) << c.y;
    EXPECT_EQ(segmentnearbox(0, 0, 30, -100, 30, 100, 20), 0);  // beside the box
    addsector(square(0, 0, 100, 100));
    EXPECT_EQ(wallnearbox(50, 10, 0, 20), 1);  // inside, near the top wall
    EXPECT_EQ(wallnearbox(50, 50, 0, 20), 0);
    EXPECT_EQ(wallnearbox(50, 10, 9999, 20), 0);
}

TEST_F(Queries, RayAndSegmentCrossings)
{
    int32_t hx, hy, hz;
    EXPECT_EQ(rayhitsline(0, 0, 0, 1, 0, 2, 100, -50, 100, 50, &hx, &hy, &hz), 1);
    EXPECT_EQ(hx, 100);
    EXPECT_EQ(hy, 0);
    EXPECT_EQ(hz, 200);
    EXPECT_EQ(rayhitsline(0, 0, 0, 1, 0, 0, 100, 50, 100, -50, &hx, &hy, &hz), 1);  // either side
    EXPECT_EQ(rayhitsline(0, 0, 0, -1, 0, 0, 100, -50, 100, 50, &hx, &hy, &hz), 0);  // pointing away
    EXPECT_EQ(rayhitsline(0, 0, 0, 0, 0, 5, 100, -50, 100, 50, &hx, &hy, &hz), 0);   // no direction
    EXPECT_EQ(rayhitsline(0, 60, 0, 1, 0, 0, 100, -50, 100, 50, &hx, &hy, &hz), 0);  // past the end

    struct Case { int32_t x2; int expected; };
    const Case cases[] = {{50, 0}, {100, 0}, {101, 1}, {200, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(segmentscross(0, 0, 0, c.x2, 0, 0, 100, -50, 100, 50, &hx, &hy, &hz), c.expected) << c.x2;
    segmentscross(0, 0, 0, 200, 100, 400, 100, -50, 100, 150, &hx, &hy, &hz);
    EXPECT_EQ(hx, 100);
    EXPECT_EQ(hy, 50);
    EXPECT_EQ(hz, 200);
}

TEST_F(Queries, RotateAboutAnyAngle)
{
    struct Case { int32_t angle, x, y; };
    const Case cases[] = {{0, 110, 20}, {512, 10, 120}, {1024, -90, 20}, {1536, 10, -80},
                          {512 + 2048, 10, 120}, {-1536, 10, 120}, {INT32_MAX - 511, 10, -80}};
    for (const Case &c : cases) {
        int32_t x, y;
        rotateabout(10, 20, 110, 20, c.angle, &x, &y);
        EXPECT_EQ(x, c.x) << c.angle;
        EXPECT_EQ(y, c.y) << c.angle;
    }
}

TEST_F(Queries, LineOfSightThroughPortalsAndItsBlockers)
{
    tworooms();
    int portal = wallat(0, 1024, 0);
    EXPECT_EQ(lineofsight(500, 500, 0, 0, 1500, 500, 0, 1), 1);
    EXPECT_EQ(lineofsight(200, 200, 0, 0, 800, 900, 0, 0), 1);  // same room
    EXPECT_EQ(lineofsight(500, 500, 0, 0, 500, 500, 0, 0), 1);
    EXPECT_EQ(lineofsight(500, 500, 0, 0, 500, 500, 0, 1), 0);
    EXPECT_EQ(lineofsight(500, 500, 0, 0, 1500, 500, -18000, 1), 0);  // leaves through the ceiling
    EXPECT_EQ(lineofsight(500, 500, 0, 0, 1500, 500, 0, 5), 0);  // the far sector is never reached

    walls[portal].flags = 32;
    EXPECT_EQ(lineofsight(500, 500, 0, 0, 1500, 500, 0, 1), 0);
    walls[portal].flags = 0;

    sectors[1].floorheight = -100;  // the opening's floor rises above the line
    EXPECT_EQ(lineofsight(500, 500, 0, 0, 1500, 500, 0, 1), 0);
    EXPECT_EQ(lineofsight(500, 500, -300, 0, 1500, 500, -300, 1), 1);
    EXPECT_EQ(lineofsight(500, 500, 0, -1, 1500, 500, 0, 1), 0);
}

TEST_F(Queries, PlaceSpriteMovesItBetweenSectorLists)
{
    tworooms();
    int i = addsprite(0, 500, 500, 0, 0);
    EXPECT_EQ(placesprite(i, 1500, 600, 10), 0);
    EXPECT_EQ(sprites[i].sector, 1);
    EXPECT_EQ(firstinsector[1], i);
    EXPECT_EQ(firstinsector[0], -1);
    EXPECT_EQ(placesprite(i, 9000, 600, 20), -1);
    EXPECT_EQ(sprites[i].sector, 1);  // still listed where it was
    EXPECT_EQ(firstinsector[1], i);
    EXPECT_EQ(sprites[i].worldx, 9000);
    EXPECT_EQ(sprites[i].worldz, 20);
    EXPECT_EQ(placesprite(-3, 0, 0, 0), -1);
}

TEST_F(Queries, MoveVertexMovesEveryJoinedPoint)
{
    tworooms();
    movevertex(wallat(0, 1024, 0), 1000, -40);
    int moved = 0;
    for (int w = 0; w < wallcount; w++)
        if (walls[w].startx == 1000 && walls[w].starty == -40) moved++;
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(wallat(0, 1024, 1024) >= 0, true);  // the other end stays
    EXPECT_EQ(wallat(1, 1024, 1024) >= 0, true);

    // A vertex inside a fan of three rooms moves in all three.
    clearboard();
    addsector({{0, 0}, {100, 0}, {100, 100}});
    addsector({{0, 0}, {100, 100}, {0, 100}});
    addsector({{0, 0}, {0, 100}, {-100, 50}});
    linkportals();
    movevertex(0, 5, 5);
    int atnew = 0;
    for (int w = 0; w < wallcount; w++) atnew += walls[w].startx == 5 && walls[w].starty == 5;
    EXPECT_EQ(atnew, 3);
}

TEST_F(Queries, PreviousWallFindsTheLoopPredecessor)
{
    addsector({square(0, 0, 300, 300), {{100, 100}, {100, 200}, {200, 200}, {200, 100}}});
    struct Case { int wall, expected; };
    const Case cases[] = {{1, 0}, {0, 3}, {4, 7}, {6, 5}};
    for (const Case &c : cases) EXPECT_EQ(previouswall(c.wall), c.expected) << c.wall;
    walls[1].loopnext = 1;  // a damaged loop that never returns: bounded, answers the wall
    EXPECT_EQ(previouswall(2), 2);
    EXPECT_EQ(previouswall(-5), -5);
}
