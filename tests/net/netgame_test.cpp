// One game machine on loopback with the other machines played byte for
// byte by raw sockets: who may add ticks, who takes inputs, the seed check,
// the hand-over and the pauses that keep a tick from being lost.
#include <cstring>
#include <memory>

#include "game.h"
#include "game/protocol.h"
#include "nettesting.h"

namespace {

class NetGame : public ::testing::Test {
protected:
    void start(int me, int players) {
        startalone();
        ASSERT_TRUE(networkactive);
        std::string mine = "127.0.0.1:" + std::to_string(localport());
        for (int p = 0; p < players; p++) {
            peers_.push_back(std::make_unique<RawPeer>());
            ASSERT_EQ(addplayerhost(p == me ? mine.c_str() : peers_.back()->host().c_str()), 0);
        }
        myplayer = int16_t(me);
        ASSERT_EQ(awaitplayers(), 0);
        port_ = localport();
        resetgamestate();
        resetnetgame();
    }
    void TearDown() override {
        stopalone();
        resetgamestate();
        resetnetgame();
    }

    // A sequenced message from player p, numbered in p's own stream.
    void send(int p, const Bytes &payload) {
        Bytes contents = {1, number_[p]++, uint8_t(payload.size() - 1), 0};
        contents.insert(contents.end(), payload.begin(), payload.end());
        peers_[size_t(p)]->send(withcrc(contents), port_);
    }
    // Sends and lets the game take it.
    void deliver(int p, const Bytes &payload) {
        int before = netstats().rxpackets;
        send(p, payload);
        await(before);
    }
    // Player p acknowledges our message n.
    void acknowledge(int p, uint8_t n) {
        int before = netstats().rxpackets;
        peers_[size_t(p)]->send(withcrc({0x00, 0x00, n}), port_);
        await(before);
    }
    void await(int before) {
        for (int tries = 0; tries < 2000 && netstats().rxpackets == before; tries++) {
            receivemessages();
            if (netstats().rxpackets == before) usleep(500);
        }
        ASSERT_GT(netstats().rxpackets, before);
        receivemessages();
    }
    // The payload of the first record of the next datagram player p gets
    // that carries one (datagrams of acknowledgements alone are passed).
    Bytes nextmessage(int p) {
        for (Bytes d; !(d = peers_[size_t(p)]->receive()).empty();) {
            if (d.size() < 8 || d[4] == 0) continue;
            size_t length = size_t(d[6]) + 1;
            if (8 + length > d.size()) return {};
            return Bytes(d.begin() + 8, d.begin() + 8 + long(length));
        }
        return {};
    }
    int queued() const { return (queuehead[0] - queuetail) & (INPUTQUEUESIZE - 1); }
    void sample() {
        readytosend = 1;
        engineclock = sendclock + TICKCLOCK;
        gametimerhook();
        receivemessages();  // what the hook queued leaves with the next poll
    }

    std::vector<std::unique_ptr<RawPeer>> peers_;
    uint8_t number_[MAXPLAYERS] = {};
    int port_ = 0;
};

TEST_F(NetGame, SlaveTakesTicksOnlyFromTheMaster) {
    start(1, 3);
    deliver(0, {0, 0x10, 0x00, 5});  // player 1 forward 5
    EXPECT_EQ(queued(), 1);
    EXPECT_EQ(latestinput[1].forward, 5);
    EXPECT_EQ(inputqueue[0][1].forward, 5);
    deliver(2, {0, 0x00, 0x01, 9});  // a slave posing as master
    EXPECT_EQ(queued(), 1);
    EXPECT_EQ(latestinput[2].forward, 0);
    deliver(2, {1, 0x01, 9});        // inputs are the master's business
    EXPECT_EQ(latestinput[2].forward, 0);
    deliver(0, {0, 0x10});           // fields missing: not a tick
    EXPECT_EQ(queued(), 1);
}

// Only the master sends ticks: one from a slave is dropped there, and
// what the slave sends after it is taken as before.
TEST_F(NetGame, MasterDropsATickFromASlaveAndTakesWhatFollows) {
    start(0, 3);
    deliver(1, {0, 0x10, 0x00, 5});
    EXPECT_EQ(queued(), 0);
    deliver(1, {1, 0x01, 7});
    EXPECT_EQ(latestinput[1].forward, 7);
    testing::internal::CaptureStderr();
    deliver(1, {255, 1});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Player 2 left the game.\n");
    EXPECT_EQ(keydown[ESCAPEKEY], 1);
    keydown[ESCAPEKEY] = 0;
}

// A leave names its sender; one naming another player tells of a player
// that stopped answering, and the game's exit code says so.
TEST_F(NetGame, ALeaveSaysWhoEndedTheGameAndWhy) {
    const struct { uint8_t named; const char *text; int exitcode; } cases[] = {
        {0, "Player 1 left the game.\n", 0},
        {2, "Player 3 stopped answering; the game ends.\n", EXITPLAYERLOST},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        TearDown();
        peers_.clear();
        std::memset(number_, 0, sizeof number_);
        start(1, 3);
        testing::internal::CaptureStderr();
        deliver(0, {255, c.named});
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.text);
        EXPECT_EQ(keydown[ESCAPEKEY], 1);
        EXPECT_EQ(netgameexitcode(), c.exitcode);
        keydown[ESCAPEKEY] = 0;
    }
}

TEST_F(NetGame, MasterTakesInputsAndBroadcastsOnlyChanges) {
    start(0, 3);
    deliver(1, {1, 0x01, 7});
    EXPECT_EQ(latestinput[1].forward, 7);
    peers_[2]->drain();
    sample();
    EXPECT_EQ(queued(), 1);
    EXPECT_EQ(nextmessage(2), (Bytes{0, 0x10, 0x00, 7}));
    acknowledge(2, 0);
    sample();
    EXPECT_EQ(nextmessage(2), (Bytes{0, 0x00, 0x00}));
    EXPECT_EQ(queued(), 2);
}

