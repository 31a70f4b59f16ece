// The view as a player sees it: rooms drawn into sentinel-filled frames.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixed.h"
#include "inner.h"
#include "render.h"
#include "scene.h"
#include "tiles.h"

using namespace scene;

namespace {

// Projected rows of a flat surface h (relative to the eye) at world depth D,
// straight from the projection: horizon + 8 h rowscale / (65536 D).
int32_t expectedrow(int32_t h, int32_t depth) {
    return horizonrow + int32_t((int64_t(h) * 8 * rowscale) / (int64_t(65536) * depth));
}

struct RoomCase {
    int32_t width, height, angle, horizon;
};

class RoomView : public ::testing::TestWithParam<RoomCase> {};

// A square room seen from its centre: every column shows the wall facing
// the eye between the rows the projection gives, ceiling above, floor below.
TEST_P(RoomView, RowsFollowTheProjection) {
    const RoomCase c = GetParam();
    reset();
    addsector(square(-1024, -1024, 1024, 1024));
    Frame f(c.width, c.height, c.width);
    drawview(0, 0, 0, c.angle, c.horizon, 0);
    const int32_t top = expectedrow(-8192, 1024), bottom = expectedrow(8192, 1024);
    for (int32_t x = 0; x < c.width; x += 7) {
        for (int32_t y = 0; y < c.height; y++) {
            const uint8_t p = f.at(x, y);
            ASSERT_NE(p, SENTINEL) << x << "," << y;
            if (y < top - 1) {
                ASSERT_EQ(p, CEILCOLOUR) << x << "," << y;
            } else if (y > top + 1 && y < bottom - 1) {
                ASSERT_EQ(p, WALLCOLOUR) << x << "," << y;
            } else if (y > bottom + 1) {
                ASSERT_EQ(p, FLOORCOLOUR) << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RoomView,
                         ::testing::Values(RoomCase{320, 200, 0, 100}, RoomCase{320, 200, 512, 100},
                                           RoomCase{640, 480, 1024, 100}, RoomCase{800, 600, 1536, 60},
                                           RoomCase{1600, 1200, 0, 150}, RoomCase{1920, 1080, 512, 100},
                                           RoomCase{2560, 1440, 1024, 80}));

// A long room: the far wall covers the middle half of the view, the side
// walls the rest; both meet where the projection puts the far corners.
TEST(View, FarWallColumnsFollowTheProjection) {
    for (int32_t w : {320, 640, 1920}) {
        reset();
        addsector(square(-256, -1024, 2048, 1024));
        walls[wallat(0, 2048, -1024)].tile = FRONTTILE;
        const int32_t h = w * 3 / 4;
        Frame f(w, h, w);
        drawview(0, 0, 0, 0, 100, 0);
        const int32_t left = viewhalfwidth - viewhalfwidth / 2, right = viewhalfwidth + viewhalfwidth / 2;
        const int32_t y = horizonrow;
        for (int32_t x = 0; x < w; x++) {
            if (x < left - 1 || x > right + 1) {
                EXPECT_EQ(f.at(x, y), WALLCOLOUR) << w << " " << x;
            }
            if (x > left + 1 && x < right - 1) {
                EXPECT_EQ(f.at(x, y), FRONTCOLOUR) << w << " " << x;
            }
        }
        const int32_t top = expectedrow(-8192, 2048), bottom = expectedrow(8192, 2048);
        const int32_t mid = viewhalfwidth;
        EXPECT_EQ(f.at(mid, top - 2), CEILCOLOUR);
        EXPECT_EQ(f.at(mid, top + 2), FRONTCOLOUR);
        EXPECT_EQ(f.at(mid, bottom - 2), FRONTCOLOUR);
        EXPECT_EQ(f.at(mid, bottom + 2), FLOORCOLOUR);
    }
}

// The wall texture is pinned to the ceiling: whatever the eye's distance
// and height, the texel row seen at world height z is (z - ceiling) / 256.
TEST(View, WallTexturesStayPutAsTheEyeMoves) {
    for (int32_t ex : {0, 300, 600})
        for (int32_t ez : {0, -3000, 2500}) {
            reset();
            addsector(square(-1024, -1024, 1024, 1024));
            walls[wallat(0, 1024, -1024)].tile = GRADIENTTILE;
            Frame f(640, 400, 640);
            drawview(ex, 0, ez, 0, 100, 0);
            const int64_t depth = 1024 - ex;
            for (int32_t y = 0; y < 400; y++) {
                const int64_t z = ez + (int64_t(y) - horizonrow) * depth * 65536 / (8 * int64_t(rowscale));
                const int64_t row = (z + 8192) / 256;
                if (row < 2 || row > 61) continue;
                ASSERT_NEAR(f.at(320, y), row + 1, 1) << ex << " " << ez << " " << y;
            }
        }
}

// Floor texels are pinned to the world: 16 units per texel, column from x,
// row from -y, wherever the eye stands.
TEST(View, FloorTexturesStayPutAsTheEyeMoves) {
    for (int32_t ex : {-700, 0, 37, 250})
        for (int16_t tile : {COLUMNTILE, GRADIENTTILE}) {
            reset();
            addsector(square(-1024, -1024, 1024, 1024));
            sectors[0].floortile = tile;
            const int32_t ey = 333;
            Frame f(640, 400, 640);
            drawview(ex, ey, 0, 0, 100, 0);
            int checked = 0;
            for (int32_t y = horizonrow + 40; y < 400; y++) {
                // Row y samples the surface one row below its top edge, as the walls do.
                const int64_t d = int64_t(8) * 8192 * rowscale / (int64_t(65536) * (y - horizonrow + 1));
                const int64_t world = tile == COLUMNTILE ? ex + d : -ey;
                const int64_t texel = ((world % 1024) + 1024) % 1024;
                if (texel % 16 < 2 || texel % 16 > 13) continue;  // too near a texel edge
                if (ex + d >= 1024) continue;                         // beyond the room
                ASSERT_EQ(f.at(320, y), texel / 16 + 1) << ex << " " << tile << " " << y;
                checked++;
            }
            EXPECT_GT(checked, 8) << ex;
        }
}

// With two sky tiles around a full turn, each half of the turn shows one.
TEST(View, SkyTilesShareTheTurn) {
    for (int32_t angle = 0; angle < 2048; angle += 64) {
        if (angle % 1024 < 32 || angle % 1024 > 992) continue;
        reset();
        addsector(square(-1024, -1024, 1024, 1024));
        sectors[0].ceilflags = 1;
        sectors[0].ceiltile = SKYATILE;
        skytilebits = 1;
        skytileoffset[1] = SKYBTILE - SKYATILE;
        Frame f(320, 200, 320);
        drawview(0, 0, 0, angle, 100, 0);
        ASSERT_EQ(f.at(160, 2), angle < 1024 ? 50 : 60) << angle;
    }
}

// Sky settings come back from saved games: any values draw a defined sky
// inside the window.
TEST(View, SkySettingsOfAnyValueStayDefined) {
    const struct { int16_t bits; int32_t yoffset; } cases[] = {
        {32767, 0}, {-32768, 0}, {40, 0}, {-40, 0}, {0, INT32_MAX}, {0, INT32_MIN},
    };
    for (const auto &c : cases) {
        reset();
        addsector(square(-1024, -1024, 1024, 1024));
        sectors[0].ceilflags = 1;
        sectors[0].ceiltile = SKYATILE;
        skytilebits = c.bits;
        skyyoffset = c.yoffset;
        Frame f(320, 200, 320);
        drawview(0, 0, 0, 300, 100, 0);
        EXPECT_EQ(f.at(160, 2), 50) << c.bits << " " << c.yoffset;
    }
}

TEST(View, WindowAndAspectOfAFullScreen) {
    reset();
    Frame f(320, 200, 320);
    setviewwindow(0, 0, 319, 199);
    EXPECT_EQ(viewwidth, 320);
    EXPECT_EQ(viewhalfwidth, 160);
    EXPECT_EQ(pixelaspect, 65536);
    EXPECT_EQ(rowscale, 65536);
    for (int x = 0; x < 320; x++) {
        ASSERT_EQ(windowtop[x], 0);
        ASSERT_EQ(windowbottom[x], 200);
    }
    Frame g(640, 480, 640);
    EXPECT_EQ(pixelaspect, 78643);  // 1.2, truncated
    reset();
    addsector(square(-1024, -1024, 1024, 1024));
    drawview(0, 0, 0, 0, 100, 0);
    EXPECT_EQ(horizonrow, 240);
    EXPECT_GT(rowdistance[rowtablecentre - 1], 0);
}

// Boards for every drawing path: each is drawn into a window smaller than
// the screen, and nothing outside the window (nor the row padding) changes.
struct PathCase {
    const char *name;
    void (*build)();
    int32_t x, y, z, angle, horizon;
};

void buildroom() { addsector(square(-1024, -1024, 1024, 1024)); }
// Room A opens through a lower, narrower corridor B into a taller room C.
void buildportals() {
    addsector({{-1024, -1024}, {1024, -1024}, {1024, -512}, {1024, 512}, {1024, 1024}, {-1024, 1024}});
    addsector(square(1024, -512, 3072, 512), -4096, 4096);
    addsector({{3072, -1024}, {5120, -1024}, {5120, 1024}, {3072, 1024}, {3072, 512}, {3072, -512}}, -12000, 12000);
    linkportals();
    walls[2].flags = 0x10;  // masked middle, queued
}
void buildpatterns() {
    addsector(square(-1024, -1024, 1024, 1024));
    for (int i = 0; i < 4; i++) {
        walls[i].tile = i & 1 ? ODDTILE : PATTERNTILE;
        walls[i].flags = int16_t(i == 1 ? 0x108 : i == 2 ? 0x04 : 0);
        walls[i].panx = uint8_t(i * 37);
        walls[i].stretchx = uint8_t(3 + i * 5);
    }
    sectors[0].ceiltile = PATTERNTILE;
    sectors[0].floortile = PATTERNTILE;
    sectors[0].ceilflags = 0x40 | 0x04 | 0x10;
    sectors[0].floorflags = 0x08 | 0x20;
    sectors[0].ceilpanx = 77;
    sectors[0].murk = 9;
}
void buildmaskedfloors() {
    addsector(square(-1024, -1024, 1024, 1024));
    sectors[0].floortile = HOLEDTILE;
    sectors[0].floorflags = 0x80;
    sectors[0].ceiltile = HOLEDTILE;
    sectors[0].ceilflags = 0x100;
}
void buildtranslucentsource() {
    buildmaskedfloors();
    sectors[0].floorflags = 0x180;
}
void buildslopes() {
    addsector(square(-1024, -1024, 1024, 1024));
    sectors[0].floorflags = 2;
    sectors[0].floorslope = 1500;
    sectors[0].ceilflags = 2 | 0x40;
    sectors[0].ceilslope = -900;
    sectors[0].floortile = PATTERNTILE;
    sectors[0].ceiltile = PATTERNTILE;
}
void buildsky(uint8_t mode) {
    buildportals();
    for (int s = 0; s < 3; s++) {
        sectors[s].ceilflags = 1;
        sectors[s].ceiltile = SKYTILE;
    }
    skymode = mode;
    skytilebits = 1;
    skytileoffset[1] = PATTERNTILE - SKYTILE;
    skyyscale = 50000;
}
void buildsky0() { buildsky(0); }
void buildsky1() { buildsky(1); }
void buildsky2() { buildsky(2); }
void buildtalltiles() {
    addsector(square(-1024, -1024, 1024, 1024));
    walls[0].tile = TALLTILE;
    walls[1].tile = TINYTILE;
    walls[2].tile = 9215;  // no pixels
    walls[3].tile = -5;    // out of range: tile 0, no pixels
    sectors[0].floortile = TINYTILE;  // smaller than the span loops address
}

const PathCase pathcases[] = {
    {"room", buildroom, 0, 0, 0, 100, 100},
    {"portals", buildportals, 0, 100, 2000, 30, 90},
    {"patterns", buildpatterns, 100, -300, -2000, 300, 120},
    {"maskedfloors", buildmaskedfloors, 0, 0, 0, 700, 100},
    {"sourceblend", buildtranslucentsource, 0, 0, 0, 700, 130},
    {"slopes", buildslopes, 200, 100, 0, 1900, 100},
    {"sky0", buildsky0, 0, 0, 0, 0, 70},
    {"sky1", buildsky1, 0, 0, 0, 100, 100},
    {"sky2", buildsky2, 0, 0, 0, 1900, 130},
    {"talltiles", buildtalltiles, 0, 0, 0, 200, 100},
    {"horizonhigh", buildslopes, 0, 0, 0, 0, 100000},
    {"horizonlow", buildportals, 0, 0, 0, 0, -100000},
    {"outside", buildportals, 50000, 30000, 0, 1300, 100},  // no sector holds the eye: drawn from sector 0
    {"faraway", buildslopes, 1 << 30, -(1 << 30), 1 << 30, 77, 100},
};

TEST(View, NothingOutsideTheWindowChanges) {
    for (const PathCase &c : pathcases) {
        for (int32_t w : {320, 1024}) {
            reset(8);
            c.build();
            const int32_t h = w * 5 / 8, pitch = w | 4;
            Frame f(w, h, pitch);
            const int32_t l = 13, t = 7, r = w - 20, b = h - 11;
            setviewwindow(l, t, r, b);
            drawview(c.x, c.y, c.z, c.angle, c.horizon, 0);
            for (int32_t y = 0; y < h; y++)
                for (int32_t x = 0; x < pitch; x++)
                    if (x < l || x > r || y < t || y > b) {
                        ASSERT_EQ(f.at(x, y), SENTINEL) << c.name << " " << x << "," << y;
                    }
        }
    }
}

// A closed room leaves no undrawn pixel in the window, from any eye.
TEST(View, ClosedRoomsCoverTheWindow) {
    const PathCase closed[] = {pathcases[0], pathcases[1], pathcases[2], pathcases[5], pathcases[6], pathcases[8]};
    for (const PathCase &c : closed) {
        for (int32_t w : {320, 640, 1920}) {
            reset(8);
            c.build();
            const int32_t h = w * 9 / 16;
            Frame f(w, h, w);
            setviewwindow(5, 3, w - 6, h - 4);
            drawview(c.x, c.y, c.z, c.angle, c.horizon, 0);
            for (int32_t y = viewtop; y <= viewbottom; y++)
                for (int32_t x = viewleft; x <= viewright; x++)
                    ASSERT_NE(f.at(x, y), SENTINEL) << c.name << " " << w << " " << x << "," << y;
        }
    }
}

// The pixels depend on neither the row pitch nor the drawing variant.
TEST(View, SameBytesForEveryPitchAndVariant) {
    for (const PathCase &c : pathcases) {
        const int32_t w = 640, h = 400;
        std::vector<uint8_t> first;
        for (int32_t pitch : {w, w | 1, w | 4})
            for (int variant : {0, 1}) {
                reset(8);
                c.build();
                setdrawvariant(variant);
                Frame f(w, h, pitch);
                setviewwindow(3, 5, w - 9, h - 2);
                drawview(c.x, c.y, c.z, c.angle, c.horizon, 0);
                std::vector<uint8_t> rows;
                for (int32_t y = 0; y < h; y++)
                    rows.insert(rows.end(), f.bytes.begin() + y * pitch, f.bytes.begin() + y * pitch + w);
                if (first.empty()) {
                    first = rows;
                } else {
                    ASSERT_TRUE(rows == first) << c.name << " pitch " << pitch << " variant " << variant;
                }
            }
    }
}

TEST(View, AnEyeInNoSectorDrawsNothing) {
    for (int32_t sector : {-1, 5, 1024 + 7, 30000}) {
        reset();
        buildroom();
        Frame f(320, 200, 320);
        drawview(50000, 50000, 0, 0, 100, sector);
        for (uint8_t b : f.bytes) ASSERT_EQ(b, SENTINEL);
    }
    // 1024 + n uses sector n without locating the eye.
    reset();
    buildroom();
    Frame f(320, 200, 320);
    drawview(0, 0, 0, 0, 100, 1024);
    EXPECT_EQ(f.at(160, 100), WALLCOLOUR);
}

TEST(View, AMirrorPassWithoutAMirrorDrawsNothing) {
    reset();
    buildroom();
    Frame f(320, 200, 320);
    mirrorpass = 1;
    drawview(0, 0, 0, 0, 100, 0);
    EXPECT_EQ(mirrorpass, 0);
    EXPECT_LT(mirrorright, mirrorleft);
    for (uint8_t b : f.bytes) ASSERT_EQ(b, SENTINEL);
}

TEST(View, MirrorPassDrawsOnlyInsideTheMirrorColumns) {
    reset();
    buildportals();
    Frame f(320, 200, 320);
    mirrorpass = 1;
    drawview(-900, 0, 0, 0, 100, 0);
    ASSERT_LE(mirrorleft, mirrorright);
    for (int32_t x = 0; x < 320; x++)
        if (x < mirrorleft || x > mirrorright) {
            for (int32_t y = 0; y < 200; y++) ASSERT_EQ(f.at(x, y), SENTINEL) << x;
        }
}

TEST(View, PortalsGatherSectorsAndRecordOccluders) {
    reset();
    buildportals();
    Frame f(640, 400, 640);
    markseen = 1;
    std::memset(seensectors, 0, sizeof seensectors);
    drawview(0, 0, 0, 0, 100, 0);
    EXPECT_TRUE(visitedsectors[0] & 7);
    EXPECT_EQ(seensectors[0] & 7, 7);
    EXPECT_EQ(maskedwallcount, 1);
    EXPECT_GT(occludercount, 0);
    // The nearer portal's lower ceiling shows as wall above the opening.
    EXPECT_EQ(f.at(320, expectedrow(-8192, 1024) + 3), WALLCOLOUR);
    EXPECT_EQ(f.at(320, horizonrow), WALLCOLOUR);  // the far room's end wall
}

TEST(View, SpritesInFrontAreCollected) {
    reset();
    buildroom();
    auto add = [](int32_t x, int16_t flags, uint8_t stretch) {
        int s = allocsprite(0, 0);
        sprites[s].worldx = x;
        sprites[s].worldy = 0;
        sprites[s].flags = flags;
        sprites[s].stretchx = sprites[s].stretchy = stretch;
        return s;
    };
    const int ahead = add(500, 0, 32);
    add(-500, 0, 32);                    // behind the eye
    add(0, 0, 32);                       // on the eye's plane
    const int wallaligned = add(0, 0x10, 32);
    add(500, int16_t(0x8000), 32);       // invisible
    add(500, 0, 0);                      // no width
    Frame f(320, 200, 320);
    drawview(0, 0, 0, 0, 100, 0);
    ASSERT_EQ(viewspritecount, 2);
    EXPECT_EQ(viewsprites[0].parent + viewsprites[1].parent, ahead + wallaligned);
}

TEST(View, ClearsStayInsideTheirAreas) {
    reset();
    Frame f(320, 200, 324);
    setviewwindow(10, 20, 99, 119);
    clearviewwindow(3);
    for (int32_t y = 0; y < 200; y++)
        for (int32_t x = 0; x < 324; x++) {
            const bool inside = x >= 10 && x <= 99 && y >= 20 && y <= 119;
            ASSERT_EQ(f.at(x, y), inside ? 3 : SENTINEL);
        }
    clearscreen(4);
    for (int32_t y = 0; y < 200; y++) {
        for (int32_t x = 0; x < 320; x++) ASSERT_EQ(f.at(x, y), 4);
        for (int32_t x = 320; x < 324; x++) ASSERT_EQ(f.at(x, y), SENTINEL);
    }
}

TEST(View, NoDrawingWithoutAScreen) {
    reset();
    buildroom();
    setrendertarget(nullptr, 0, 0, 0);
    const int32_t before = framecount;
    drawview(0, 0, 0, 0, 100, 0);
    clearviewwindow(1);
    presentframe();
    EXPECT_EQ(framecount, before + 1);
    EXPECT_EQ(framepresented, 1);
}

} // namespace

namespace {

// A sloped surface with a slope of 0 lies where the flat one does: the
// perspective-corrected columns show the same texels as the flat spans.
TEST(View, LevelSlopesMatchFlatSurfaces) {
    struct Case {
        int16_t tile;
        int32_t x, y, angle, horizon;
        int which;
        int16_t flags;  // texture-mapping bits on both forms
        bool diamond = false;  // a room whose first wall runs at 45 degrees
    };
    const Case cases[] = {{COLUMNTILE, 0, 0, 0, 100, 1, 0},           {GRADIENTTILE, 0, 0, 0, 100, 1, 0},
                          {COLUMNTILE, 300, -200, 300, 80, 1, 0},     {GRADIENTTILE, -500, 400, 1400, 120, 0, 0},
                          {COLUMNTILE, 100, 100, 900, 100, 0, 0},     {COLUMNTILE, 100, 100, 900, 100, 1, 0x04},
                          {GRADIENTTILE, 0, 300, 200, 100, 1, 0x10},  {COLUMNTILE, 0, 300, 200, 100, 0, 0x20},
                          {GRADIENTTILE, -300, 0, 1000, 100, 1, 0x34}, {COLUMNTILE, 200, 0, 100, 100, 1, 0x40},
                          {GRADIENTTILE, 200, 0, 1700, 100, 0, 0x40},  {COLUMNTILE, 0, 0, 100, 100, 1, 0x40, true},
                          {GRADIENTTILE, 100, -50, 700, 90, 0, 0x40, true}};
    for (const Case &c : cases) {
        std::vector<uint8_t> views[2];
        for (int sloped = 0; sloped < 2; sloped++) {
            reset();
            if (c.diamond) addsector({{0, -1448}, {1448, 0}, {0, 1448}, {-1448, 0}});
            else addsector(square(-1024, -1024, 1024, 1024));
            int16_t &flags = c.which ? sectors[0].floorflags : sectors[0].ceilflags;
            (c.which ? sectors[0].floortile : sectors[0].ceiltile) = c.tile;
            flags = int16_t(c.flags | (sloped ? 2 : 0));
            Frame f(640, 400, 640);
            drawview(c.x, c.y, 0, c.angle, c.horizon, 0);
            views[sloped] = f.bytes;
        }
        int surface = 0, differ = 0;
        for (size_t i = 0; i < views[0].size(); i++) {
            const int a = views[0][i], b = views[1][i];
            if (a == WALLCOLOUR || a == FLOORCOLOUR || a == CEILCOLOUR) continue;
            surface++;
            const int d = a > b ? a - b : b - a;
            if (d > 1 && d < 63) differ++;  // 63: the wrap from the last texel to the first
        }
        EXPECT_GT(surface, 8000);
        EXPECT_LT(differ, surface / 50) << c.tile << " " << c.angle << " flags " << c.flags;
    }
}

} // namespace

namespace {

// A floor whose remap table does not exist shades through table 0, like
// every other surface, whatever the walls drawn before it used.
TEST(View, AMissingFloorRemapFallsBackToTableZero) {
    reset();
    static std::vector<uint8_t> other(256);
    for (int c = 0; c < 256; c++) other[size_t(c)] = uint8_t(c == 255 ? 255 : c + 100);
    remaptables[1] = other.data();
    const int s = addsector(square(-1024, -1024, 1024, 1024));
    for (int w = sectors[s].firstwall; w < sectors[s].firstwall + sectors[s].nwalls; w++) walls[w].remap = 1;
    sectors[s].floorremap = 200;
    Frame f(320, 200, 320);
    drawview(0, 0, 0, 0, 100, s);
    EXPECT_EQ(f.at(160, 100 + 40), WALLCOLOUR + 100);  // the wall used table 1
    EXPECT_EQ(f.at(160, 195), FLOORCOLOUR);            // the floor table 0
    remaptables[1] = nullptr;
}

}  // namespace
