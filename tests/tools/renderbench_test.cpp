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

namespace {

namespace fs = std::filesystem;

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
        testfiles::writeroom((dir / "limits.map").string(), c.lo, c.hi, c.ceiling, c.floor, c.lo + 1024, false);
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
