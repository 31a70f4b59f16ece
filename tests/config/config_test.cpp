#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include "config.h"

namespace {

void apply(const std::string &text) {
    resetconfig();
    applyconfigtext(reinterpret_cast<const uint8_t *>(text.data()), text.size());
}

struct Case {
    const char *name;
    std::string text;
    int32_t fullscreen, resolution, resolution2d, samplerate, music, mouse;
    double sensitivity;
    int binding, bound;  // one key binding to check
};

TEST(Config, TextsGiveSettings) {
    const std::string longline = "; " + std::string(2000, 'x') + "mouse=1\n";
    const Case cases[] = {
        {"empty file", "", 0, 1, 1, 0, 0, 0, 1.0, BINDFIRE, 0x1d},
        {"resolution sets both", "resolution=3\n", 0, 3, 3, 0, 0, 0, 1.0, BINDFORWARD, 0xc8},
        {"2d after resolution", "2dresolution = 5\nresolution = 2\n", 0, 2, 5, 0, 0, 0, 1.0, BINDFORWARD, 0xc8},
        {"hex with prefix, any case", "KeyFire = 0x1D\n", 0, 1, 1, 0, 0, 0, 1.0, BINDFIRE, 29},
        {"hex without prefix", "keyuse=4f\n", 0, 1, 1, 0, 0, 0, 1.0, BINDUSE, 0x4f},
        {"bad hex binds 0", "keyfire = zz\n", 0, 1, 1, 0, 0, 0, 1.0, BINDFIRE, 0},
        {"hex keeps low byte", "keychat=1ff\n", 0, 1, 1, 0, 0, 0, 1.0, BINDCHAT, 0xff},
        {"comment line", ";mouse = 1\n", 0, 1, 1, 0, 0, 0, 1.0, BINDFIRE, 0x1d},
        {"comment mark not first", " ;mouse = 1\n", 0, 1, 1, 0, 0, 0, 1.0, BINDFIRE, 0x1d},
        {"sensitivity", "mousesensitivity = 384\n", 0, 1, 1, 0, 0, 0, 1.5, BINDFIRE, 0x1d},
        {"samplerate low bits", "samplerate = 18\n", 0, 1, 1, 32, 0, 0, 1.0, BINDFIRE, 0x1d},
        {"flags non-zero mean 1", "fullscreen=7\nmusic=-2\nmouse = 1\r\n", 1, 1, 1, 0, 1, 1, 1.0, BINDFIRE, 0x1d},
        {"words give 0", "fullscreen = yes\n", 0, 1, 1, 0, 0, 0, 1.0, BINDFIRE, 0x1d},
        {"first line wins", "resolution=4\nresolution=9\n", 0, 4, 4, 0, 0, 0, 1.0, BINDFIRE, 0x1d},
        {"unknown keys and no equals", "speed=9\njunk\n=5\n", 0, 1, 1, 0, 0, 0, 1.0, BINDFIRE, 0x1d},
        {"huge number saturates", "resolution=99999999999999999999\nmousesensitivity=-99999999999\n", 0, 15, 15,
         0, 0, 0, double(INT32_MIN) / 256.0, BINDFIRE, 0x1d},
        {"tail of an overlong line is no line", longline, 0, 1, 1, 0, 0, 0, 1.0, BINDFIRE, 0x1d},
        {"no final newline, tabs", "\tmusic\t=\t1", 0, 1, 1, 0, 1, 0, 1.0, BINDFIRE, 0x1d},
        {"NUL bytes", std::string("music=1\0\nmouse=1\n", 17), 0, 1, 1, 0, 1, 1, 1.0, BINDFIRE, 0x1d},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        apply(c.text);
        EXPECT_EQ(cfgfullscreen, c.fullscreen);
        EXPECT_EQ(cfgresolution, c.resolution);
        EXPECT_EQ(cfg2dresolution, c.resolution2d);
        EXPECT_EQ(cfgsamplerate, c.samplerate);
        EXPECT_EQ(cfgmusic, c.music);
        EXPECT_EQ(cfgmouse, c.mouse);
        EXPECT_DOUBLE_EQ(cfgmousesensitivity, c.sensitivity);
        EXPECT_EQ(keybindings[c.binding], c.bound);
        EXPECT_EQ(cfgsound, 1);
    }
}

TEST(Config, ValueIsCutToBuffer) {
    std::string text = "name = " + std::string(40, 'a') + "  \n";
    char out[32];
    auto *bytes = reinterpret_cast<const uint8_t *>(text.data());
    EXPECT_EQ(findconfigvalue(bytes, text.size(), "NAME", out, sizeof out), 31);
    EXPECT_EQ(std::string(out), std::string(31, 'a'));
    EXPECT_EQ(findconfigvalue(bytes, text.size(), "name", out, 0), 0);
    EXPECT_EQ(findconfigvalue(bytes, text.size(), "nam", out, sizeof out), 0);
}

TEST(Config, MissingFileChangesNothing) {
    apply("resolution=6\n");
    EXPECT_EQ(readconfig("/nonexistent/game.cfg"), -1);
    EXPECT_EQ(cfgresolution, 6);
    EXPECT_EQ(cfgsound, 1);
}

TEST(Config, ReadsFileAndDefaultsRest) {
    const char *path = "config_test_game.cfg";
    std::FILE *f = std::fopen(path, "w");
    ASSERT_TRUE(f);
    std::fputs("keyforward = 11\nsamplerate=15\n", f);
    std::fclose(f);
    resetconfig();
    ASSERT_EQ(readconfig(path), 0);
    std::remove(path);
    EXPECT_EQ(keybindings[BINDFORWARD], 0x11);
    EXPECT_EQ(keybindings[BINDBACKWARD], 0xd0);
    EXPECT_EQ(cfgsamplerate, 240);
    EXPECT_EQ(configsamplerate(), 44100);  // indices past the table take the highest rate
}

}  // namespace
