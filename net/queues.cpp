// The upper half of the transport: numbered message streams per player,
// acknowledgement lists, resending, and out-of-band messages.
#include <cstring>
#include <ctime>
#include <poll.h>

#include "bytereader.h"
#include "net.h"
#include "netstate.h"
#include "platform.h"

using namespace netstate;

namespace {

// a precedes b when the 8-bit difference, read as a signed byte, is negative.
bool precedes(uint8_t a, uint8_t b) { return int8_t(uint8_t(a - b)) < 0; }

int following(int p) {
    int n = nextplayer[p];
    return n >= 0 && n < MAXPLAYERS ? n : firstplayer;
}

template <class Visit>
void forchain(Visit visit) {
    int steps = 0;
    for (int p = firstplayer; p >= 0 && p < MAXPLAYERS && steps < MAXPLAYERS; p = nextplayer[p], steps++)
        visit(p);
}

// ---- Queueing ----------------------------------------------------------

void queuesequenced(int player, const uint8_t *payload, int length) {
    Peer &q = net->peers[player];
    if (uint8_t(q.outhead - q.outtail) >= SENDWINDOW) {
        trace("sendpacket(): Queue full for peer %d.\n", player);
        return;
    }
    uint8_t n = q.outhead;
    uint8_t *record = q.outrecord[n];
    record[0] = n;
    record[1] = uint8_t(length - 1);
    record[2] = 0;
    std::memcpy(record + 3, payload, size_t(length));
    q.outlength[n] = uint16_t(length + 3);
    q.age[n] = 0;
    q.flags[n] |= FLAGSEND;
    trace("sendpacket(): Queued %d bytes to peer %d\n", length, player);
    q.outhead++;
}

void queueoob(int player, const uint8_t *payload, int length) {
    Peer &q = net->peers[player];
    if ((q.oobhead + 1) % OOBSLOTS == q.oobtail) {
        trace("sendoobpacket(): Queue full for peer %d.\n", player);
        return;
    }
    uint8_t *record = q.oobrecord[q.oobhead];
    record[0] = 0;
    record[1] = uint8_t(length - 1);
    record[2] = 2;
    std::memcpy(record + 3, payload, size_t(length));
    q.ooblength[q.oobhead] = uint16_t(length + 3);
    q.oobhead = uint8_t((q.oobhead + 1) % OOBSLOTS);
    trace("sendoobpacket(): Queued %d OOB bytes to peer %d\n", length, player);
}

// ---- Outgoing ----------------------------------------------------------

void agemessages() {
    int32_t d = int32_t(uint32_t(engineclock) - uint32_t(net->ageingreference));
    net->ageingreference = engineclock;
    if (d <= 0) return;  // the game may set the clock back
    trace("agemessages(): Time moved %d tics (now %d)\n", d, engineclock);
    forchain([&](int p) {
        Peer &q = net->peers[p];
        for (uint8_t n = q.outtail; n != q.outhead; n++) {
            if (!q.outlength[n]) continue;
            int32_t a = d > 255 ? 255 + 1 : q.age[n] + d;
            q.age[n] = uint8_t(a > 255 ? 255 : a);
            if (a > 2) q.flags[n] |= FLAGSEND;
        }
    });
}

// Writes both number lists of the acknowledgement section at pos and
// notes in acked the range of numbers acknowledged. Answers the new
// position, or -1 when the section does not fit.
int writeacklists(Peer &q, uint8_t *datagram, int pos, int acked[2]) {
    int pending = uint8_t(q.outhead - q.outtail);
    int unacklength = pending ? ((pending + 6) >> 3) + 1 : 0;
    int lo = -1, hi = -1;
    for (int i = 0; i < SEQSLOTS; i++) {
        if (!(q.flags[i] & FLAGACK)) continue;
        if (lo < 0) lo = i;
        hi = i;
    }
    int acklength = lo < 0 ? 0 : ((hi - lo + 7) >> 3) + 1;
    if (unacklength == 0 && acklength == 0) return pos;
    if (pos + unacklength + acklength + 1 > MAXDATAGRAM) {
        trace("processoutgoing(): Packet full adding ack lists.\n");
        return -1;
    }
    datagram[pos++] = uint8_t(unacklength);
    uint8_t *list = datagram + pos;
    int ordinal = 0;
    uint8_t first = 0;
    for (uint8_t n = q.outtail; n != q.outhead; n++) {
        if (!q.outlength[n]) continue;
        if (ordinal == 0) {
            first = n;
            list[0] = n;
            trace("processoutgoing(): Added unacks: %02x", n);
        } else {
            int offset = uint8_t(n - first - 1);
            list[1 + offset / 8] |= uint8_t(1 << (offset % 8));
            trace(" %02x", ordinal);
        }
        ordinal++;
    }
    if (ordinal) trace("\n");
    pos += unacklength;
    if (acklength) {
        list = datagram + pos;
        list[0] = uint8_t(lo);
        acked[0] = lo;
        acked[1] = hi;
        trace("processoutgoing(): Added acks: %02x", lo);
        ordinal = 1;
        for (int n = lo + 1; n <= hi; n++) {
            if (!(q.flags[n] & FLAGACK)) continue;
            int offset = n - lo - 1;
            list[1 + offset / 8] |= uint8_t(1 << (offset % 8));
            trace(" %02x", ordinal++);
        }
        trace("\n");
        pos += acklength;
    }
    return pos;
}

void processoutgoing() {
    int32_t noted = net->ageingreference;
    agemessages();
    bool clockmoved = net->ageingreference != noted;

    forchain([&](int p) {
        Peer &q = net->peers[p];
        bool messagesdone = false, oobdone = false, acksdone = false;
        uint8_t n = q.outtail;
        int acked[2] = {-1, -1};
        for (;;) {
            uint8_t datagram[MAXDATAGRAM] = {};
            int pos = 5, count = 0;
            bool continuing = false;
            if (!messagesdone) {
                for (; n != q.outhead; n++) {
                    int length = q.outlength[n];
                    if (!length || !(q.flags[n] & FLAGSEND)) continue;
                    if (pos + length > MAXDATAGRAM || count == 255) {
                        trace("processoutgoing(): Packet full adding messages.\n");
                        continuing = true;
                        break;
                    }
                    std::memcpy(datagram + pos, q.outrecord[n], size_t(length));
                    pos += length;
                    count++;
                    q.age[n] = 0;
                    q.flags[n] &= uint8_t(~FLAGSEND);
                    trace("processoutgoing(): Added %d seqbytes to packet (msg %d)\n", length, n);
                }
                messagesdone = !continuing;
            }
            if (!continuing && !oobdone) {
                while (q.oobtail != q.oobhead) {
                    int length = q.ooblength[q.oobtail];
                    if (pos + length > MAXDATAGRAM || count == 255) {
                        trace("processoutgoing(): Packet full adding OOB messages.\n");
                        continuing = true;
                        break;
                    }
                    std::memcpy(datagram + pos, q.oobrecord[q.oobtail], size_t(length));
                    pos += length;
                    count++;
                    trace("processoutgoing(): Added %d oobbytes to packet\n", length);
                    q.oobtail = uint8_t((q.oobtail + 1) % OOBSLOTS);
                }
                oobdone = !continuing;
            }
            if (!continuing && !acksdone) {
                int after = writeacklists(q, datagram, pos, acked);
                if (after < 0) {
                    continuing = true;
                } else {
                    pos = after;
                    acksdone = true;
                }
            }
            bool sent = false;
            if (pos > 5 && (count > 0 || clockmoved || (q.ackpending & 1))) {
                datagram[4] = uint8_t(count);
                uint32_t crc = packetcrc(datagram + 4, size_t(pos - 4));
                for (int i = 0; i < 4; i++) datagram[i] = uint8_t(crc >> (8 * i));
                senddatagram(&q.address, datagram, pos);
                sent = true;
                // Numbers count as acknowledged only once a datagram listing
                // them has left; otherwise a re-acknowledgement would vanish.
                for (int a = acked[0]; a >= 0 && a <= acked[1]; a++) q.flags[a] &= uint8_t(~FLAGACK);
                acked[0] = acked[1] = -1;
            }
            if (continuing && sent) continue;
            if (sent) q.ackpending &= uint8_t(~1);
            break;
        }
    });
}

// ---- Incoming ----------------------------------------------------------

void takesequenced(int sender, uint8_t m, const uint8_t *payload, int length) {
    Peer &q = net->peers[sender];
    if (q.inlength[m]) {
        q.flags[m] |= FLAGACK;
        trace("processincoming(): Duplicate message %d.\n", m);
    } else if (precedes(m, q.inexpected)) {
        q.flags[m] |= FLAGACK;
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

void takeacksection(int sender, ByteReader &reader) {
    Peer &q = net->peers[sender];
    uint8_t unacklength = 0;
    reader.u8(unacklength);
    // A list that claims more bytes than arrived is cut to what is there.
    int ulength = unacklength <= reader.remaining() ? unacklength : int(reader.remaining());
    const uint8_t *unacks = reader.view(size_t(ulength));
    int alength = uint8_t(reader.remaining());
    const uint8_t *acks = reader.view(size_t(alength));
    trace("processincoming(): Unack list length %db, ack list length %db.\n", unacklength, alength);

    decodelist(unacks, ulength, [&](uint8_t n, bool first) {
        if (precedes(n, q.inexpected) || q.inlength[n]) {
            trace("processincoming(): Acking msg %d\n", n);
            q.flags[n] |= FLAGACK;
            if (first) q.ackpending |= 1;
        }
    });
    decodelist(acks, alength, [&](uint8_t n, bool) {
        if (uint8_t(n - q.outtail) >= uint8_t(q.outhead - q.outtail)) return;  // not outstanding
        trace("processincoming(): Got ack for msg %d\n", n);
        q.outlength[n] = 0;
        if (n == q.outtail)
            while (q.outtail != q.outhead && !q.outlength[q.outtail]) q.outtail++;
    });
}

bool processincoming() {
    uint8_t datagram[MAXDATAGRAM];
    NetAddress from;
    int length = MAXDATAGRAM;
    if (receivedatagram(&from, datagram, &length) < 1) return false;
    handledatagram(&from, datagram, length);
    return true;
}

}  // namespace

void handledatagram(const NetAddress *from, const uint8_t *bytes, int length) {
    if (!from || !bytes || length < 0) return;
    trace("processincoming(): Received %d bytes\n", length);
    if (length <= 5) {
        trace("processincoming(): Packet was incomplete\n");
        net->stats.rxerrors++;
        return;
    }
    ByteReader reader(bytes, size_t(length));
    uint32_t crc = 0;
    reader.u32(crc);
    size_t covered = reader.remaining();
    const uint8_t *contents = reader.view(covered);
    if (!contents || packetcrc(contents, covered) != crc) {
        trace("processincoming(): Packet was corrupt\n");
        net->stats.rxerrors++;
        return;
    }
    int sender = findpeer(from);
    if (sender < 0) {
        char text[64];
        formataddress(from, text, sizeof text);
        trace("processincoming(): Host %s\n", text);
        trace("processincoming(): Dropping datagram from a host not in the game.\n");
        net->stats.rxerrors++;
        return;
    }
    trace("processincoming(): Peer %d\n", sender);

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
            net->stats.rxerrors++;
            return;
        }
        switch (kind & 3) {
        case 0: takesequenced(sender, number, payload, payloadlength); break;
        case 2: takeoob(from, payload, payloadlength); break;
        default: break;
        }
    }
    if (reader.remaining() == 0) return;
    takeacksection(sender, reader);
}

