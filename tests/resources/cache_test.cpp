#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>

#include "cache.h"

namespace {

constexpr int OWNERS = 8;
alignas(16) uint8_t memory[9217 * 16];
void *handles[OWNERS];
uint8_t locks[OWNERS];

class Cache : public ::testing::Test {
protected:
    uint8_t *base = memory;

    void start(int32_t size) {
        for (int i = 0; i < OWNERS; i++) handles[i] = nullptr, locks[i] = 0;
        initcache(memory, size);
    }
    // Allocates for owner i and returns the block's offset in the cache.
    long take(int i, int32_t bytes, uint8_t lock) {
        locks[i] = lock;
        allocache(&handles[i], bytes, &locks[i]);
        return static_cast<uint8_t *>(handles[i]) - base;
    }
};

// The panic table is the one window onto the entry layout; the death
// tests read it from standard output.
#define DIES_PRINTING(statement, text) \
    EXPECT_EXIT({ dup2(2, 1); statement; }, ::testing::ExitedWithCode(1), text)

TEST_F(Cache, SizesRoundUpTo16AndBlocksFillAFreshCacheInOrder) {
    start(1024);
    struct Case { int32_t bytes; long offset; };
    const Case cases[] = {{1, 0}, {16, 16}, {17, 32}, {0, 64}, {100, 80}};
    for (int i = 0; i < 5; i++) EXPECT_EQ(take(i, cases[i].bytes, 1), cases[i].offset) << cases[i].bytes;
}

TEST_F(Cache, RoomIsTheLongestRunWithoutANeverEvictedBlock) {
    start(256);
    EXPECT_EQ(cacheroom(), 256);
    take(0, 32, 200);   // 0..31
    take(1, 48, 199);   // 32..79, evictable
    take(2, 16, 255);   // 80..95
    take(3, 64, 1);     // 96..159, then 96 free bytes
    EXPECT_EQ(cacheroom(), 256 - 96);
    locks[3] = 200;
    EXPECT_EQ(cacheroom(), 96);
    locks[2] = 0;       // a lock of 0 is free space
    EXPECT_EQ(cacheroom(), 96);
    locks[3] = 0;
    EXPECT_EQ(cacheroom(), 224);
}

TEST_F(Cache, EvictionPrefersTheCheapestThenTheHighestWindowAndClearsTheOwner) {
    start(64);
    EXPECT_EQ(take(0, 32, 7), 0);
    EXPECT_EQ(take(1, 32, 7), 32);
    int32_t loads = cacheloads;
    EXPECT_EQ(take(2, 32, 7), 32) << "equal costs: the higher window wins";
    EXPECT_EQ(handles[1], nullptr);
    EXPECT_NE(handles[0], nullptr);
    EXPECT_EQ(cacheloads, loads + 1);

    locks[0] = 3, locks[2] = 150;
    EXPECT_EQ(take(3, 20, 7), 0) << "the cheaper lock goes first";
    EXPECT_EQ(handles[0], nullptr);

    locks[3] = 200;
    EXPECT_EQ(take(4, 32, 5), 32) << "a lock of 200 is never evicted";
    EXPECT_EQ(handles[2], nullptr);
    EXPECT_NE(handles[3], nullptr);
}

TEST_F(Cache, FreeWindowEndsTheSearchBeforeALowerHole) {
    start(128);
    take(0, 32, 1), take(1, 32, 1), take(2, 32, 1);
    uncache(handles[0]);
    EXPECT_EQ(handles[0], nullptr);
    EXPECT_EQ(take(3, 32, 1), 96) << "the free tail is used first";
    EXPECT_EQ(take(4, 32, 1), 0) << "then the free hole";
    EXPECT_NE(handles[1], nullptr);
    EXPECT_NE(handles[2], nullptr);
}

TEST_F(Cache, DecayStopsAtOneAndLeavesFixedLocksAlone) {
    start(1024);
    const uint8_t initial[] = {199, 2, 1, 200, 255};
    for (int i = 0; i < 5; i++) take(i, 16, initial[i]);
    for (int pass = 0; pass < 2000; pass++) decaycache();
    const uint8_t expected[] = {1, 1, 1, 200, 255};
    for (int i = 0; i < 5; i++) EXPECT_EQ(locks[i], expected[i]) << i;
    EXPECT_EQ(zerolock, 0);
}

TEST_F(Cache, UncacheMergesWithOneFreeNeighbourOnly) {
    start(160);
    for (int i = 0; i < 5; i++) take(i, 32, 1);
    uncache(handles[0]);
    uncache(handles[2]);
    uncache(handles[1]);
    uncache(nullptr);
    DIES_PRINTING(cachepanic("shown"),
                  "0- ptr: 0x0, leng: 64, lock: 0\n"
                  "1- ptr: 0x0, leng: 32, lock: 0\n"
                  "2- ptr: 0x[0-9a-f]+, leng: 32, lock: 1\n"
                  "3- ptr: 0x[0-9a-f]+, leng: 32, lock: 1\n"
                  "Cachesize = 160\nCacnum = 4\nCache length sum = 160\nERROR: shown");
}

TEST_F(Cache, LeftoverSpaceFollowsTheNewBlock) {
    // Evicting a 48-byte block for 32 bytes: the 16 left over join the free
    // entry that follows, or become a new free entry before a used one.
    start(112);
    take(0, 32, 150), take(1, 48, 2), take(2, 16, 1), take(3, 16, 150);
    uncache(handles[2]);
    EXPECT_EQ(take(4, 32, 1), 32);
    EXPECT_EQ(handles[1], nullptr);
    DIES_PRINTING(cachepanic("joined"), "1- ptr: 0x[0-9a-f]+, leng: 32, lock: 1\n2- ptr: 0x0, leng: 32, lock: 0\n"
                                        "3- ptr: 0x[0-9a-f]+, leng: 16, lock: 150\nCachesize = 112\nCacnum = 4\n");

    start(112);
    take(0, 32, 150), take(1, 48, 2), take(2, 32, 150);
    EXPECT_EQ(take(3, 32, 1), 32);
    DIES_PRINTING(cachepanic("inserted"), "1- ptr: 0x[0-9a-f]+, leng: 32, lock: 1\n2- ptr: 0x0, leng: 16, lock: 0\n"
                                          "3- ptr: 0x[0-9a-f]+, leng: 32, lock: 150\nCachesize = 112\nCacnum = 4\n");
}

TEST_F(Cache, FatalCases) {
    start(64);
    DIES_PRINTING(take(0, 65, 1), "Cachesize: 64\n\\*Newhandle: 0x[0-9a-f]+, Newbytes: 80, \\*Newlock: 1\n"
                                  ".*ERROR: BUFFER TOO BIG TO FIT IN CACHE!");
    DIES_PRINTING(take(0, -1, 1), "ERROR: BUFFER TOO BIG TO FIT IN CACHE!");
    DIES_PRINTING(take(0, 16, 0), "ERROR: ALLOCACHE CALLED WITH LOCK OF 0!");
    take(0, 32, 200), take(1, 32, 255);
    DIES_PRINTING(take(2, 16, 1), "ERROR: CACHE SPACE ALL LOCKED UP!");
}

TEST_F(Cache, MoreThanTheEntryLimitEndsTheProgram) {
    start(9217 * 16);
    static void *many[MAXCACHEOBJECTS];
    DIES_PRINTING(
        {
            for (int i = 0; i < MAXCACHEOBJECTS; i++) allocache(&many[i], 16, &fixedlock);
        },
        "Cacnum = 9217\n.*ERROR: Too many objects in cache! \\(cacnum > MAXCACHEOBJECTS\\)");
}


// Evicting costs ((length + 65536) * lockweight[lock]) >> 32 per block, with
// lockweight[v] = 2^28 / (200 - v): a 16-byte block at offset 0 and a
// 65536-byte one after it, and 16 bytes wanted: the cheaper one goes, the
// higher one on a tie.
int64_t evictioncost(int64_t length, int lock) { return ((length + 65536) * (0x10000000 / (200 - lock))) >> 32; }

TEST_F(Cache, LockWeightsPriceEveryWindow) {
    const struct { uint8_t small, large; } cases[] = {
        {150, 60}, {129, 60}, {130, 60}, {131, 60}, {1, 1}, {199, 198}, {100, 1}, {40, 20},
    };
    for (const auto &c : cases) {
        start(16 + 65536);
        take(0, 16, c.small);
        take(1, 65536, c.large);
        const int64_t small = evictioncost(16, c.small), large = evictioncost(65536, c.large);
        const long expected = large <= small ? 16 : 0;
        EXPECT_EQ(take(2, 16, 1), expected) << int(c.small) << " (" << small << ") against " << int(c.large) << " ("
                                            << large << ")";
        EXPECT_EQ(handles[expected ? 1 : 0], nullptr);
    }
}

// Each decay step lowers the locks of (cacnum >> 4) + 1 entries, walking
// down from entry 0 and wrapping to the last: after V visits of N entries,
// the entry k places after the start in that walk has been lowered
// (V - 1 - k) / N + 1 times.
TEST_F(Cache, DecayWalksDownAFewEntriesAStep) {
    for (int entries : {8, 40, 100}) {
        static void *owners[100];
        static uint8_t lockbytes[100];
        const int perstep = (entries >> 4) + 1;
        for (int steps : {1, 7, 60}) {
            initcache(memory, entries * 16);
            for (int i = 0; i < entries; i++) {
                lockbytes[i] = 199;
                allocache(&owners[i], 16, &lockbytes[i]);
            }
            for (int n = 0; n < steps; n++) decaycache();
            const int visits = steps * perstep;
            for (int e = 0; e < entries; e++) {
                const int place = (entries - e) % entries;
                const int lowered = visits > place ? (visits - 1 - place) / entries + 1 : 0;
                ASSERT_EQ(lockbytes[e], 199 - lowered) << entries << " entries, " << steps << " steps, entry " << e;
            }
        }
    }
}

}  // namespace
