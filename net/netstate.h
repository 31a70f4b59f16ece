// State shared by the transport's files: one instance per transport.
#pragma once
#include "net.h"

namespace netstate {

constexpr int SEQSLOTS = 256;
constexpr int OOBSLOTS = 16;
constexpr int RECORDMAX = MAXMESSAGE + 3;  // 3-byte record header + payload

// Flags per message number.
constexpr uint8_t FLAGSEND = 1;   // outgoing message goes into the next datagram
constexpr uint8_t FLAGACK = 2;    // incoming message is to be acknowledged
// The incoming message with this number was delivered, and the sender may
// not have heard so yet. Numbers are only 8-bit, so how far a number lies
// behind the next expected one cannot tell a resend from a new message of
// a sender far ahead; this mark can.
constexpr uint8_t FLAGDELIVERED = 4;
// The outgoing message went out at least once, and more than once. Its
// acknowledgement times the round trip from the first sending. For one sent
// again that sample is long by the resend when a copy was lost, so it is
// taken at most as the resend age: on a lossy link the estimate would
// otherwise feed on its own resends and climb to the upper bound. (Timing
// from the last copy would take a late answer to an early copy for a short
// round trip and keep resending too soon.)
constexpr uint8_t FLAGSENT = 8;
constexpr uint8_t FLAGRESENT = 16;
// Bounds of the resend age, in clock units: without a measured round trip
// a message goes again after 3 (21 ms), which suits a local network; the
// upper bound keeps a burst of late acknowledgements from silencing a
// stream for long.
constexpr int RESENDAGEMIN = 2;
constexpr int RESENDAGEMAX = 100;

// Each slot owns its bytes, so nothing a peer sends can make one message
// overwrite another or write outside its slot.
struct Peer {
    uint8_t outrecord[SEQSLOTS][RECORDMAX];
    uint16_t outlength[SEQSLOTS];       // 0 = empty or acknowledged
    uint8_t age[SEQSLOTS];
    int32_t firstsent[SEQSLOTS];        // engineclock at the message's first sending
    // Round trip to this player in clock units, smoothed (times 8) and its
    // mean deviation (times 4); 0 until the first acknowledgement times one.
    int32_t roundtrip8, deviation4;
    uint8_t outtail, outhead;
    uint8_t oobrecord[OOBSLOTS][RECORDMAX];
    uint16_t ooblength[OOBSLOTS];
    uint8_t oobtail, oobhead;
    uint8_t inpayload[SEQSLOTS][MAXMESSAGE];
    uint16_t inlength[SEQSLOTS];        // 0 = nothing waiting
    uint8_t inexpected;
    uint8_t flags[SEQSLOTS];
    NetAddress address;
    uint8_t ackpending;
    int64_t lastheard;                  // monotonic milliseconds of its last sound datagram
};

struct OobEntry {
    uint8_t payload[MAXMESSAGE];
    uint16_t length;
    NetAddress from;
};

// Zero-initialised as a whole; the chain variables are parked here while
// another instance is selected.
struct Transport {
    bool used;
    bool socketopen;
    int socketfd;
    int32_t boundport;
    uint8_t socketsstarted;
    Peer peers[MAXPLAYERS];
    OobEntry ingress[OOBSLOTS];
    uint8_t ingresstail, ingresshead;
    int16_t receivecursor;
    int16_t lastdelivered;      // player of the last getpacket's message, or -1
    uint16_t lastdeliveredlength;
    uint8_t lastexpired;        // the delivered mark that delivery took from the window's far end
    int32_t ageingreference;
    NetStats stats;

    uint8_t networkactive;
    int32_t netport;
    int16_t firstplayer, nextplayer[MAXPLAYERS], playercount, myplayer;
};

extern Transport *net;

// An acknowledgement for a message sent once, `elapsed` clock units after it went.
void noteroundtrip(Peer &q, int32_t elapsed);
// Message n was acknowledged: earlier ones still unanswered whose last copy
// went out clearly before n's were lost, and go again at once.
void resendpassedover(Peer &q, uint8_t n);
// Clock units a message may wait for its acknowledgement before it goes again.
int resendage(const Peer &q);

void trace(const char *format, ...) __attribute__((format(printf, 1, 2)));
bool tracing();
// Message streams back to their start (transport start-up).
void resetqueues();
// Sends what is still unacknowledged, for at most the given time.
void flushoutgoing(int milliseconds);
// The datagram leaves through the loss hook when TESSEL_NETLOSS is set.
void startlosshook();
void losshooksend(const NetAddress *address, const uint8_t *bytes, int length);
void losshookrelease();
// One datagram to the socket, counted in the statistics.
void rawsend(const NetAddress *address, const uint8_t *bytes, int length);
bool inchain(int player);
// Builds and sends the datagrams that are due, for every player.
void processoutgoing();
// Takes at most one waiting datagram apart; false when none was waiting.
bool processincoming();

// The statistics wrap like the 32-bit counters they are: a flood of
// datagrams must not overflow a signed sum.
inline void countup(int32_t &counter, int32_t by = 1) { counter = int32_t(uint32_t(counter) + uint32_t(by)); }

// a precedes b when the 8-bit difference, read as a signed byte, is negative.
inline bool precedes(uint8_t a, uint8_t b) { return int8_t(uint8_t(a - b)) < 0; }

// The first player in chain order for whom match(p) holds, or -1; the walk
// is bounded against a damaged chain.
template <class Match>
int findinchain(Match match) {
    int steps = 0;
    for (int p = firstplayer; p >= 0 && p < MAXPLAYERS && steps < MAXPLAYERS; p = nextplayer[p], steps++)
        if (match(p)) return p;
    return -1;
}

// Calls visit(p) for each player in chain order.
template <class Visit>
void forchain(Visit visit) {
    findinchain([&](int p) {
        visit(p);
        return false;
    });
}

// Writes the checksum of everything after it into the first 4 bytes.
void sealdatagram(uint8_t *datagram, int length);

int64_t nowmilliseconds();  // monotonic

}  // namespace netstate
