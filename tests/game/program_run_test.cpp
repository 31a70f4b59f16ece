// The built game run the way a player runs it from a terminal, with each
// kind of bad input: the exit code and the message on standard error.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>
#include "../support/testfiles.h"

namespace {

namespace fs = std::filesystem;
using testfiles::readfile;

struct Outcome {
    int code;
    std::string out, err, log;
    bool played;  // the state log has a tick
};

struct ProgramRun : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quillmoor_program_" + std::to_string(getpid()));
        fs::create_directories(dir);
        testfiles::writesquareroom((dir / "tiny.map").string(), 2048, 512, true);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the game in a fresh folder holding `files`; `env` is put before
    // the program (VAR=value or -u VAR words for env).
    Outcome run(const std::string &name, const std::string &args, const std::string &env,
                const std::vector<std::pair<std::string, std::string>> &files) {
        fs::path here = dir / name;
        fs::create_directories(here);
        std::ofstream(here / "script.txt") << "3 quit\n";
        for (const auto &[file, text] : files) std::ofstream(here / file, std::ios::binary) << text;
        std::string command = "cd '" + here.string() +
                              "' && env -u TESSEL_LOGSTDOUT TESSEL_HEADLESS=1 TESSEL_FASTCLOCK=1 "
                              "TESSEL_SCRIPT=script.txt TESSEL_STATELOG=state.log " +
                              "env " + env + " timeout 60 '" TESSEL_BUILD_DIR "/quillmoor' " + args +
                              " >stdout.txt 2>stderr.txt";
        int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readfile(here / "stdout.txt"),
                readfile(here / "stderr.txt"), readfile(here / "console.txt"), !readfile(here / "state.log").empty()};
    }
};

