// The short-lived sprites' lives, creatures growing and acting on their
// cadence, and teleporters.
#include <gtest/gtest.h>
#include "actors.h"
#include "draws.h"
#include "effects.h"
#include "fixture.h"
#include "game.h"
#include "player.h"

namespace {

using namespace actortest;

TEST(Lifetimes, EachVisualSpriteLivesItsTicks) {
    // Ticks alive: the life counts down by its step and the sprite goes
    // once it falls below 0.
    const struct { int16_t list, life, step; } cases[] = {
        {LISTSMOKE, 63, 3}, {LISTSPLASH, 63, 3}, {LISTFIREBALL, 31, 3}, {LISTSPARK, 96, 12}, {LISTDEBRIS, 96, 3},
    };
    for (const auto &c : cases) {
        setup({{0, 0, 4096, 4096, -32768, 0}}, 1024, 1024);
        int s = put(0, c.list, TILEFIRE, 2048, 2048);
        sprites[s].tagkind = c.life;
        sprites[s].worldz = -8000;
        int lives = c.life / c.step;  // smoke made with 63 is gone on the 22nd tick
        for (int t = 1; t <= lives; t++) {
            actortick();
            ASSERT_EQ(sprites[s].status, c.list) << c.list << " gone after " << t;
            if (c.list == LISTSPLASH) {
                EXPECT_EQ(sprites[s].tile, 106 + ((63 - (c.life - 3 * t)) >> 4));
            }
        }
        actortick();
        EXPECT_GE(sprites[s].status, STATUSLIMIT) << c.list << " should be gone after " << lives + 1;
    }
}

TEST(Lifetimes, SmokeRisesAndSparksFallAndBounce) {
    setup({{0, 0, 4096, 4096, -32768, 0}}, 1024, 1024);
    int smoke = put(0, LISTSMOKE, TILEFIRE, 2048, 2048);
    sprites[smoke].tagkind = 63, sprites[smoke].worldz = -8000;
    int spark = put(0, LISTSPARK, TILEFIRE, 2048, 2048);
    sprites[spark].tagkind = 96, sprites[spark].worldz = -2000, sprites[spark].speedz = 4000;
    sprites[spark].speedx = 100;
    tickcount = (spark - 1) & 3;  // its cadence comes on the next tick
    actortick();
    EXPECT_EQ(sprites[smoke].worldz, -8000 - 192);
    // z + (4000 x 3) >> 2 = 1000, below floor - 1024: held there, speed halved back up.
    EXPECT_EQ(sprites[spark].worldz, -1024);
    EXPECT_EQ(sprites[spark].speedz, -((4000 + 1536) >> 1));
    EXPECT_EQ(sprites[spark].worldx, 2048 + 75);
    EXPECT_EQ(sprites[spark].stretchx, 96 >> 2);
}

TEST(Creatures, GrowThenActEverySixteenthTick) {
    // In a room of its own, so that it never sees the player to shoot at.
    setup({{0, 0, 2048, 2048, -32768, 0}, {4096, 0, 8192, 4096, -32768, 0}}, 1024, 1024);
    int c = put(1, LISTCREATURE, TILECREATURE, 6000, 2048, 38);
    sprites[c].tagkind = 0;  // plain: no splitting, no bursting
    sprites[c].flags = FLAGBLOCKS;
    sprites[c].cliprad = 16;
    for (int t = 0; t < 26; t++) {
        EXPECT_EQ(drawsof(actortick), 0) << "growing only";
        EXPECT_EQ(sprites[c].stretchy, 38 + t + 1);
    }
    int32_t x = sprites[c].worldx, y = sprites[c].worldy;
    int acted = 0;
    for (int t = 0; t < 32; t++) {
        bool turn = ((tickcount + 1 - c) & 15) == 0;
        int draws = drawsof(actortick);
        if (turn) acted++;
        EXPECT_EQ(draws > 0, turn);
    }
    EXPECT_EQ(acted, 2);
    EXPECT_NE(int64_t(sprites[c].worldx - x) * (sprites[c].worldx - x) + int64_t(sprites[c].worldy - y) * (sprites[c].worldy - y), 0)
        << "it walked";
}

TEST(Creatures, ABurstCreatureBecomesDebrisAndIsGone) {
    setup({{0, 0, 4096, 4096, -32768, 0}}, 1024, 1024);
    int c = put(0, LISTCREATURE, TILECREATURE, 2048, 2048, 64);
    sprites[c].tagkind = 96;
    EXPECT_EQ(drawsof([&] { burst(c, true); }), 4);
    EXPECT_EQ(sprites[c].status, LISTDEBRIS);
    EXPECT_EQ(sprites[c].tile, TILEDEBRIS);
    EXPECT_EQ(sprites[c].flags, 0);
    EXPECT_GE(sprites[c].speedz, -3072);
    EXPECT_LE(sprites[c].speedz, 4095 - 3072);
    for (int t = 0; t < 40; t++) actortick();
    EXPECT_GE(sprites[c].status, STATUSLIMIT);
}

TEST(Teleporters, PartnersShareALinkAndALoneOneSendsToItsOwnCentre) {
    // Three pads: 1 and 3 share link 7, 2 is alone.
    setup({{0, 0, 4096, 4096}, {8192, 0, 9216, 1024}, {12288, 0, 13312, 2048}, {16384, 0, 17408, 1024}}, 1024, 1024);
    for (int s : {1, 2, 3}) sectors[s].tagkind = TELEPORTKIND;
    sectors[1].taglink = sectors[3].taglink = 7;
    sectors[2].taglink = 9;
    cleareffecttables();
    for (int s = 0; s < sectorcount; s++) addsectoreffect(s);
    const struct { int16_t from, to; int32_t x, y; } cases[] = {
        {1, 3, 16896, 512}, {3, 1, 8704, 512}, {2, 2, 12800, 1024}, {0, 0, 2048, 2048},
    };
    for (const auto &c : cases) {
        int32_t x = 0, y = 0, z = 0;
        int16_t angle = 5, sector = c.from;
        int draws = drawsof([&] { findteleportexit(&x, &y, &z, &angle, &sector); });
        EXPECT_EQ(sector, c.to) << c.from;
        EXPECT_EQ(x, c.x) << c.from;
        EXPECT_EQ(y, c.y) << c.from;
        EXPECT_EQ(z, sectors[c.to].floorheight - 8192);
        EXPECT_EQ(draws, 2) << "two warp sounds";
    }
    int s = put(1, LISTCHASE, TILEMONSTER, 8704, 512);
    teleportsprite(s);
    EXPECT_EQ(sprites[s].sector, 3);
    EXPECT_EQ(spriteoldpos[s].x, 16896) << "no blend across the jump";
}

}  // namespace

