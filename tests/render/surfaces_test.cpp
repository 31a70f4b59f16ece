// Floors and ceilings as a player sees them: tiles of every size, blend
// orders and skies, drawn into sentinel-filled frames.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fixed.h"
#include "inner.h"
#include "render.h"
#include "scene.h"
#include "tables.h"
#include "tiles.h"

using namespace scene;

namespace {

// Tiles made here beside the scene's own.
constexpr int16_t ROWTILE = 20;     // 64 x 1: column c has colour c + 1
constexpr int16_t STRIPTILE = 21;   // 1 x 64: row r has colour r + 1
constexpr int16_t SPECKTILE = 22;   // 1 x 1, colour 77

std::vector<uint8_t> rowpixels, strippixels, speckpixels;

void settile(int16_t t, int16_t w, int16_t h, std::vector<uint8_t> &store) {
    tilewidth[t] = w;
    tileheight[t] = h;
    tileanim[t] = 0;
    tilesizelog[t] = uint8_t(sizelog(w) | (sizelog(h) << 4));
    tilepixels[t] = store.data();
    tilelock[t] = 255;
}

void makesmalltiles() {
    rowpixels.resize(64);
    strippixels.resize(64);
    for (int i = 0; i < 64; i++) rowpixels[size_t(i)] = strippixels[size_t(i)] = uint8_t(i + 1);
    speckpixels.assign(1, 77);
    settile(ROWTILE, 64, 1, rowpixels);
    settile(STRIPTILE, 1, 64, strippixels);
    settile(SPECKTILE, 1, 1, speckpixels);
}

struct SurfaceView {
    int which;      // 0 ceiling, 1 floor
    int16_t flags;  // 2: a level slope
};

std::vector<uint8_t> drawroom(const SurfaceView &v, int16_t tile, int32_t angle) {
    reset();
    makesmalltiles();
    addsector(square(-1024, -1024, 1024, 1024));
    sectors[0].floortile = sectors[0].ceiltile = FRONTTILE;
    (v.which ? sectors[0].floortile : sectors[0].ceiltile) = tile;
    (v.which ? sectors[0].floorflags : sectors[0].ceilflags) = v.flags;
    Frame f(320, 200, 320);
    drawview(100, -50, 0, angle, 100, 0);
    return f.bytes;
}

// A tile one pixel wide or high repeats its one column or row: a 64 x 1
// tile draws what a 64 x 64 tile of the same columns draws, a 1 x 64 one
// what a tile of the same rows draws, and a 1 x 1 tile is a colour.
TEST(Surfaces, TilesOnePixelWideOrHighAreDrawn) {
    const SurfaceView views[] = {{1, 0}, {0, 0}, {1, 2}, {0, 2}};
    for (const SurfaceView &v : views)
        for (int32_t angle : {0, 300, 1100}) {
            EXPECT_EQ(drawroom(v, ROWTILE, angle), drawroom(v, COLUMNTILE, angle))
                << v.which << " " << v.flags << " " << angle;
            EXPECT_EQ(drawroom(v, STRIPTILE, angle), drawroom(v, GRADIENTTILE, angle))
                << v.which << " " << v.flags << " " << angle;
            const std::vector<uint8_t> speck = drawroom(v, SPECKTILE, angle), plain = drawroom(v, FLOORTILE, angle);
            int surface = 0;
            for (size_t i = 0; i < plain.size(); i++)
                if (plain[i] == FLOORCOLOUR) {
                    ASSERT_EQ(speck[i], 77) << v.which << " " << v.flags << " " << angle << " at " << i;
                    surface++;
                }
            EXPECT_GT(surface, 3000);
        }
}

} // namespace

