// Monsters: waking by sight, walking, refusing drops, shooting; and the
// movement service they share with every actor.
#include <gtest/gtest.h>
#include "actors.h"
#include "draws.h"
#include "fixture.h"
#include "game.h"
#include "player.h"
#include "weapons.h"

namespace {

using namespace actortest;

int monster(int16_t sector, int16_t list, int32_t x, int32_t y, int16_t heading) {
    int m = put(sector, list, TILEMONSTER, x, y);
    Sprite &s = sprites[m];
    s.flags = FLAGBLOCKS | 256;
    s.heading = s.gameword = heading;
    s.tagkind = 128;
    return m;
}

// The first tick t >= 1 on which sprite i acts on a cadence of 16.
int32_t firstturn(int i) {
    for (int32_t t = 1;; t++)
        if (((t - i) & 15) == 0) return t;
}

TEST(Monsters, AWaitingMonsterWakesOnItsTurnOnlyWhenItSeesAPlayerInFront) {
    const struct { const char *what; int16_t heading; bool wall; bool wakes; } cases[] = {
        {"facing the player", 1024, false, true},
        {"side on", 512, false, true},  // exactly across counts as not behind
        {"its back turned", 0, false, false},
        {"a wall between", 1024, true, false},
    };
    for (const auto &c : cases) {
        if (c.wall)
            setup({{0, 0, 4096, 4096}, {4096 + 64, 0, 8192, 4096}}, 1024, 2048);
        else
            setup({{0, 0, 8192, 4096}}, 1024, 2048);
        int16_t sector = c.wall ? 1 : 0;
        int m = monster(sector, LISTWAIT, 6000, c.heading == 512 ? 1024 : 2048, c.heading);
        if (c.heading == 512) sprites[m].worldx = 1024;  // straight above the player on the map
        // Just past its turn: the next one is 16 ticks away.
        tickcount = firstturn(m);
        for (int32_t t = 1; t < 16; t++) {
            actortick();
            ASSERT_EQ(sprites[m].status, LISTWAIT) << c.what << " woke before its turn";
        }
        EXPECT_EQ(drawsof(actortick), c.wakes ? 1 : 0) << c.what;
        for (int t = 0; t < 48; t++) actortick();
        EXPECT_EQ(sprites[m].status == LISTWAIT, !c.wakes) << c.what;
    }
}

TEST(Monsters, TwoPlayersInFrontWakeItWithTwoCalls) {
    setup({{0, 0, 8192, 4096}}, 1024, 2048);
    nextplayer[0] = 1, nextplayer[1] = -1, playercount = 2;
    plrx[1] = 1024, plry[1] = 3000, plrz[1] = plrz[0], plrsector[1] = 0;
    int m = monster(0, LISTWAIT, 6000, 2048, 1024);
    tickcount = firstturn(m) - 1;
    EXPECT_EQ(drawsof(actortick), 2);
    EXPECT_EQ(sprites[m].status, LISTCHASE);
}

TEST(Monsters, AChasingMonsterWalksByItsSize) {
    // v = fixmul7(stretchx, stretchy) units a tick along its heading, at least 4.
    for (uint8_t stretch : {uint8_t(64), uint8_t(16)}) {
        setup({{0, 0, 8192, 4096, -16384, 0}}, 1024, 1024);
        int m = monster(0, LISTCHASE, 3000, 3000, 0);
        sprites[m].stretchx = sprites[m].stretchy = stretch;
        int32_t startx = sprites[m].worldx;
        actortick();  // it walks before it turns
        int32_t v = (stretch * stretch) >> 7;
        EXPECT_EQ(sprites[m].worldx, startx + (v > 4 ? v : 4)) << int(stretch);
        EXPECT_EQ(sprites[m].worldz, -(64 * stretch * 2)) << "it stands on its floor";
    }
}

TEST(Monsters, AChasingMonsterWalksDownAStepButNotOverADrop) {
    // A drop is a floor more than 12288 below its z, which for a monster of
    // stretch 64 standing with its middle 64 x 64 x 2 above its floor is a
    // step of more than 4096.
    const int32_t standing = -(64 * 64 * 2);
    for (int32_t step : {2048, 4096, 4097, 6144, 16384}) {
        setup({{0, 0, 4096, 4096, -16384, 0}, {4096, 0, 8192, 4096, -16384, step}}, 1024, 1024);
        int m = monster(0, LISTCHASE, 3000, 3000, 0);
        sprites[m].flags |= FLAGMIDDLE;
        sprites[m].worldz = standing;
        bool drop = step > standing + 12288;
        bool entered = false;
        for (int t = 0; t < 400; t++) {
            actortick();
            // The floor query reaches cliprad x 4 around it, so it may lean
            // that far over the edge, standing on the upper floor.
            if (sprites[m].worldx > 4096 + sprites[m].cliprad * 4) entered = true;
        }
        EXPECT_EQ(entered, !drop) << step;
    }
}

TEST(Monsters, AMonsterThatSeesItsTargetShootsAShotThatHurts) {
    setup({{0, 0, 8192, 4096, -32768, 0}}, 1024, 2048);
    int m = monster(0, LISTCHASE, 5000, 2048, 1024);
    sprites[m].flags |= FLAGMIDDLE;
    sprites[m].worldz = -8192;
    // Find a seed whose first draw makes this a shooting tick: r AND 63 = 23.
    int32_t seed = 0;
    while (true) {
        randstate = seed;
        if ((nextrandom() & 63) == 23) break;
        seed++;
    }
    randstate = seed;
    actortick();
    int shot = firstinstatus[LISTPROJECTILE];
    ASSERT_GE(shot, 0);
    EXPECT_EQ(sprites[shot].tile, TILESHOT);
    EXPECT_EQ(sprites[shot].parent, m);
    EXPECT_EQ(sprites[m].gameword & 0x7FF, 0) << "the shot clears the target heading";
    EXPECT_EQ((sprites[m].gameword >> 11) & 3, 1) << "and moves the aim mode on";
    for (int t = 0; t < 80 && plrhealth[0] == 100; t++) actortick();
    // A shot takes fixmul8(stretchx, stretchy) = 64 x 64 >> 8 from the player.
    EXPECT_EQ(plrhealth[0], 100 - (64 * 64 >> 8));
}

TEST(MoveActor, ReportsWhatStoppedIt) {
    setup({{0, 0, 4096, 4096, -16384, 0}}, 1024, 1024);
    int s = put(0, LISTSTILL, TILESHOT, 3900, 2048);
    sprites[s].flags = FLAGMIDDLE;
    sprites[s].worldz = -4096;
    int32_t h = moveactor(s, 16384 * 400, 0, 0, 1024, 1024, RAYMASK);
    EXPECT_EQ(h & 0xC000, 0x8000);
    EXPECT_EQ(h & 0x3FFF, 1) << "the east wall";
    EXPECT_LT(sprites[s].worldx, 4096);
    h = moveactor(s, 0, 0, -20000, 1024, 1024, RAYMASK);
    EXPECT_EQ(h, 0x4000 + 0) << "above the ceiling";
    EXPECT_EQ(sprites[s].worldz, -4096) << "z is not changed";
    h = moveactor(s, 0, 0, 1000, 1024, 1024, RAYMASK);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(sprites[s].worldz, -3096);
    EXPECT_EQ(rangefloorz, 0);
    EXPECT_EQ(rangeceilz, -16384);
}

}  // namespace
