// The built game headless on the real clock: it keeps the tick's pace of
// 140 / 3 per second against the wall clock, and sleeps between ticks
// instead of keeping a core busy.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include "../support/testfiles.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Processor time (user and system) the process has used so far, in seconds.
double processortime(pid_t pid) {
    std::string stat = testfiles::readfile("/proc/" + std::to_string(pid) + "/stat");
    size_t end = stat.rfind(')');
    if (end == std::string::npos) return -1;
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; i++) {
        if (i == 14) user = std::stoll(field);
        if (i == 15) system = std::stoll(field);
    }
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

size_t ticks(const fs::path &log) { return testfiles::readlines(log).size(); }

TEST(RealClock, TenSecondsOfTicksAtTheirPaceAndLittleProcessorTime) {
    fs::path dir = fs::temp_directory_path() / ("quillmoor_realclock_" + std::to_string(getpid()));
    fs::create_directories(dir);
    testfiles::writesquareroom((dir / "tiny.map").string(), 2048, 512, true);
    // Walking and turning, so that every tick has work to do.
    std::ofstream(dir / "script.txt") << "1 down 200\n100 down 203\n300 up 203\n";

    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("TESSEL_HEADLESS", "1", 1);
        unsetenv("TESSEL_FASTCLOCK");
        unsetenv("TESSEL_LOGSTDOUT");
        setenv("TESSEL_SCRIPT", "script.txt", 1);
        setenv("TESSEL_STATELOG", "state.log", 1);
        int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, 2);
        execl(TESSEL_BUILD_DIR "/quillmoor", "quillmoor", "tiny", static_cast<char *>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Measured from the first tick, so that start-up counts for neither.
    auto deadline = Clock::now() + std::chrono::seconds(60);
    while (ticks(dir / "state.log") == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const size_t firstticks = ticks(dir / "state.log");
    const auto start = Clock::now();
    const double startcpu = processortime(pid);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    // The game's clock runs from a counter, so a game the scheduler held
    // back catches up; a loaded machine only makes a count come late. Of a
    // few counts the one furthest ahead of the wall clock is the game's.
    const double rate = 140.0 / 3.0;
    size_t lastticks = 0;
    double seconds = 0;
    for (int sample = 0; sample < 10; sample++) {
        if (sample) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const size_t count = ticks(dir / "state.log");
        const double at = std::chrono::duration<double>(Clock::now() - start).count();
        if (!sample || double(count) - rate * at > double(lastticks) - rate * seconds) lastticks = count, seconds = at;
    }
    const double cpu = processortime(pid) - startcpu;
    const double cpuspan = std::chrono::duration<double>(Clock::now() - start).count();
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testfiles::readfile(dir / "stderr.txt");
    ASSERT_GT(firstticks, 0u);
    const double expected = rate * seconds;
    const double logged = double(lastticks - firstticks);
    EXPECT_NEAR(logged, expected, expected / 100) << "over " << seconds << " s";
    // A player that only waits for its next tick: a small share of a core
    // (this build checks every memory access, so more than a release build).
    EXPECT_LT(cpu / cpuspan, 0.10) << cpu << " s of processor time in " << cpuspan << " s";
    std::printf("%.0f ticks in %.2f s, %.1f%% of a core\n", logged, seconds, 100 * cpu / cpuspan);
    if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
