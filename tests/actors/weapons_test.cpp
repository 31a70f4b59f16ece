// Weapons and projectiles: the rapid gun's hits, each projectile weapon's
// shot, bombs rolling, bounces, and what impacts do.
#include <gtest/gtest.h>
#include "actors.h"
#include "draws.h"
#include "fixture.h"
#include "game.h"
#include "player.h"
#include "tables.h"
#include "tiles.h"
#include "weapons.h"

namespace {

using namespace actortest;

// A monster standing still with its back to the player.
int target(int16_t tile, int32_t x, int32_t y, int16_t tagkind) {
    // put leaves the heading at 0, toward +x, so a player at a smaller x is behind it and it stays
    // in LISTWAIT. tagkind is what hits are subtracted from, so the tests pass its health there.
    int t = put(0, LISTWAIT, tile, x, y);
    sprites[t].flags = FLAGBLOCKS | 256;
    sprites[t].tagkind = tagkind;
    sprites[t].cliprad = 32;
    return t;
}

// Fires weapon from the player's eye along +x, level.
void fire(int weapon) { fireweapon(0, plrx[0], plry[0], plrz[0], 0, 100, plrsector[0], weapon); }

// The pitch of 80 tells the weapons apart: a level shot is 100, so weapons 1 and 4 get speedz 20 x
// 64 = 1280 and weapon 3 gets 20 x 128 = 2560, while the bomb is level at 80 and gets 0. Along +x
// their speeds are 512, 320, 1024 and 512.
TEST(Weapons, EachProjectileWeaponMakesItsProjectile) {
    const struct { int weapon; int16_t tile, flags; uint8_t cliprad, stretch; int32_t speedx, speedz; } cases[] = {
        // pitch 80: speedz (100 - 80) << 6 or << 7; bombs (80 - 80) << 6
        {1, 98, 129, 16, 64, 16384 >> 5, 20 << 6},
        {2, 100, 128, 12, 16, (16384 * 5) >> 8, 0},
        {3, 169, 129, 16, 32, 16384 >> 4, 20 << 7},
        {4, 167, 129, 16, 64, 16384 >> 5, 20 << 6},
    };
    for (const auto &c : cases) {
        setup({{0, 0, 8192, 4096}}, 1024, 2048);
        EXPECT_EQ(drawsof([&] { fireweapon(0, 1024, 2048, -4096, 0, 80, 0, c.weapon); }), 1);
        int s = firstinstatus[LISTPROJECTILE];
        ASSERT_GE(s, 0);
        const Sprite &p = sprites[s];
        EXPECT_EQ(p.tile, c.tile);
        EXPECT_EQ(p.flags, c.flags);
        EXPECT_EQ(p.cliprad, c.cliprad);
        EXPECT_EQ(p.stretchx, c.stretch);
        EXPECT_EQ(p.speedx, c.speedx);
        EXPECT_EQ(p.speedy, 0);
        EXPECT_EQ(p.speedz, c.speedz);
        EXPECT_EQ(p.parent, PLAYERPARENT + 0);
        EXPECT_EQ(p.worldz, -4096);
    }
    // Weapons 5 to 7 make no projectile and take no draw, so they leave the random state as it
    // was.
    for (int weapon : {5, 6, 7}) {
        setup({{0, 0, 8192, 4096}}, 1024, 2048);
        EXPECT_EQ(drawsof([&] { fire(weapon); }), 0);
        EXPECT_LT(firstinstatus[LISTPROJECTILE], 0);
    }
}

TEST(Weapons, TheRapidGunHurtsThenKillsAMonsterAndLeavesSmoke) {
    setup({{0, 0, 8192, 4096, -32768, 0}}, 1024, 2048);
    int m = target(TILEMONSTER, 4000, 2048, 25);
    int shots = 0;
    // A shot can miss and leave tagkind unchanged, so the loop runs until the tile turns into the
    // corpse, with 200 as its bound. The hits take 25 to 15, then to 5, and the third kills.
    while (sprites[m].tile == TILEMONSTER && shots < 200) {
        int16_t before = sprites[m].tagkind;
        fire(0);
        shots++;
        if (sprites[m].tagkind != before && sprites[m].tile == TILEMONSTER) {
            EXPECT_EQ(sprites[m].tagkind, before - 10);
            EXPECT_TRUE(sprites[m].flags & 2) << "hurt to 25 or less, it shows it";
        }
    }
    EXPECT_GE(shots, 3) << "ten a hit: 25 takes three";
    EXPECT_EQ(sprites[m].tile, TILECORPSE);
    EXPECT_EQ(sprites[m].status, LISTGONE);
    EXPECT_FALSE(sprites[m].flags & (FLAGBLOCKS | 2)) << "a corpse neither blocks nor flashes";
    EXPECT_GE(firstinstatus[LISTFIREBALL], 0);
    EXPECT_GE(firstinstatus[LISTSMOKE], 0);
}

TEST(Weapons, TheRapidGunSplashesInWaterAndMarksTheTargetWall) {
    const struct { const char *what; int16_t floortile, walltile; int32_t pitch; int16_t list; int16_t wallafter; } cases[] = {
        {"into a water floor", 166, 0, 0, LISTSPLASH, 0},
        {"into a slime floor", 34, 0, 0, LISTSPLASH, 0},
        {"into a slime wall", 0, 34, 100, LISTSPLASH, 34},
        {"into a plain floor", 0, 0, 0, LISTSMOKE, 0},
        {"at the target wall", 0, 48, 100, -1, 9215},
    };
    for (const auto &c : cases) {
        setup({{0, 0, 4096, 4096, -32768, 0}}, 1024, 2048);
        tilewidth[9215] = tileheight[9215] = 64;
        sectors[0].floortile = c.floortile;
        walls[1].tile = c.walltile;  // the east wall, straight ahead
        // Pitch 0 points down, so the floor is hit before the wall; 100 is level and reaches the
        // east wall.
        fireweapon(0, plrx[0], plry[0], plrz[0], 0, c.pitch, 0, 0);
        // The row's list must hold a sprite and the other must be empty; -1 matches neither, so
        // the target wall has to leave both empty.
        for (int16_t list : {LISTSPLASH, LISTSMOKE})
            EXPECT_EQ(firstinstatus[list] >= 0, list == c.list) << c.what << " " << list;
        EXPECT_EQ(walls[1].tile, c.wallafter) << c.what;
    }
}

TEST(Weapons, EveryWeaponKillsAMonster) {
    for (int weapon : {0, 1, 2, 3, 4}) {
        setup({{0, 0, 8192, 4096, -32768, 0}}, 1024, 2048);
        plrz[0] = -8192;
        int m = target(TILEMONSTER, 3000, 2048, 40);
        sprites[m].worldz = 0;
        for (int t = 0; t < 400 && sprites[m].tile == TILEMONSTER; t++) {
            // Shots leave at ticks 0, 20, 40 and so on, twenty at most. Bombs start lower, at
            // -2048, than the other weapons' shots.
            if (t % 20 == 0) fireweapon(0, plrx[0], plry[0], weapon == 2 ? -2048 : -4096, 0, 100, 0, weapon);
            actortick();
        }
        EXPECT_EQ(sprites[m].tile, TILECORPSE) << "weapon " << weapon;
    }
}

TEST(Weapons, AShotHurtsByItsSizeAndAGrabberDrainsForItsOwner) {
    // Size gives 64 x 64 >> 8 = 16, so the plain shot leaves 100 - 16 = 84. The grabber drains
    // 12288 >> 9 = 24, which goes to its owner (50 to 74), and also does the 16, leaving 60.
    const struct { int weapon; int32_t monsterafter, ownerafter; } cases[] = {
        {1, 100 - (64 * 64 >> 8), 50},
        {4, 100 - ((64 * 64 * 3) >> 9) - (64 * 64 >> 8), 50 + ((64 * 64 * 3) >> 9)},
    };
    for (const auto &c : cases) {
        setup({{0, 0, 8192, 4096, -32768, 0}}, 1024, 2048);
        plrhealth[0] = 50;
        int m = target(TILEMONSTER, 3000, 2048, 100);
        sprites[m].worldz = 0;
        fireweapon(0, plrx[0], plry[0], -4096, 0, 100, 0, c.weapon);
        for (int t = 0; t < 40 && firstinstatus[LISTPROJECTILE] >= 0; t++) actortick();
        EXPECT_EQ(sprites[m].tagkind, c.monsterafter) << c.weapon;
        EXPECT_EQ(plrhealth[0], c.ownerafter) << c.weapon;
    }
}

// A room sloping down toward +y: the floor drops slope / 256 per unit.
void slopedroom(int16_t slope) {
    setup({{0, 0, 8192, 8192, -65536, 0}}, 1024, 1024);
    sectors[0].floorslope = slope;
    // Flag 2 goes with a slope only; the flat room clears both. At 1024 the floor drops 4 for each
    // unit of y, 12000 between y = 3000 and y = 6000.
    sectors[0].floorflags = slope ? 2 : 0;
}

int bombon(int32_t x, int32_t y, int16_t speedx) {
    int b = put(0, LISTPROJECTILE, TILEBOMB, x, y, 16);
    Sprite &s = sprites[b];
    s.flags = FLAGMIDDLE;
    s.cliprad = 12;
    // Measured from the floor under (x, y), since on a slope the height differs from place to
    // place.
    s.worldz = floorzat(0, x, y) - 16 * 64;
    s.speedx = speedx;
    return b;
}

TEST(Bombs, ABombRollsDownASlope) {
    slopedroom(1024);
    EXPECT_GT(floorzat(0, 4096, 6000), floorzat(0, 4096, 3000)) << "+y is downhill";
    int b = bombon(2048, 3000, 40);
    int32_t y0 = sprites[b].worldy;
    for (int t = 0; t < 40; t++) {
        actortick();
        ASSERT_EQ(sprites[b].status, LISTPROJECTILE) << "still rolling";
    }
    // The bomb starts with no speed along y, so what it has here came from the slope.
    EXPECT_GT(sprites[b].speedy, 20);
    EXPECT_LE(sprites[b].speedx, 40) << "the slope does not push it sideways";
    EXPECT_GT(sprites[b].worldy, y0 + 300);
}

TEST(Bombs, OnAFlatFloorABombSlowsSwellsAndExplodes) {
    slopedroom(0);
    int b = bombon(2048, 4096, 32);
    sprites[b].speedy = 32;
    // Below v^2 = 16384 friction takes one unit off each speed every step;
    // a step comes every second tick; it explodes on the step that finds
    // v^2 < 512.
    int steps = 0;
    while (sprites[b].status == LISTPROJECTILE && steps < 100) {
        actortick();
        // actortick has already moved the count, so this is the parity the bomb itself ran with.
        if (((tickcount - b) & 1) == 0) steps++;
        if (sprites[b].status == LISTPROJECTILE) {
            ASSERT_LE(sprites[b].worldz, 0 - 16 * 64) << "it keeps its picture's half height above the floor";
        }
        if (steps == 1) {
            // 98304 / 4096 = 24, up from the 16 it started with.
            EXPECT_EQ(sprites[b].stretchx, 98304 / (32 * 32 * 2 + 2048)) << "slow: it swells";
        }
    }
    EXPECT_GE(sprites[b].status, STATUSLIMIT);
    int expected = 0;
    // v runs from 32 down to 16, where 2 x 16 x 16 = 512 still passes: 17 steps. The next finds 2
    // x 15 x 15 = 450 and explodes, the 18th.
    for (int v = 32; 2 * v * v >= 512; v--) expected++;
    EXPECT_EQ(steps, expected + 1);
    EXPECT_GE(firstinstatus[LISTFIREBALL], 0);
}

TEST(Projectiles, ABouncedShotCanHurtItsMaker) {
    // A bouncy wall east of the player sends its own shot back.
    setup({{0, 0, 4096, 4096, -32768, 0}}, 1024, 2048);
    // tagkind 8 on the east wall is what makes shots bounce off it.
    walls[1].tagkind = 8;
    plrhealth[0] = 100;
    fireweapon(0, plrx[0], plry[0], plrz[0] + 4096, 0, 100, 0, 1);
    int shot = firstinstatus[LISTPROJECTILE];
    for (int t = 0; t < 60 && sprites[shot].status == LISTPROJECTILE; t++) actortick();
    EXPECT_EQ(plrhealth[0], 100 - (64 * 64 >> 8));
}

TEST(Projectiles, AShotOnItsMakerStaysButAPlayersShotOnItsOwnSpriteVanishes) {
    // The player's sprite, and a monster (the player behind it, so it
    // does not wake), both block shots.
    setup({{0, 0, 4096, 4096, -32768, 0}}, 1024, 1024);
    int m = target(TILEMONSTER, 1100, 3072, 50);
    sprites[m].flags |= FLAGMIDDLE;
    sprites[m].worldz = -4096;
    const struct { int32_t y; int16_t parent; bool stays; } cases[] = {
        {1024, PLAYERPARENT + 0, false},  // "bullseye" and gone, no harm done
        {3072, int16_t(m), true},
    };
    for (const auto &c : cases) {
        // Made by hand rather than fired, so that each shot starts west of its own maker and flies
        // straight at it.
        int shot = put(0, LISTPROJECTILE, TILESHOT, 400, c.y);
        Sprite &s = sprites[shot];
        s.flags = 129, s.worldz = -4096, s.speedx = 512, s.parent = c.parent;
        for (int t = 0; t < 8; t++) actortick();
        EXPECT_EQ(sprites[shot].status == LISTPROJECTILE, c.stays) << c.y;
        if (c.stays) {
            // It is held short of the monster: 1100 - 128 = 972.
            EXPECT_LT(sprites[shot].worldx, 1100 - 128);
        }
    }
    EXPECT_EQ(plrhealth[0], 100);
    EXPECT_EQ(sprites[m].tagkind, 50);
}

}  // namespace

