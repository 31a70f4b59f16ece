// The built game, run headless with a fast clock and a script, the way an
// automated check runs it: the same script gives the same state log.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "../support/testfiles.h"
#include "world.h"

namespace {

namespace fs = std::filesystem;

using testfiles::readfile;

struct HeadlessRun : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quillmoor_headless_" + std::to_string(getpid()));
        fs::create_directories(dir);
        writetinyboard((dir / "tiny.map").string());
        std::ofstream(dir / "script.txt") << "1 down 200\n5 down 203\n9 up 200\n12 up 203\nbad line\n20 quit\n";
    }
    void TearDown() override { fs::remove_all(dir); }

    static void writetinyboard(const std::string &path) { testfiles::writesquareroom(path, 2048, 512, true); }

    int run(const std::string &board, const std::string &log, const std::string &env = "TESSEL_FASTCLOCK=1") {
        std::string command = "cd '" + dir.string() + "' && " + env +
                              " TESSEL_HEADLESS=1 TESSEL_SCRIPT=script.txt TESSEL_STATELOG=" + log +
                              " timeout 60 '" TESSEL_BUILD_DIR "/quillmoor' " + board + " 2>stderr.txt";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(HeadlessRun, SameScriptSameLogAndExitOnQuit) {
    ASSERT_EQ(run("tiny", "a.log"), 0);
    ASSERT_EQ(run("tiny.map", "b.log"), 0);
    // On the real clock (about half a second) every tick has the same inputs;
    // only a slow frame that takes several samples at once may stop it earlier.
    ASSERT_EQ(run("tiny", "c.log", ""), 0);
    std::string a = readfile(dir / "a.log"), b = readfile(dir / "b.log"), c = readfile(dir / "c.log");
    EXPECT_EQ(a, b);
    EXPECT_FALSE(c.empty());
    EXPECT_EQ(a.substr(0, c.size()), c);
    // Samples 1..19 became ticks; the 20th carried the quit.
    std::istringstream lines(a);
    std::string line, first, last;
    int count = 0;
    while (std::getline(lines, line)) {
        if (!count) first = line;
        last = line;
        count++;
    }
    EXPECT_EQ(count, 19);
    EXPECT_EQ(first.rfind("1 3 ", 0), 0u) << first;
    EXPECT_EQ(last.rfind("19 57 ", 0), 0u) << last;
    EXPECT_NE(readfile(dir / "stderr.txt").find("line 5"), std::string::npos);
}

std::vector<std::string> hashes(const std::string &log) {
    std::vector<std::string> out;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        // "TICK GAMECLOCK HASH" and the player fields: all but the tick number.
        out.push_back(line.substr(line.find(' ') + 1));
    }
    return out;
}

TEST_F(HeadlessRun, ReplayRestartsTheBoardEachTime) {
    // Shift+Shift+R after three ticks; every replayed tick counts as a sample.
    std::ofstream(dir / "script.txt") << "1 down 200\n2 up 200\n4 down 42\n4 down 54\n4 down 19\n13 quit\n";
    ASSERT_EQ(run("tiny", "r.log"), 0);
    std::string log = readfile(dir / "r.log");
    auto lines = hashes(log);
    ASSERT_EQ(lines.size(), 12u) << log;
    EXPECT_NE(lines[0], lines[1]);
    for (size_t i = 3; i < lines.size(); i++) EXPECT_EQ(lines[i], lines[i % 3]) << i;
}

// The shipped board with the shipped data: walking, turning and a capture.
TEST_F(HeadlessRun, ShippedBoardRunsTheSameTwice) {
    const fs::path data = fs::path(TESSEL_BUILD_DIR) / "data";
    if (!fs::exists(data / "nukeland.map")) GTEST_SKIP() << "no game data built";
    for (const auto &entry : fs::directory_iterator(data))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), dir / entry.path().filename());
    std::ofstream(dir / "script.txt") << "1 down 200\n30 up 200\n31 down 205\n45 capture\n60 up 205\n90 quit\n";
    ASSERT_EQ(run("", "a.log"), 0);
    ASSERT_TRUE(fs::exists(dir / "capt0000.tga"));
    EXPECT_FALSE(fs::exists(dir / "capt0001.tga"));
    fs::remove(dir / "capt0000.tga");
    ASSERT_EQ(run("", "b.log"), 0);
    std::string a = readfile(dir / "a.log");
    EXPECT_EQ(a, readfile(dir / "b.log"));
    auto lines = hashes(a);
    ASSERT_EQ(lines.size(), 89u);
}

