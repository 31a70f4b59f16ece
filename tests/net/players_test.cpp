// Host texts, the player chain and addresses.
#include <cstring>

#include "nettesting.h"

namespace {

// Checks how host texts become addresses, how added players are linked into a chain, and how
// messages are taken from several senders. The fixture opens one real transport on loopback for
// each of its tests and closes it afterwards. Tests that exchange packets add the players first,
// then set myplayer, then call awaitplayers.
class Players : public ::testing::Test {
protected:
    void SetUp() override {
        startalone();
        ASSERT_TRUE(networkactive);
    }
    void TearDown() override { stopalone(); }
};

TEST_F(Players, HostTextsAndTheirPorts) {
    netport = 4321;
    struct Case {
        const char *text;
        int result, port;
    } cases[] = {
        {"127.0.0.1:2000", 0, 2000}, {"127.0.0.1:", 0, 4321},    {"127.0.0.1:20x0", 0, 4321},
        {"127.0.0.1", 0, 4321},      {"127.0.0.1:99999", 0, 4321}, {"localhost:7", 0, 7},
        {"", -1, 0},                 {":5", -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        NetAddress a;
        ASSERT_EQ(resolvehost(c.text, &a), c.result);
        if (c.result < 0) continue;
        EXPECT_EQ(a.kind, 1);
        EXPECT_EQ(ntohs(a.port), c.port);
        EXPECT_EQ(a.ipv4, htonl(INADDR_LOOPBACK));
        char text[32];
        EXPECT_EQ(formataddress(&a, text, sizeof text), 0);
        EXPECT_EQ(std::string(text), "127.0.0.1:" + std::to_string(c.port));
    }
}

TEST_F(Players, ChainGrowsInNumberOrderUpToSixteen) {
    EXPECT_EQ(firstplayer, -1);
    for (int p = 0; p < MAXPLAYERS; p++) {
        std::string host = "127.0.0.1:" + std::to_string(3000 + p);
        ASSERT_EQ(addplayerhost(host.c_str()), 0);
        EXPECT_EQ(playercount, p + 1);
    }
    // The chain is full at MAXPLAYERS; a refused host must leave the count as it was.
    EXPECT_EQ(addplayerhost("127.0.0.1:4000"), -1);
    EXPECT_EQ(playercount, MAXPLAYERS);
    int p = firstplayer, n = 0;
    // The chain ends at -1, and n counts its links, so a chain cut short fails the check below.
    for (; p >= 0; p = nextplayer[p], n++) EXPECT_EQ(p, n);
    EXPECT_EQ(n, MAXPLAYERS);
    NetAddress a;
    ASSERT_EQ(resolvehost("127.0.0.1:3005", &a), 0);
    EXPECT_EQ(findpeer(&a), 5);
    ASSERT_EQ(resolvehost("127.0.0.1:4000", &a), 0);
    EXPECT_EQ(findpeer(&a), -1);
}

TEST_F(Players, ThisMachineSendsFromTheAddressTheOthersList) {
    RawPeer other;
    std::vector<int> ports;
    {
        // The inner scope closes this socket again, which frees the port before awaitplayers has
        // to bind it.
        RawPeer spare;  // a free port for this machine, other than the one bound now
        ports.push_back(spare.port());
    }
    ASSERT_EQ(addplayerhost(other.host().c_str()), 0);
    ASSERT_EQ(addplayerhost(("127.0.0.1:" + std::to_string(ports[0])).c_str()), 0);
    myplayer = 1;
    ASSERT_EQ(awaitplayers(), 0);
    EXPECT_EQ(localport(), ports[0]);
    sendpacket(0, Bytes{1}.data(), 1);
    int16_t from;
    uint8_t buffer[MAXMESSAGE];
    // Polls once so that the queued message can leave before the other side is read.
    getpacket(&from, buffer);
    EXPECT_FALSE(other.receive().empty());

    myplayer = 2;  // not one of the players
    EXPECT_EQ(awaitplayers(), -1);
}

TEST(Addresses, CompareAndFormat) {
    NetAddress none{}, other{}, a{}, b{};
    other.kind = 7;
    a.kind = b.kind = 1;
    a.ipv4 = b.ipv4 = htonl(INADDR_LOOPBACK);
    a.port = b.port = htons(5);
    EXPECT_EQ(compareaddress(&none, &none), 0);
    EXPECT_EQ(compareaddress(&none, &a), 1);
    EXPECT_EQ(compareaddress(&a, &b), 0);
    // An address of unknown kind doesn't even equal itself, while two empty ones do.
    EXPECT_EQ(compareaddress(&other, &other), 1);
    b.port = htons(6);
    EXPECT_EQ(compareaddress(&a, &b), 1);
    // Room for three characters and the terminator: cutting the text short is no error, so only
    // the empty address returns -1.
    char text[4];
    EXPECT_EQ(formataddress(&none, text, sizeof text), -1);
    EXPECT_STREQ(text, "Inv");
    EXPECT_EQ(formataddress(&a, text, sizeof text), 0);
    EXPECT_STREQ(text, "127");
}

}  // namespace

namespace {

TEST_F(Players, WaitingMessagesAreTakenFromThePlayersInTurn) {
    RawPeer a, b;
    ASSERT_EQ(addplayerhost(a.host().c_str()), 0);
    ASSERT_EQ(addplayerhost(b.host().c_str()), 0);
    ASSERT_EQ(addplayerhost(("127.0.0.1:" + std::to_string(localport())).c_str()), 0);
    myplayer = 2;
    ASSERT_EQ(awaitplayers(), 0);
    // One datagram with two records, each holding its number, its length less one, a zero and one
    // letter.
    a.send(withcrc({0x02, 0, 0, 0, 'a', 1, 0, 0, 'A'}), localport());
    b.send(withcrc({0x02, 0, 0, 0, 'b', 1, 0, 0, 'B'}), localport());
    // Both datagrams must be waiting before the first getpacket, or the order would depend on
    // arrival.
    usleep(50000);
    std::string order;
    int16_t from;
    uint8_t buffer[MAXMESSAGE];
    for (int i = 0; i < 4; i++)
        if (getpacket(&from, buffer) == 1) order += char(buffer[0]);
    // Taking one sender's messages to the end first would give "aAbB".
    EXPECT_EQ(order, "abAB");
}

}  // namespace
