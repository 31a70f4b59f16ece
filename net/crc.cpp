// CRC-32 of ISO-HDLC / IEEE 802.3 over a datagram's contents.
#include "net.h"
#include "netstate.h"

namespace {
uint32_t crctable[256];
bool crcready = false;
}

void makecrctable() {
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t r = i;
        // Bits leave at the low end, so the polynomial is in its reflected form; entry 1 ends as
        // 0x77073096.
        for (int bit = 0; bit < 8; bit++) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        crctable[i] = r;
    }
    crcready = true;
}

uint32_t packetcrc(const uint8_t *bytes, size_t length) {
    if (!crcready) makecrctable();
    uint32_t r = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; i++) r = crctable[(r ^ bytes[i]) & 255] ^ (r >> 8);
    return ~r;
}

void netstate::sealdatagram(uint8_t *datagram, int length) {
    // The field cannot cover itself, so summing starts behind it. A length below 4 would wrap to a
    // huge size.
    uint32_t crc = packetcrc(datagram + 4, size_t(length - 4));
    for (int i = 0; i < 4; i++) datagram[i] = uint8_t(crc >> (8 * i));
}
