// Outgoing datagrams: ageing for resends, packing messages, out-of-band
// records and the acknowledgement lists, continuing in further datagrams
// when one is full, and the bounded flush at shut-down.
#include <cstring>
#include <ctime>
#include <poll.h>

#include "net.h"
#include "netstate.h"
#include "platform.h"

using namespace netstate;

namespace {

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
            if (a > resendage(q)) q.flags[n] |= FLAGSEND;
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

}  // namespace

// A fixed resend age of 3 clock units sends every message about RTT / 21 ms
// times on a long link, and each copy costs the receiver an acknowledgement
// too. The age follows the measured round trip instead, with the usual
// smoothed mean plus four mean deviations, so that a late acknowledgement
// is rarely taken for a lost datagram.
void netstate::noteroundtrip(Peer &q, int32_t elapsed) {
    if (elapsed < 0 || elapsed > 255) return;  // the clock was set back, or a stale number
    if (q.roundtrip8 == 0 && q.deviation4 == 0) {
        q.roundtrip8 = elapsed * 8;
        q.deviation4 = elapsed * 2;
        return;
    }
    int32_t error = elapsed - q.roundtrip8 / 8;
    q.roundtrip8 += error;
    if (error < 0) error = -error;
    q.deviation4 += error - q.deviation4 / 4;
}

// With the resend age near a round trip, a lost datagram would hold its
// stream, and the sender's backlog, for that long. An answer to a later
// message shows the loss sooner; where jitter merely reordered the
// datagrams, the cost is one extra copy.
void netstate::resendpassedover(Peer &q, uint8_t n) {
    for (uint8_t m = q.outtail; m != n; m++)
        if (q.outlength[m] && (q.flags[m] & FLAGSENT) && q.age[m] > q.age[n]) q.flags[m] |= FLAGSEND;
}

int netstate::resendage(const Peer &q) {
    int age = q.roundtrip8 / 8 + q.deviation4;
    return age < RESENDAGEMIN ? RESENDAGEMIN : age > RESENDAGEMAX ? RESENDAGEMAX : age;
}

void netstate::processoutgoing() {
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
                    if (q.flags[n] & FLAGSENT) {
                        q.flags[n] |= FLAGRESENT;
                        net->stats.resends++;
                    } else {
                        q.flags[n] |= FLAGSENT;
                        q.firstsent[n] = engineclock;
                    }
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
                sealdatagram(datagram, pos);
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

int64_t netstate::nowmilliseconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Without this, a message queued just before the socket closes (the leave
// message at shut-down) would never leave the machine.
void netstate::flushoutgoing(int milliseconds) {
    if (!networkactive || !net->socketopen) return;
    constexpr int64_t FLUSHSILENCE = 2000;
    int64_t start = nowmilliseconds(), lastresend = start;
    for (;;) {
        int64_t now = nowmilliseconds();
        // A player silent for this long will not acknowledge in time either
        // (one that vanished, whose going ends the game).
        bool waiting = false;
        forchain([&](int p) {
            const Peer &q = net->peers[p];
            if (p != myplayer && q.outhead != q.outtail && now - q.lastheard < FLUSHSILENCE) waiting = true;
        });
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

