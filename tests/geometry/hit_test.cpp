// Rays through the sectors and the search for tagged objects.
#include <gtest/gtest.h>
#include "fixture.h"
#include "geometry.h"

using namespace fixture;

namespace {

constexpr uint32_t RAYMASK = 16777280;  // walls with flag 64, sprites with flag 256
constexpr int32_t FARAWAY = 536870911;

class Hits : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearboard();
        // Room A is 0..1024 square, room B east of it to x = 2048.
        addsector(square(0, 0, 1024, 1024), -8192, 8192);
        addsector(square(1024, 0, 2048, 1024), -8192, 8192);
        linkportals();
    }
};

struct Shot {
    int16_t sector, wall, sprite;
    int32_t x, y, z;
};

Shot fire(int32_t vx, int32_t vy, int32_t vz, int32_t x = 512, int32_t y = 512, int32_t z = 0, int sector = 0)
{
    Shot s{};
    traceray(x, y, z, sector, vx, vy, vz, &s.sector, &s.wall, &s.sprite, &s.x, &s.y, &s.z, RAYMASK);
    return s;
}

} // namespace

TEST_F(Hits, RaysStrikeEachSurfaceKind)
{
    int east = wallat(1, 2048, 0), portal = wallat(0, 1024, 0);
    struct Case { const char *what; int32_t vx, vy, vz; Shot expected; };
    const Case cases[] = {
        {"level ray to the far wall", 16384, 0, 0, {1, int16_t(east), -1, 2048, 512, 0}},
        {"up to the ceiling", 512, 0, -16384, {0, -1, -1, 768, 512, -8192}},
        {"down to the floor", 512, 0, 16384, {0, -1, -1, 768, 512, 8192}},
        {"straight up", 0, 0, -16384, {0, -1, -1, 512, 512, -8192}},
        {"up through the opening", 16384, 0, -134218, {1, -1, -1, 1512, 512, -8192}},
    };
    for (const Case &c : cases) {
        Shot s = fire(c.vx, c.vy, c.vz);
        EXPECT_EQ(s.sector, c.expected.sector) << c.what;
        EXPECT_EQ(s.wall, c.expected.wall) << c.what;
        EXPECT_EQ(s.sprite, c.expected.sprite) << c.what;
        EXPECT_NEAR(s.x, c.expected.x, 1) << c.what;
        EXPECT_NEAR(s.y, c.expected.y, 1) << c.what;
        EXPECT_NEAR(s.z, c.expected.z, 1) << c.what;
    }

    sectors[1].floorheight = -100;  // the neighbour's floor is above the ray
    Shot s = fire(16384, 0, 0);
    EXPECT_EQ(s.wall, portal);
    EXPECT_EQ(s.x, 1024);
    sectors[1].floorheight = 8192;
    walls[portal].flags = 64;  // a see-through wall that stops shots
    EXPECT_EQ(fire(16384, 0, 0).wall, portal);
}

TEST_F(Hits, MissesAndBadSectors)
{
    // A refused start still leaves every output defined: a miss far away.
    for (int bad : {-1, 2, 5000}) {
        Shot s{7, 7, 7, 7, 7, 7};
        EXPECT_EQ(traceray(512, 512, 77, bad, 1, 0, 0, &s.sector, &s.wall, &s.sprite, &s.x, &s.y, &s.z, RAYMASK), -1);
        EXPECT_EQ(s.sector, -1);
        EXPECT_EQ(s.wall, -1);
        EXPECT_EQ(s.sprite, -1);
        EXPECT_EQ(s.x, FARAWAY);
        EXPECT_EQ(s.y, FARAWAY);
        EXPECT_EQ(s.z, 77);
    }
    // A start outside every wall's front sees nothing: the point stays far away.
    Shot miss = fire(16384, 0, 0, 5000, 512, 0, 0);
    EXPECT_EQ(miss.sector, -1);
    EXPECT_EQ(miss.wall, -1);
    EXPECT_EQ(miss.x, FARAWAY);
    EXPECT_EQ(miss.y, FARAWAY);
}

TEST_F(Hits, SlopedSurfaces)
{
    sectors[0].floorflags = 2;
    sectors[0].floorslope = -2048;  // rises 8 units per unit away from y = 0
    Shot s = fire(0, 16384, 2000);
    EXPECT_EQ(s.sector, 0);
    EXPECT_EQ(s.wall, -1);
    EXPECT_NEAR(s.z, floorzat(0, s.x, s.y), 8);
    EXPECT_GT(s.y, 512);
    EXPECT_LT(s.y, 1024);

    // A first wall of zero length gives the slope no direction: the ray goes on to the walls.
    clearboard();
    addsector({{0, 0}, {0, 0}, {1024, 0}, {1024, 1024}, {0, 1024}}, -8192, 8192);
    sectors[0].floorflags = 2;
    sectors[0].floorslope = 4096;
    Shot flat = fire(16384, 0, 0);
    EXPECT_EQ(flat.wall, wallat(0, 1024, 0));
}

