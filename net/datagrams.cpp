// Single datagrams on the socket, their standard-output traces, and the
// statistics.
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

#include "net.h"
#include "netstate.h"

using namespace netstate;

namespace {

void tracebytes(const uint8_t *bytes, int length) {
    if (!tracing()) return;
    for (int i = 0; i < length; i++) {
        if (i % 8 == 0) trace("   %4x: ", i);
        trace("%02x ", bytes[i]);
        if (i % 8 == 7) trace("\n");
    }
    // A full row has already ended its own line, so only a partial one is closed here: 10 bytes
    // need it, 16 do not.
    if (length % 8 != 0) trace("\n");
    trace("\n");
}

}  // namespace

void netstate::rawsend(const NetAddress *address, const uint8_t *bytes, int length) {
    if (!net->socketopen) return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // Port and address are kept in network byte order throughout, so both are copied without
    // conversion.
    to.sin_port = address->port;
    to.sin_addr.s_addr = address->ipv4;
    ssize_t sent = sendto(net->socketfd, bytes, size_t(length), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    // A failure is only counted, and the caller is not told. A sequenced message stays in its slot
    // until acknowledged and is resent by age; an out-of-band record has already left its queue.
    if (sent < 0) {
        trace("sendto() error %d\n", errno);
        countup(net->stats.txerrors);
        return;
    }
    trace("sendto() returned %d\n", int(sent));
    // Counting here, behind the loss hook, means a datagram the hook drops is not counted and one
    // it duplicates counts twice.
    countup(net->stats.txbytes, int32_t(sent));
    countup(net->stats.txpackets);
}

void senddatagram(const NetAddress *address, const uint8_t *bytes, int length) {
    if (!address || !bytes || length < 0) return;
    if (tracing()) {
        char text[64];
        formataddress(address, text, sizeof text);
        trace("To:     %s\nLength: %d\nContents:\n", text, length);
        tracebytes(bytes, length);
    }
    // Only IPv4 addresses (kind 1) reach the socket; a datagram for any other kind is traced and
    // then discarded.
    if (address->kind == 1) losshooksend(address, bytes, length);
}

// On entry *length is the buffer's capacity, on return the datagram's size or 0. The call does not
// block, and a result of 0 covers an empty socket, a receive error, an empty datagram and one too
// large for the buffer.
int receivedatagram(NetAddress *address, uint8_t *buffer, int *length) {
    if (!address || !buffer || !length || *length <= 0 || !net->socketopen) {
        if (length) *length = 0;
        return 0;
    }
    sockaddr_in from{};
    socklen_t size = sizeof from;
    // MSG_TRUNC answers a datagram's whole length even when it did not fit.
    ssize_t count = recvfrom(net->socketfd, buffer, size_t(*length), MSG_DONTWAIT | MSG_TRUNC,
                             reinterpret_cast<sockaddr *>(&from), &size);
    // A source that is not IPv4 leaves kind at 0, which formataddress prints as "Invalid".
    std::memset(address, 0, sizeof *address);
    if (size >= sizeof(sockaddr_in) && from.sin_family == AF_INET) {
        address->kind = 1;
        address->family = 2;
        address->port = from.sin_port;
        address->ipv4 = from.sin_addr.s_addr;
    }
    // With nothing waiting, recvfrom answers -1, so this test has to come before the counters or
    // they would run backwards.
    if (count <= 0) {
        *length = 0;
        return 0;
    }
    // The whole length is counted even for a datagram dropped below: 3000 bytes arriving for a
    // 2000-byte buffer add 3000 to rxbytes, 1 to rxpackets and 1 to rxerrors.
    countup(net->stats.rxbytes, int32_t(count));
    countup(net->stats.rxpackets);
    if (count > *length) {
        // A cut datagram would still be taken apart up to the cut.
        trace("receivedatagram(): A datagram of %d bytes does not fit %d; dropped.\n", int(count), *length);
        countup(net->stats.rxerrors);
        *length = 0;
        return 0;
    }
    *length = int(count);
    if (tracing()) {
        char text[64];
        formataddress(address, text, sizeof text);
        trace("From:   %s\nLength: %d\nContents:\n", text, int(count));
        tracebytes(buffer, int(count));
    }
    return int(count);
}

NetStats netstats() { return net->stats; }

void printnetstats() {
    trace("Networking statistics summary\n");
    if (networkactive) {
        forchain([&](int p) {
            char text[64];
            formataddress(&net->peers[p].address, text, sizeof text);
            trace("Player %d: %s\n", p, text);
        });
    }
    const NetStats &s = net->stats;
    trace("TX Bytes/Packets/Errors:  %d/%d/%d\nRX Bytes/Packets/Errors:  %d/%d/%d\n", s.txbytes, s.txpackets,
          s.txerrors, s.rxbytes, s.rxpackets, s.rxerrors);
}

// Does nothing when the variable is unset or empty. Otherwise the file is replaced, with one name
// and value per line.
void writenetstatsfile() {
    const char *path = std::getenv("TESSEL_NETSTATS");
    if (!path || !*path) return;
    std::FILE *file = std::fopen(path, "w");
    if (!file) {
        std::fprintf(stderr, "warning: cannot write the network statistics to %s\n", path);
        return;
    }
    const NetStats &s = net->stats;
    std::fprintf(file, "txbytes %d\ntxpackets %d\ntxerrors %d\nrxbytes %d\nrxpackets %d\nrxerrors %d\nresends %d\n",
                 s.txbytes, s.txpackets, s.txerrors, s.rxbytes, s.rxpackets, s.rxerrors, s.resends);
    std::fclose(file);
}
