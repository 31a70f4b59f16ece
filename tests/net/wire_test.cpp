// The bytes on the wire, built by hand from the datagram layout: what our
// encoder sends, what the decoder takes, and what it counts and drops.
#include <cstring>

#include "nettesting.h"

namespace {

TEST(Crc, MatchesTheStandardCheckValue) {
    const char *check = "123456789";
    EXPECT_EQ(packetcrc(reinterpret_cast<const uint8_t *>(check), 9), 0xCBF43926u);
    EXPECT_EQ(packetcrc(nullptr, 0), 0u);
}

// Transport 0 is player 0; a raw socket is player 1; another raw socket is
// a stranger.
class Wire : public ::testing::Test {
protected:
    void SetUp() override {
        startalone();
        ASSERT_TRUE(networkactive);
        port_ = localport();
        ASSERT_EQ(addplayerhost(("127.0.0.1:" + std::to_string(port_)).c_str()), 0);
        ASSERT_EQ(addplayerhost(peer_.host().c_str()), 0);
        myplayer = 0;
        ASSERT_EQ(awaitplayers(), 0);
    }
    void TearDown() override { stopalone(); }

    // One getpacket; answers the payload delivered, if any.
    Bytes poll() {
        int16_t from = -1;
        uint8_t buffer[MAXMESSAGE];
        int n = getpacket(&from, buffer);
        if (n > 0) {
            EXPECT_EQ(from, 1);
        }
        return Bytes(buffer, buffer + (n > 0 ? n : 0));
    }
    // Sends a datagram from the peer and polls until the transport took it.
    std::vector<Bytes> deliver(const Bytes &datagram, const RawPeer &from) {
        int before = netstats().rxpackets;
        from.send(datagram, port_);
        std::vector<Bytes> got;
        for (int tries = 0; tries < 2000 && netstats().rxpackets == before; tries++) {
            Bytes b = poll();
            if (!b.empty()) got.push_back(b);
            if (netstats().rxpackets == before) usleep(500);
        }
        EXPECT_GT(netstats().rxpackets, before);
        for (Bytes b; !(b = poll()).empty();) got.push_back(b);
        return got;
    }
    std::vector<Bytes> deliver(const Bytes &datagram) { return deliver(datagram, peer_); }

