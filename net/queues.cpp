// The message streams as the game uses them: queueing sequenced and
// out-of-band messages, delivering received ones in order and in turn
// between the players, and the leave message.
#include <cstring>

#include "net.h"
#include "netstate.h"

using namespace netstate;

namespace {

// Queues messages for each peer in two rings, numbered ones in outrecord and out-of-band ones in
// oobrecord, and hands received ones to the game. The send calls that take a player just fill a
// ring; sendoobpacketto skips the rings and sends at once. getpacket and fetchoobmessage run
// processincoming before they look and processoutgoing before they return, so traffic moves while
// the game polls them. getpacket serves the peers in turn from receivecursor and notes what it
// delivered, so that ungetpacket can undo it.
int following(int p) {
    int n = nextplayer[p];
    return n >= 0 && n < MAXPLAYERS ? n : firstplayer;
}

void queuesequenced(int player, const uint8_t *payload, int length) {
    Peer &q = net->peers[player];
    // Head and tail are byte counters that wrap at 256, and the cast gives the number still
    // waiting across the wrap: head 2 and tail 254 give 4. A full window drops the message, and
    // the caller gets no sign of it beyond the trace.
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
    // The flags of a number serve both directions: getpacket keeps FLAGDELIVERED in the same byte,
    // so only the sending bits may change here.
    q.flags[n] = uint8_t((q.flags[n] & ~(FLAGSENT | FLAGRESENT)) | FLAGSEND);
    trace("sendpacket(): Queued %d bytes to peer %d\n", length, player);
    q.outhead++;
}

void queueoob(int player, const uint8_t *payload, int length) {
    Peer &q = net->peers[player];
    // One slot stays empty so that head equal to tail can mean an empty ring; it holds at most
    // OOBSLOTS - 1 messages.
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

}  // namespace

void netstate::resetqueues() {
    net->ingresstail = net->ingresshead = 0;
    net->receivecursor = 0;
    net->lastdelivered = -1;
    for (int p = 0; p < MAXPLAYERS; p++) resetpeer(p);
}

void resetpeer(int player) {
    if (player < 0 || player >= MAXPLAYERS) return;
    // This wipes the peer's address as well as its queues, so addresses have to be filled in after
    // a reset.
    std::memset(&net->peers[player], 0, sizeof net->peers[player]);
    // Silence is counted from the reset; a zero here would make silencetime return the whole clock
    // value.
    net->peers[player].lastheard = nowmilliseconds();
    if (net->lastdelivered == player) net->lastdelivered = -1;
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
        // Being in the chain is not required here, unlike in sendpacket; a valid slot number is
        // enough.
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
    sealdatagram(datagram, total);
    if (tracing()) {
        char text[64];
        formataddress(address, text, sizeof text);
        trace("sendoobpacketto(): Sending %d bytes to %s\n", length, text);
    }
    senddatagram(address, datagram, total);
}

int getpacket(int16_t *player, uint8_t *buffer) {
    net->lastdelivered = -1;
    if (!networkactive || !player || !buffer) return 0;
    processincoming();
    int length = 0;
    // The cursor's player may have left the chain since the last call; the round then starts at
    // firstplayer.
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
            q.flags[q.inexpected] |= FLAGDELIVERED;
            q.inexpected++;
            // The number entering the receive window is taken as new from now on.
            uint8_t entering = uint8_t(q.inexpected + RECEIVEWINDOW - 1);
            // Delivering 9 makes 10 the expected number and brings 9 + RECEIVEWINDOW into the
            // window. Its old flag is kept because ungetpacket has to take that number out again.
            net->lastexpired = q.flags[entering] & FLAGDELIVERED;
            q.flags[entering] &= uint8_t(~FLAGDELIVERED);
            net->lastdelivered = int16_t(p);
            net->lastdeliveredlength = uint16_t(waiting);
            length = waiting;
            // The next call starts after the peer just served, so a busy peer cannot hold back the
            // others.
            p = following(p);
            break;
        }
        p = following(p);
    }
    net->receivecursor = int16_t(p);
    processoutgoing();
    return length;
}

// The payload is still in its slot: a number just delivered counts as
// redundant on arrival, so nothing can have been stored over it.
void ungetpacket() {
    if (!networkactive || net->lastdelivered < 0 || net->lastdelivered >= MAXPLAYERS) return;
    Peer &q = net->peers[net->lastdelivered];
    // Has to run before inexpected steps back, because it finds the window edge that getpacket
    // computed from the raised number.
    q.flags[uint8_t(q.inexpected + RECEIVEWINDOW - 1)] |= net->lastexpired;
    q.inexpected--;
    q.flags[q.inexpected] &= uint8_t(~FLAGDELIVERED);
    q.inlength[q.inexpected] = net->lastdeliveredlength;
    // One delivery can be undone, once. receivecursor stays where it is, so the message comes back
    // when the turn reaches its peer again.
    net->lastdelivered = -1;
}

// Returns 1 for a message, 0 for none, -1 when the buffer is too small and -2 when a pointer is
// null. *length goes in as the room in buffer and comes out as the message size.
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
        // The slot is freed after a refusal too, so a message too large for the buffer is lost and
        // does not block those behind it.
        net->ingresstail = uint8_t((net->ingresstail + 1) % OOBSLOTS);
        if (tracing()) {
            char text[64];
            // The queued message's own sender and size: on a refused fetch the
            // caller's variables were never written.
            formataddress(&e.from, text, sizeof text);
            trace("fetchoobmessage(): Dequeued %d byte message from %s.\n", int(e.length), text);
        }
    }
    processoutgoing();
    return result;
}

void announceleave() {
    uint8_t message[2] = {255, uint8_t(myplayer)};
    sendpacket(-1, message, 2);
}

int outgoingbacklog() {
    if (!networkactive) return 0;
    int most = 0;
    forchain([&](int p) {
        if (p == myplayer) return;
        // Head 3 and tail 250 give 9 across the wrap. The result is the longest single queue, not
        // the sum over the peers.
        int waiting = uint8_t(net->peers[p].outhead - net->peers[p].outtail);
        if (waiting > most) most = waiting;
    });
    return most;
}


int64_t silencetime(int player) {
    if (!networkactive || player < 0 || player >= MAXPLAYERS) return 0;
    return nowmilliseconds() - net->peers[player].lastheard;
}
