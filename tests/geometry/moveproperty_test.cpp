// Thousands of random moves inside a closed board never leave its sectors
// and never end inside a solid wall's clip distance.
#include <gtest/gtest.h>
#include <cmath>
#include <numbers>
#include <random>
#include "fixture.h"
#include "geometry.h"

using namespace fixture;

namespace {

constexpr int32_t WALLDIST = 128;

// A room with a pillar, a corridor room and a raised room with a slanted wall.
void closedboard()
{
    clearboard();
    addsector({{{0, 0}, {4096, 0}, {4096, 1024}, {4096, 3072}, {4096, 4096}, {0, 4096}},
               {{1500, 1500}, {1500, 2000}, {2000, 2000}, {2000, 1500}}},
              -20000, 0);
    addsector(square(4096, 1024, 6144, 3072), -20000, 0);
    addsector({{6144, 1024}, {7000, 1024}, {8192, 2000}, {8192, 3072}, {6144, 3072}}, -20000, -200);
    linkportals();
    addsprite(0, 3000, 3000, 0, 1);  // a blocking pillar of a sprite
}

struct Walk {
    int32_t x = 1000, y = 1000;
    int16_t sector = 0;
};

Walk randomwalk(uint32_t seed, int moves)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> angle(0, 2047), speed(0, 900);
    Walk m;
    for (int i = 0; i < moves; i++) {
        double a = angle(rng) * 2 * std::numbers::pi / 2048;
        int32_t v = speed(rng);
        int32_t vx = int32_t(std::lround(v * std::cos(a) * 16384)), vy = int32_t(std::lround(v * std::sin(a) * 16384));
        int32_t fromx = m.x, fromy = m.y;
        movewithclipping(&m.x, &m.y, -1000, &m.sector, vx, vy, WALLDIST, 1024, 1024, 65537);
        if (m.sector < 0 || pointinsector(m.x, m.y, m.sector) != 1 || nearsolidwall(m.x, m.y, WALLDIST)) {
            ADD_FAILURE() << "move " << i << " from " << fromx << "," << fromy << " by " << vx << "," << vy
                          << " ended at " << m.x << "," << m.y << " in sector " << m.sector;
            break;
        }
    }
    return m;
}

} // namespace

TEST(MoveProperty, RandomMovesStayInsideAndClear)
{
    closedboard();
    for (uint32_t seed : {1u, 2u, 3u}) randomwalk(seed, 3000);
}

TEST(MoveProperty, TheSameMovesGiveTheSameBits)
{
    closedboard();
    Walk a = randomwalk(99, 500), b = randomwalk(99, 500);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.sector, b.sector);
}
