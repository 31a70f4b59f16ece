/*
 * Feeds configuration text to the parser and checks the global settings it leaves behind. A helper
 * resets those globals, captures standard error around the parse and returns the warnings, so one
 * case can check values and messages together. A table covers single lines and their combinations;
 * later tests deal with binary input, the shipped file, the raw value lookup, reading from disk
 * and making a player's file from a default. The settings belong to the whole process, so what a
 * test leaves set is still there when the next begins.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "../support/testfiles.h"
#include "config.h"

namespace {

// The settings and what went to standard error.
std::string apply(const std::string &text) {
    // The settings outlive a call, so without this a key missing from the text would show the
    // value of the case before instead of its default.
    resetconfig();
    testing::internal::CaptureStderr();
    applyconfigtext(reinterpret_cast<const uint8_t *>(text.data()), text.size());
    return testing::internal::GetCapturedStderr();
}

int countof(const std::string &text, const std::string &part) {
    int n = 0;
    // The search resumes one character past the last hit, so overlapping matches count: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

struct Case {
    const char *name;
    // A std::string rather than a pointer, because one case has a NUL in the middle and needs its
    // length of 17 kept.
    std::string text;
    int32_t fullscreen, resolution, resolution2d, samplerate, music, mouse;
    double sensitivity;
    int binding, bound;  // one key binding to check
    // An entry may be just a part of its warning, but there must be as many entries as warning
    // lines.
    std::vector<std::string> warnings;  // one line each, in file order
};

TEST(Config, TextsGiveSettings) {
    // One line of 2009 characters before its line feed. A reader that took long lines in pieces
    // could find mouse=1 at the start of a piece; the case expects mouse to stay 0.
    const std::string longline = "; " + std::string(2000, 'x') + "mouse=1\n";
    const Case cases[] = {
        {"empty file", "", 0, 1, 1, 0, 0, 0, 1.0, BINDFIRE, 0x1d, {}},
        {"resolution sets both", "resolution=3\n", 0, 3, 3, 0, 0, 0, 1.0, BINDFORWARD, 0xc8, {}},
        {"2d after resolution", "2dresolution = 5\nresolution = 2\n", 0, 2, 5, 0, 0, 0, 1.0, BINDFORWARD, 0xc8, {}},
        {"hex with prefix, any case", "KeyFire = 0x1D\n", 0, 1, 1, 0, 0, 0, 1.0, BINDFIRE, 29, {}},
        {"hex without prefix", "keyuse=4f\n", 0, 1, 1, 0, 0, 0, 1.0, BINDUSE, 0x4f, {}},
        {"comment after the value", "keyuse = 4f   ; Num 1\nmusic=1;on\n", 0, 1, 1, 0, 1, 0, 1.0, BINDUSE, 0x4f, {}},
        // A binding that cannot be read never takes the key away.
        {"bad hex keeps the key", "keyforward = zz\n", 0, 1, 1, 0, 0, 0, 1.0, BINDFORWARD, 0xc8,
         {"game.cfg:1: keyforward = zz is not a scan code"}},
        {"scan code 0 keeps the key", "\nkeyfire = 0\n", 0, 1, 1, 0, 0, 0, 1.0, BINDFIRE, 0x1d, {"game.cfg:2: keyfire"}},
        {"scan code past ff", "keychat=1ff\n", 0, 1, 1, 0, 0, 0, 1.0, BINDCHAT, 0x0f, {"game.cfg:1: keychat = 1ff"}},
        {"digits then junk", "keyuse = 4fz\nmouse = 1x\n", 0, 1, 1, 0, 0, 0, 1.0, BINDUSE, 0x39,
         {"game.cfg:1: keyuse", "game.cfg:2: mouse"}},
        {"comment line", ";mouse = 1\n", 0, 1, 1, 0, 0, 0, 1.0, BINDFIRE, 0x1d, {}},
        {"comment mark not first", " ;mouse = 1\n", 0, 1, 1, 0, 0, 0, 1.0, BINDFIRE, 0x1d,
         {"game.cfg:1: unknown setting \";mouse\""}},
        {"sensitivity", "mousesensitivity = 384\n", 0, 1, 1, 0, 0, 0, 1.5, BINDFIRE, 0x1d, {}},
        {"samplerate past the table", "samplerate = 18\nsamplerate = 3\n", 0, 1, 1, 0, 0, 0, 1.0, BINDFIRE, 0x1d,
         {"game.cfg:1: samplerate = 18", "game.cfg:2: samplerate is already set on line 1"}},
        {"last rate", "samplerate = 6\n", 0, 1, 1, 96, 0, 0, 1.0, BINDFIRE, 0x1d, {}},
        {"flags non-zero mean 1", "fullscreen=7\nmusic=-2\nmouse = 1\r\n", 1, 1, 1, 0, 1, 1, 1.0, BINDFIRE, 0x1d, {}},
        {"words keep the default", "fullscreen = yes\nresolution=\n", 0, 1, 1, 0, 0, 0, 1.0, BINDFIRE, 0x1d,
         {"game.cfg:1: fullscreen = yes", "game.cfg:2: resolution = "}},
        {"first line wins", "resolution=4\nresolution=9\n", 0, 4, 4, 0, 0, 0, 1.0, BINDFIRE, 0x1d,
         {"game.cfg:2: resolution is already set on line 1"}},
        {"unknown keys and no equals", "speed=9\njunk\n=5\n \t\n", 0, 1, 1, 0, 0, 0, 1.0, BINDFIRE, 0x1d,
         {"game.cfg:1: unknown setting \"speed\"", "game.cfg:2: not a setting", "game.cfg:3: unknown setting \"\""}},
        {"out of range", "resolution=16\nmousesensitivity=-99999999999\nmouse=99999999999\n", 0, 1, 1, 0, 0, 0, 1.0,
         BINDFIRE, 0x1d, {"game.cfg:1: resolution", "game.cfg:2: mousesensitivity", "game.cfg:3: mouse"}},
        {"tail of an overlong line is no line", longline, 0, 1, 1, 0, 0, 0, 1.0, BINDFIRE, 0x1d, {}},
        {"no final newline, tabs", "\tmusic\t=\t1", 0, 1, 1, 0, 1, 0, 1.0, BINDFIRE, 0x1d, {}},
        {"NUL bytes", std::string("music=1\0\nmouse=1\n", 17), 0, 1, 1, 0, 1, 1, 1.0, BINDFIRE, 0x1d, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string err = apply(c.text);
        EXPECT_EQ(cfgfullscreen, c.fullscreen);
        EXPECT_EQ(cfgresolution, c.resolution);
        EXPECT_EQ(cfg2dresolution, c.resolution2d);
        EXPECT_EQ(cfgsamplerate, c.samplerate);
        EXPECT_EQ(cfgmusic, c.music);
        EXPECT_EQ(cfgmouse, c.mouse);
        EXPECT_DOUBLE_EQ(cfgmousesensitivity, c.sensitivity);
        EXPECT_EQ(keybindings[c.binding], c.bound);
        // No text in the table names the sound setting, so its default must survive every row.
        EXPECT_EQ(cfgsound, 1);
        // Counting the line feeds catches a surplus warning, which the search below would pass
        // over.
        EXPECT_EQ(countof(err, "\n"), int(c.warnings.size())) << err;
        size_t at = 0;
        for (const std::string &w : c.warnings) {
            // Searching on from the last hit is what checks the order. After a miss the position
            // is npos, so the remaining entries fail too.
            at = err.find(w, at);
            EXPECT_NE(at, std::string::npos) << w << " not in order in:\n" << err;
        }
    }
}

// Every line of a binary file is a line that cannot be used; the warnings stop
// at a screenful with a count of the rest.
TEST(Config, GarbageWarnsBriefly) {
    std::string garbage;
    for (int i = 0; i < 500; i++) garbage += "\x01\xfe garbage " + std::to_string(i) + "\n";
    std::string err = apply(garbage);
    EXPECT_EQ(countof(err, "not a setting"), 20) << err;
    EXPECT_NE(err.find("480 more lines"), std::string::npos) << err;
    EXPECT_EQ(keybindings[BINDFORWARD], 0xc8);
}

// The commented file the build writes reads without a single warning.
TEST(Config, ShippedFileHasNothingToWarnAbout) {
    std::string text = testfiles::readfile(std::string(TESSEL_SOURCE_DIR) + "/data/game.cfg");
    // An empty text gives no warnings either, so without this check a file that was not found
    // would pass.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(apply(text), "");
}

TEST(Config, ValueIsCutToBuffer) {
    std::string text = "name = " + std::string(40, 'a') + "  \n";
    char out[32];
    auto *bytes = reinterpret_cast<const uint8_t *>(text.data());
    // 31 letters and the terminating NUL fill the 32 bytes. The result is the length stored, not
    // the 40 found, and the key matches in any case.
    EXPECT_EQ(findconfigvalue(bytes, text.size(), "NAME", out, sizeof out), 31);
    EXPECT_EQ(std::string(out), std::string(31, 'a'));
    // With a size of 0 there is no room even for the NUL. The next line shows that the start of a
    // key is not a match.
    EXPECT_EQ(findconfigvalue(bytes, text.size(), "name", out, 0), 0);
    EXPECT_EQ(findconfigvalue(bytes, text.size(), "nam", out, sizeof out), 0);
}

TEST(Config, MissingFileChangesNothing) {
    // Starts from a value other than the default of 1, so a failed read that reset the settings
    // would show.
    apply("resolution=6\n");
    EXPECT_EQ(readconfig("/nonexistent/game.cfg"), -1);
    EXPECT_EQ(cfgresolution, 6);
    EXPECT_EQ(cfgsound, 1);
}

TEST(Config, ReadsFileAndDefaultsRest) {
    const char *path = "config_test_game.cfg";
    std::FILE *f = std::fopen(path, "w");
    ASSERT_TRUE(f);
    std::fputs("keyforward = 11\nsamplerate=5\n", f);
    std::fclose(f);
    resetconfig();
    ASSERT_EQ(readconfig(path), 0);
    std::remove(path);
    EXPECT_EQ(keybindings[BINDFORWARD], 0x11);
    EXPECT_EQ(keybindings[BINDBACKWARD], 0xd0);
    // The file's 5 is stored as 80, which configsamplerate() turns into 32000.
    EXPECT_EQ(cfgsamplerate, 5 * 16);
    EXPECT_EQ(configsamplerate(), 32000);
    cfgsamplerate = 15 * 16;
    EXPECT_EQ(configsamplerate(), 44100);  // indices past the table take the highest rate
}

// A player's file is never replaced; a missing one is made from the default.
TEST(Config, DefaultIsCopiedOnlyWhereNoneExists) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("config_adopt_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string mine = (dir / "game.cfg").string(), shipped = (dir / "default.cfg").string();
    EXPECT_EQ(adoptdefaultconfig(mine.c_str(), shipped.c_str()), 0);  // nothing to copy
    EXPECT_FALSE(fs::exists(mine));
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // copy is tried.
    std::ofstream(shipped) << "; shipped\nmouse = 0\n";
    EXPECT_EQ(adoptdefaultconfig(mine.c_str(), shipped.c_str()), 1);
    EXPECT_EQ(testfiles::readfile(mine), "; shipped\nmouse = 0\n");
    std::ofstream(mine) << "mouse = 1\n";
    EXPECT_EQ(adoptdefaultconfig(mine.c_str(), shipped.c_str()), 0);
    EXPECT_EQ(testfiles::readfile(mine), "mouse = 1\n");
    // The folder "none" is never made, so the copy cannot be written: -1 tells this failure from
    // the 0 of nothing to do.
    const std::string nofolder = (dir / "none" / "game.cfg").string();
    EXPECT_EQ(adoptdefaultconfig(nofolder.c_str(), shipped.c_str()), -1);
    fs::remove_all(dir);
}

}  // namespace
