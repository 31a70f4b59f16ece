// Voxel models in place of sprites: small models built in memory, drawn
// into sentinel-filled frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "masked.h"
#include "render.h"
#include "scene.h"
#include "tiles.h"

using namespace scene;

namespace {

constexpr int32_t W = 320, H = 200;
constexpr int32_t MODEL = 5;

// A level of n x n columns, each one slab of n voxels of one colour, with
// its pivot at the centre.
std::vector<uint8_t> cubelevel(int32_t n, uint8_t colour) {
    const int32_t tables = 28 + 4 * n + 2 * (n + 1) * n;
    const int32_t column = 3 + n, slice = n * column;
    std::vector<uint8_t> d(size_t(tables + n * slice), 0);
    auto put32 = [&](int32_t at, int32_t v) { std::memcpy(&d[size_t(at)], &v, 4); };
    auto put16 = [&](int32_t at, int16_t v) { std::memcpy(&d[size_t(at)], &v, 2); };
    put32(0, n);
    put32(4, n);
    put32(8, n);
    put32(12, n * 128);
    put32(16, n * 128);
    put32(20, n * 128);
    for (int32_t x = 0; x <= n; x++) put32(24 + 4 * x, tables - 24 + x * slice);
    for (int32_t x = 0; x < n; x++)
        for (int32_t y = 0; y <= n; y++) put16(28 + 4 * n + 2 * (n + 1) * x + 2 * y, int16_t(y * column));
    for (int32_t x = 0; x < n; x++)
        for (int32_t y = 0; y < n; y++) {
            uint8_t *s = &d[size_t(tables + x * slice + y * column)];
            s[0] = 0;
            s[1] = uint8_t(n);
            s[2] = 63;
            std::memset(s + 3, colour, size_t(n));
        }
    return d;
}

std::vector<uint8_t> levels[VOXELLEVELS];

void setmodel(int32_t level, std::vector<uint8_t> data) {
    levels[level] = std::move(data);
    voxeldata[MODEL][level] = levels[level].empty() ? nullptr : levels[level].data();
    voxelbytes[MODEL][level] = int32_t(levels[level].size());
}

void clearmodel() {
    for (int l = 0; l < VOXELLEVELS; l++) setmodel(l, {});
}

// A centred model with its x axis along the world's.
int addvoxel(int32_t x, int32_t y, int32_t z) {
    const int i = addsprite(0, x, y, z, MODEL, int16_t(SPRITEVOXEL | SPRITECENTRED));
    sprites[i].heading = 512;
    sprites[i].parent = -1;
    return i;
}

struct Box {
    int32_t left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

Box boxof(const Frame &f, uint8_t colour) {
    Box b;
    for (int32_t y = 0; y < f.height; y++)
        for (int32_t x = 0; x < f.width; x++)
            if (f.at(x, y) == colour) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

void drawall(int32_t x, int32_t y, int32_t z, int32_t angle) {
    drawview(x, y, z, angle, 100, 0);
    drawmaskedpass();
}

// World size of a voxel at stretch s: s / 5 across (at this view's width
// and aspect) and 4 s in z, from the model's scale factors.
struct CubeCase {
    int32_t x, y, eyez, stretch;
};

class CubeSilhouette : public ::testing::TestWithParam<CubeCase> {};

// The cube's bounding box on screen is the box of its eight projected
// corners, within one pixel.
TEST_P(CubeSilhouette, MatchesItsProjectedCorners) {
    const CubeCase c = GetParam();
    reset();
    clearmodel();
    constexpr int32_t n = 8;
    setmodel(0, cubelevel(n, FRONTCOLOUR));
    addsector(square(-16384, -16384, 16384, 16384), -65536, 65536);
    const int i = addvoxel(c.x, c.y, 0);
    sprites[i].stretchx = sprites[i].stretchy = uint8_t(c.stretch);
    Frame f(W, H, W);
    drawall(0, 0, c.eyez, 0);
    const double half = n / 2.0 * c.stretch / 5.0, halfz = n / 2.0 * 4.0 * c.stretch;
    double minc = 1e9, maxc = -1e9, minr = 1e9, maxr = -1e9;
    for (int k = 0; k < 8; k++) {
        const double px = c.x + (k & 1 ? half : -half), py = c.y + (k & 2 ? half : -half);
        const double pz = (k & 4 ? halfz : -halfz) - c.eyez;
        const double col = viewhalfwidth + py * viewhalfwidth / px;
        const double row = horizonrow + pz * 8.0 * rowscale / (65536.0 * px);
        minc = std::min(minc, col);
        maxc = std::max(maxc, col);
        minr = std::min(minr, row);
        maxr = std::max(maxr, row);
    }
    const Box b = boxof(f, FRONTCOLOUR);
    ASSERT_GE(b.right, 0) << "nothing drawn";
    EXPECT_NEAR(b.left, minc, 1.5);
    EXPECT_NEAR(b.right + 1, maxc, 1.5);
    EXPECT_NEAR(b.top, minr, 1.5);
    EXPECT_NEAR(b.bottom + 1, maxr, 1.5);
}

INSTANTIATE_TEST_SUITE_P(Cubes, CubeSilhouette,
                         ::testing::Values(CubeCase{1000, 0, 0, 255}, CubeCase{1500, 300, 0, 255},
                                           CubeCase{1200, -250, -6000, 255}, CubeCase{1400, 100, 5000, 200},
                                           CubeCase{700, 0, 0, 128}));

// Each level of detail doubles the distance it is drawn to; a missing
// level draws nothing where it would be chosen.
TEST(Voxels, MissingLevelDrawsNothingAtItsDistance) {
    for (bool second : {false, true}) {
        reset();
        clearmodel();
        setmodel(0, cubelevel(32, FRONTCOLOUR));
        if (second) setmodel(1, cubelevel(16, FRONTCOLOUR));
        addsector(square(-16384, -16384, 16384, 16384), -65536, 65536);
        addvoxel(4000, 0, 0);  // level 0: depth 4000 x 256 below 64 x 20480
        Frame near(W, H, W);
        drawall(0, 0, 0, 0);
        EXPECT_GE(boxof(near, FRONTCOLOUR).right, 0) << second;
        Frame far(W, H, W);
        drawall(-1200, 0, 0, 0);  // 5200 away: level 1
        EXPECT_EQ(boxof(far, FRONTCOLOUR).right >= 0, second);
    }
}

// A model right in front of the eye stays inside a small view window.
TEST(Voxels, NothingOutsideTheViewWindow) {
    for (int32_t x : {300, 600, 1500}) {
        reset();
        clearmodel();
        setmodel(0, cubelevel(8, FRONTCOLOUR));
        addsector(square(-16384, -16384, 16384, 16384), -65536, 65536);
        const int i = addvoxel(x, 0, 0);
        sprites[i].stretchx = sprites[i].stretchy = 255;
        Frame f(W, H, W);
        setviewwindow(60, 40, W - 61, H - 41);
        drawall(0, 0, 0, 0);
        for (int32_t y = 0; y < H; y++)
            for (int32_t c = 0; c < W; c++)
                if (!(c >= 60 && c <= W - 61 && y >= 40 && y <= H - 41)) {
                    ASSERT_EQ(f.at(c, y), SENTINEL) << x << " " << c << "," << y;
                }
    }
}

// A level whose column tables point past its data draws its good columns
// and reads nothing outside its bytes.
TEST(Voxels, DamagedLevelIsNeverReadPastItsData) {
    reset();
    clearmodel();
    std::vector<uint8_t> level = cubelevel(8, FRONTCOLOUR);
    const int16_t bad = 30000;
    std::memcpy(&level[size_t(28 + 4 * 8 + 2 * 9 * 3 + 2 * 4)], &bad, 2);  // column (3, 4) ends far away
    int32_t hugeslice = 1 << 30;
    std::memcpy(&level[size_t(24 + 4 * 6)], &hugeslice, 4);              // slice 6 starts far away
    setmodel(0, level);
    addsector(square(-16384, -16384, 16384, 16384), -65536, 65536);
    const int i = addvoxel(1200, 0, 0);
    sprites[i].stretchx = sprites[i].stretchy = 255;
    Frame f(W, H, W);
    drawall(0, 0, 0, 0);
    EXPECT_GE(boxof(f, FRONTCOLOUR).right, 0);
}

} // namespace
