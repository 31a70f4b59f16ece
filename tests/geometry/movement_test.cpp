// Clipped movement, pushing clear and the floor and ceiling range.
#include <gtest/gtest.h>
#include "fixture.h"
#include "geometry.h"

using namespace fixture;

namespace {

constexpr int32_t WALLDIST = 128, CEILDIST = 1024, FLORDIST = 1024;
constexpr uint32_t GAMEMASK = 65537;

class Movement : public ::testing::Test {
protected:
    void SetUp() override { clearboard(); }
};

struct Mover {
    int32_t x, y, z;
    int16_t sector;
    int32_t move(int32_t dx, int32_t dy, uint32_t mask = GAMEMASK)
    {
        return movewithclipping(&x, &y, z, &sector, dx << 14, dy << 14, WALLDIST, CEILDIST, FLORDIST, mask);
    }
};

int32_t kind(int32_t result) { return result & HITKINDMASK; }
int32_t index(int32_t result) { return result & HITINDEXMASK; }

// Room A is 0..1024 square, room B lies east of it up to x = 2048.
void tworooms(int32_t ceilb = -20000, int32_t floorb = 0)
{
    addsector(square(0, 0, 1024, 1024), -20000, 0);
    addsector(square(1024, 0, 2048, 1024), ceilb, floorb);
    linkportals();
}

} // namespace

TEST_F(Movement, ZeroVelocityChangesNothing)
{
    addsector(square(0, 0, 1024, 1024));
    Mover m{5000, 5000, 0, 0};  // outside its sector
    EXPECT_EQ(m.move(0, 0), 0);
    EXPECT_EQ(m.sector, 0);
    EXPECT_EQ(m.x, 5000);
    Mover bad{500, 500, 0, -1};
    EXPECT_EQ(bad.move(100, 0), 0);
    EXPECT_EQ(bad.x, 500);
}

TEST_F(Movement, StopsShortOfASolidWall)
{
    addsector(square(0, 0, 2048, 2048));
    Mover m{1024, 1024, 0, 0};
    int32_t result = m.move(2000, 0);
    EXPECT_LT(result, 0);  // a signed 16-bit wall value
    EXPECT_EQ(kind(result), HITWALL);
    EXPECT_EQ(index(result), wallat(0, 2048, 0));
    EXPECT_LT(m.x, 2048 - WALLDIST);
    EXPECT_GE(m.x, 2048 - WALLDIST - 4);
    EXPECT_EQ(m.y, 1024);
    EXPECT_EQ(m.sector, 0);
}

TEST_F(Movement, SlidesAlongAWallAndStopsInACorner)
{
    addsector(square(0, 0, 2048, 2048));
    Mover m{1024, 1024, 0, 0};
    EXPECT_EQ(kind(m.move(2000, 200)), HITWALL);
    EXPECT_LT(m.x, 2048 - WALLDIST);
    EXPECT_NEAR(m.y, 1224, 4);  // the part of the move along the wall is kept

    Mover c{1700, 1700, 0, 0};
    EXPECT_EQ(kind(c.move(1000, 1200)), HITWALL);
    EXPECT_LT(c.x, 2048 - WALLDIST);
    EXPECT_LT(c.y, 2048 - WALLDIST);
    EXPECT_EQ(c.sector, 0);
}

TEST_F(Movement, StepsAndCeilingsBetweenRooms)
{
    struct Case { const char *what; int32_t ceilb, floorb; int16_t floorflags, ceilflags; int32_t z; bool blocked; };
    const Case cases[] = {
        {"level", -20000, 0, 0, 0, -1000, false},
        {"step of 256", -20000, -256, 0, 0, -1000, false},
        {"step of 257, feet low", -20000, -257, 0, 0, -1000, true},
        {"step of 257, feet high enough", -20000, -257, 0, 0, -1281, false},
        {"step of 257 at the limit", -20000, -257, 0, 0, -1280, true},
        {"sky floor far above", -20000, -5000, 1, 0, -1000, false},
        {"step down", -20000, 4000, 0, 0, -1000, false},
        {"low ceiling", -19743, 0, 0, 0, -18720, true},
        {"low ceiling, head clear", -19743, 0, 0, 0, -18719, false},
        {"ceiling lowered by 256", -19744, 0, 0, 0, -19000, false},
        {"sky ceiling", -2000, 0, 0, 1, -1500, false},
    };
    for (const Case &c : cases) {
        clearboard();
        tworooms(c.ceilb, c.floorb);
        sectors[1].floorflags = c.floorflags;
        sectors[1].ceilflags = c.ceilflags;
        Mover m{512, 512, c.z, 0};
        int32_t result = m.move(1024, 0);
        if (c.blocked) {
            EXPECT_EQ(kind(result), HITWALL) << c.what;
            EXPECT_LT(m.x, 1024 - WALLDIST) << c.what;
            EXPECT_EQ(m.sector, 0) << c.what;
        } else {
            EXPECT_EQ(result, 0) << c.what;
            EXPECT_EQ(m.x, 1536) << c.what;
            EXPECT_EQ(m.sector, 1) << c.what;
        }
    }
}

