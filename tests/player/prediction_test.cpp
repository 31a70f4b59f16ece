// A slave's prediction of its own player: it runs ahead on the queued
// inputs and, when a tick disagrees, starts again from the simulation.
#include <gtest/gtest.h>
#include "fixture.h"
#include "player.h"
#include "world.h"

namespace {

using namespace playertest;

struct Prediction : ::testing::Test {
    void SetUp() override {
        makeboard({{0, 0, 16384, 16384}});
        placeplayer(4096, 4096, 0, 0);
        spawnplayersprite(1);
        nextplayer[0] = 1;
        nextplayer[1] = -1;
        playercount = 2;
        myplayer = 1;
        networkactive = 1;
        queuetail = 0;
        for (int p = 0; p < 2; p++) queuehead[p] = 0;
        resetprediction();
    }
    void TearDown() override {
        networkactive = 0;
        myplayer = 0;
    }
    static void queue(const PlayerInput &in) {
        for (int p = 0; p < 2; p++) {
            inputqueue[queuehead[p]][p] = in;
            queuehead[p] = (queuehead[p] + 1) & 255;
        }
    }
    // The part of a tick the players take part in.
    static void runqueuedtick() {
        for (int p = 0; p < 2; p++) tickinput[p] = inputqueue[queuetail][p];
        queuetail = (queuetail + 1) & 255;
        for (int p = 0; p < 2; p++) keepplayeroldvalues(p);
        gameclock += 3;
        for (int p = 0; p < 2; p++) applyplayerinput(p);
        checkprediction();
    }
};

TEST_F(Prediction, RunsAheadAndAgreesWithTheTicks) {
    for (int i = 0; i < 10; i++) queue(walk(100, 0, 40, BUTTONRUN));
    advanceprediction();
    EXPECT_EQ(predictplace, 10);
    const int32_t x = predx, y = predy;
    const int16_t angle = predangle;
    EXPECT_NE(x, 4096);
    for (int i = 0; i < 10; i++) runqueuedtick();
    EXPECT_EQ(plrx[1], x);
    EXPECT_EQ(plry[1], y);
    EXPECT_EQ(plrangle[1], angle);
    EXPECT_EQ(predx, x);  // never reset
    EXPECT_EQ(predictplace, 10);
}

TEST_F(Prediction, AMispredictedTickRestartsFromTheSimulation) {
    for (int i = 0; i < 10; i++) queue(walk(100));
    advanceprediction();
    // The master decided otherwise for the first tick.
    inputqueue[0][1] = walk(-100, 50);
    for (int i = 0; i < 3; i++) runqueuedtick();
    EXPECT_EQ(predictplace, 10);
    for (int i = 3; i < 10; i++) runqueuedtick();
    EXPECT_EQ(predx, plrx[1]);
    EXPECT_EQ(predy, plry[1]);
    EXPECT_EQ(predz, plrz[1]);
    // The prediction never touches the simulated world.
    EXPECT_EQ(sprites[plrsprite[1]].flags, 257);
}

}  // namespace