TEST_F(Hits, Sprites)
{
    // Facing sprite 64 x 64 at stretch 64: 1024 wide, 16384 high, standing on the floor.
    int a = addsprite(0, 800, 512, 8192, 256);
    Shot s = fire(16384, 0, 0);
    EXPECT_EQ(s.sprite, a);
    EXPECT_EQ(s.wall, -1);
    EXPECT_EQ(s.sector, 0);
    EXPECT_EQ(s.x, 800);

    int b = addsprite(0, 800, 512, 8192, 256);  // listed first, met first
    EXPECT_EQ(fire(16384, 0, 0).sprite, a);      // the later one at the same distance wins
    (void)b;

    resetspritelists();
    addsprite(0, 800, 512, 8192, 0);  // not hittable
    EXPECT_EQ(fire(16384, 0, 0).sprite, -1);

    struct Case { const char *what; int16_t flags, heading; int32_t z; bool hit; };
    const Case cases[] = {
        {"wall sprite", 256 | 16, 0, 8192, true},
        {"wall sprite, ray over it", 256 | 16, 0, -9000, false},
        {"one-sided wall sprite from behind", 256 | 16 | 64, 0, 8192, false},
        {"one-sided wall sprite from its front", 256 | 16 | 64, 1024, 8192, true},
    };
    for (const Case &c : cases) {
        resetspritelists();
        int i = addsprite(0, 800, 512, c.z, c.flags, c.heading);
        Shot w = fire(16384, 0, 0);
        EXPECT_EQ(w.sprite, c.hit ? i : -1) << c.what;
        if (c.hit) { EXPECT_EQ(w.x, 800) << c.what; }
    }
}

TEST_F(Hits, FloorSprites)
{
    // A 64 x 64 tile at stretch 16 lies as a square 256 wide.
    struct Case { const char *what; int32_t sx; int16_t flags; bool hit; };
    const Case cases[] = {
        {"under the ray", 640, 256 | 32, true},
        {"beside the ray's path", 900, 256 | 32, false},
        {"one-sided, seen from above", 640, 256 | 32 | 64, true},
        {"one-sided, seen from below", 640, 256 | 32 | 64 | 8, false},
    };
    for (const Case &c : cases) {
        resetspritelists();
        int i = addsprite(0, c.sx, 512, 4096, c.flags);
        sprites[i].stretchx = sprites[i].stretchy = 16;
        Shot s = fire(512, 0, 16384);
        EXPECT_EQ(s.sprite, c.hit ? i : -1) << c.what;
        if (c.hit) {
            EXPECT_EQ(s.x, 640) << c.what;
            EXPECT_EQ(s.z, 4096) << c.what;
        } else {
            EXPECT_EQ(s.z, 8192) << c.what;  // the floor below instead
        }
    }
}

TEST_F(Hits, DamagedSpriteTilesAndHeadings)
{
    int i = addsprite(0, 800, 512, 8192, 256 | 16);
    sprites[i].tile = 30000;
    sprites[i].heading = -7000;
    EXPECT_NO_FATAL_FAILURE(fire(16384, 0, 0));
    sprites[i].flags = 256 | 32;
    EXPECT_NO_FATAL_FAILURE(fire(512, 0, 16384));
}

TEST_F(Hits, NearestTagged)
{
    int portal = wallat(0, 1024, 0), north = wallat(0, 0, 0);
    sectors[1].tagkind = 5;
    struct Case { const char *what; int32_t angle, range; int selector; int16_t sector, wall; int32_t distance; };
    const Case cases[] = {
        {"door sector behind an opening", 0, 1024, 1, 1, -1, 512},
        {"out of range", 0, 256, 1, -1, -1, 0},
        {"wrong tag", 0, 1024, 2, -1, -1, 0},
        {"selector 0", 0, 1024, 0, -1, -1, 0},
        {"selector 4", 0, 1024, 4, -1, -1, 0},
        {"angle outside a turn", 2048, 1024, 1, 1, -1, 512},
        {"angle at the top of the range", INT32_MAX, 1024, 1, 1, -1, 512},
    };
    for (const Case &c : cases) {
        int16_t ts, tw, tsp;
        int32_t dist;
        EXPECT_EQ(findnearesttagged(512, 512, 0, 0, c.angle, &ts, &tw, &tsp, &dist, c.range, c.selector), 0);
        EXPECT_EQ(ts, c.sector) << c.what;
        EXPECT_EQ(tw, c.wall) << c.what;
        EXPECT_EQ(tsp, -1) << c.what;
        EXPECT_EQ(dist, c.distance) << c.what;
    }

    // A tagged wall, then a tagged sprite nearer along the same look.
    walls[north].taglink = 7;
    walls[portal].taglink = 0;
    int16_t ts, tw, tsp;
    int32_t dist;
    findnearesttagged(512, 512, 0, 0, 1536, &ts, &tw, &tsp, &dist, 1024, 3);
    EXPECT_EQ(tw, north);
    EXPECT_EQ(dist, 512);
    int sp = addsprite(0, 512, 200, 8192, 0);
    sprites[sp].tagkind = 9;
    findnearesttagged(512, 512, 0, 0, 1536, &ts, &tw, &tsp, &dist, 1024, 3);
    EXPECT_EQ(tsp, sp);
    EXPECT_EQ(tw, north);  // not cleared by the nearer sprite
    EXPECT_EQ(dist, 312);
}
