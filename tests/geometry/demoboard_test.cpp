// Random walks on the demo board, when the data has been built: the mover
// stays in the board and clear of its solid walls.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>
#include "fixture.h"
#include "geometry.h"
#include "tables.h"
#include "world.h"

using fixture::nearsolidwall;

namespace {

constexpr int32_t WALLDIST = 128;

} // namespace

TEST(DemoBoard, RandomWalksStayInsideAndClear)
{
    std::string dir = std::string(TESSEL_BUILD_DIR) + "/data";
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    if (access((dir + "/nukeland.map").c_str(), R_OK) != 0) GTEST_SKIP() << "the game data has not been built";
    // The tables and the board are read from the current directory. It is restored before the
    // result of the read is asserted, so a failed read does not leave later tests in the data
    // directory.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    loadenginetables();
    int32_t sx, sy, sz;
    int16_t heading, start;
    int read = readboard("nukeland.map", &sx, &sy, &sz, &heading, &start);
    ASSERT_EQ(chdir(here), 0);
    ASSERT_EQ(read, 0);
    ASSERT_GE(start, 0);
    ASSERT_NE(sinetable[512], 0);

    // Walks start at the player's start and at every sprite standing clear of the walls.
    struct Spot { int32_t x, y; int16_t sector; };
    std::vector<Spot> spots{{sx, sy, start}};
    // Goes through all slots, so the sector range is tested first to drop those in no sector.
    for (int i = 0; i < SPRITELIMIT; i++) {
        const Sprite &sp = sprites[i];
        if (sp.sector >= 0 && sp.sector < sectorcount && pointinsector(sp.worldx, sp.worldy, sp.sector) == 1 &&
            !nearsolidwall(sp.worldx, sp.worldy, WALLDIST))
            spots.push_back({sp.worldx, sp.worldy, sp.sector});
    }
    // The fixed seed repeats the walks from run to run. All walks draw from one generator, so
    // another spot changes the ones after it.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> angle(0, 2047), speed(0, 700);
    for (size_t walk = 0; walk < spots.size(); walk++) {
        int32_t x = spots[walk].x, y = spots[walk].y;
        int16_t s = spots[walk].sector;
        for (int i = 0; i < 300; i++) {
            // Heights grow downward, so this is 8192 above the floor, taken anew as each move may
            // change sector.
            int32_t z = floorzat(s, x, y) - 8192;  // standing on the floor
            double a = angle(rng) * 2 * std::numbers::pi / 2048;
            int32_t v = speed(rng);
            // Velocities are board units times 16384: speed 700 at angle 0 gives vx = 11468800.
            int32_t vx = int32_t(std::lround(v * std::cos(a) * 16384)), vy = int32_t(std::lround(v * std::sin(a) * 16384));
            int32_t fromx = x, fromy = y;
            movewithclipping(&x, &y, z, &s, vx, vy, WALLDIST, 1024, 1024, 65537);
            if (s < 0 || pointinsector(x, y, s) != 1 || nearsolidwall(x, y, WALLDIST)) {
                ADD_FAILURE() << "walk " << walk << " move " << i << " from " << fromx << "," << fromy << " by " << vx
                              << "," << vy << " ended at " << x << "," << y << " in sector " << s;
                // Stops at the first failure, because the next move would look up the floor with a
                // sector that may be -1.
                return;
            }
        }
    }
}
