// Feeds arbitrary bytes to the datagram parser, as if they came from a
// player or from a stranger, with messages of our own outstanding so that
// acknowledgement lists have something to act on.
//
// Input: one control byte, then the datagram. Control bit 0: the CRC field
// is made right, so the fuzzer gets past it; bit 1: the datagram comes
// from a host outside the game.
#include <arpa/inet.h>

#include <cstdint>
#include <cstring>

#include "net.h"

namespace {

NetAddress addressof(uint16_t port) {
    NetAddress a{};
    a.kind = 1;
    a.family = 2;
    a.port = htons(port);
    a.ipv4 = htonl(INADDR_LOOPBACK);
    return a;
}

void setup() {
    setnettrace(0);
    netport = 0;
    starttransport(1);
    addplayerhost("127.0.0.1:1");
    addplayerhost("127.0.0.1:2");
    addplayerhost("127.0.0.1:3");
    myplayer = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = false;
    if (!ready) {
        setup();
        ready = true;
    }
    if (size < 1 || size > MAXDATAGRAM + 1) return 0;
    uint8_t control = data[0];
    uint8_t datagram[MAXDATAGRAM];
    int length = int(size - 1);
    std::memcpy(datagram, data + 1, size_t(length));
    if ((control & 1) && length >= 4) {
        uint32_t crc = packetcrc(datagram + 4, size_t(length - 4));
        for (int i = 0; i < 4; i++) datagram[i] = uint8_t(crc >> (8 * i));
    }
    uint8_t payload[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    if (outgoingbacklog() < SENDWINDOW / 2) sendpacket(1, payload, 1 + control % 8);
    NetAddress from = addressof((control & 2) ? 9 : uint16_t(2 + (control >> 7)));
    handledatagram(&from, datagram, length);

    int16_t player;
    uint8_t buffer[MAXMESSAGE];
    while (getpacket(&player, buffer) > 0) {
    }
    NetAddress oob;
    int capacity = MAXMESSAGE;
    while (fetchoobmessage(&oob, buffer, &capacity) != 0) capacity = MAXMESSAGE;
    return 0;
}
