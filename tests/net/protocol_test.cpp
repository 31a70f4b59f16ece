// The game's message layouts, byte for byte: input changes (type 1), the
// tick broadcast with its flag nibbles and seed bytes (type 0), and what a
// damaged message leaves behind.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game.h"
#include "game/protocol.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Takes plain ints so that cases can be written with bare literals; the casts are needed because
// brace initialisation refuses to narrow. An axis of -5 travels as the byte 0xFB. The fourth field
// is 0 in every input built here.
PlayerInput input(int forward, int strafe, int turn, int buttons) {
    return PlayerInput{int8_t(forward), int8_t(strafe), int8_t(turn), 0, uint16_t(buttons)};
}

// A chain of n players 0..n-1, restored afterwards.
class Chain : public ::testing::Test {
protected:
    // Links the players by index and ends the list with -1: use(3) gives 1, 2, -1. Entries from n
    // on keep what they held, as nothing in the chain points to them.
    void use(int n) {
        firstplayer = 0;
        for (int p = 0; p < n; p++) nextplayer[p] = int16_t(p + 1 < n ? p + 1 : -1);
        playercount = int16_t(n);
    }
    // The chain lives in globals that outlast the test, so it goes back to a lone player 0.
    void TearDown() override {
        firstplayer = 0;
        nextplayer[0] = -1;
        playercount = 1;
    }
};

struct InputCase {
    PlayerInput now, base;
    bool full;
    Bytes message;
};

TEST(InputMessage, CarriesOnlyTheChangedFields) {
    // The second byte is a mask of what follows, in this order: 1 forward, 2 strafe, 4 turn, 8 low
    // button byte, 0x10 high button byte. Going from buttons 0x0103 to 0x0102 alters the low byte
    // alone, hence mask 0x08 and one byte 0x02. A full message sets all five bits even when
    // nothing changed.
    const InputCase cases[] = {
        {input(0, 0, 0, 0), input(0, 0, 0, 0), false, {1, 0x00}},
        {input(-5, 0, 0, 0), input(0, 0, 0, 0), false, {1, 0x01, 0xFB}},
        {input(0, 7, 9, 0), input(0, 0, 0, 0), false, {1, 0x06, 7, 9}},
        {input(0, 0, 0, 0x0102), input(0, 0, 0, 0x0103), false, {1, 0x08, 0x02}},
        {input(0, 0, 0, 0x2001), input(0, 0, 0, 0x0001), false, {1, 0x10, 0x20}},
        {input(1, 2, 3, 0x0405), input(1, 2, 3, 0x0405), true, {1, 0x1F, 1, 2, 3, 5, 4}},
    };
    for (const InputCase &c : cases) {
        uint8_t out[8];
        int n = encodeinputchanges(c.now, c.base, c.full, out);
        EXPECT_EQ(Bytes(out, out + n), c.message);
        // The message carries differences only, so decoding has to start from the same base the
        // encoder used.
        PlayerInput decoded = c.base;
        ASSERT_TRUE(applyinputchanges(c.message.data(), int(c.message.size()), &decoded));
        EXPECT_TRUE(sameinput(decoded, c.now));
    }
}

TEST(InputMessage, DamagedOnesChangeNothing) {
    // In turn: no mask; a mask promising two bytes with one present; a full mask with four of its
    // five bytes; a sound body under the wrong type.
    const Bytes damaged[] = {{1}, {1, 0x03, 5}, {1, 0x1F, 1, 2, 3, 4}, {0, 0x01, 5}};
    for (const Bytes &m : damaged) {
        PlayerInput kept = input(9, 8, 7, 0x0605);
        EXPECT_FALSE(applyinputchanges(m.data(), int(m.size()), &kept));
        EXPECT_TRUE(sameinput(kept, input(9, 8, 7, 0x0605)));
    }
}

TEST_F(Chain, TickMessageOfIdlePlayersIsTheTypeAndTheNibbles) {
    for (int n : {1, 2, 3, 16}) {
        use(n);
        PlayerInput latest[MAXPLAYERS] = {}, base[MAXPLAYERS] = {};
        uint8_t out[MAXMESSAGE];
        // Starts at -1 so that the 0 expected below must have been written by the call.
        int taken = -1;
        int length = encodetick(latest, base, false, nullptr, 0, &taken, out);
        // One nibble per player, two to a byte, rounded up: 3 players take 1 + 2 bytes, 16 take 1
        // + 8.
        EXPECT_EQ(length, 1 + ((n + 1) >> 1));
        EXPECT_EQ(taken, 0);
    }
}

