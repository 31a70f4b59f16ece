// Where a player may come back, on boards with and without such a place.
#include <gtest/gtest.h>
#include <vector>
#include "fixture.h"
#include "geometry.h"
#include "player.h"
#include "world.h"

namespace {

using namespace playertest;

// Sectors a respawn must never choose, and one it may.
void makemixedboard() {
    makeboard({
        {0, 0, 4096, 4096},                // 0: tagged
        {4096, 0, 8192, 4096},             // 1: linked to a channel
        {8192, 0, 12288, 4096},            // 2: parallaxed floor
        {12288, 0, 16384, 4096, -2048, 0}, // 3: ceiling too low
        {16384, 0, 16640, 4096},           // 4: too narrow (256 wide)
        {0, 4096, 4096, 8192},             // 5: fine
    });
    sectors[0].tagkind = 4;
    sectors[1].taglink = 9;
    sectors[2].floorflags = 1;
}

TEST(Respawn, AlwaysPicksASectorWhereRespawningIsAllowed) {
    makemixedboard();
    int found = 0;
    for (int32_t seed = 0; seed < 300; seed++) {
        randstate = seed;
        int32_t x = -1, y = -1;
        int16_t s = -1;
        pickrespawnspot(&x, &y, &s);
        if (s < 0) continue;  // nothing found this time: the outputs stay as they were
        found++;
        ASSERT_EQ(s, 5) << seed;
        EXPECT_EQ(pointinsector(x, y, 5), 1);
        EXPECT_EQ(x, 2048);
        EXPECT_EQ(y, 6144);
    }
    EXPECT_EQ(found, 300);
}

TEST(Respawn, ABoardWithoutAnyPlaceLeavesThePlayerAndEnds) {
    makeboard({{0, 0, 4096, 4096}, {4096, 0, 8192, 4096}});
    sectors[0].tagkind = sectors[1].tagkind = 1;
    randstate = 17;
    int32_t x = 100, y = 200;
    int16_t s = 0;
    pickrespawnspot(&x, &y, &s);
    EXPECT_EQ(randstate, 17);  // found without drawing
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    EXPECT_EQ(s, 0);

    // The dead player comes back where it died.
    placeplayer(1000, 1000, 0, 0);
    plrhealth[0] = -157;
    tick(walk(0));
    EXPECT_EQ(plrhealth[0], 100);
    EXPECT_EQ(plrx[0], 1000);
    EXPECT_EQ(plrsector[0], 0);

    // An empty board draws nothing at all.
    sectorcount = 0;
    int32_t before = randstate;
    pickrespawnspot(&x, &y, &s);
    EXPECT_EQ(randstate, before);
}

TEST(Respawn, ARareButUsableSectorIsStillFound) {
    // Many tagged sectors and one plain one: the search must not give up early.
    std::vector<Room> rooms;
    for (int i = 0; i < 400; i++) rooms.push_back({i * 512, 0, i * 512 + 512, 512});
    makeboard(rooms);
    for (int i = 0; i < 400; i++) sectors[i].tagkind = 1;
    sectors[277].tagkind = 0;
    for (int32_t seed : {1, 2, 3, 4, 5}) {
        randstate = seed;
        int32_t x = 0, y = 0;
        int16_t s = -1;
        pickrespawnspot(&x, &y, &s);
        EXPECT_EQ(s, 277) << seed;
    }
}

TEST(Respawn, SameSeedSameSpotAndSameRandomDraws) {
    makemixedboard();
    placeplayer(1000, 1000, 0, 5);
    plrhealth[0] = -157;
    randstate = 1234;
    tick(walk(0));
    int32_t x = plrx[0], y = plry[0], after = randstate;
    int16_t angle = plrangle[0];
    makemixedboard();
    placeplayer(1000, 1000, 0, 5);
    plrhealth[0] = -157;
    randstate = 1234;
    tick(walk(0));
    EXPECT_EQ(plrx[0], x);
    EXPECT_EQ(plry[0], y);
    EXPECT_EQ(plrangle[0], angle);
    EXPECT_EQ(randstate, after);
}

}  // namespace
