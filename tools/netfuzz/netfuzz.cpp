// Feeds arbitrary bytes to the datagram parser and to the game-message
// decoders, as if they came from a player or from a stranger, with
// messages of our own outstanding so that acknowledgement lists have
// something to act on.
//
// Input: one control byte, then the bytes. Control bits 2-3 choose:
//   0  a datagram; bit 0 makes its CRC field right, so the fuzzer gets past
//      it; bit 1 sends it from a host outside the game;
//   4  a game message to the decoders alone, for a chain of 1 + (bits 4-7)
//      players;
//   8  a game message from the master, wrapped in a good datagram and taken
//      by the game as it plays.
#include <arpa/inet.h>

#include <cstdint>
#include <cstring>

#include "game.h"
#include "game/protocol.h"
#include "net.h"
#include "platform.h"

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
    myplayer = 1;
    resetgamestate();
    resetnetgame();
}

void fuzzdatagram(uint8_t control, const uint8_t *data, int length) {
    uint8_t datagram[MAXDATAGRAM];
    std::memcpy(datagram, data, size_t(length));
    if ((control & 1) && length >= 4) {
        uint32_t crc = packetcrc(datagram + 4, size_t(length - 4));
        for (int i = 0; i < 4; i++) datagram[i] = uint8_t(crc >> (8 * i));
    }
    uint8_t payload[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    if (outgoingbacklog() < SENDWINDOW / 2) sendpacket(0, payload, 1 + control % 8);
    NetAddress from = addressof((control & 2) ? 9 : uint16_t(1 + (control >> 6)));
    handledatagram(&from, datagram, length);
    int16_t player;
    uint8_t buffer[MAXMESSAGE];
    while (getpacket(&player, buffer) > 0) {
    }
    NetAddress oob;
    int capacity = MAXMESSAGE;
    while (fetchoobmessage(&oob, buffer, &capacity) != 0) capacity = MAXMESSAGE;
}

void fuzzdecoders(uint8_t control, const uint8_t *data, int length) {
    int16_t savedfirst = firstplayer, savedcount = playercount, savednext[MAXPLAYERS];
    std::memcpy(savednext, nextplayer, sizeof savednext);
    int players = 1 + (control >> 4);
    firstplayer = 0;
    for (int p = 0; p < players; p++) nextplayer[p] = int16_t(p + 1 < players ? p + 1 : -1);
    playercount = int16_t(players);
    PlayerInput latest[MAXPLAYERS] = {};
    uint8_t seeds[MAXMESSAGE];
    int count = 0;
    decodetick(data, length, latest, seeds, &count);
    PlayerInput one{};
    applyinputchanges(data, length, &one);
    firstplayer = savedfirst;
    playercount = savedcount;
    std::memcpy(nextplayer, savednext, sizeof savednext);
}

void fuzzgame(const uint8_t *data, int length) {
    static uint8_t number = 0;
    if (length < 1 || length > MAXMESSAGE) return;
    uint8_t datagram[MAXDATAGRAM] = {};
    datagram[4] = 1;
    datagram[5] = number++;
    datagram[6] = uint8_t(length - 1);
    std::memcpy(datagram + 8, data, size_t(length));
    uint32_t crc = packetcrc(datagram + 4, size_t(length + 4));
    for (int i = 0; i < 4; i++) datagram[i] = uint8_t(crc >> (8 * i));
    NetAddress from = addressof(1);
    handledatagram(&from, datagram, length + 8);
    receivemessages();
    keydown[ESCAPEKEY] = 0;
    if (((queuehead[0] - queuetail) & (INPUTQUEUESIZE - 1)) > 200) queuetail = queuehead[0];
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
    int length = int(size - 1);
    switch (control & 12) {
    case 0: fuzzdatagram(control, data + 1, length); break;
    case 4: fuzzdecoders(control, data + 1, length); break;
    case 8: fuzzgame(data + 1, length); break;
    default: break;
    }
    return 0;
}
