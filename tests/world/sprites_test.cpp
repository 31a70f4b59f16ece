/*
 * Exercises the two sets of linked lists, by sector and by status, that thread through one sprite
 * array. The fixture resets the lists before each of its tests, which then allocate, free and move
 * sprites and compare whole lists in order. After the changes, expectconsistent sweeps all lists
 * for broken back links or lost sprites. The last test stands apart from the fixture, because it
 * needs the lists exactly as program start leaves them.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>
#include "../support/spritelists.h"
#include "world.h"

namespace {

using spritelists::sectorlist;
using spritelists::statuslist;

// Walks every list of both kinds and checks the back links and the fields.
void expectconsistent() {
    // Each count must reach SPRITELIMIT: a lower one means a sprite fell off its lists, a higher
    // one that it was met twice.
    int insector = 0, instatus = 0;
    // One loop serves both kinds because both free lists have number 1024; the bound is inclusive
    // so that they are walked too.
    for (int list = 0; list <= STATUSLIMIT; list++) {
        int prev = -1;
        for (int i : sectorlist(list)) {
            ASSERT_EQ(previnsector[i], prev);
            ASSERT_EQ(sprites[i].sector, list);
            prev = i;
            insector++;
        }
        prev = -1;
        for (int i : statuslist(list)) {
            ASSERT_EQ(previnstatus[i], prev);
            ASSERT_EQ(sprites[i].status, list);
            prev = i;
            instatus++;
        }
    }
    EXPECT_EQ(insector, SPRITELIMIT);
    EXPECT_EQ(instatus, SPRITELIMIT);
    // Allocating and freeing act on both kinds together, so the free lists must agree in order as
    // well as in content.
    EXPECT_EQ(sectorlist(SECTORLIMIT), statuslist(STATUSLIMIT)) << "free lists diverged";
}

class SpriteLists : public ::testing::Test {
protected:
    void SetUp() override { resetspritelists(); }
};

TEST_F(SpriteLists, ResetPutsEverySpriteOnBothFreeListsInOrder) {
    std::vector<int> order(SPRITELIMIT);
    for (int i = 0; i < SPRITELIMIT; i++) order[i] = i;
    EXPECT_EQ(sectorlist(SECTORLIMIT), order);
    EXPECT_TRUE(sectorlist(0).empty());
    expectconsistent();
}

TEST_F(SpriteLists, NewSpritesGoToTheFrontAndFreedOnesAreReusedFirst) {
    EXPECT_EQ(allocsprite(5, 0), 0);
    EXPECT_EQ(allocsprite(5, 0), 1);
    EXPECT_EQ(allocsprite(6, 3), 2);
    EXPECT_EQ(sectorlist(5), (std::vector<int>{1, 0}));
    EXPECT_EQ(statuslist(0), (std::vector<int>{1, 0}));

    // Sprite 1 returns to the head of the free lists, ahead of 3, so the allocation below gets 1
    // again.
    EXPECT_EQ(freesprite(1), 0);
    EXPECT_EQ(sprites[1].sector, 1024);
    EXPECT_EQ(sprites[1].status, 1024);
    EXPECT_EQ(allocsprite(7, 2), 1);
    EXPECT_EQ(sectorlist(5), (std::vector<int>{0}));
    EXPECT_EQ(sectorlist(7), (std::vector<int>{1}));
    expectconsistent();
}

TEST_F(SpriteLists, MovingKeepsOrderWhenTheTargetIsTheSameList) {
    allocsprite(5, 0);
    allocsprite(5, 0);
    allocsprite(5, 0);
    // A move within the same list succeeds without relinking: taking 1 out and putting it in front
    // would have given 1, 2, 0.
    EXPECT_EQ(setspritesector(1, 5), 0);
    EXPECT_EQ(sectorlist(5), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(setspritesector(1, 9), 0);
    EXPECT_EQ(sectorlist(5), (std::vector<int>{2, 0}));
    EXPECT_EQ(sectorlist(9), (std::vector<int>{1}));
    // The status lists change independently of the sector lists; sprite 0 stays in sector 5.
    EXPECT_EQ(setspritestatus(0, 4), 0);
    EXPECT_EQ(statuslist(4), (std::vector<int>{0}));
    expectconsistent();
}

TEST_F(SpriteLists, RefusedOperationsChangeNothing) {
    // This takes sprite 0, which leaves 1 at the head of the free list; the loop below checks both
    // facts after each refusal.
    allocsprite(3, 3);
    // Lambdas without captures convert to this plain function pointer, but only if they return
    // exactly int, hence the casts around allocsprite.
    struct Case { const char *what; int (*op)(); };
    const Case cases[] = {
        {"alloc into sector -1", [] { return int(allocsprite(-1, 0)); }},
        {"alloc into sector 1024", [] { return int(allocsprite(1024, 0)); }},
        {"alloc into status 1024", [] { return int(allocsprite(0, 1024)); }},
        {"free a free sprite", [] { return freesprite(7); }},
        {"free sprite -1", [] { return freesprite(-1); }},
        {"free sprite 4096", [] { return freesprite(4096); }},
        {"move a free sprite", [] { return setspritesector(7, 2); }},
        {"move to sector 1024", [] { return setspritesector(0, 1024); }},
        {"move to status -5", [] { return setspritestatus(0, -5); }},
        {"move sprite 5000", [] { return setspritestatus(5000, 1); }},
        {"unlink a free sprite", [] { return unlinkfromstatus(9); }},
        {"link into list 2000", [] { return linkinsector(2000); }},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.op(), -1) << c.what;
        EXPECT_EQ(sectorlist(3), (std::vector<int>{0})) << c.what;
        EXPECT_EQ(firstinsector[SECTORLIMIT], 1) << c.what;
        expectconsistent();
    }
}

TEST_F(SpriteLists, The4097thAllocationFails) {
    // After a reset the sprites come out in index order, whichever lists they go to, so the i-th
    // call must return i.
    for (int i = 0; i < SPRITELIMIT; i++) ASSERT_EQ(allocsprite(i % SECTORLIMIT, i % 7), i);
    EXPECT_EQ(allocsprite(0, 0), -1);
    EXPECT_EQ(firstinsector[SECTORLIMIT], -1);
    EXPECT_EQ(firstinstatus[STATUSLIMIT], -1);
    // With all others in use, 100 is the one free sprite and must be what the next allocation
    // returns.
    EXPECT_EQ(freesprite(100), 0);
    EXPECT_EQ(allocsprite(1, 1), 100);
    expectconsistent();
}

// A tool may build a world in memory and write it without reading a board
// first, so the lists must be sound from the start of the program.
TEST(EmptyWorld, EverySpriteIsFreeBeforeAnyBoard) {
    // The threadsafe style runs the check in a freshly started copy of this
    // program, before any other test has touched the lists.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process reports through its exit code, since its memory is not shared with this
    // one. _Exit ends it at once, without running destructors or exit handlers.
    EXPECT_EXIT(
        {
            std::vector<int> order(SPRITELIMIT);
            for (int i = 0; i < SPRITELIMIT; i++) order[i] = i;
            bool ok = statuslist(STATUSLIMIT) == order && sectorlist(SECTORLIMIT) == order &&
                      sprites[SPRITELIMIT - 1].sector == 1024 && sprites[0].status == 1024 && sectorlist(0).empty();
            ok = ok && allocsprite(5, 0) == 0 && allocsprite(5, 0) == 1 && sectorlist(5) == (std::vector<int>{1, 0});
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
