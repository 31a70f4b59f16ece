// Distance shading: walls, flat and sloped surfaces darken with depth by
// the view's murk factors, scaled by a sector's own murk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "fixed.h"
#include "render.h"
#include "scene.h"

using namespace scene;

namespace {

constexpr int SHADES = 64;

// The view set-up's darkening factors for a murk setting.
int32_t wallmurk(int32_t level) { return fixmul16(level, fixmul16(rowscale, viewspreadrecip)); }
int32_t flatmurk(int32_t level) { return fixmul8(fixmul16(wallmurk(level), pixelaspectrecip), 320); }
// A sector's murk of m scales a factor by (m + 16) / 16.
int32_t bysector(int32_t murk, uint8_t m) { return m ? fixmul4(murk, (m + 16) & 255) : murk; }
int32_t shadeof(int32_t value, int32_t dark) {
    const int32_t level = (value >> 8) + dark;
    return level < 0 ? 0 : level > SHADES - 1 ? SHADES - 1 : level;
}
// The scene's remap table of shade s maps colour c to c + s.
int32_t levelof(uint8_t pixel, uint8_t colour) { return pixel - colour; }

struct WallCase {
    int32_t eyex, murk;
    uint8_t sectormurk;
    int8_t dark;
    int32_t width;
    int32_t spread = 65536;
};

// A wall square to the view at depth D has a column depth of
// (D << 8) * rowscalerecip >> 19 and the shade (depth * murk >> 16) >> 8.
TEST(Shading, WallsDarkenWithDepth) {
    const WallCase cases[] = {
        {0, 512, 0, 0, 320},      {0, 4096, 0, 0, 320},    {-800, 4096, 0, 0, 320}, {900, 4096, 0, 0, 320},
        {0, 4096, 16, 0, 320},    {-500, 2048, 48, 0, 320}, {0, 4096, 0, 5, 320},    {0, 4096, 0, -3, 320},
        {-900, 16384, 0, 0, 320}, {0, 4096, 0, 0, 640},    {-600, 3000, 7, 2, 1024},
        {0, 4096, 0, 0, 320, 98304}, {-300, 4096, 0, 0, 640, 40000},
    };
    for (const WallCase &c : cases) {
        reset(SHADES);
        murklevel = c.murk;
        addsector(square(-1024, -1024, 1024, 1024));
        sectors[0].murk = c.sectormurk;
        walls[wallat(0, 1024, -1024)].dark = c.dark;
        Frame f(c.width, c.width * 5 / 8, c.width);
        setviewaspect(c.spread, pixelaspect);
        drawview(c.eyex, 0, 0, 0, 100, 0);
        // The view depth carries the spread: D * (cos * spread >> 16) >> 6.
        const int32_t depth = fixmul19(int32_t((int64_t(1024 - c.eyex) * fixmul16(16384, c.spread)) >> 6), rowscalerecip);
        const int32_t expected = shadeof(fixmul16(depth, bysector(wallmurk(c.murk), c.sectormurk)), c.dark);
        EXPECT_EQ(levelof(f.at(viewhalfwidth, horizonrow), WALLCOLOUR), expected)
            << c.eyex << " murk " << c.murk << " sector " << int(c.sectormurk) << " dark " << int(c.dark);
    }
}

struct FlatCase {
    int32_t eyez, murk;
    uint8_t sectormurk;
    int8_t dark;
    int which;  // 0 ceiling, 1 floor
    int32_t spread = 65536;
};

const FlatCase flatcases[] = {
    {0, 512, 0, 0, 1},    {0, 512, 0, 0, 0},    {-4000, 1024, 0, 0, 1}, {5000, 512, 0, 0, 0},
    {0, 512, 32, 0, 1},   {0, 768, 9, 3, 0},    {2000, 512, 0, -2, 1},  {0, 2048, 0, 0, 1},
    {0, 1024, 0, 0, 1, 98304}, {0, 512, 0, 0, 0, 40000},
};

// Row y of a flat surface zd from the eye lies at the row distance
// 2^42 / ((r + 1) * pixelaspectrecip * 320), r = y - horizon, and takes the
// shade (distance * |murkflat * zd >> 10| >> 16) >> 8.
int32_t flatshade(const FlatCase &c, int32_t y) {
    const int32_t zd = c.which ? c.eyez - 8192 : -8192 - c.eyez;
    const int32_t murk = absval(fixmul10(bysector(flatmurk(c.murk), c.sectormurk), zd));
    const int32_t distance = fixdiv14(absval(fixdiv28(1, y - horizonrow + 1)), pixelaspectrecip * 320);
    return shadeof(fixmul16(distance, murk), c.dark);
}

// The rows the surface covers in the middle column, nearer than the far
// wall: a row r from the horizon shows the surface at a view depth of
// 8 |zd| rowscale / (65536 |r|), the world distance times spread / 65536.
void surfacerows(const FlatCase &c, int32_t &first, int32_t &last) {
    const int64_t zd = c.which ? 8192 - c.eyez : 8192 + c.eyez;
    const int32_t nearest = int32_t(zd * 8 * rowscale / (int64_t(c.spread) * 14000)) + 1;
    if (c.which) {
        first = horizonrow + nearest;
        last = viewheight - 1;
    } else {
        first = 0;
        last = horizonrow - nearest;
    }
}

Frame drawflatroom(const FlatCase &c, bool sloped) {
    reset(SHADES);
    murklevel = c.murk;
    addsector(square(-16384, -16384, 16384, 16384));
    sectors[0].murk = c.sectormurk;
    (c.which ? sectors[0].floordark : sectors[0].ceildark) = c.dark;
    // A slope of 0 lies where the flat surface does.
    if (sloped) (c.which ? sectors[0].floorflags : sectors[0].ceilflags) = 2;
    Frame f(320, 200, 320);
    setviewaspect(c.spread, pixelaspect);
    drawview(0, 0, c.eyez, 0, 100, 0);
    return f;
}

TEST(Shading, FlatSurfacesDarkenWithRowDistance) {
    for (const FlatCase &c : flatcases) {
        const Frame f = drawflatroom(c, false);
        int32_t first, last;
        surfacerows(c, first, last);
        int32_t darkest = 0;
        for (int32_t y = first; y <= last; y++) {
            const uint8_t colour = c.which ? FLOORCOLOUR : CEILCOLOUR;
            ASSERT_EQ(levelof(f.at(viewhalfwidth, y), colour), flatshade(c, y))
                << "eye " << c.eyez << " murk " << c.murk << " which " << c.which << " row " << y;
            darkest = std::max(darkest, flatshade(c, y));
        }
        EXPECT_GE(darkest, 3) << "the rows checked must span several shades";
    }
}

// A level slope darkens like the flat surface it lies on, within one shade
// of the flat's shade at the same row or a neighbouring one (the slope
// measures its depth a row apart from the flat's row distance).
TEST(Shading, LevelSlopesDarkenLikeFlatSurfaces) {
    for (const FlatCase &c : flatcases) {
        const Frame f = drawflatroom(c, true);
        int32_t first, last;
        surfacerows(c, first, last);
        for (int32_t y = first + 1; y < last; y++) {
            const uint8_t colour = c.which ? FLOORCOLOUR : CEILCOLOUR;
            const int32_t level = levelof(f.at(viewhalfwidth, y), colour);
            int32_t nearest = SHADES;
            for (int32_t n = y - 1; n <= y + 1; n++) nearest = std::min(nearest, std::abs(level - flatshade(c, n)));
            ASSERT_LE(nearest, 1) << "eye " << c.eyez << " murk " << c.murk << " which " << c.which << " row " << y
                                  << " level " << level << " flat " << flatshade(c, y);
        }
    }
}

} // namespace