TEST_F(Chain, TickMessageLayout) {
    use(3);
    PlayerInput latest[MAXPLAYERS] = {}, base[MAXPLAYERS] = {};
    latest[0] = input(0, 0, 10, 0);          // turn: nibble 4
    latest[1] = input(-1, 0, 0, 0x0800);     // forward and buttons: nibble 9
    latest[2] = input(0, 3, 0, 0);           // strafe: nibble 2
    uint8_t seeds[] = {0xAA, 0xBB};
    uint8_t out[MAXMESSAGE];
    int taken = 0;
    int length = encodetick(latest, base, false, seeds, 2, &taken, out);
    // The lower player number sits in the low nibble, so 4 and 9 make 0x94, and player 2 has 0x02
    // to itself. Unlike a type 1 message, one flag covers both button bytes: 0x0800 goes out as
    // 0x00, 0x08 although its low byte is unchanged.
    EXPECT_EQ(Bytes(out, out + length), (Bytes{0, 0x94, 0x02, 10, 0xFF, 0x00, 0x08, 3, 0xAA, 0xBB}));
    EXPECT_EQ(taken, 2);
    // Encoding also moves base up to what was sent, so the next tick is measured from there.
    EXPECT_TRUE(sameinput(base[1], latest[1]));

    // Decoded on another machine whose copy started from the same base.
    PlayerInput theirs[MAXPLAYERS] = {};
    uint8_t got[MAXMESSAGE];
    int count = 0;
    ASSERT_TRUE(decodetick(out, length, theirs, got, &count));
    for (int p = 0; p < 3; p++) EXPECT_TRUE(sameinput(theirs[p], latest[p])) << p;
    EXPECT_EQ(Bytes(got, got + count), (Bytes{0xAA, 0xBB}));
}

TEST_F(Chain, SeedBytesThatDoNotFitWaitForTheNextTick) {
    use(16);
    PlayerInput latest[MAXPLAYERS], base[MAXPLAYERS] = {};
    for (int p = 0; p < MAXPLAYERS; p++) latest[p] = input(1, 1, 1, 0x0101);
    uint8_t seeds[255];
    for (int i = 0; i < 255; i++) seeds[i] = uint8_t(i);
    uint8_t out[MAXMESSAGE];
    int taken = 0;
    int length = encodetick(latest, base, false, seeds, 255, &taken, out);
    EXPECT_EQ(length, MAXMESSAGE);
    // The 16 players' changes take 1 + 8 + 80 = 89 bytes. Seeds get only the room left over, and
    // taken tells the caller how many went, so the rest can be sent later.
    EXPECT_EQ(taken, MAXMESSAGE - (1 + 8 + 16 * 5));
}

TEST_F(Chain, DamagedTickMessagesChangeNothing) {
    use(2);
    const Bytes damaged[] = {{0}, {0, 0x11, 5}, {0, 0x80, 1}, {1, 0x00}};
    for (const Bytes &m : damaged) {
        PlayerInput latest[MAXPLAYERS];
        // In the message {0, 0x11, 5} player 0's forward byte is present and only player 1's is
        // missing. Player 0 must still keep its 4, so nothing may be stored before the whole
        // message has proved long enough.
        for (PlayerInput &in : latest) in = input(4, 4, 4, 4);
        uint8_t seeds[MAXMESSAGE];
        int count = 0;
        EXPECT_FALSE(decodetick(m.data(), int(m.size()), latest, seeds, &count));
        for (const PlayerInput &in : latest) EXPECT_TRUE(sameinput(in, input(4, 4, 4, 4)));
    }
}

TEST_F(Chain, HandOverNeedsExactlyOneOtherPlayerAsking) {
    use(3);
    struct Case {
        std::vector<int> asking;
        // A request from the master itself does not count, and two requests cancel each other.
        // Player 0 asking gives -1 under master 0 but 0 under master 1.
        int master, expected;
    } cases[] = {{{}, 0, -1}, {{2}, 0, 2}, {{0}, 0, -1}, {{1, 2}, 0, -1}, {{0}, 1, 0}};
    for (const Case &c : cases) {
        PlayerInput inputs[MAXPLAYERS] = {};
        for (int p : c.asking) inputs[p].buttons = BUTTONMASTER;
        EXPECT_EQ(handoverrequest(inputs, c.master), c.expected);
    }
}

}  // namespace
