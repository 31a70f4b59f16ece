// Wall projection: texture columns, depths and surface lines per column.
#include <gtest/gtest.h>

#include <cstring>

#include "render.h"
#include "scene.h"

using namespace scene;

namespace {

// A square room from its centre, facing the wall at x = 1024: the view's
// columns cross that wall uniformly, so texture column = x * rep / width.
TEST(Projection, TextureColumnsAcrossAFacingWall) {
    struct Case {
        int32_t width;
        uint8_t stretchx;
        int16_t flags;
    };
    const Case cases[] = {{320, 8, 0}, {640, 3, 0}, {1920, 8, 0}, {2560, 20, 0}, {320, 8, 0x08}, {640, 0, 0}};
    for (const Case &c : cases) {
        reset();
        addsector(square(-1024, -1024, 1024, 1024));
        const int front = wallat(0, 1024, -1024);
        walls[front].stretchx = c.stretchx;
        walls[front].flags = c.flags;
        Frame f(c.width, c.width * 5 / 8, c.width);
        drawview(0, 0, 0, 0, 100, 0);
        int entry = -1;
        for (int e = 0; e < scancount; e++)
            if (scanwalls[e].wall == front) entry = e;
        ASSERT_GE(entry, 0);
        ASSERT_EQ(scanwalls[entry].leftcol, 0);
        ASSERT_EQ(scanwalls[entry].rightcol, c.width - 1);
        wallcolumns(entry, front);
        const int32_t rep = c.stretchx * 8;
        for (int32_t x = 0; x < c.width; x++) {
            int32_t want = rep ? int32_t(int64_t(x) * rep / c.width) : 0;
            if (c.flags & 0x08 && rep) want = rep - 1 - want;
            ASSERT_NEAR(colu[x], want, 1) << c.width << " " << x;
            ASSERT_GE(colu[x], 0);
            ASSERT_LT(colu[x], rep ? rep : 1);
        }
        // The wall is at one depth: every column gets the same vertical step.
        for (int32_t x = 1; x < c.width; x++) ASSERT_NEAR(coldepth[x], coldepth[0], 1);
    }
}

// Walls of 1 to 9 columns: every column of the range gets a texture column
// inside the texture and nothing outside the range is written.
TEST(Projection, ShortWallsFillExactlyTheirRange) {
    reset();
    addsector(square(-1024, -1024, 1024, 1024));
    Frame f(320, 200, 320);
    drawview(0, 0, 0, 0, 100, 0);
    const int front = wallat(0, 1024, -1024);
    for (int32_t n = 1; n <= 9; n++) {
        for (int32_t x = 0; x < 320; x++) colu[x] = -777;
        ViewWall &e = scanwalls[PSEUDOWALL];
        e = ViewWall{int16_t(front), 0, -100 * 256, 1024 * 256, 100 * 256, 1024 * 256, 100, 100 + n - 1, 1024 * 256, 1024 * 256, -1};
        wallcolumns(PSEUDOWALL, front);
        for (int32_t x = 0; x < 320; x++) {
            const bool inside = x >= 100 && x < 100 + n;
            if (inside) {
                ASSERT_GE(colu[x], 0) << n;
                ASSERT_LT(colu[x], 64) << n;
            } else {
                ASSERT_EQ(colu[x], -777) << n << " " << x;
            }
        }
    }
}

TEST(Projection, SurfaceLinesAndTheirCodes) {
    reset();
    addsector(square(-1024, -1024, 1024, 1024));
    Frame f(320, 200, 320);
    drawview(0, 0, 0, 0, 100, 0);
    int entry = 0;
    const int32_t l = scanwalls[entry].leftcol, r = scanwalls[entry].rightcol;
    int16_t line[MAXSCREENCOLUMNS];
    EXPECT_EQ(flatwallline(line, entry, 0), 0);
    EXPECT_EQ(line[l], horizonrow);
    EXPECT_EQ(line[r], horizonrow);
    EXPECT_EQ(flatwallline(line, entry, -10000000), 3);
    for (int32_t x = l; x <= r; x++) ASSERT_EQ(line[x], 0);
    EXPECT_EQ(flatwallline(line, entry, 10000000), 12);
    for (int32_t x = l; x <= r; x++) ASSERT_EQ(line[x], viewheight);
    // A sloped surface seen along its first wall takes the flat line.
    sectors[0].floorflags = 2;
    sectors[0].floorslope = 4000;
    int16_t flat[MAXSCREENCOLUMNS];
    for (int e = 0; e < scancount; e++) {
        if (scanwalls[e].wall != sectors[0].firstwall) continue;
        sectorwallline(line, e, 0, 1);
        flatwallline(flat, e, sectors[0].floorheight - eyez);
        for (int32_t x = scanwalls[e].leftcol; x <= scanwalls[e].rightcol; x++) ASSERT_EQ(line[x], flat[x]);
    }
}

TEST(Projection, NearbyPortalsAreGatheredFromBehind) {
    reset();
    addsector({{-1024, -1024}, {1024, -1024}, {1024, -512}, {1024, 512}, {1024, 1024}, {-1024, 1024}});
    addsector(square(1024, -512, 3072, 512), -4096, 4096);
    linkportals();
    Frame f(320, 200, 320);
    drawview(1021, 0, 0, 1024, 100, 0);  // 3 units from the portal, facing away
    EXPECT_TRUE(visitedsectors[0] & 2);
    reset();
    addsector({{-1024, -1024}, {1024, -1024}, {1024, -512}, {1024, 512}, {1024, 1024}, {-1024, 1024}});
    addsector(square(1024, -512, 3072, 512), -4096, 4096);
    linkportals();
    Frame g(320, 200, 320);
    drawview(1000, 0, 0, 1024, 100, 0);  // too far from the portal's line
    EXPECT_FALSE(visitedsectors[0] & 2);
}

TEST(Projection, OccludedWallsAndSkyPortals) {
    reset();
    addsector({{-1024, -1024}, {1024, -1024}, {1024, -512}, {1024, 512}, {1024, 1024}, {-1024, 1024}});
    addsector(square(1024, -512, 3072, 512), -4096, 12000);  // a step down
    linkportals();
    for (int s = 0; s < 2; s++) sectors[s].ceilflags = 1, sectors[s].ceiltile = SKYTILE;
    Frame f(320, 200, 320);
    drawview(0, 0, 0, 0, 100, 0);
    const int portal = wallat(0, 1024, -512);
    int lower = 0, upper = 0;
    for (int i = 0; i < occludercount; i++) {
        if (scanwalls[occluderwall[i]].wall != portal) continue;
        upper += occludertype[i] == 1;
        lower += occludertype[i] == 2;
    }
    EXPECT_EQ(upper, 0);  // both skies: no upper part
    EXPECT_EQ(lower, 1);  // the floor drops away beyond the portal
    // Every record's saved rows lie inside the row store.
    for (int i = 0; i < occludercount; i++)
        if (occludertype[i]) {
            ASSERT_GE(occluderstart[i], 0);
            ASSERT_LT(occluderstart[i], occluderrowcount);
        }
}

} // namespace
