// Message streams between transports on loopback: ordering, wrapping
// numbers, resending, out-of-band messages and leaving.
#include "nettesting.h"

namespace {

// The first two bytes hold i, low byte first, and the rest repeat i * 7 cut to a byte; length must
// be at least 2. numbered(300) is 0x2C, 0x01, 0x34, so payloads stay distinct after the one-byte
// message numbers have wrapped.
Bytes numbered(int i, int length = 3) {
    Bytes b(size_t(length), uint8_t(i * 7));
    b[0] = uint8_t(i);
    b[1] = uint8_t(i >> 8);
    return b;
}

class Streams : public Loopback {};

TEST_F(Streams, DeliversInOrderWithNumbersWrappingPast255) {
    start(2);
    // Message numbers run from 0 to 255, so 600 messages wrap them twice.
    const int total = 600;
    int sent = 0;
    // The condition also does the sending: each check tops the queue up to SENDWINDOW. Sending all
    // 600 at once would lose the surplus, as a full queue takes no more.
    ASSERT_TRUE(pumpuntil([&] {
        selecttransport(0);
        while (sent < total && outgoingbacklog() < SENDWINDOW) sendpacket(1, numbered(sent++).data(), 3);
        return got_[1].size() == size_t(total);
    }, 20000));
    for (int i = 0; i < total; i++) {
        EXPECT_EQ(got_[1][size_t(i)].from, 0);
        EXPECT_EQ(got_[1][size_t(i)].payload, numbered(i)) << i;
    }
    EXPECT_TRUE(got_[0].empty());
    // Delivery at player 1 comes before its acknowledgement reaches player 0, so the empty backlog
    // has to be waited for separately.
    ASSERT_TRUE(pumpuntil([&] { selecttransport(0); return outgoingbacklog() == 0; }));
}

TEST_F(Streams, SendQueueHoldsAWindowAndNoMore) {
    start(2);
    selecttransport(0);
    for (int i = 0; i < SENDWINDOW + 5; i++) sendpacket(1, numbered(i).data(), 3);
    EXPECT_EQ(outgoingbacklog(), SENDWINDOW);
    ASSERT_TRUE(pumpuntil([&] { return got_[1].size() == size_t(SENDWINDOW); }));
    ASSERT_TRUE(pumpuntil([&] { selecttransport(0); return outgoingbacklog() == 0; }));
    // The five messages beyond the window were dropped, not held back: the last one to arrive is
    // number SENDWINDOW - 1.
    EXPECT_EQ(got_[1].back().payload, numbered(SENDWINDOW - 1));
}

TEST_F(Streams, ResendsWhatWasLost) {
    RawPeer unused;
    start(2);
    selecttransport(0);
    sendpacket(1, numbered(1).data(), 3);
    int16_t from;
    uint8_t buffer[MAXMESSAGE];
    EXPECT_EQ(getpacket(&from, buffer), 0);  // sends the datagram
    // Transport 1 takes the datagram off its socket and loses it.
    selecttransport(1);
    NetAddress source;
    uint8_t datagram[MAXDATAGRAM];
    int length = 0;
    for (int tries = 0; tries < 1000 && length == 0; tries++) {
        // length is the buffer's capacity going in and the size received coming out, 0 when
        // nothing waits, so it is set again for each try.
        length = MAXDATAGRAM;
        receivedatagram(&source, datagram, &length);
        if (!length) usleep(1000);
    }
    ASSERT_GT(length, 0);
    // The clock has not moved yet, so an empty result here shows that the only copy really was
    // taken away.
    pump(1);
    EXPECT_TRUE(got_[1].empty());
    // Three clock units later the message goes out again.
    ASSERT_TRUE(pumpuntil([&] { return got_[1].size() == 1; }));
    EXPECT_EQ(got_[1][0].payload, numbered(1));
}

// A receiver that answers only every DELAY clock units: a resend every 3
// units would send each message about DELAY / 3 times. Once the round trip
// is measured, a message goes again only when its answer is overdue.
TEST_F(Streams, ResendsFollowTheRoundTripOfASlowReceiver) {
    const int DELAY = 24, MESSAGES = 150;
    start(2);
    selecttransport(0);
    const int before = netstats().resends;
    int sent = 0;
    // A message goes out every 3 steps, so 150 of them take 450 steps; the other 96 leave four
    // answer intervals for the last ones to get through.
    for (int step = 0; step < 3 * MESSAGES + 4 * DELAY; step++) {
        selecttransport(0);
        if (step % 3 == 0 && sent < MESSAGES) sendpacket(1, numbered(sent++).data(), 3);
        pump(0);
        if (step % DELAY == 0)
            for (int k = 0; k < 100; k++) pump(1);  // every datagram waiting
        // The clock is stepped by hand, one unit a step, so delays are counted in steps, while the
        // short sleep gives the loopback time to carry datagrams.
        engineclock += 1;
        usleep(200);
    }
    ASSERT_EQ(got_[1].size(), size_t(MESSAGES));
    for (int i = 0; i < MESSAGES; i++) ASSERT_EQ(got_[1][size_t(i)].payload, numbered(i)) << i;
    selecttransport(0);
    // The limit is 37 resends in total. Repeating every 3 units through a 24-unit wait would cost
    // about 7 for each message, over a thousand in all.
    EXPECT_LT(netstats().resends - before, MESSAGES / 4);
    EXPECT_GT(netstats().resends - before, 0);  // the first messages, before any answer
}

TEST_F(Streams, BroadcastReachesEveryOtherPlayer) {
    start(3);
    for (int i = 0; i < 3; i++) {
        selecttransport(i);
        // Destination -1 means every other player, so each machine should receive 2 * 3 = 6
        // messages.
        for (int k = 0; k < 3; k++) sendpacket(-1, numbered(10 * i + k).data(), 3);
    }
    ASSERT_TRUE(pumpuntil([&] { return got_[0].size() == 6 && got_[1].size() == 6 && got_[2].size() == 6; }));
    // Each stream arrives whole and in order.
    int nextof[3] = {0, 0, 0};
    for (int i = 0; i < 3; i++)
        for (const Delivered &d : got_[i]) {
            EXPECT_NE(d.from, i);
            // Streams of two senders may interleave, so each sender has its own counter. The
            // counters run on from one receiver to the next, and % 3 starts them over: sender 2
            // reaches 3 after receiver 0, and receiver 1 is again expected to see 20 first. This
            // relies on three messages per sender at each receiver.
            EXPECT_EQ(d.payload, numbered(10 * d.from + nextof[d.from]++ % 3));
        }
}

TEST_F(Streams, FullDatagramsContinueInTheNextOne) {
    start(2);
    selecttransport(0);
    const int count = 20;  // 20 records of 259 bytes need five datagrams
    for (int i = 0; i < count; i++) sendpacket(1, numbered(i, MAXMESSAGE).data(), MAXMESSAGE);
    int before = netstats().txpackets;
    int16_t from;
    uint8_t buffer[MAXMESSAGE];
    getpacket(&from, buffer);
    // A single getpacket call sends the whole queue, four records to a datagram, rather than one
    // datagram per call.
    EXPECT_EQ(netstats().txpackets - before, 5);
    ASSERT_TRUE(pumpuntil([&] { return got_[1].size() == size_t(count); }));
    for (int i = 0; i < count; i++) EXPECT_EQ(got_[1][size_t(i)].payload, numbered(i, MAXMESSAGE));
}

TEST_F(Streams, OutOfBandMessagesArriveOnceAndTooLongOnesAreDropped) {
    start(2);
    selecttransport(0);
    Bytes big(200, 0xAB), small = {1, 2, 3};
    sendoobpacket(1, big.data(), int(big.size()));
    sendoobpacket(1, small.data(), int(small.size()));
    int16_t from;
    uint8_t buffer[MAXMESSAGE];
    getpacket(&from, buffer);
    int32_t senderport = localport();

    selecttransport(1);
    NetAddress address{};
    int length = 0, result = 0;
    for (int tries = 0; tries < 2000 && result == 0; tries++) {
        // Room for 16 bytes only, set anew each time because the call writes to length. A result
        // of 0 means nothing has arrived yet, so the loop goes on.
        length = 16;
        result = fetchoobmessage(&address, buffer, &length);
        if (!result) usleep(500);
    }
    EXPECT_EQ(result, -1);  // 200 bytes do not fit 16
    length = MAXMESSAGE;
    // The refused message is gone from the queue: the next fetch gives the small one, not the big
    // one again.
    EXPECT_EQ(fetchoobmessage(&address, buffer, &length), 1);
    EXPECT_EQ(Bytes(buffer, buffer + length), small);
    EXPECT_EQ(ntohs(address.port), senderport);
    EXPECT_EQ(fetchoobmessage(&address, buffer, &length), 0);
    EXPECT_EQ(fetchoobmessage(nullptr, buffer, &length), -2);
    // Never acknowledged, never resent.
    engineclock += 50;
    selecttransport(0);
    getpacket(&from, buffer);
    selecttransport(1);
    usleep(20000);
    length = MAXMESSAGE;
    EXPECT_EQ(fetchoobmessage(&address, buffer, &length), 0);
}

TEST_F(Streams, LeaveMessageLeavesBeforeTheSocketCloses) {
    start(2);
    selecttransport(0);
    announceleave();
    stoptransport();
    EXPECT_FALSE(networkactive);
    // Transport 0 is stopped and can repeat nothing, so whatever arrives must have been sent
    // before stoptransport returned.
    ASSERT_TRUE(pumpuntil([&] { return !got_[1].empty(); }));
    EXPECT_EQ(got_[1][0].payload, (Bytes{255, 0}));
}

TEST_F(Streams, NothingHappensInSingleMachineMode) {
    setnettrace(0);
    selecttransport(0);
    starttransport(0);
    EXPECT_EQ(firstplayer, 0);
    EXPECT_EQ(nextplayer[0], -1);
    EXPECT_EQ(playercount, 1);
    uint8_t buffer[MAXMESSAGE] = {};
    // Sending is accepted without effect in this mode: nothing comes back from getpacket, and the
    // backlog at the end is still 0.
    sendpacket(0, buffer, 1);
    int16_t from;
    EXPECT_EQ(getpacket(&from, buffer), 0);
    NetAddress address;
    int length = MAXMESSAGE;
    EXPECT_EQ(fetchoobmessage(&address, buffer, &length), 0);
    EXPECT_EQ(findpeer(&address), -1);
    EXPECT_EQ(outgoingbacklog(), 0);
}

}  // namespace
