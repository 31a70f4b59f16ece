// The values blended between ticks for drawing.
#include <gtest/gtest.h>
#include "doors.h"
#include "fixture.h"
#include "world.h"

namespace {

using namespace doortest;

// The blend of a tracked value: old + fixmul16(current - old, b).
int32_t blended(int32_t old, int32_t current, int32_t b) {
    // 64 bits, since -80000 * 65536 does not fit in 32. The shift rounds down, also below zero:
    // from -50 to -113 at 32768 the step is -31.5, taken as -32, giving -82.
    int64_t d = int64_t(current) - old;
    return int32_t(old + ((d * b) >> 16));
}

TEST(Tracked, ABlendedFrameShowsEachValueAtItsFractionOfTheTickAndRestoreGivesTheTickBack) {
    clearboard();
    addsector({box(0, 0, 1024, 1024)}, -16384, 0);
    // Two values with the same difference in a row, then other differences.
    const struct {
        WorldRef ref;
        int32_t old, current;
    } values[] = {
        {wallxref(0), 100, 160}, {wallxref(1), 2000, 2060}, {wallyref(1), -50, -113},
        {ceilingref(0), -16384, -15000}, {floorref(0), 7, 7}, {wallyref(2), 40000, -40000},
    };
    for (const auto &v : values) {
        setrefvalue(v.ref, v.old);
        trackvalue(v.ref);
    }
    // The snapshot has to fall between the two writes: it takes the old values, and those written
    // next are the current ones.
    snapshottracked();
    for (const auto &v : values) setrefvalue(v.ref, v.current);
    // 0 shows the old value and 65536 the current one; at 21845 the step from 100 to 160 comes to
    // 19, not 20.
    for (int32_t b : {0, 1, 21845, 32768, 65535, 65536}) {
        blendtracked(b);
        for (const auto &v : values) EXPECT_EQ(refvalue(v.ref), blended(v.old, v.current, b)) << "blend " << b;
        // Without this the next blend would start from blended values instead of the tick's own.
        restoretracked();
        for (const auto &v : values) EXPECT_EQ(refvalue(v.ref), v.current) << "blend " << b;
    }
}

TEST(Tracked, BoardEntriesStayWhenUntrackedAndAFullTableTakesNoMore) {
    clearboard();
    trackvalue(wallxref(0));
    trackvalue(wallxref(0));
    EXPECT_EQ(trackedcount, 1) << "a value is tracked once";
    trackedfixed = trackedcount;
    trackvalue(wallxref(1));
    // Entry 0 lies below trackedfixed and stays; entry 1 was added after it was set and goes.
    untrackvalue(wallxref(0));
    untrackvalue(wallxref(1));
    ASSERT_EQ(trackedcount, 1);
    EXPECT_EQ(trackedref[0], wallxref(0));
    // Wall 0 holds the first slot, so walls 1 to TRACKEDLIMIT - 1 fill the rest and the last ten
    // are turned away.
    for (int i = 1; i < TRACKEDLIMIT + 10; i++) trackvalue(wallxref(i));
    EXPECT_EQ(trackedcount, TRACKEDLIMIT);
    EXPECT_EQ(trackedref[TRACKEDLIMIT - 1], wallxref(TRACKEDLIMIT - 1));
}

TEST(Tracked, ReferencesNameOnlyTheCoordinatesThatMove) {
    EXPECT_TRUE(validref(ceilingref(SECTORLIMIT - 1)));
    EXPECT_TRUE(validref(wallyref(WALLLIMIT - 1)));
    EXPECT_TRUE(validref(spritexref(0)));
    EXPECT_EQ(ceilingref(SECTORLIMIT), NOREF);
    EXPECT_EQ(wallxref(-1), NOREF);
    for (WorldRef bad : {NOREF, ceilingref(3) + 2, floorref(0) + 4, wallxref(0) + 8, spritexref(1) + 4, 0x300000})
        EXPECT_FALSE(validref(bad)) << bad;
    setrefvalue(ceilingref(3) + 2, 99);  // a damaged reference writes nothing
    EXPECT_EQ(refvalue(ceilingref(3) + 2), 0);
}

}  // namespace
