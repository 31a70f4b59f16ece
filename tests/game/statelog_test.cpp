// What the state hash covers.
#include <gtest/gtest.h>
#include <cstring>
#include "game.h"
#include "geometry.h"
#include "world.h"

namespace {

// Checks which pieces of game state change the value of hashgamestate and which leave it alone.
// The test sets a known state, registers the module data below with the hash and takes a base
// value. It then makes one change at a time, compares the new hash with the base and undoes the
// change. The registered data lives outside the test because the hash reads it again, through the
// registered addresses, on later calls.
int32_t moduletable[4];
int16_t effects[8];
int32_t effectcount = 2;

TEST(StateHash, CoversSimulatedStateOnly) {
    resetspritelists();
    sectorcount = 1;
    wallcount = 0;
    sectors[0] = Sector{};
    gameclock = 0;
    randstate = 17;
    // The changes below are undone to these values, whatever earlier tests left.
    std::memset(tickinput, 0, sizeof tickinput);
    std::memset(moduletable, 0, sizeof moduletable);
    std::memset(effects, 0, sizeof effects);
    effectcount = 2;
    sendclock = 0;
    sectors[5] = Sector{};
    registerstateblock(moduletable, sizeof moduletable);
    registerstateblock(moduletable, sizeof moduletable);  // a second registration changes nothing
    registerstatetable(effects, sizeof effects[0], &effectcount, 8);
    const uint64_t base = hashgamestate();

    // Taking a sprite and freeing it must lead back to the base hash, even though the freed record
    // keeps other contents than before.
    int s = allocsprite(0, 3);
    ASSERT_GE(s, 0);
    const uint64_t withsprite = hashgamestate();
    EXPECT_NE(withsprite, base);
    freesprite(s);
    sprites[s].worldx = 12345;  // a free sprite's record is not state
    EXPECT_EQ(hashgamestate(), base);

    // Lambdas without captures convert to plain function pointers, so a change can reach only
    // variables outside the test.
    const struct { const char *what; void (*change)(); void (*undo)(); } changes[] = {
        {"randstate", [] { randstate = 18; }, [] { randstate = 17; }},
        {"gameclock", [] { gameclock = 3; }, [] { gameclock = 0; }},
        {"sector", [] { sectors[0].floorheight = 1; }, [] { sectors[0].floorheight = 0; }},
        {"sector beyond the count", [] { sectors[5].floorheight = 1; }, [] { sectors[5].floorheight = 0; }},
        {"registered block", [] { moduletable[3] = 1; }, [] { moduletable[3] = 0; }},
        {"tick input", [] { tickinput[2].turn = 1; }, [] { tickinput[2].turn = 0; }},
        {"local clock", [] { sendclock = 99; }, [] { sendclock = 0; }},
        {"live table entry", [] { effects[1] = 5; }, [] { effects[1] = 0; }},
        {"table entry past the count", [] { effects[2] = 5; }, [] { effects[2] = 0; }},
        {"table count", [] { effectcount = 3; }, [] { effectcount = 2; }},
        {"damaged table count", [] { effectcount = 99; }, [] { effectcount = 2; }},
    };
    // Matched to `changes` by position: a new row there needs its value at the same place here.
    // With a count of 2, effects[1] is hashed and effects[2] is not. A count of 99, beyond the
    // table's 8 entries, must still alter the hash.
    const bool counted[] = {true, true, true, false, true, true, false, true, false, true, true};
    for (size_t i = 0; i < std::size(changes); i++) {
        changes[i].change();
        EXPECT_EQ(hashgamestate() != base, counted[i]) << changes[i].what;
        changes[i].undo();
        // Confirms the undo, since a leftover change would spoil the comparison for the rows that
        // follow.
        EXPECT_EQ(hashgamestate(), base) << changes[i].what;
    }
}

}  // namespace
