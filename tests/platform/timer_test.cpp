#include <gtest/gtest.h>
#include "platform.h"

namespace {

uint64_t fakecounter = 0;
uint64_t readfake() { return fakecounter; }
int callbacks = 0;
void countcallback() { callbacks++; }

struct TimerTest : ::testing::Test {
    void SetUp() override {
        fakecounter = 0;
        engineclock = 0;
        callbacks = 0;
        settimersource(readfake, 1000000);
    }
    void TearDown() override {
        stoptimer();
        settimersource(nullptr, 0);
    }
};

TEST_F(TimerTest, WholeTicksFromTheAbsoluteCounter) {
    sampletimer();  // before the start: nothing
    EXPECT_EQ(engineclock, 0);
    ASSERT_EQ(starttimer(140), 0);
    const struct { uint64_t counter; int32_t clock; } steps[] = {
        {21420, 2},    // 2.9988 ticks: cut to 2
        {21440, 3},    // the fraction was not lost
        {21440, 3},
        {1000000, 140},
        {10000000000ull, 1400000},  // far along: still exact
    };
    for (const auto &s : steps) {
        fakecounter = s.counter;
        sampletimer();
        EXPECT_EQ(engineclock, s.clock) << s.counter;
    }
}

TEST_F(TimerTest, SecondStartKeepsRateAndCallbackRunsPerTick) {
    ASSERT_EQ(starttimer(140), 0);
    ASSERT_EQ(starttimer(1000), 0);
    EXPECT_EQ(settimercallback(countcallback), nullptr);
    fakecounter = 1000000 / 140 * 5 + 10;
    sampletimer();
    EXPECT_EQ(engineclock, 5);
    EXPECT_EQ(callbacks, 5);
    EXPECT_EQ(settimercallback(nullptr), countcallback);
}

TEST_F(TimerTest, MillisecondClockIsPositionInSecond) {
    ASSERT_EQ(starttimer(140), 0);
    fakecounter = 3500000;  // 3.5 s
    EXPECT_EQ(millisecondclock() / 4294967u, 500u);
    fakecounter = 0xFFFFFFFFFFFull * 1000000;  // a counter whose product would not fit 64 bits
    EXPECT_EQ(millisecondclock(), 0u);
}

TEST_F(TimerTest, WaitsEndWhereTheClockReachesItsTarget) {
    EXPECT_EQ(nanosecondsuntilclock(3), INT64_MAX);  // not started
    ASSERT_EQ(starttimer(140), 0);
    // 3 ticks at 140 per second of a 1 MHz counter: 21428.57 counts, so the
    // 21429th is the first of tick 3.
    EXPECT_EQ(nanosecondsuntilclock(3), 21429000);
    fakecounter = 21420;
    EXPECT_EQ(nanosecondsuntilclock(3), 9000);
    sampletimer();
    EXPECT_EQ(engineclock, 2);
    fakecounter = 21429;
    EXPECT_EQ(nanosecondsuntilclock(3), 0);
    sampletimer();
    EXPECT_EQ(engineclock, 3);
    EXPECT_EQ(nanosecondsuntilclock(2), 0);
}

// A loop that sleeps until its next tick is due, oversleeping by up to
// half a millisecond each time, runs every tick of an hour, no more.
TEST_F(TimerTest, SleepingLoopKeepsThePaceForAnHour) {
    ASSERT_EQ(starttimer(140), 0);
    uint32_t jitter = 12345;
    int32_t ticksrun = 0, nexttick = 3;
    while (fakecounter < 3600ull * 1000000) {
        int64_t sleep = nanosecondsuntilclock(nexttick);
        jitter = jitter * 1103515245u + 12345u;
        fakecounter += uint64_t(sleep / 1000) + (jitter >> 16) % 500;
        sampletimer();
        while (engineclock >= nexttick) {
            ticksrun++;
            nexttick += 3;
        }
    }
    const int32_t clockunits = int32_t(fakecounter * 140 / 1000000);
    EXPECT_EQ(engineclock, clockunits);
    EXPECT_EQ(ticksrun, clockunits / 3);
    EXPECT_GE(ticksrun, 3600 * 140 / 3);
}

TEST(Timer, RealClockAdvances) {
    engineclock = 0;
    ASSERT_EQ(starttimer(140), 0);
    while (engineclock < 2) sampletimer();
    stoptimer();
    EXPECT_GE(engineclock, 2);
}

}  // namespace