namespace {

// A translucent floor over the sentinel-filled frame: flag bits 7 and 8
// choose opaque (0), masked (0x80), the destination order (0x100: entry
// dest * 256 + src) or the source order (0x180: entry src * 256 + dest).
TEST(Surfaces, FlatBlendOrders) {
    static std::vector<uint8_t> table(65536);
    for (int a = 0; a < 256; a++)
        for (int b = 0; b < 256; b++) table[size_t(a) * 256 + size_t(b)] = uint8_t(a / 2 + b / 4);
    const struct { int16_t flags; uint8_t expected; } cases[] = {
        {0, FLOORCOLOUR},
        {0x80, FLOORCOLOUR},
        {0x100, table[size_t(SENTINEL) * 256 + FLOORCOLOUR]},
        {0x180, table[size_t(FLOORCOLOUR) * 256 + SENTINEL]},
    };
    for (const auto &c : cases)
        for (int32_t angle : {0, 700}) {
            reset();
            setblendtable(table.data());
            addsector(square(-1024, -1024, 1024, 1024));
            sectors[0].floorflags = c.flags;
            Frame f(320, 200, 320);
            drawview(0, 0, 0, angle, 100, 0);
            int floor = 0;
            for (int32_t y = 130; y < 200; y++)
                for (int32_t x = 0; x < 320; x++) {
                    const uint8_t p = f.at(x, y);
                    if (p == WALLCOLOUR) continue;
                    ASSERT_EQ(p, c.expected) << c.flags << " " << x << "," << y;
                    floor++;
                }
            EXPECT_GT(floor, 10000) << c.flags;
        }
    setblendtable(blendtable);
}

// Sky tiles 256 wide: one whose column c has colour c % 200 + 1, one whose
// row r has colour r + 1.
constexpr int16_t SKYCOLUMNS = 23, SKYROWS = 24;
std::vector<uint8_t> skycolumns, skyrows;

void makeskytiles() {
    skycolumns.resize(256 * 64);
    skyrows.resize(256 * 64);
    for (int c = 0; c < 256; c++)
        for (int r = 0; r < 64; r++) {
            skycolumns[size_t(c) * 64 + size_t(r)] = uint8_t(c % 200 + 1);
            skyrows[size_t(c) * 64 + size_t(r)] = uint8_t(r + 1);
        }
    settile(SKYCOLUMNS, 256, 64, skycolumns);
    settile(SKYROWS, 256, 64, skyrows);
}

Frame drawskyroom(uint8_t mode, int16_t tile, int32_t angle) {
    reset();
    makeskytiles();
    addsector(square(-1024, -1024, 1024, 1024));
    sectors[0].ceilflags = 1;
    sectors[0].ceiltile = tile;
    skymode = mode;
    Frame f(640, 400, 640);
    drawview(0, 0, 0, angle, 100, 0);
    return f;
}

// Mode 0 takes the sky's angle linearly from the screen column, (x - half)
// * spread / width in 2048ths of a turn; modes 1 and 2 take it from the
// column's ray angle. A 256-wide tile around a turn is 8 angle units a
// column.
TEST(Surfaces, SkyColumnsFollowTheMode) {
    for (uint8_t mode : {0, 1, 2})
        for (int32_t angle : {0, 333, 1900}) {
            const Frame f = drawskyroom(mode, SKYCOLUMNS, angle);
            const int32_t linear = fixmul16(viewwidthrecip, viewspread);
            int differ = 0;
            for (int32_t x = 0; x < viewwidth; x++) {
                const int32_t bylinear = (fixmul23(x - viewhalfwidth, linear) + angle) & 2047;
                const int32_t byray = (columnangle[x] + angle) & 2047;
                const int32_t a = mode ? byray : bylinear;
                ASSERT_EQ(f.at(x, 2), (a >> 3) % 200 + 1) << int(mode) << " " << angle << " column " << x;
                differ += (bylinear >> 3) != (byray >> 3);
            }
            EXPECT_GT(differ, viewwidth / 4);  // the two rules really differ
        }
}

// The sky's texture position at the horizon is the tile's middle row; the
// step per screen row is the depth times 8 << 7: the view-wide
// rowscalerecip * spread in modes 0 and 1, that times the cosine of the
// column's ray angle in mode 2 (a curved sky).
TEST(Surfaces, SkyRowsCurveOnlyInModeTwo) {
    for (uint8_t mode : {0, 1, 2}) {
        const Frame f = drawskyroom(mode, SKYROWS, 0);
        const int32_t flat = fixmul16(rowscalerecip, viewspread);
        for (int32_t x : {0, 37, viewhalfwidth, viewwidth - 1}) {
            const int32_t depth = mode == 2 ? fixmul14(sinetable[(columnangle[x] + 512) & 2047], flat) : flat;
            for (int32_t y = 0; y < 30; y++) {
                const uint32_t v = (uint32_t(32) << 26) + uint32_t(depth) * (8u << 7) * uint32_t(y - horizonrow + 1);
                ASSERT_EQ(f.at(x, y), (v >> 26) + 1) << int(mode) << " column " << x << " row " << y;
            }
        }
    }
}

// Room A opens through the left half of its wall x = 1024 onto room B.
void buildskyportal(bool farsky) {
    addsector({{-1024, -1024}, {1024, -1024}, {1024, 0}, {1024, 1024}, {-1024, 1024}});
    addsector(square(1024, -1024, 3072, 0), farsky ? -8192 : -4096);
    linkportals();
    sectors[0].ceilflags = 1;
    sectors[0].ceiltile = SKYATILE;
    sectors[1].ceilflags = farsky ? 1 : 0;
    sectors[1].ceiltile = farsky ? GRADIENTTILE : CEILTILE;
    skytilebits = 1;
    skytileoffset[1] = 1;  // the second half of the turn: SKYBTILE, COLUMNTILE
}

// Through a portal onto another sky the far sector draws the sky: the near
// one's sky is not drawn behind it. The portal fills the left half of the
// view, whose rays fall in the second half of the turn; the near sky's own
// columns are all in the first half, so its second tile is never drawn.
TEST(Surfaces, NoSkyIsDrawnBehindAPortalOntoSky) {
    reset();
    buildskyportal(true);
    Frame f(640, 400, 640);
    std::memset(drawntiles, 0, sizeof drawntiles);
    drawview(200, 0, 0, 0, 100, 0);
    EXPECT_TRUE(drawntiles[SKYATILE >> 3] & (1 << (SKYATILE & 7)));
    EXPECT_FALSE(drawntiles[SKYBTILE >> 3] & (1 << (SKYBTILE & 7)));
    EXPECT_EQ(f.at(viewwidth - 10, 2), 50);  // the near sky, first tile
    // The far sky's second tile has column c in colour c + 1: two 64-wide
    // tiles around a turn are 16 angle units a column.
    for (int32_t x = 0; x < viewhalfwidth - 2; x++)
        ASSERT_EQ(f.at(x, 2), ((((columnangle[x] + 2048) & 2047) >> 4) & 63) + 1) << x;
}

// Through a portal onto a lower, plain ceiling the near sky still fills the
// rows above the far ceiling's upper wall.
TEST(Surfaces, SkyIsDrawnAboveAPortalOntoPlainCeiling) {
    reset();
    buildskyportal(false);
    Frame f(640, 400, 640);
    drawview(200, 0, 0, 0, 100, 0);
    for (int32_t x = 0; x < viewwidth; x += 3) {
        const uint8_t p = f.at(x, 2);
        ASSERT_EQ(p, x < viewhalfwidth ? 60 : 50) << x;
    }
}

} // namespace