namespace {

using namespace actortest;

TEST(Spawns, NoFreeSpriteOrNoSectorMeansNothingIsMade) {
    setup({{0, 0, 8192, 4096, -32768, 0}}, 1024, 2048);
    Sprite s{};
    s.sector = -1, s.status = LISTSMOKE;
    EXPECT_EQ(spawnsprite(s), -1);
    s.sector = sectorcount;  // a valid list, but not on the board
    EXPECT_EQ(spawnsprite(s), -1);
    // The bomb has to exist before the free list is drained, or there would be nothing to
    // detonate.
    int b = put(0, LISTPROJECTILE, TILEBOMB, 4000, 2048, 16);
    sprites[b].flags = FLAGMIDDLE, sprites[b].worldz = -4096;
    // Takes slots until allocsprite answers below 0, which leaves none free.
    while (allocsprite(0, LISTSTILL) >= 0) {
    }
    // Every kind of spawn finds the free list empty and is skipped; the
    // draws for the sprites not made still happen, the same on every machine.
    fireweapon(0, plrx[0], plry[0], plrz[0], 0, 100, 0, 0);
    fireweapon(0, plrx[0], plry[0], plrz[0], 0, 100, 0, 1);
    detonate(b);
    EXPECT_GE(sprites[b].status, STATUSLIMIT) << "the bomb itself is gone";
    // Both lists stay empty although the bomb's own slot is free by now.
    EXPECT_LT(firstinstatus[LISTSMOKE], 0);
    EXPECT_LT(firstinstatus[LISTSPARK], 0);
}

}  // namespace
