// The render benchmark on boards at the limits of the coordinates: the
// engine draws them, so the benchmark must get through them too.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include "../support/testfiles.h"
#include "world.h"

namespace {

namespace fs = std::filesystem;

// One square room from (lo, lo) to (hi, hi) between the given heights,
// started from near its low corner.
void writeroom(const std::string &path, int32_t lo, int32_t hi, int32_t ceiling, int32_t floor) {
    resetspritelists();
    sectorcount = 1;
    wallcount = 4;
    const int32_t corners[4][2] = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
    for (int i = 0; i < 4; i++) {
        walls[i] = Wall{};
        walls[i].startx = corners[i][0];
        walls[i].starty = corners[i][1];
        walls[i].loopnext = int16_t((i + 1) % 4);
        walls[i].otherwall = walls[i].othersector = -1;
    }
    sectors[0] = Sector{};
    sectors[0].firstwall = 0;
    sectors[0].nwalls = 4;
    sectors[0].ceilheight = ceiling;
    sectors[0].floorheight = floor;
    ASSERT_EQ(writeboard(path.c_str(), lo + 1024, lo + 1024, 0, 0, 0), 0);
}

TEST(RenderBench, BoardsAtTheCoordinateLimitsRunThrough) {
    const fs::path dir = fs::temp_directory_path() / ("tessel_renderbench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const struct {
        const char *what;
        int32_t lo, hi, ceiling, floor;
    } cases[] = {
        {"corners at the limits", INT32_MIN, INT32_MAX, -8192, 8192},
        {"heights at the limits", -65536, 65536, INT32_MIN, INT32_MAX},
        {"everything at the limits", INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX},
    };
    for (const auto &c : cases) {
        writeroom((dir / "limits.map").string(), c.lo, c.hi, c.ceiling, c.floor);
        // Undefined behaviour ends the run instead of being reported and passed over.
        std::string command = "cd '" + dir.string() + "' && UBSAN_OPTIONS=halt_on_error=1 '" TESSEL_BUILD_DIR
                              "/tools/renderbench' limits.map 64 48 4 > out.txt 2> err.txt";
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << c.what << ":\n" << testfiles::readfile(dir / "err.txt");
        EXPECT_EQ(testfiles::readfile(dir / "out.txt").rfind("renderbench: 64x48 frames=4 ", 0), 0u) << c.what;
    }
    fs::remove_all(dir);
}

}  // namespace
