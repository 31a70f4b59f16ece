// The display settings: the 4:3 correction and waiting for the refresh,
// both on unless the file turns them off.
#include <gtest/gtest.h>
#include <cstring>
#include "config.h"

namespace {

TEST(DisplaySettings, OnByDefaultAndTurnedOffByTheFile) {
    const struct {
        const char *text;
        int32_t aspect, vsync, framecap;
    } cases[] = {
        {"", 1, 1, 0},
        {"aspectcorrect = 0\n", 0, 1, 0},
        {"vsync = 0\naspectcorrect = 7\nframecap = 60\n", 1, 0, 60},
        {"VSync=1\nframecap = 1001\n", 1, 1, 0},
    };
    for (const auto &c : cases) {
        resetconfig();
        applyconfigtext(reinterpret_cast<const uint8_t *>(c.text), std::strlen(c.text));
        EXPECT_EQ(cfgaspectcorrect, c.aspect) << c.text;
        EXPECT_EQ(cfgvsync, c.vsync) << c.text;
        EXPECT_EQ(cfgframecap, c.framecap) << c.text;
    }
    resetconfig();
}

}  // namespace