    RawPeer peer_;
    int port_ = 0;
};

TEST_F(Wire, EncodesAQueuedMessageWithItsUnacknowledgedList) {
    sendpacket(1, Bytes{0x41, 0x42}.data(), 2);
    poll();
    // count 1; record [number 0, length-1 1, kind 0, payload]; U 1, list [0].
    EXPECT_EQ(peer_.receive(), withcrc({0x01, 0x00, 0x01, 0x00, 0x41, 0x42, 0x01, 0x00}));
    EXPECT_EQ(outgoingbacklog(), 1);
    // The peer acknowledges message 0: no records, U 0, ack list [0].
    deliver(withcrc({0x00, 0x00, 0x00}));
    EXPECT_EQ(outgoingbacklog(), 0);
}

TEST_F(Wire, AFullDatagramContinuesAndTheListsGoLast) {
    Bytes payload(MAXMESSAGE, 0x77);
    for (int i = 0; i < 5; i++) sendpacket(1, payload.data(), MAXMESSAGE);
    poll();
    Bytes first = peer_.receive(), second = peer_.receive();
    // Four records of 259 bytes fill the first datagram; nothing follows them.
    ASSERT_EQ(first.size(), 5u + 4 * 259);
    EXPECT_EQ(first, withcrc(Bytes(first.begin() + 4, first.end())));
    EXPECT_EQ(first[4], 4);
    // The fifth record, then U 2 and the list [0, bits for 1..4].
    ASSERT_EQ(second.size(), 5u + 259 + 3);
    EXPECT_EQ(second[4], 1);
    EXPECT_EQ(Bytes(second.begin() + 5, second.begin() + 8), (Bytes{4, 0xFF, 0x00}));
    EXPECT_EQ(Bytes(second.end() - 3, second.end()), (Bytes{2, 0, 0x0F}));
}

TEST_F(Wire, AcknowledgesOutOfOrderArrivalsAndDeliversInOrder) {
    std::vector<Bytes> got = deliver(withcrc({0x01, 0x01, 0x00, 0x00, 'b'}));
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(peer_.receive(), withcrc({0x00, 0x00, 0x01}));  // ack list [1]
    got = deliver(withcrc({0x01, 0x00, 0x00, 0x00, 'a'}));
    EXPECT_EQ(got, (std::vector<Bytes>{{'a'}, {'b'}}));
    EXPECT_EQ(peer_.receive(), withcrc({0x00, 0x00, 0x00}));  // ack list [0]
}

TEST_F(Wire, AcknowledgesSeveralNumbersInOneList) {
    // Messages 0, 3 and 10 in one datagram: ack list [0, bits for 3 and 10].
    std::vector<Bytes> got = deliver(withcrc({0x03, 0, 0, 0, 'x', 3, 0, 0, 'y', 10, 0, 0, 'z'}));
    EXPECT_EQ(got, (std::vector<Bytes>{{'x'}}));
    EXPECT_EQ(peer_.receive(), withcrc({0x00, 0x00, 0x00, 0x04, 0x02}));
}

TEST_F(Wire, UnacknowledgedListRunsAcrossTheWrap) {
    // Bring outtail to 250 with messages the peer acknowledges one by one.
    for (int n = 0; n < 250; n++) {
        sendpacket(1, Bytes{uint8_t(n)}.data(), 1);
        poll();
        ASSERT_EQ(peer_.receive(), withcrc({0x01, uint8_t(n), 0x00, 0x00, uint8_t(n), 0x01, uint8_t(n)}));
        deliver(withcrc({0x00, 0x00, uint8_t(n)}));
    }
    ASSERT_EQ(outgoingbacklog(), 0);
    for (int n = 250; n < 261; n++) sendpacket(1, Bytes{0x5A}.data(), 1);
    poll();
    Bytes expected = {11};
    for (int n = 250; n < 261; n++) expected.insert(expected.end(), {uint8_t(n), 0x00, 0x00, 0x5A});
    // Pending 11: U 3, list from 250 covering 251..255 and 0..4.
    expected.insert(expected.end(), {0x03, 250, 0xFF, 0x03});
    EXPECT_EQ(peer_.receive(), withcrc(expected));

    // An ack of 252 alone empties its slot; the later ack of 250 and 251
    // moves outtail past all three at once.
    deliver(withcrc({0x00, 0x00, 252}));
    EXPECT_EQ(outgoingbacklog(), 11);
    deliver(withcrc({0x00, 0x00, 250, 0x01}));
    EXPECT_EQ(outgoingbacklog(), 8);
}

TEST_F(Wire, ReceiveWindowAcrossTheWrap) {
    for (int n = 0; n < 254; n++)
        ASSERT_EQ(deliver(withcrc({0x01, uint8_t(n), 0x00, 0x00, uint8_t(n)})), std::vector<Bytes>{{uint8_t(n)}});
    peer_.drain();
    // 2 follows 254: accepted and waiting for 254 and 255.
    EXPECT_TRUE(deliver(withcrc({0x01, 2, 0x00, 0x00, 'c'})).empty());
    EXPECT_EQ(peer_.receive(), withcrc({0x00, 0x00, 2}));
    // 250 precedes 254: already delivered, acknowledged again.
    EXPECT_TRUE(deliver(withcrc({0x01, 250, 0x00, 0x00, 'r'})).empty());
    engineclock += 1;  // a re-acknowledgement rides on the next timed datagram
    poll();
    EXPECT_EQ(peer_.receive(), withcrc({0x00, 0x00, 250}));
    // 62 is a whole receive window ahead: neither stored nor acknowledged.
    EXPECT_TRUE(deliver(withcrc({0x01, 62, 0x00, 0x00, 'w'})).empty());
    EXPECT_TRUE(peer_.receive(50).empty());
    std::vector<Bytes> got = deliver(withcrc({0x04, 254, 0, 0, 'a', 255, 0, 0, 'b', 0, 0, 0, 'x', 1, 0, 0, 'y'}));
    EXPECT_EQ(got, (std::vector<Bytes>{{'a'}, {'b'}, {'x'}, {'y'}, {'c'}}));
}

// A sender may keep 255 messages outstanding: one far ahead of the next
// expected number must not be taken for an old one and acknowledged,
// which would make the sender drop it for good.
TEST_F(Wire, NumbersFarAheadAreNotAcknowledgedUntilStored) {
    EXPECT_TRUE(deliver(withcrc({0x01, 200, 0x00, 0x00, 'f'})).empty());
    EXPECT_TRUE(deliver(withcrc({0x00, 0x01, 200})).empty());  // still waiting for 200
    engineclock += 1;
    poll();
    EXPECT_TRUE(peer_.receive(50).empty());
    for (int n = 0; n < 200; n++)
        ASSERT_EQ(deliver(withcrc({0x01, uint8_t(n), 0x00, 0x00, uint8_t(n)})), std::vector<Bytes>{{uint8_t(n)}});
    peer_.drain();
    EXPECT_EQ(deliver(withcrc({0x01, 200, 0x00, 0x00, 'f'})), std::vector<Bytes>{{'f'}});
    EXPECT_EQ(peer_.receive(), withcrc({0x00, 0x00, 200}));
    // The sender has everything up to 200 acknowledged (its list starts at
    // 201), so its 101 is new, 156 ahead, though 101 was delivered before.
    EXPECT_TRUE(deliver(withcrc({0x01, 101, 0x00, 0x00, 'n', 0x01, 201})).empty());
    engineclock += 1;
    poll();
    EXPECT_TRUE(peer_.receive(50).empty());
}

TEST_F(Wire, UnacknowledgedListMakesTheReceiverAcknowledgeAgain) {
    deliver(withcrc({0x01, 0x00, 0x00, 0x00, 'a'}));
    EXPECT_EQ(peer_.receive(), withcrc({0x00, 0x00, 0x00}));
    // Our ack was lost; the peer lists 0 as still unacknowledged.
    deliver(withcrc({0x00, 0x01, 0x00}));
    EXPECT_EQ(peer_.receive(), withcrc({0x00, 0x00, 0x00}));
}

TEST_F(Wire, OutOfBandRecordsAndSkippedKinds) {
    // An out-of-band record, a kind-1 record (skipped) and a sequenced one
    // whose high kind bits are set (ignored).
    EXPECT_EQ(deliver(withcrc({0x03, 0, 1, 2, 'o', 'b', 9, 0, 1, 'q', 0, 0, 0xFC, 's'})), std::vector<Bytes>{{'s'}});
    NetAddress from;
    uint8_t buffer[MAXMESSAGE];
    int length = MAXMESSAGE;
    EXPECT_EQ(fetchoobmessage(&from, buffer, &length), 1);
    EXPECT_EQ(Bytes(buffer, buffer + length), (Bytes{'o', 'b'}));
    EXPECT_EQ(ntohs(from.port), peer_.port());
}

TEST_F(Wire, EncodesAnOutOfBandDatagramForAnyAddress) {
    RawPeer stranger;
    NetAddress to;
    ASSERT_EQ(resolvehost(stranger.host().c_str(), &to), 0);
    sendoobpacketto(&to, Bytes{7, 8, 9}.data(), 3);
    EXPECT_EQ(stranger.receive(), withcrc({0x01, 0x00, 0x02, 0x02, 7, 8, 9}));
}

struct HostileCase {
    const char *what;
    Bytes datagram;
    bool fromstranger;
    int errors;
    std::vector<Bytes> delivered;
};

// Five records that fill a datagram of exactly MAXDATAGRAM bytes, and
// what they deliver.
Bytes fullsizedatagram(std::vector<Bytes> *payloads) {
    Bytes contents = {5};
    for (int n = 0; n < 5; n++) {
        int length = n < 4 ? MAXMESSAGE : MAXDATAGRAM - 5 - 4 * (MAXMESSAGE + 3) - 3;
        Bytes payload(size_t(length), uint8_t('a' + n));
        contents.insert(contents.end(), {uint8_t(n), uint8_t(length - 1), 0});
        contents.insert(contents.end(), payload.begin(), payload.end());
        payloads->push_back(payload);
    }
    return withcrc(contents);
}

TEST_F(Wire, HostileDatagramsAreCountedAndDropped) {
    std::vector<Bytes> fullpayloads;
    Bytes full = fullsizedatagram(&fullpayloads);
    EXPECT_EQ(full.size(), size_t(MAXDATAGRAM));
    // Sound up to the buffer's end: what a receiver that cuts would take.
    Bytes oversized = full;
    oversized.insert(oversized.end(), 40, 0x55);
    Bytes good = withcrc({0x01, 0x00, 0x00, 0x00, 'g'});
    Bytes badcrc = good;
    badcrc[0] ^= 1;
    Bytes flipped = good;
    flipped[8] ^= 0x40;
    const HostileCase cases[] = {
        {"five bytes", {1, 2, 3, 4, 5}, false, 1, {}},
        {"empty contents", withcrc({0x00}), false, 1, {}},
        {"wrong crc", badcrc, false, 1, {}},
        {"payload bit flipped", flipped, false, 1, {}},
        {"unknown sender", good, true, 1, {}},
        {"last record one byte short", withcrc({0x02, 0, 0, 0, 'g', 1, 1, 0, 'h'}), false, 1, {{'g'}}},
        {"more records than bytes", withcrc({0x05, 0, 0, 0, 'g'}), false, 1, {{'g'}}},
        {"header cut short", withcrc({0x02, 0, 0, 0, 'g', 1}), false, 1, {{'g'}}},
        {"unack list past the end", withcrc({0x01, 0, 0, 0, 'g', 200, 0x00}), false, 0, {{'g'}}},
        {"ack list of strangers' numbers", withcrc({0x01, 0, 0, 0, 'g', 0, 77, 0xFF, 0xFF}), false, 0, {{'g'}}},
        {"larger than the receive buffer", oversized, false, 1, {}},
        {"exactly the receive buffer", full, false, 0, fullpayloads},
    };
    RawPeer stranger;
    for (const HostileCase &c : cases) {
        SCOPED_TRACE(c.what);
        starttransport(0);
        SetUp();
        int before = netstats().rxerrors;
        std::vector<Bytes> got = deliver(c.datagram, c.fromstranger ? stranger : peer_);
        EXPECT_EQ(netstats().rxerrors - before, c.errors);
        EXPECT_EQ(got, c.delivered);
        EXPECT_EQ(outgoingbacklog(), 0);
        peer_.drain();
    }
}

TEST_F(Wire, TracesADatagramEightBytesALine) {
    NetAddress none{};
    uint8_t bytes[16];
    for (int i = 0; i < 16; i++) bytes[i] = uint8_t(i * 17);
    setnettrace(1);
    testing::internal::CaptureStdout();
    senddatagram(&none, bytes, 9);
    senddatagram(&none, bytes, 16);
    std::string out = testing::internal::GetCapturedStdout();
    setnettrace(0);
    EXPECT_EQ(out,
              "To:     Invalid\nLength: 9\nContents:\n"
              "      0: 00 11 22 33 44 55 66 77 \n"
              "      8: 88 \n\n"
              "To:     Invalid\nLength: 16\nContents:\n"
              "      0: 00 11 22 33 44 55 66 77 \n"
              "      8: 88 99 aa bb cc dd ee ff \n\n");
}

}  // namespace
