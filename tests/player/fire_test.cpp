// Firing: the rapid gun's cadence, press edges of the other weapons and
// the ammunition they spend; the map-mode button.
#include <gtest/gtest.h>
#include <vector>
#include "controls.h"
#include "fixture.h"
#include "player.h"

namespace {

using namespace playertest;

// The weapon number travels in the same word as the buttons, in the bits from BUTTONWEAPONSHIFT
// up.
uint16_t firing(int weapon) { return uint16_t(BUTTONFIRE | (weapon << BUTTONWEAPONSHIFT)); }

TEST(Fire, CadenceAndAmmunitionByWeapon) {
    const struct {
        const char *what;
        int weapon;
        int16_t bombs, missiles;
        std::vector<uint16_t> buttons;  // one entry per tick
        // Each tick adds 3 to gameclock, so the first value more than 8 past 0 is 9. Ten ticks end
        // at 30, too early for a fourth shot. The bomb and missile rows leave it at 0.
        int32_t lastshot;
        int16_t bombsafter, missilesafter;
    } cases[] = {
        // held: shots at gameclock 9, 18, 27 (it must exceed the last by more than 8)
        {"rapid gun held", 0, 0, 0, std::vector<uint16_t>(10, firing(0)), 27, 0, 0},
        {"bomb on each press only", 2, 3, 0, {firing(2), firing(2), 0, firing(2)}, 0, 1, 0},
        {"last bomb", 2, 1, 0, {firing(2), 0, firing(2)}, 0, 0, 0},
        {"missile", 3, 0, 5, {firing(3)}, 0, 0, 4},
        {"no missiles", 3, 0, 0, {firing(3)}, 0, 0, 0},
    };
    for (const auto &c : cases) {
        makeboard({{0, 0, 4096, 4096}});
        placeplayer(2048, 2048, 0, 0);
        // Set after placeplayer, which calls resetplayer for all players.
        plrbombs[0] = c.bombs, plrmissiles[0] = c.missiles;
        for (uint16_t b : c.buttons) tick(walk(0, 0, 0, b));
        EXPECT_EQ(plrlastshot[0], c.lastshot) << c.what;
        EXPECT_EQ(plrbombs[0], c.bombsafter) << c.what;
        EXPECT_EQ(plrmissiles[0], c.missilesafter) << c.what;
    }
}

TEST(Fire, AnEmptyWeaponFallsBackOnThisMachineOnly) {
    // Firing without ammunition selects weapon 0 after bombs and weapon 1 after weapons 3 and 4.
    // In the last row player 0 fires while myplayer is 1, so the local selection must not change.
    const struct { int weapon, player; int32_t weaponselafter; } cases[] = {
        {2, 0, 0}, {3, 0, 1}, {4, 0, 1}, {1, 0, 7}, {2, 1, 7},  // 7: left as it was
    };
    for (const auto &c : cases) {
        makeboard({{0, 0, 4096, 4096}});
        placeplayer(2048, 2048, 0, 0);
        // Must follow placeplayer, which sets myplayer to 0. The tick below still runs player 0.
        myplayer = int16_t(c.player);
        weaponsel = 7;
        tick(walk(0, 0, 0, firing(c.weapon)));
        EXPECT_EQ(weaponsel, c.weaponselafter) << c.weapon << " " << c.player;
    }
    myplayer = 0;
}

TEST(MapMode, PressEdgesCycleAndZoomOnlyOverTheMap) {
    makeboard({{0, 0, 4096, 4096}});
    placeplayer(2048, 2048, 0, 0);
    // The rows run on from one another. A zoom step is a sixteenth of the current value: 768 + 48
    // = 816, then 816 - 51 = 765. The rows without buttons release the map button so that the next
    // press counts as new.
    const struct { uint16_t buttons; uint8_t mode; int32_t zoom; } steps[] = {
        {BUTTONZOOMIN, 3, 768},                  // no zoom in the 3D view
        {BUTTON2DMODE, 1, 768},
        {BUTTON2DMODE, 1, 768},                  // held
        {uint16_t(BUTTON2DMODE | BUTTONZOOMIN), 1, 816},
        {0, 1, 816},
        {BUTTON2DMODE, 2, 816},
        {BUTTONZOOMOUT, 2, 765},
        {0, 2, 765},
        {BUTTON2DMODE, 3, 765},
    };
    for (const auto &s : steps) {
        tick(walk(0, 0, 0, s.buttons));
        EXPECT_EQ(plrmapmode[0], s.mode);
        EXPECT_EQ(plrmapzoom[0], s.zoom);
    }
}

}  // namespace
