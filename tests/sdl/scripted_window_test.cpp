// The built game on the demo board with a real window on a private X
// server, driven by a script: it reaches the same state, tick by tick, as
// the same script run headless, and both end cleanly on the scripted quit.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "../support/testfiles.h"
#include "xvfb.h"

namespace {

namespace fs = std::filesystem;

using testfiles::readfile;

struct ScriptedWindow : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quillmoor_window_" + std::to_string(getpid()));
        fs::create_directories(dir);
        fs::path data = fs::path(TESSEL_BUILD_DIR) / "data";
        if (!fs::exists(data / "nukeland.map")) GTEST_SKIP() << "the demo data is not built";
        for (const auto &entry : fs::directory_iterator(data))
            fs::copy_file(entry.path(), dir / entry.path().filename(), fs::copy_options::overwrite_existing);
        // Walk, run, turn, strafe, jump, crouch and look; a capture; quit.
        std::ofstream(dir / "script.txt") << "1 down 200\n20 down 42\n40 down 203\n55 up 203\n60 up 42\n"
                                             "70 down 51\n80 up 51\n90 down 30\n92 up 30\n110 down 44\n"
                                             "125 up 44\n130 down 209\n140 up 209\n150 up 200\n"
                                             "160 capture\n170 quit\n";
    }
    void TearDown() override { fs::remove_all(dir); }

    // The game with the given environment; with a stop time, a termination
    // request arrives that many seconds after the game has its window and
    // has logged a tick (a loaded machine may take long to get there; before
    // the window the request would end the process the hard way, and before
    // the first tick there would be no state to show the game ran).
    int run(const std::string &env, const std::string &log, const char *stopafter = nullptr,
            const char *script = "script.txt") {
        std::string game = "env -u TESSEL_HEADLESS -u TESSEL_LOGSTDOUT " + env + " TESSEL_FASTCLOCK=1 TESSEL_SCRIPT=" +
                           script + " TESSEL_STATELOG=" + log + (stopafter ? " timeout -s KILL 30" : " timeout -k 5 120") +
                           " '" TESSEL_BUILD_DIR "/quillmoor' 2>" + log + ".err";
        if (stopafter)
            game = "(" + game + " & p=$!; for i in $(seq 300); do grep -q 'Setting video mode' " + log +
                   ".err && test -s " + log + " && break; sleep 0.1; done; sleep " + stopafter + "; kill -TERM $p; wait $p)";
        std::string command = "cd '" + dir.string() + "' && " + game;
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(ScriptedWindow, SameStatesAsHeadless) {
    XvfbDisplay display;
    if (!display.start()) GTEST_SKIP() << "Xvfb is not available";
    ASSERT_EQ(run("TESSEL_HEADLESS=1", "headless.log"), 0) << readfile(dir / "headless.log.err");
    // The display libraries keep memory for the process that the leak check
    // cannot attribute once they are unloaded; the headless run checks ours.
    ASSERT_EQ(run("DISPLAY=" + display.name + " ASAN_OPTIONS=detect_leaks=0", "window.log"), 0)
        << readfile(dir / "window.log.err");
    std::string windowerr = readfile(dir / "window.log.err");
    EXPECT_NE(windowerr.find("Initializing windowed system interface"), std::string::npos) << windowerr;
    EXPECT_EQ(windowerr.find("running headless"), std::string::npos) << windowerr;
    EXPECT_NE(windowerr.find("Setting video mode"), std::string::npos) << windowerr;

    std::string headless = readfile(dir / "headless.log"), window = readfile(dir / "window.log");
    ASSERT_FALSE(headless.empty());
    EXPECT_EQ(window, headless);
    EXPECT_GE(std::count(headless.begin(), headless.end(), '\n'), 160);
    EXPECT_TRUE(fs::exists(dir / "capt0000.tga"));
}

// A termination request (Ctrl+C in a terminal, a session ending) reaches the
// game as a close request, and the game shuts down as after Escape.
TEST_F(ScriptedWindow, TerminationRequestEndsTheGameCleanly) {
    XvfbDisplay display;
    if (!display.start()) GTEST_SKIP() << "Xvfb is not available";
    std::ofstream(dir / "endless.txt") << "1 down 200\n";
    ASSERT_EQ(run("DISPLAY=" + display.name + " ASAN_OPTIONS=detect_leaks=0", "ended.log", "1", "endless.txt"), 0)
        << readfile(dir / "ended.log.err");
    EXPECT_FALSE(readfile(dir / "ended.log").empty());
}

}  // namespace
