// The counters: health held to 999 with death at exactly -1, ammunition
// held to 0..999 with "doh" on the last one spent.
#include <gtest/gtest.h>
#include "counters.h"
#include "draws.h"
#include "fixture.h"
#include "player.h"

namespace {

using namespace actortest;

TEST(Counters, HealthIsCappedAndDeathLeavesMinusOne) {
    // A player whose health is already 0 or less answers 1, keeps the number it had and makes no
    // draw. The tile stays 120 in those rows because the test writes the health directly.
    const struct { int32_t start, change, after; int dead, draws; int16_t tile; } cases[] = {
        {100, 5, 105, 0, 0, 120},
        {990, 25, 999, 0, 0, 120},     // 1000 or more becomes 999
        {990, 10, 999, 0, 0, 120},
        {990, 9, 999, 0, 0, 120},
        {100, 899, 999, 0, 0, 120},
        {10, -9, 1, 0, 0, 120},
        {10, -10, -1, 1, 1, 113},      // 0 or less: death, with its sound
        {10, -1000, -1, 1, 1, 113},
        {-1, 50, -1, 1, 0, 120},       // a dead player is not healed
        {-40, -10, -40, 1, 0, 120},
        {0, 10, 0, 1, 0, 120},
        {100, 65536 + 5, 105, 0, 0, 120},  // the change is a 16-bit amount
    };
    for (const auto &c : cases) {
        // A death leaves tile 113 on the sprite, so the rows after it need a new board to find 120
        // again.
        setup({{0, 0, 4096, 4096}}, 2048, 2048);
        plrhealth[0] = c.start;
        // Neither 0 nor 1, so a result that was never set fails the check below.
        int dead = -1;
        EXPECT_EQ(drawsof([&] { dead = addhealth(0, c.change); }), c.draws) << c.start << " " << c.change;
        EXPECT_EQ(plrhealth[0], c.after) << c.start << " " << c.change;
        EXPECT_EQ(dead, c.dead);
        EXPECT_EQ(sprites[plrsprite[0]].tile, c.tile);
    }
}

TEST(Counters, AmmunitionIsHeldToItsRangeAndTheLastOneSays) {
    using Add = void (*)(int, int32_t);
    const struct { Add add; int16_t *count; } counters[] = {
        {addbombs, plrbombs}, {addmissiles, plrmissiles}, {addgrabbers, plrgrabbers}};
    // The draw follows the count left, not the change: 5 - 9 = -4 is held to 0 and draws once, and
    // so does adding 0 to 0.
    const struct { int16_t start; int32_t change; int16_t after; int draws; } cases[] = {
        {0, 64, 64, 0}, {990, 64, 999, 0}, {990, 10, 999, 0}, {990, 9, 999, 0}, {2, -1, 1, 0}, {1, -1, 0, 1}, {0, -1, 0, 1}, {5, -9, 0, 1}, {0, 0, 0, 1},
    };
    for (const auto &k : counters)
        for (const auto &c : cases) {
            setup({{0, 0, 4096, 4096}}, 2048, 2048);
            k.count[0] = c.start;
            EXPECT_EQ(drawsof([&] { k.add(0, c.change); }), c.draws) << c.start << " " << c.change;
            EXPECT_EQ(k.count[0], c.after) << c.start << " " << c.change;
        }
}

TEST(Counters, PlayersOutsideTheTableAreLeftAlone) {
    setup({{0, 0, 4096, 4096}}, 2048, 2048);
    // The indexes just outside either end of the table answer 0, not dead, even for a loss of 500.
    EXPECT_EQ(addhealth(-1, 5), 0);
    EXPECT_EQ(addhealth(MAXPLAYERS, -500), 0);
    addbombs(MAXPLAYERS, 3);
    // Had the loss of 500 landed on player 0, this would read -1.
    EXPECT_EQ(plrhealth[0], 100);
}

}  // namespace
