// Floors and ceilings as a player sees them: tiles of every size, blend
// orders and skies, drawn into sentinel-filled frames.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render.h"
#include "scene.h"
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