// A fatal stop is a failure to whoever ran the program.
// End levels the view by sending the look-down bit exactly as long as
// holding Page Up for the same steps would: the two runs are the same game.
TEST_F(HeadlessRun, EndLevelsTheViewAsTheLookKeysWould) {
    const fs::path data = fs::path(TESSEL_BUILD_DIR) / "data";
    if (!fs::exists(data / "nukeland.map")) GTEST_SKIP() << "no game data built";
    for (const auto &entry : fs::directory_iterator(data))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), dir / entry.path().filename());
    // Page Down (209) looks up for inputs 1..19: 19 steps of 4 above level,
    // so levelling takes 19 inputs from the 25th, as Page Up (201) held to the 44th.
    const char *lookup = "1 down 209\n20 up 209\n";
    auto play = [&](const std::string &rest, const char *log) {
        std::ofstream(dir / "script.txt") << lookup << rest << "70 quit\n";
        EXPECT_EQ(run("", log), 0);
        return readfile(dir / log);
    };
    std::string levelled = play("25 down 207\n26 up 207\n", "end.log");
    EXPECT_EQ(levelled, play("25 down 201\n44 up 201\n", "pageup.log"));
    EXPECT_NE(levelled, play("", "none.log"));
    EXPECT_NE(levelled, play("25 down 201\n45 up 201\n", "onemore.log"));
}

TEST_F(HeadlessRun, MissingBoardEndsWithFailure) {
    EXPECT_EQ(run("nosuchboard", "c.log"), 1);
    EXPECT_NE(readfile(dir / "stderr.txt").find("Board not found"), std::string::npos);
    EXPECT_EQ(readfile(dir / "c.log"), "");
    EXPECT_FALSE(fs::exists(dir / "stdout.txt"));
    EXPECT_EQ(run("nosuchboard", "c.log", "TESSEL_FASTCLOCK=1 TESSEL_LOGSTDOUT=true"), 1);
    EXPECT_NE(readfile(dir / "stdout.txt").find("Board not found"), std::string::npos);
}

// A voxel model file of 1,040,768 bytes in the default 1 MiB cache: once
// with bytes its tables never reach after a small level, once with tables
// that reach all of them. Neither may leave the game without room for the
// tiles it makes at start-up.
std::vector<uint8_t> voxelfile(bool reachingall) {
    const int32_t count = 1040768 - 768 - 4;
    std::vector<uint8_t> out;
    auto put32 = [&](int32_t v) {
        for (int i = 0; i < 4; i++) out.push_back(uint8_t(uint32_t(v) >> 8 * i));
    };
    // One column of one voxel, then (when reaching all) an empty slice at the end.
    put32(count);
    put32(2), put32(1), put32(0), put32(128), put32(128), put32(128);
    const int32_t slabs = 12 + 8;  // the slice table, then the column tables
    put32(slabs), put32(reachingall ? count - 24 : slabs + 4), put32(slabs + 4);
    put32(0 | 4 << 16), put32(0);
    out.insert(out.end(), {0, 1, 0x3f, 5});
    out.resize(size_t(4 + count) + 768, 0);
    return out;
}

TEST_F(HeadlessRun, AnOversizedVoxelModelLeavesRoomToRun) {
    for (bool reachingall : {false, true}) {
        std::vector<uint8_t> bytes = voxelfile(reachingall);
        std::ofstream(dir / "voxel000.qvx", std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        EXPECT_EQ(run("tiny", "v.log", "TESSEL_FASTCLOCK=1 TESSEL_LOGSTDOUT=TRUE"), 0) << reachingall;
        EXPECT_EQ(readfile(dir / "stderr.txt").find("LOCKED UP"), std::string::npos) << reachingall;
        EXPECT_EQ(readfile(dir / "stdout.txt").find("leaving less than") != std::string::npos, reachingall);
        EXPECT_FALSE(readfile(dir / "v.log").empty()) << reachingall;
    }
}

}  // namespace