TEST_F(ProgramRun, BadInputsEndWithAReason) {
    const std::string tiny = (dir / "tiny.map").string();
    const std::string longname(90, 'b');
    const std::string board7("\x07\0\0\0garbage", 11);
    // Without a display: an X display that does not exist, nothing else to fall back on.
    const std::string nodisplay = "-u TESSEL_HEADLESS -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:31999 "
                                  "ASAN_OPTIONS=detect_leaks=0";
    const struct {
        const char *name;
        std::string args, env;
        std::vector<std::pair<std::string, std::string>> files;
        int code;
        std::vector<std::string> err;  // each on standard error
        bool inlog;                    // ... and in "console.txt"
        bool played;
    } cases[] = {
        {"plays", "'" + tiny + "'", "", {{"game.cfg", "mouse = 0\n"}}, 0, {}, false, true},
        {"nocfg", "'" + tiny + "'", "", {}, 0, {"Configuration file not found, using defaults."}, true, true},
        {"emptycfg", "'" + tiny + "'", "", {{"game.cfg", ""}}, 0, {}, false, true},
        {"garbagecfg", "'" + tiny + "'", "", {{"game.cfg", "\x7f\x01ELF\x02\n\xff\xfe=\x03\n"}}, 0,
         {"game.cfg:1: not a setting", "game.cfg:2: unknown setting"}, true, true},
        {"badvaluecfg", "'" + tiny + "'", "", {{"game.cfg", "; mine\nresolution = 99\nmouse = on\nspeed = 3\n"}}, 0,
         {"game.cfg:2: resolution = 99", "game.cfg:3: mouse = on", "game.cfg:4: unknown setting \"speed\""}, true, true},
        {"notanarchive", "'" + tiny + "'", "", {{"stuff.dat", "garbage"}}, 0, {"stuff.dat is not a group file"}, true,
         true},
        {"unknownoption", "-x '" + tiny + "'", "", {}, 2, {"Unknown option -x", "--help"}, true, false},
        {"missingboard", "nosuch", "", {}, 1, {"nosuch.map", "Board not found"}, true, false},
        {"notaboard", "bad.map", "", {{"bad.map", "garbage"}}, 1, {"bad.map: not a version 7 board"}, true, false},
        {"damagedboard", "bad.map", "", {{"bad.map", board7}}, 1, {"bad.map: damaged board refused"}, true, false},
        {"longname", longname, "", {{"nukeland.map", readfile(tiny)}}, 2, {"Board name too long"}, true, false},
        {"netmissing", "-net nonet.txt '" + tiny + "'", "", {}, 1, {"nonet.txt", "No such file"}, true, false},
        {"netfolder", "-net . '" + tiny + "'", "", {}, 1, {"Network file . cannot be read"}, true, false},
        {"netdamaged", "-net n.txt '" + tiny + "'", "", {{"n.txt", "port 19014\nplayer 127.0.0.1\nthisplayer 99\n"}},
         1, {"n.txt: thisplayer 99 is not a player number"}, true, false},
        {"netnoplayers", "-net n.txt '" + tiny + "'", "", {{"n.txt", "port 19014\n"}}, 1,
         {"n.txt: thisplayer 0, but it names 0 players"}, true, false},
        {"netnotamong", "-net n.txt '" + tiny + "'", "", {{"n.txt", "port 1\nplayer 127.0.0.1\nthisplayer 3\n"}}, 1,
         {"n.txt: thisplayer 3, but it names 1 player."}, true, false},
        {"netlast", "'" + tiny + "' -net", "", {}, 2, {"network file name must follow -net"}, true, false},
        {"nodisplay", "'" + tiny + "'", nodisplay, {}, 1, {"No display", "DISPLAY \":31999\""}, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Outcome got = run(c.name, c.args, c.env, c.files);
        EXPECT_EQ(got.code, c.code) << got.err;
        for (const auto &text : c.err) {
            EXPECT_NE(got.err.find(text), std::string::npos) << text << " not in:\n" << got.err;
            if (c.inlog) {
                EXPECT_NE(got.log.find(text), std::string::npos) << text << " not in the log";
            }
        }
        // Refused input never falls back to some other board or game.
        EXPECT_EQ(got.played, c.played);
        // Start-up progress stays in the log: the terminal shows what went wrong.
        if (c.code != 0) {
            EXPECT_EQ(got.err.find("Loaded "), std::string::npos) << got.err;
        }
    }
}

// A binding that cannot be read leaves the key where it was: walking with
// the Up arrow on the shipped board plays the same as with the binding written out.
TEST_F(ProgramRun, BadBindingKeepsTheKey) {
    const fs::path data = fs::path(TESSEL_BUILD_DIR) / "data";
    if (!fs::exists(data / "nukeland.map")) GTEST_SKIP() << "no game data built";
    auto walk = [&](const char *name, const char *cfg) {
        fs::create_directories(dir / name);
        for (const auto &entry : fs::directory_iterator(data))
            if (entry.is_regular_file() && entry.path().filename() != "game.cfg")
                fs::copy_file(entry.path(), dir / name / entry.path().filename());
        run(name, "", "", {{"game.cfg", cfg}, {"script.txt", "1 down 200\n20 quit\n"}});
        return testfiles::readlines(dir / name / "state.log");
    };
    auto good = walk("goodkey", "keyforward = c8\n"), bad = walk("badkey", "keyforward = zz\n");
    ASSERT_GE(good.size(), 10u);
    EXPECT_NE(good.front().substr(good.front().find(" P=")), good.back().substr(good.back().find(" P=")));
    EXPECT_EQ(bad, good);
}

// The shipped settings become the player's file once; an edited file stays.
TEST_F(ProgramRun, ShippedSettingsNeverReplaceThePlayers) {
    const std::string tiny = "'" + (dir / "tiny.map").string() + "'";
    Outcome first = run("adopt", tiny, "", {{"default.cfg", "; shipped\nmouse = 0\n"}});
    EXPECT_EQ(first.code, 0);
    EXPECT_EQ(readfile(dir / "adopt" / "game.cfg"), "; shipped\nmouse = 0\n");
    EXPECT_EQ(first.log.find("not found"), std::string::npos) << first.log;
    Outcome edited = run("adopt", tiny, "", {{"game.cfg", "resolution = 2\n"}});
    EXPECT_EQ(edited.code, 0);
    EXPECT_EQ(readfile(dir / "adopt" / "game.cfg"), "resolution = 2\n");
}

// Without a sound card the audio libraries' own complaints stay in the log;
// the terminal gets one line saying there is no sound.
TEST_F(ProgramRun, NoSoundCardStartsQuietly) {
    const std::string tiny = "'" + (dir / "tiny.map").string() + "'";
    Outcome got = run("nosound", tiny,
                      "-u TESSEL_HEADLESS SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=alsa ASAN_OPTIONS=detect_leaks=0", {});
    EXPECT_EQ(got.code, 0) << got.err;
    EXPECT_TRUE(got.played);
    EXPECT_EQ(got.err.find("ALSA lib"), std::string::npos) << got.err;
    bool failed = got.log.find("  ... Failure") != std::string::npos;
    size_t first = got.err.find("No sound device");
    EXPECT_EQ(first != std::string::npos, failed) << got.err;
    if (failed) {
        EXPECT_EQ(got.err.find("No sound device", first + 1), std::string::npos) << got.err;
    }
}

TEST_F(ProgramRun, UsageAndVersionOnStandardOutput) {
    Outcome help = run("help", "--help", "", {});
    EXPECT_EQ(help.code, 0);
    for (const char *text : {"Usage: quillmoor", "-net FILE", "TESSEL_HEADLESS", "TESSEL_AUDIOCAPTURE=FILE", "game.cfg"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    EXPECT_FALSE(help.played);
    EXPECT_TRUE(help.log.empty());  // asking for help leaves the last log alone
    Outcome version = run("version", "-x --version", "", {});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind("quillmoor ", 0), 0u) << version.out;
}

}  // namespace