void netstate::resetqueues() {
    net->ingresstail = net->ingresshead = 0;
    net->receivecursor = 0;
    for (int p = 0; p < MAXPLAYERS; p++) resetpeer(p);
}

void resetpeer(int player) {
    if (player < 0 || player >= MAXPLAYERS) return;
    std::memset(&net->peers[player], 0, sizeof net->peers[player]);
    trace("Zeroed peer %d\n", player);
}

void sendpacket(int player, const uint8_t *payload, int length) {
    if (!networkactive || length < 1 || length > MAXMESSAGE || !payload) return;
    if (player < 0) {
        trace("sendpacket(): Broadcasting...\n");
        forchain([&](int p) {
            if (p != myplayer) queuesequenced(p, payload, length);
        });
    } else if (inchain(player)) {
        queuesequenced(player, payload, length);
    }
}

void sendoobpacket(int player, const uint8_t *payload, int length) {
    if (!networkactive || length < 1 || length > MAXMESSAGE || !payload) return;
    if (player < 0) {
        trace("sendoobpacket(): Broadcasting...\n");
        forchain([&](int p) {
            if (p != myplayer) queueoob(p, payload, length);
        });
    } else if (player < MAXPLAYERS) {
        queueoob(player, payload, length);
    }
}

void sendoobpacketto(const NetAddress *address, const uint8_t *payload, int length) {
    if (!networkactive || length < 1 || length > MAXMESSAGE || !payload || !address) return;
    uint8_t datagram[MAXDATAGRAM] = {};
    datagram[4] = 1;
    datagram[5] = 0;
    datagram[6] = uint8_t(length - 1);
    datagram[7] = 2;
    std::memcpy(datagram + 8, payload, size_t(length));
    int total = 8 + length;
    uint32_t crc = packetcrc(datagram + 4, size_t(total - 4));
    for (int i = 0; i < 4; i++) datagram[i] = uint8_t(crc >> (8 * i));
    if (tracing()) {
        char text[64];
        formataddress(address, text, sizeof text);
        trace("sendoobpacketto(): Sending %d bytes to %s\n", length, text);
    }
    senddatagram(address, datagram, total);
}