TEST_F(Movement, WallFlagsBlockOnlyUnderTheMask)
{
    tworooms();
    walls[wallat(0, 1024, 0)].flags = 1;
    Mover m{512, 512, -1000, 0};
    EXPECT_EQ(kind(m.move(1024, 0)), HITWALL);
    EXPECT_EQ(m.sector, 0);
    Mover free{512, 512, -1000, 0};
    EXPECT_EQ(free.move(1024, 0, 0), 0);
    EXPECT_EQ(free.sector, 1);
}

TEST_F(Movement, BlockingSprites)
{
    addsector(square(0, 0, 4096, 2048), -20000, 0);
    // Sprites 1024 wide (wall and floor sprites) or of radius 128 (facing).
    struct Case { const char *what; int16_t flags, heading; int32_t sy, sz; bool blocked; };
    const Case cases[] = {
        {"facing", 1, 0, 1024, 0, true},
        {"facing, not selected", 256, 0, 1024, 0, false},
        {"facing, far below", 1, 0, 1024, 30000, false},
        {"facing, beside the path", 1, 0, 1300, 0, false},
        {"wall sprite across", 1 | 16, 0, 1024, 0, true},
        {"wall sprite parallel", 1 | 16, 512, 1250, 0, false},
        {"wall sprite end on", 1 | 16, 512, 1024, 0, true},
        {"one-sided wall sprite from behind", 1 | 16 | 64, 0, 1024, 0, false},
        {"one-sided wall sprite from its front", 1 | 16 | 64, 1024, 1024, 0, true},
        {"floor sprite at the mover's height", 1 | 32, 0, 1024, -1000, true},
        {"floor sprite under foot", 1 | 32, 0, 1024, 2000, false},
    };
    for (const Case &c : cases) {
        resetspritelists();
        int i = addsprite(0, 2000, c.sy, c.sz, c.flags, c.heading);
        Mover m{1000, 1024, -1000, 0};
        int32_t result = m.move(2000, 0);
        if (c.blocked) {
            EXPECT_EQ(kind(result), HITSPRITE) << c.what;
            EXPECT_EQ(index(result), i) << c.what;
            EXPECT_LT(m.x, 2000 - WALLDIST / 2) << c.what;
            EXPECT_NEAR(m.y, 1024, 16) << c.what;  // slanted caps deflect a little
        } else {
            EXPECT_EQ(result, 0) << c.what;
            EXPECT_EQ(m.x, 3000) << c.what;
        }
    }
}

TEST_F(Movement, PushClearMovesOutOfAWall)
{
    addsector(square(0, 0, 1024, 1024));
    int32_t x = 1000, y = 512;
    int16_t s = 0;
    EXPECT_EQ(pushclear(&x, &y, 0, &s, WALLDIST, CEILDIST, FLORDIST, GAMEMASK), 0);
    EXPECT_LE(x, 1024 - (WALLDIST - 4));
    EXPECT_GT(x, 1024 - WALLDIST - 16);
    EXPECT_EQ(y, 512);
    EXPECT_EQ(s, 0);

    x = 512;  // nothing near
    EXPECT_EQ(pushclear(&x, &y, 0, &s, WALLDIST, CEILDIST, FLORDIST, GAMEMASK), 0);
    EXPECT_EQ(x, 512);
    s = -1;
    EXPECT_EQ(pushclear(&x, &y, 0, &s, WALLDIST, CEILDIST, FLORDIST, GAMEMASK), -1);
}

TEST_F(Movement, PushClearGivesUpInASlotTooNarrow)
{
    // A corridor 100 wide cannot hold a clip distance of 128 on both sides.
    addsector(square(0, 0, 2048, 100));
    int32_t x = 1024, y = 50;
    int16_t s = 0;
    EXPECT_EQ(pushclear(&x, &y, 0, &s, WALLDIST, CEILDIST, FLORDIST, GAMEMASK), -1);
}

