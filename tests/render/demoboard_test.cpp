// The shipped board drawn headless with the shipped data: everything that
// stands in it (lamps, pillars, pick-ups, wall and floor sprites, the grate,
// the translucent windows, the voxel monsters and players) reaches the
// frame over the solid view. TESSEL_KEEPCAPTURES=DIR keeps the frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game.h"
#include "geometry.h"
#include "masked.h"
#include "platform.h"
#include "render.h"
#include "tables.h"
#include "tiles.h"
#include "world.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t W = 640, H = 480;

struct View {
    const char *name;
    int32_t x, y, angle, horizon;
    int minimum;  // pixels the sprites and masked walls must change at least
};

class DemoBoard : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path data = fs::path(TESSEL_BUILD_DIR) / "data";
        if (!fs::exists(data / "nukeland.map")) GTEST_SKIP() << "no game data built";
        old = fs::current_path();
        fs::current_path(data);
        loadenginetables();
        loadbasepalette();
        ASSERT_EQ(loadpics("tiles000.art", 32 << 20), 0);
        ASSERT_EQ(loadvoxelmodel(0, "voxel000.qvx"), 0);
        ASSERT_EQ(loadvoxelmodel(1, "voxel001.qvx"), 0);
        int32_t x, y, z;
        int16_t a, s;
        ASSERT_EQ(readboard("nukeland.map", &x, &y, &z, &a, &s), 0);
        for (int i = 0; i < SPRITELIMIT; i++) keepspriteoldposition(i);
        frame.assign(size_t(W) * H, 0);
        ASSERT_EQ(setrendertarget(frame.data(), W, H, W), 0);
    }
    // The tiles are read from their file as they are drawn: the test stays
    // in the data folder until it ends.
    void TearDown() override {
        setrendertarget(nullptr, 0, 0, 0);
        resettiles();
        releaseenginetables();
        if (!old.empty()) fs::current_path(old);
    }

    int sectorat(int32_t x, int32_t y) {
        for (int s = 0; s < sectorcount; s++)
            if (pointinsector(x, y, s) == 1) return s;
        return -1;
    }

    // Draws the view, without or with the masked pass; the sprites keep
    // their current positions (a full blend).
    bool draw(const View &v, bool masked) {
        const int s = sectorat(v.x, v.y);
        if (s < 0) return false;
        int32_t ceil, floor;
        heightsat(s, v.x, v.y, &ceil, &floor);
        drawview(v.x, v.y, floor - 8192, v.angle, v.horizon, s);
        if (masked) {
            adjustviewsprites(v.x, v.y, FULLBLEND);
            drawmaskedpass();
        } else {
            viewspritecount = 0;
            maskedwallcount = 0;
        }
        return true;
    }

    void keep(const char *name) {
        const char *dir = std::getenv("TESSEL_KEEPCAPTURES");
        if (!dir) return;
        uint8_t entries[256 * 4] = {};
        for (int c = 0; c < 256; c++)
            for (int k = 0; k < 3; k++) entries[c * 4 + k] = basepalette[c * 3 + 2 - k];
        applypalette(0, 256, entries);
        const fs::path here = fs::current_path();
        fs::current_path(dir);
        capturecount = 0;
        capturescreen("captxxxx.tga", 0);
        fs::rename("capt0000.tga", std::string(name) + ".tga");
        fs::current_path(here);
    }

    fs::path old;
    std::vector<uint8_t> frame;
};

TEST_F(DemoBoard, EverythingStandingInTheWorldIsDrawn) {
    // A player's sprite for the player model (single play hides the viewer's own).
    const int player = allocsprite(sectorat(4096, 6144), 10);
    ASSERT_GE(player, 0);
    sprites[player] = sprites[0];
    sprites[player].worldx = 4096;
    sprites[player].worldy = 6144;
    sprites[player].tile = 120;
    sprites[player].flags = 0;
    sprites[player].stretchx = sprites[player].stretchy = 64;
    sprites[player].sector = int16_t(sectorat(4096, 6144));
    sprites[player].status = 10;
    int32_t ceil, floor;
    heightsat(sprites[player].sector, 4096, 6144, &ceil, &floor);
    sprites[player].worldz = floor;
    keepspriteoldposition(player);
    const View views[] = {
        {"hall", 4096, 9600, 1536, 100, 2000},         // lamps, pillars, the picture, the player
        {"rune", 4096, 9600, 1536, 20, 2000},          // looking down at the floor sprite
        {"window", 5000, 6656, 0, 100, 2000},          // the translucent window
        {"cage", 13500, 25000, 900, 100, 1000},        // the grate of the cage, a creature inside
        {"monsters", 13500, 25000, 600, 100, 1000},    // voxel monsters
        {"pickups", 21500, 20000, 1737, 100, 1000},    // pick-ups
    };
    for (const View &v : views) {
        ASSERT_TRUE(draw(v, false)) << v.name;
        const std::vector<uint8_t> solid = frame;
        ASSERT_TRUE(draw(v, true)) << v.name;
        keep(v.name);
        int changed = 0;
        for (size_t i = 0; i < frame.size(); i++) changed += frame[i] != solid[i];
        EXPECT_GE(changed, v.minimum) << v.name;
    }
}

} // namespace