int getpacket(int16_t *player, uint8_t *buffer) {
    if (!networkactive || !player || !buffer) return 0;
    processincoming();
    int length = 0;
    int p = inchain(net->receivecursor) ? net->receivecursor : firstplayer;
    for (int visit = 0; visit < playercount && visit < MAXPLAYERS && p >= 0; visit++) {
        Peer &q = net->peers[p];
        trace("getpacket(): Peer %d, we expect msg %d, need ack for msg %d\n", p, q.inexpected, q.outtail);
        trace("getpacket(): msg %d length is %d\n", q.inexpected, q.inlength[q.inexpected]);
        int waiting = q.inlength[q.inexpected];
        if (waiting) {
            *player = int16_t(p);
            std::memcpy(buffer, q.inpayload[q.inexpected], size_t(waiting));
            q.inlength[q.inexpected] = 0;
            trace("getpacket(): Dequeued %d byte message (%d).\n", waiting, q.inexpected);
            q.inexpected++;
            length = waiting;
            p = following(p);
            break;
        }
        p = following(p);
    }
    net->receivecursor = int16_t(p);
    processoutgoing();
    return length;
}

int fetchoobmessage(NetAddress *address, uint8_t *buffer, int *length) {
    if (!networkactive) return 0;
    processincoming();
    int result;
    if (!address || !buffer || !length) {
        result = -2;
    } else if (net->ingresstail == net->ingresshead) {
        result = 0;
    } else {
        OobEntry &e = net->ingress[net->ingresstail];
        if (e.length > *length) {
            result = -1;
        } else {
            *address = e.from;
            std::memcpy(buffer, e.payload, e.length);
            *length = e.length;
            result = 1;
        }
        net->ingresstail = uint8_t((net->ingresstail + 1) % OOBSLOTS);
        if (tracing()) {
            char text[64];
            formataddress(address, text, sizeof text);
            trace("fetchoobmessage(): Dequeued %d byte message from %s.\n", *length, text);
        }
    }
    processoutgoing();
    return result;
}