namespace {

using namespace actortest;

TEST(Creatures, ACloneWaitsToGrowAndItsMakerActsOnlyOnce) {
    setup({{0, 0, 8192, 4096, -32768, 0}}, 1024, 2048);
    int c = put(0, LISTCREATURE, TILECREATURE, 5000, 2048, 64);
    sprites[c].tagkind = 32 | 64;  // splits, also unseen
    sprites[c].flags = FLAGBLOCKS;
    // A seed whose first draw (r AND 255) is below 2: it splits.
    int32_t seed = 0;
    for (;; seed++) {
        randstate = seed;
        if ((nextrandom() & 255) < 2) break;
    }
    tickcount = c - 1;  // its turn comes on the next tick
    randstate = seed;
    actortick();
    int clone = -1;
    for (int i = firstinstatus[LISTCREATURE]; i >= 0; i = nextinstatus[i])
        if (i != c) clone = i;
    ASSERT_GE(clone, 0);
    EXPECT_EQ(sprites[clone].stretchy, 38) << "made this tick, not visited in it";
    EXPECT_EQ(sprites[clone].parent, c);
    EXPECT_EQ(sprites[clone].worldx, 5000);
    // 26 ticks of growing (38 to 64) before it acts at all.
    for (int t = 0; t < 26; t++) actortick();
    EXPECT_EQ(sprites[clone].stretchy, 64);
}

}  // namespace
