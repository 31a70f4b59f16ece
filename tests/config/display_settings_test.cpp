// The display settings: the 4:3 correction and waiting for the refresh,
// both on unless the file turns them off.
#include <gtest/gtest.h>
#include <cstring>
#include "config.h"

namespace {

TEST(DisplaySettings, OnByDefaultAndTurnedOffByTheFile) {
    const struct {
        const char *text;
        int32_t aspect, vsync;
    } cases[] = {
        {"", 1, 1},
        {"aspectcorrect = 0\n", 0, 1},
        {"vsync = 0\naspectcorrect = 7\n", 1, 0},
        {"VSync=1\n", 1, 1},
    };
    for (const auto &c : cases) {
        resetconfig();
        applyconfigtext(reinterpret_cast<const uint8_t *>(c.text), std::strlen(c.text));
        EXPECT_EQ(cfgaspectcorrect, c.aspect) << c.text;
        EXPECT_EQ(cfgvsync, c.vsync) << c.text;
    }
    resetconfig();
}

}  // namespace
