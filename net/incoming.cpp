// Incoming datagrams: checked, then taken apart record by record into the
// players' incoming streams and the out-of-band queue, and their
// acknowledgement lists applied. Nothing from the wire is trusted.
#include <cstring>

#include "bytereader.h"
#include "net.h"
#include "netstate.h"
#include "platform.h"

using namespace netstate;

namespace {

void takesequenced(int sender, uint8_t m, const uint8_t *payload, int length) {
    Peer &q = net->peers[sender];
    if (q.inlength[m]) {
        q.flags[m] |= FLAGACK;
        trace("processincoming(): Duplicate message %d.\n", m);
    } else if (q.flags[m] & FLAGDELIVERED) {
        // A number behind the next expected one that was never delivered
        // belongs to a sender far ahead: acknowledging it would lose it.
        if (precedes(m, q.inexpected)) q.flags[m] |= FLAGACK;
        trace("processincoming(): Redundant message %d.\n", m);
    } else if (uint8_t(m - q.inexpected) >= RECEIVEWINDOW) {
        // Neither stored nor acknowledged: the sender resends it once the
        // game has taken what comes before it.
        trace("processincoming(): Message %d beyond the receive window.\n", m);
    } else {
        std::memcpy(q.inpayload[m], payload, size_t(length));
        q.inlength[m] = uint16_t(length);
        q.flags[m] |= FLAGACK;
        q.ackpending |= 1;
        trace("processincoming(): Accepted message %d into queue.\n", m);
    }
}

void takeoob(const NetAddress *from, const uint8_t *payload, int length) {
    if ((net->ingresshead + 1) % OOBSLOTS == net->ingresstail) {
        trace("processincoming(): OOB ingress queue full.\n");
        return;
    }
    OobEntry &e = net->ingress[net->ingresshead];
    std::memcpy(e.payload, payload, size_t(length));
    e.length = uint16_t(length);
    e.from = *from;
    net->ingresshead = uint8_t((net->ingresshead + 1) % OOBSLOTS);
    trace("processincoming(): Accepted OOB message into queue.\n");
}

// Calls take(n) for every number of an encoded number list.
template <class Take>
void decodelist(const uint8_t *list, int length, Take take) {
    if (length <= 0) return;
    uint8_t s = list[0];
    take(s, true);
    for (int j = 0; j + 1 < length; j++)
        for (int b = 0; b < 8; b++)
            if (list[1 + j] & (1 << b)) take(uint8_t(s + 1 + 8 * j + b), false);
}

struct AckSection {
    const uint8_t *unacks = nullptr, *acks = nullptr;
    int unacklength = 0, declaredunacks = 0, acklength = 0;
};

AckSection readacksection(ByteReader &reader) {
    AckSection a;
    uint8_t declared = 0;
    reader.u8(declared);
    a.declaredunacks = declared;
    // A list that claims more bytes than arrived is cut to what is there.
    a.unacklength = declared <= reader.remaining() ? declared : int(reader.remaining());
    a.unacks = reader.view(size_t(a.unacklength));
    a.acklength = uint8_t(reader.remaining());
    a.acks = reader.view(size_t(a.acklength));
    return a;
}

// The first number of the unacknowledged list is the oldest the sender
// still waits for: marks of numbers it has moved past are forgotten, so
// that its next message under such a number counts as new.
void forgetpassed(Peer &q, const AckSection &a) {
    if (a.unacklength <= 0) return;
    uint8_t oldest = a.unacks[0];
    uint8_t kept = precedes(q.inexpected, oldest) ? 0 : uint8_t(q.inexpected - oldest);
    for (int n = 0; n < SEQSLOTS; n++)
        if (uint8_t(n - oldest) >= kept) q.flags[n] &= uint8_t(~FLAGDELIVERED);
}

void takeacksection(int sender, const AckSection &a) {
    Peer &q = net->peers[sender];
    trace("processincoming(): Unack list length %db, ack list length %db.\n", a.declaredunacks, a.acklength);
    const uint8_t *unacks = a.unacks, *acks = a.acks;
    int ulength = a.unacklength, alength = a.acklength;

    decodelist(unacks, ulength, [&](uint8_t n, bool first) {
        if ((q.flags[n] & FLAGDELIVERED) || q.inlength[n]) {
            trace("processincoming(): Acking msg %d\n", n);
            q.flags[n] |= FLAGACK;
            if (first) q.ackpending |= 1;
        }
    });
    decodelist(acks, alength, [&](uint8_t n, bool) {
        if (uint8_t(n - q.outtail) >= uint8_t(q.outhead - q.outtail)) return;  // not outstanding
        trace("processincoming(): Got ack for msg %d\n", n);
        if ((q.flags[n] & FLAGSENT) && q.outlength[n]) {
            int32_t elapsed = int32_t(uint32_t(engineclock) - uint32_t(q.firstsent[n]));
            if ((q.flags[n] & FLAGRESENT) && elapsed > resendage(q)) elapsed = resendage(q);
            noteroundtrip(q, elapsed);
            resendpassedover(q, n);
        }
        q.outlength[n] = 0;
        if (n == q.outtail)
            while (q.outtail != q.outhead && !q.outlength[q.outtail]) q.outtail++;
    });
}

}  // namespace

