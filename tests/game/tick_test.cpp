// Input queue pacing, the frame blend and the recording.
#include <gtest/gtest.h>
#include "game.h"
#include "platform.h"
#include "world.h"

namespace {

// Drives the input queue and the tick by hand, with engineclock set by the tests in place of
// passing time. Inputs go from latestinput through queueinputs into the queue, and runtick takes
// one entry per player from there into tickinput, advances the clocks and may add to the
// recording. The fixture resets the game state, the transport and the clock before each test and
// sets readytosend. The player chain decides whose inputs are queued and taken.
struct TickTest : ::testing::Test {
    void SetUp() override {
        resetgamestate();
        resetspritelists();
        sectorcount = wallcount = 0;
        setnettrace(0);
        starttransport(0);
        engineclock = 0;
        readytosend = 1;
    }
    void TearDown() override {
        starttransport(0);
        readytosend = 0;
    }
    // Ends because each runtick uses up one queued tick; the count returned is the number of ticks
    // that were waiting.
    int runqueued() {
        int n = 0;
        while (tickqueued()) {
            runtick();
            n++;
        }
        return n;
    }
    // Links players 0 to players - 1 in order and closes the chain with -1: for 2 players,
    // nextplayer is 1, then -1.
    void chainof(int players) {
        firstplayer = 0;
        for (int p = 0; p < players; p++) nextplayer[p] = int16_t(p + 1 < players ? p + 1 : -1);
        playercount = int16_t(players);
    }
};

TEST_F(TickTest, OneTickPerThreeClockUnitsNeverMore) {
    int ticks = 0;
    for (int32_t clock = 1; clock <= 300; clock++) {
        engineclock = clock;
        for (int call = 0; call < 5; call++) gametimerhook();  // the engine calls it many times per frame
        ticks += runqueued();
        // Whole division: at clock 5 one tick has run, at clock 6 two. The 100 ticks by clock 300
        // add 3 each to gameclock.
        EXPECT_EQ(ticks, clock / 3) << clock;
    }
    EXPECT_EQ(gameclock, 300);
}

TEST_F(TickTest, BlendFromLastQueueing) {
    engineclock = 1000;
    queueinputs();
    // One clock unit is worth 21845, a third of 65536 rounded down, so three units give 65535 and
    // not 65536. The blend is not held to one tick: four units give 87380, and a clock that went
    // back gives a negative value.
    const struct { int32_t later, blend; } cases[] = {{0, 0}, {1, 21845}, {3, 65535}, {4, 87380}, {-1, -21845}};
    for (const auto &c : cases) {
        engineclock = 1000 + c.later;
        EXPECT_EQ(frameblend(), c.blend);
    }
    engineclock = INT32_MAX;
    lastqueueclock = 0;
    EXPECT_EQ(frameblend(), INT32_MAX);  // a very late frame saturates
}

TEST_F(TickTest, FullQueueDropsNewestInsteadOfWrapping) {
    testing::internal::CaptureStdout();
    for (int i = 0; i < 300; i++) {
        latestinput[0].forward = int8_t(i);
        queueinputs();
    }
    EXPECT_NE(testing::internal::GetCapturedStdout().find("input queue full"), std::string::npos);
    // One of the 256 slots stays free, so that a full ring differs from an empty one. Inputs 0 to
    // 254 are kept and 255 to 299 dropped, which makes 254 the last one played.
    EXPECT_EQ(runqueued(), 255);
    EXPECT_EQ(tickinput[0].forward, int8_t(254));
}

TEST_F(TickTest, QueueIndicesCountOnlyTheirLowBits) {
    // Indices from a saved game may carry high bits: 257 is slot 1.
    queuehead[0] = INPUTQUEUESIZE + 1;
    EXPECT_TRUE(tickqueued());
    EXPECT_FALSE(inputqueuefull());
    runtick();
    EXPECT_FALSE(tickqueued());
    // Far-apart values neither overflow nor look like a free ring.
    queuehead[0] = INT32_MIN;
    // The low bits of INT32_MIN are 0, so the head is one slot behind the tail at 1: full, with
    // ticks waiting. Subtracting the raw values would overflow.
    queuetail = 1;
    EXPECT_TRUE(inputqueuefull());
    EXPECT_TRUE(tickqueued());
}

TEST_F(TickTest, RecordingWrapsAtItsLastTick) {
    // Queueing and running in turn keeps the queue from filling up. Once the recording is full,
    // each further tick overwrites the last slot and the count stays at RECORDLIMIT - 1.
    for (int i = 0; i < RECORDLIMIT + 5; i++) {
        latestinput[0].buttons = uint16_t(i);
        queueinputs();
        runtick();
    }
    EXPECT_EQ(recordcount, RECORDLIMIT - 1);
    EXPECT_EQ(recording[RECORDLIMIT - 2][0].buttons, RECORDLIMIT - 2);
    EXPECT_EQ(recording[RECORDLIMIT - 1][0].buttons, RECORDLIMIT + 4);
}

TEST_F(TickTest, RecordingByPlayerCount) {
    const struct { int players, recorded; } cases[] = {{1, 3}, {2, 3}, {3, 0}, {16, 0}};
    for (const auto &c : cases) {
        // Puts recordcount back to 0, so the second case also ends at 3. Three or more players
        // record nothing.
        resetgamestate();
        chainof(c.players);
        for (int i = 0; i < 3; i++) {
            for (int p = 0; p < c.players; p++) latestinput[p].turn = int8_t(10 * p + i);
            queueinputs();
            runtick();
        }
        EXPECT_EQ(recordcount, c.recorded) << c.players;
        // The turn value tells player and tick apart: player 1 in the third tick has 10 + 2 = 12.
        if (c.recorded) {
            EXPECT_EQ(recording[2][c.players - 1].turn, 10 * (c.players - 1) + 2);
        }
    }
}

TEST_F(TickTest, TickTakesInputsInChainOrderAndAdvancesClocks) {
    chainof(2);
    latestinput[0].forward = 5;
    latestinput[1].strafe = -7;
    queueinputs();
    // Changed after the first queueing, so the first tick must still see 5: the queue holds
    // copies, not the latest input.
    latestinput[0].forward = 9;
    queueinputs();
    runtick();
    EXPECT_EQ(tickinput[0].forward, 5);
    EXPECT_EQ(tickinput[1].strafe, -7);
    EXPECT_EQ(tickcount, 1);
    EXPECT_EQ(gameclock, 3);
    EXPECT_EQ(queuetail, 1);
    runtick();
    EXPECT_EQ(tickinput[0].forward, 9);
    EXPECT_FALSE(tickqueued());
}

TEST_F(TickTest, DamagedChainIsWalkedBoundedly) {
    chainof(2);
    nextplayer[1] = 0;  // a loop
    int visits = 0;
    forplayers([&](int) { visits++; });
    // The loop has no -1 to end it, so the walk stops after MAXPLAYERS visits.
    EXPECT_EQ(visits, MAXPLAYERS);
    nextplayer[0] = 40;  // out of range
    visits = 0;
    forplayers([&](int) { visits++; });
    EXPECT_EQ(visits, 1);
    // A link out of range leads to player 0, not to index 40.
    EXPECT_EQ(nextinchain(0), 0);
}

}  // namespace