void announceleave() {
    if (!networkactive) return;
    forchain([&](int p) {
        if (p == myplayer) return;
        uint8_t message[2] = {255, uint8_t(myplayer)};
        sendpacket(p, message, 2);
    });
}

void transportidle() {}

int outgoingbacklog() {
    if (!networkactive) return 0;
    int most = 0;
    forchain([&](int p) {
        if (p == myplayer) return;
        int waiting = uint8_t(net->peers[p].outhead - net->peers[p].outtail);
        if (waiting > most) most = waiting;
    });
    return most;
}

namespace {
int64_t nowmilliseconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}
}  // namespace

// Without this, a message queued just before the socket closes (the leave
// message at shut-down) would never leave the machine.
void netstate::flushoutgoing(int milliseconds) {
    if (!networkactive || !net->socketopen) return;
    int64_t start = nowmilliseconds(), lastresend = start;
    for (;;) {
        bool waiting = false;
        forchain([&](int p) {
            if (p != myplayer && net->peers[p].outhead != net->peers[p].outtail) waiting = true;
        });
        int64_t now = nowmilliseconds();
        if (!waiting || now - start >= milliseconds) break;
        if (now - lastresend >= 20) {
            lastresend = now;
            forchain([&](int p) {
                Peer &q = net->peers[p];
                for (uint8_t n = q.outtail; n != q.outhead; n++)
                    if (q.outlength[n]) q.flags[n] |= FLAGSEND;
            });
        }
        while (processincoming()) {
        }
        processoutgoing();
        pollfd waitfor{net->socketfd, POLLIN, 0};
        poll(&waitfor, 1, 5);
    }
}