bool netstate::processincoming() {
    uint8_t datagram[MAXDATAGRAM];
    NetAddress from;
    int length = MAXDATAGRAM;
    if (receivedatagram(&from, datagram, &length) < 1) return false;
    handledatagram(&from, datagram, length);
    return true;
}

void handledatagram(const NetAddress *from, const uint8_t *bytes, int length) {
    if (!from || !bytes || length < 0) return;
    trace("processincoming(): Received %d bytes\n", length);
    if (length <= 5) {
        trace("processincoming(): Packet was incomplete\n");
        countup(net->stats.rxerrors);
        return;
    }
    ByteReader reader(bytes, size_t(length));
    uint32_t crc = 0;
    reader.u32(crc);
    size_t covered = reader.remaining();
    const uint8_t *contents = reader.view(covered);
    if (!contents || packetcrc(contents, covered) != crc) {
        trace("processincoming(): Packet was corrupt\n");
        countup(net->stats.rxerrors);
        return;
    }
    int sender = findpeer(from);
    if (sender < 0) {
        char text[64];
        formataddress(from, text, sizeof text);
        trace("processincoming(): Host %s\n", text);
        trace("processincoming(): Dropping datagram from a host not in the game.\n");
        countup(net->stats.rxerrors);
        return;
    }
    trace("processincoming(): Peer %d\n", sender);
    net->peers[sender].lastheard = nowmilliseconds();

    // The acknowledgement section follows the records; its first list is
    // needed before them (forgetpassed).
    ByteReader records(bytes, size_t(length));
    records.seek(5);
    bool complete = true;
    for (int k = 0; k < bytes[4] && complete; k++) {
        uint8_t header[3] = {};
        complete = records.bytes(header, 3) && records.skip(size_t(header[1]) + 1);
    }
    AckSection acks;
    if (complete && records.remaining() > 0) {
        acks = readacksection(records);
        forgetpassed(net->peers[sender], acks);
    }

    reader.seek(4);
    uint8_t count = 0;
    reader.u8(count);
    for (int k = 0; k < count; k++) {
        uint8_t number = 0, lengthless1 = 0, kind = 0;
        reader.u8(number);
        reader.u8(lengthless1);
        reader.u8(kind);
        int payloadlength = lengthless1 + 1;
        const uint8_t *payload = reader.view(size_t(payloadlength));
        if (!payload) {
            // What came before is kept; where the acknowledgement section
            // would start is unknown, so it is not read.
            trace("processincoming(): Packet is malformed.\n");
            countup(net->stats.rxerrors);
            return;
        }
        switch (kind & 3) {
        case 0: takesequenced(sender, number, payload, payloadlength); break;
        case 2: takeoob(from, payload, payloadlength); break;
        default: break;
        }
    }
    if (reader.remaining() == 0) return;
    takeacksection(sender, acks);
}