TEST_F(NetGame, MasterPausesInsteadOfOutrunningSilentSlaves) {
    start(0, 2);
    for (int i = 0; i < 80; i++) sample();
    EXPECT_EQ(queued(), 48);
    EXPECT_EQ(outgoingbacklog(), 48);
}

TEST_F(NetGame, SingleMachinePausesWhenTheQueueIsFull) {
    setnettrace(0);
    selecttransport(0);
    starttransport(0);
    resetgamestate();
    resetnetgame();
    for (int i = 0; i < 300; i++) sample();
    EXPECT_EQ(queued(), INPUTQUEUESIZE - 1);
    runtick();
    sample();
    EXPECT_EQ(queued(), INPUTQUEUESIZE - 1);
}

TEST_F(NetGame, SeedBytesFromTheMasterAreComparedTickByTick) {
    start(1, 2);
    seedhistory[0] = 0x11;
    seedhistory[1] = 0x22;
    seedhistoryhead = 2;
    deliver(0, {0, 0x00, 0x11, 0x22});
    EXPECT_EQ(outofsync, 0);
    EXPECT_EQ(seedchecked, 2);
    // The master reports a tick this machine has not run: it waits.
    deliver(0, {0, 0x00, 0x35});
    EXPECT_EQ(outofsync, 0);
    seedhistory[2] = 0x34;
    seedhistoryhead = 3;
    deliver(0, {0, 0x00});
    EXPECT_NE(outofsync, 0);
}

TEST_F(NetGame, HandOverTakesEffectAtItsTickOnly) {
    start(1, 3);
    deliver(0, {0, 0x00, 0x00});
    deliver(0, {0, 0x00, 0x08, 0x00, 0x02});  // player 2 asks for the master's place
    EXPECT_EQ(queued(), 2);
    // The old master's next tick must wait until the hand-over has run.
    send(0, {0, 0x00, 0x00});
    for (int i = 0; i < 20; i++) {
        receivemessages();
        sample();
        usleep(500);
    }
    EXPECT_EQ(queued(), 2);
    EXPECT_EQ(firstplayer, 0);

    runtick();
    runtick();
    EXPECT_EQ(firstplayer, 2);
    EXPECT_EQ(nextplayer[2], 0);
    EXPECT_EQ(nextplayer[0], 1);
    EXPECT_EQ(nextplayer[1], -1);
    EXPECT_STREQ(messagetext, "Player 3 (Slave)");
    EXPECT_EQ(seedhistoryhead, 0);

    receivemessages();  // the old master's tick is refused now
    EXPECT_EQ(queued(), 0);
    deliver(2, {0, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x00, 0x00});  // every field of player 2
    EXPECT_EQ(queued(), 1);

    // This slave's inputs now go to the new master, every field at first.
    peers_[2]->drain();
    sample();
    EXPECT_EQ(nextmessage(2), (Bytes{1, 0x1F, 0, 0, 0, 0, 0}));
    acknowledge(2, 0);
    sample();
    EXPECT_EQ(nextmessage(2), (Bytes{1, 0x00}));
}

// The new master may run the hand-over, and send its first tick, before
// this machine has heard the tick that asked for it.
TEST_F(NetGame, TickOfTheNextMasterWaitsForTheHandOver) {
    start(1, 3);
    deliver(2, {0, 0x01, 0x00, 7});  // in the chain 2, 0, 1: player 2 forward 7
    EXPECT_EQ(queued(), 0);
    deliver(0, {0, 0x00, 0x08, 0x00, 0x02});  // player 2 asks for the master's place
    EXPECT_EQ(queued(), 1);
    runtick();
    ASSERT_EQ(firstplayer, 2);
    receivemessages();
    EXPECT_EQ(queued(), 1);
    EXPECT_EQ(latestinput[2].forward, 7);
}

// What a slave sends before it hears the new master may reach that machine
// while it is still a slave, which cannot take it: every field goes until
// a tick of the new master has arrived.
TEST_F(NetGame, SlaveSendsEveryFieldUntilItHearsTheNewMaster) {
    start(1, 3);
    deliver(0, {0, 0x00, 0x08, 0x00, 0x02});
    runtick();
    ASSERT_EQ(firstplayer, 2);
    const Bytes full = {1, 0x1F, 0, 0, 0, 0, 0};
    peers_[2]->drain();
    for (uint8_t n = 0; n < 2; n++) {
        sample();
        EXPECT_EQ(nextmessage(2), full);
        acknowledge(2, n);
    }
    deliver(2, {0, 0x00, 0x00});
    sample();
    EXPECT_EQ(nextmessage(2), full);
    acknowledge(2, 2);
    sample();
    EXPECT_EQ(nextmessage(2), (Bytes{1, 0x00}));
}

TEST_F(NetGame, LeaveChatAndHandshakeMessages) {
    start(1, 2);
    deliver(0, {5, 2});
    EXPECT_EQ(readystate[0], 2);
    EXPECT_EQ(nextmessage(0), (Bytes{5, 2}));
    Bytes chat = {2};
    chat.insert(chat.end(), 200, 'x');
    deliver(0, chat);
    EXPECT_EQ(messagelength, MESSAGESIZE - 1);
    EXPECT_EQ(std::strlen(messagetext), size_t(MESSAGESIZE - 1));
    keydown[ESCAPEKEY] = 0;
    testing::internal::CaptureStderr();
    deliver(0, {255, 0});
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(keydown[ESCAPEKEY], 1);
    keydown[ESCAPEKEY] = 0;
}

}  // namespace
