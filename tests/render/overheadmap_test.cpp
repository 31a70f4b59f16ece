// The textured overhead map: placement by the map transform, what is shown,
// and the sprites lying on floors.
#include <gtest/gtest.h>

#include <cstring>

#include "overheadmap.h"
#include "render.h"
#include "scene.h"
#include "tiles.h"
#include "world.h"

using namespace scene;

namespace {

void see(int s) { seensectors[s >> 3] = uint8_t(seensectors[s >> 3] | (1 << (s & 7))); }
bool visited(int s) { return visitedsectors[s >> 3] & (1 << (s & 7)); }

class OverheadMap : public ::testing::Test {
protected:
    void SetUp() override {
        reset();
        std::memset(seensectors, 0, sizeof seensectors);
    }
    void TearDown() override { setrendertarget(nullptr, 0, 0, 0); }

    struct Box {
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
        int count = 0;
    };
    static Box drawnbox(const Frame &f) {
        Box b;
        for (int y = 0; y < f.height; y++)
            for (int x = 0; x < f.width; x++)
                if (f.at(x, y) != SENTINEL) {
                    b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
                    b.count++;
                }
        return b;
    }
};

// Angle 0 puts world +x straight up the screen; zoom 16384 is one pixel per
// world unit and 65536 four. An 8 x 8 square around (100, 0) lands 100 or
// 400 pixels above the centre and is 8 or 32 pixels wide.
TEST_F(OverheadMap, PlacedAndScaledByTheMapTransform) {
    struct Case {
        int32_t zoom, pixelsperunit;
    };
    for (Case c : {Case{16384, 1}, Case{65536, 4}}) {
        reset();
        std::memset(seensectors, 0, sizeof seensectors);
        addsector(square(96, -4, 104, 4));
        see(0);
        Frame f(200, 1000, 200);
        setviewaspect(65536, 65536);
        drawtexturedmap(0, 0, c.zoom, 0);
        Box b = drawnbox(f);
        const int side = 8 * c.pixelsperunit, centrex = 100, centrey = 500 - 100 * c.pixelsperunit;
        EXPECT_EQ(b.x1 - b.x0 + 1, side) << c.zoom;
        EXPECT_EQ(b.y1 - b.y0 + 1, side) << c.zoom;
        EXPECT_EQ(b.count, side * side) << c.zoom;
        EXPECT_EQ((b.x0 + b.x1 + 1) / 2, centrex) << c.zoom;
        EXPECT_EQ((b.y0 + b.y1 + 1) / 2, centrey) << c.zoom;
        EXPECT_TRUE(visited(0));
    }
}

// The floor texture repeats every 16 world units per texel column: along
// world +x (up the screen at angle 0) the columns of the column tile count up.
TEST_F(OverheadMap, FloorTexelsFollowTheWorld) {
    addsector(square(0, -64, 1024, 64));
    sectors[0].floortile = COLUMNTILE;  // column c has colour c + 1
    see(0);
    Frame f(64, 1100, 64);
    setviewaspect(65536, 65536);
    drawtexturedmap(0, 0, 16384, 0);
    // World x = 16 k + 8 is drawn at row 550 - (16 k + 8) - 1.
    for (int k = 0; k < 32; k++) EXPECT_EQ(f.at(32, 550 - (16 * k + 8) - 1), k + 1) << k;
}

TEST_F(OverheadMap, OnlySeenSectorsOnTheScreenAreDrawn) {
    addsector(square(-50, -50, 50, 50));
    addsector(square(200, -50, 300, 50), -8192, 8192);
    sectors[1].floortile = FRONTTILE;
    addsector(square(100000, 0, 100100, 100));
    sectors[2].floortile = PATTERNTILE;
    see(1);
    see(2);
    std::memset(drawntiles, 0, sizeof drawntiles);
    Frame f(400, 800, 400);
    setviewaspect(65536, 65536);
    drawtexturedmap(0, 0, 16384, 0);
    EXPECT_FALSE(visited(0)) << "not seen";
    EXPECT_TRUE(visited(1));
    EXPECT_FALSE(visited(2)) << "off the screen";
    EXPECT_EQ(f.at(200, 400), SENTINEL) << "sector 0 is not drawn";
    EXPECT_EQ(f.at(200, 400 - 250), FRONTCOLOUR);
    EXPECT_FALSE(drawntiles[PATTERNTILE >> 3] & (1 << (PATTERNTILE & 7))) << "its tile is not fetched";
}

TEST_F(OverheadMap, HolesStayEmptyAndSkyFloorsKeepTheirSprites) {
    // A square with a square hole: the hole's loop is part of the sector.
    const int s = addsector(square(-100, -100, 100, 100));
    see(s);
    Frame f(300, 300, 300);
    setviewaspect(65536, 65536);
    const int first = wallcount;
    const Loop hole = {{-20, -20}, {-20, 20}, {20, 20}, {20, -20}};
    for (size_t i = 0; i < hole.size(); i++) {
        walls[first + int(i)] = walls[0];
        walls[first + int(i)].startx = hole[i].first;
        walls[first + int(i)].starty = hole[i].second;
        walls[first + int(i)].loopnext = int16_t(first + int((i + 1) % hole.size()));
    }
    wallcount = int16_t(wallcount + 4);
    sectors[s].nwalls = int16_t(sectors[s].nwalls + 4);
    drawtexturedmap(0, 0, 16384, 0);
    EXPECT_EQ(f.at(150, 150), SENTINEL) << "inside the hole";
    EXPECT_EQ(f.at(150, 150 - 60), FLOORCOLOUR);

    // A sky floor is not drawn, but a sprite lying on it is, unless it is
    // one-sided and mirrored in y.
    std::fill(f.bytes.begin(), f.bytes.end(), SENTINEL);
    sectors[s].floorflags = 1;
    const int16_t flat = allocsprite(s, 0), hidden = allocsprite(s, 0);
    for (int16_t i : {flat, hidden}) {
        Sprite &sp = sprites[i];
        // A record from the free list keeps what an earlier test left in it.
        const int16_t sector = sp.sector, status = sp.status;
        sp = Sprite{};
        sp.sector = sector, sp.status = status;
        sp.worldx = i == flat ? 60 : -60;
        sp.worldy = 0;
        sp.tile = FRONTTILE;
        sp.stretchx = sp.stretchy = 1;  // 64 texels of a quarter unit: 16 units
        sp.flags = int16_t(i == flat ? 0x20 : 0x20 | 0x40 | 0x08);
    }
    drawtexturedmap(0, 0, 16384, 0);
    EXPECT_TRUE(visited(s));
    EXPECT_EQ(f.at(150, 150 - 60 - 4), FRONTCOLOUR) << "the flat sprite";
    EXPECT_EQ(f.at(150, 150 + 60 - 4), SENTINEL) << "the one-sided mirrored sprite";
    EXPECT_EQ(f.at(150, 150 - 30), SENTINEL) << "the sky floor";
}

TEST_F(OverheadMap, NothingLeavesTheViewWindow) {
    addsector(square(-5000, -5000, 5000, 5000));
    see(0);
    Frame f(120, 100, 128);
    setviewwindow(10, 20, 99, 79);
    for (int16_t angle : {int16_t(0), int16_t(300), int16_t(1500)}) drawtexturedmap(0, 0, 1 << 20, angle);
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 128; x++) {
            const bool inside = x >= 10 && x <= 99 && y >= 20 && y <= 79;
            EXPECT_EQ(f.bytes[size_t(y * 128 + x)] != SENTINEL, inside) << x << "," << y;
        }
}

}  // namespace