TEST_F(Movement, FloorCeilingRangeCountsNeighboursInReach)
{
    tworooms(-19000, 500);
    int32_t ceil, ceilhit, floor, floorhit;
    floorceilingrange(500, 512, -10000, 0, &ceil, &ceilhit, &floor, &floorhit, WALLDIST, GAMEMASK);
    EXPECT_EQ(ceil, -20000);
    EXPECT_EQ(ceilhit, HITSECTOR + 0);
    EXPECT_EQ(floor, 0);
    EXPECT_EQ(floorhit, HITSECTOR + 0);

    floorceilingrange(1000, 512, -10000, 0, &ceil, &ceilhit, &floor, &floorhit, WALLDIST, GAMEMASK);
    EXPECT_EQ(ceil, -19000);  // the neighbour's lower ceiling is within walldist
    EXPECT_EQ(ceilhit, HITSECTOR + 1);
    EXPECT_EQ(floor, 0);
    EXPECT_EQ(floorhit, HITSECTOR + 0);

    floorceilingrange(1000, 512, -10000, -1, &ceil, &ceilhit, &floor, &floorhit, WALLDIST, GAMEMASK);
    EXPECT_EQ(ceil, INT32_MIN);
    EXPECT_EQ(ceilhit, -1);
    EXPECT_EQ(floor, INT32_MAX);
    EXPECT_EQ(floorhit, -1);
}

TEST_F(Movement, FloorCeilingRangeStandsOnSprites)
{
    addsector(square(0, 0, 1024, 1024), -40000, 0);
    // A 64-pixel tile at stretch 64 is 16384 high: this one spans -16384..0.
    int facing = addsprite(0, 512, 512, 0, 1);
    int32_t ceil, ceilhit, floor, floorhit;
    floorceilingrange(540, 512, -20000, 0, &ceil, &ceilhit, &floor, &floorhit, WALLDIST, GAMEMASK);
    EXPECT_EQ(floor, -16384);
    EXPECT_EQ(floorhit, HITSPRITE + facing);
    EXPECT_EQ(ceilhit, HITSECTOR + 0);

    floorceilingrange(900, 512, -20000, 0, &ceil, &ceilhit, &floor, &floorhit, WALLDIST, GAMEMASK);
    EXPECT_EQ(floorhit, HITSECTOR + 0);  // beside it, not on it

    resetspritelists();
    int lid = addsprite(0, 512, 512, -30000, 1 | 32);
    floorceilingrange(512, 512, -20000, 0, &ceil, &ceilhit, &floor, &floorhit, WALLDIST, GAMEMASK);
    EXPECT_EQ(ceil, -30000);  // a floor sprite overhead is a ceiling
    EXPECT_EQ(ceilhit, HITSPRITE + lid);

    // A floor sprite 256 across at (512, 512); its corners reach walldist + 4
    // further out along the diagonals, so its sides lie 93 further out.
    struct Case { int32_t x; bool under; };
    const Case cases[] = {{512, true}, {640 + 90, true}, {640 + 96, false}};
    for (const Case &c : cases) {
        resetspritelists();
        int plate = addsprite(0, 512, 512, -5000, 1 | 32);
        sprites[plate].stretchx = sprites[plate].stretchy = 16;
        floorceilingrange(c.x, 512, -20000, 0, &ceil, &ceilhit, &floor, &floorhit, WALLDIST, GAMEMASK);
        EXPECT_EQ(floorhit, c.under ? HITSPRITE + plate : HITSECTOR + 0) << c.x;
        EXPECT_EQ(floor, c.under ? -5000 : 0) << c.x;
    }
}

TEST_F(Movement, StepHeightsAreMeasuredWhereTheMoveCrosses)
{
    tworooms();
    // Room B's floor rises away from its first wall (y = 0): 300 up at y = 512.
    sectors[1].floorflags = 2;
    sectors[1].floorslope = -150;
    Mover high{512, 512, -1000, 0};
    EXPECT_EQ(kind(high.move(1024, 0)), HITWALL);
    Mover low{512, 200, -1000, 0};  // only 117 up where this one crosses
    EXPECT_EQ(low.move(1024, 0), 0);
    EXPECT_EQ(low.sector, 1);
}

TEST_F(Movement, AStaleSectorSettlesWhereTheHeightsHoldZ)
{
    // The mover's sector is far away, so the end point lies in none of the
    // sectors scanned: the choice falls to the stacked rooms holding it.
    addsector(square(0, 0, 1024, 1024));
    int lower = addsector(square(4096, 0, 5120, 1024), -2048, 4096);
    int upper = addsector(square(4096, 0, 5120, 1024), -8192, -4096);
    struct Case { int32_t z; int expected; };
    const Case cases[] = {
        {0, lower}, {-6000, upper},
        {-3000, lower},  // in the gap: 952 under the lower ceiling, 1096 over the upper floor
        {-3500, upper},  // 1452 against 596
        {-2048, lower},  // touching a ceiling counts as no distance
        {-4096, upper},  // standing on a floor is inside
    };
    for (const Case &c : cases) {
        Mover m{4500, 500, c.z, 0};
        EXPECT_EQ(m.move(10, 0), 0) << c.z;
        EXPECT_EQ(m.x, 4510) << c.z;
        EXPECT_EQ(m.sector, c.expected) << c.z;
    }
    Mover lost{9000, 500, 0, 0};
    lost.move(10, 0);
    EXPECT_EQ(lost.sector, -1);
}
