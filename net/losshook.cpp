// Test hook: with TESSEL_NETLOSS=PERCENT,SEED a seeded share of outgoing
// datagrams is dropped, sent twice or held back behind the next one, so
// that resending, duplicate handling and reordering are exercised on a
// quiet loopback. Off unless the variable is set.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net.h"
#include "netstate.h"

using namespace netstate;

namespace {

struct HeldDatagram {
    bool present;
    NetAddress to;
    uint8_t bytes[MAXDATAGRAM];
    int length;
};

int losspercent = 0;
uint32_t lossstate = 1;
HeldDatagram held;

uint32_t roll() {
    // xorshift32: any fair, reproducible source will do.
    lossstate ^= lossstate << 13;
    lossstate ^= lossstate >> 17;
    lossstate ^= lossstate << 5;
    return lossstate;
}

}  // namespace

void netstate::startlosshook() {
    losspercent = 0;
    held.present = false;
    const char *setting = std::getenv("TESSEL_NETLOSS");
    if (!setting || !*setting) return;
    char *end = nullptr;
    long percent = std::strtol(setting, &end, 10);
    unsigned long seed = 1;
    if (end && *end == ',') seed = std::strtoul(end + 1, nullptr, 10);
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    losspercent = int(percent);
    lossstate = uint32_t(seed) ? uint32_t(seed) : 1;
    std::printf("Datagram loss hook: %d%% dropped, duplicated or reordered (seed %lu)\n", losspercent, seed);
}

void netstate::losshooksend(const NetAddress *address, const uint8_t *bytes, int length) {
    if (losspercent == 0 || int(roll() % 100) >= losspercent) {
        rawsend(address, bytes, length);
        losshookrelease();
        return;
    }
    switch (roll() % 3) {
    case 0:
        trace("losshook: dropped\n");
        break;
    case 1:
        trace("losshook: duplicated\n");
        rawsend(address, bytes, length);
        rawsend(address, bytes, length);
        break;
    default:
        trace("losshook: held back\n");
        losshookrelease();
        if (length > MAXDATAGRAM) length = MAXDATAGRAM;
        held.present = true;
        held.to = *address;
        std::memcpy(held.bytes, bytes, size_t(length));
        held.length = length;
        break;
    }
}

void netstate::losshookrelease() {
    if (!held.present) return;
    held.present = false;
    rawsend(&held.to, held.bytes, held.length);
}
