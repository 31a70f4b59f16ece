// The game's side of network play: sampling and sending the controls from
// the timer hook, taking the messages that arrive, the start-up handshake,
// the seed comparison that spots a drifting simulation, and the hand-over
// of the master's place.
//
// Every tick has one master, decided by the ticks before it. A hand-over
// requested in tick T takes effect after T everywhere, but the master of
// the ticks still to be queued already changes when T is queued. Between
// queueing and running T a machine neither samples nor takes messages, so
// no tick is made by the wrong machine and none is lost. The new master may
// run the hand-over before another machine has even heard of it: its ticks
// then wait in the transport until that machine has run the hand-over too,
// and the slaves keep sending every field until they have heard the new
// master, since what they sent before may have reached it while it was
// still a slave.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "console.h"
#include "controls.h"
#include "game.h"
#include "game/protocol.h"
#include "platform.h"
#include "sound.h"

PlayerInput lastsentinput;
PlayerInput lastbroadcast[MAXPLAYERS];
uint8_t seedsent;
uint8_t peerseeds[256];
uint8_t peerseedhead;
uint8_t seedchecked;
uint8_t outofsync;
uint8_t readystate[MAXPLAYERS];
PlayerInput secondinput;
int32_t secondweapon;

namespace {

// Inputs the master may have outstanding to its slowest slave before it
// stops sampling. A link's round trip keeps RTT / 21 ms of them in flight
// and a lost datagram holds the oldest back for another resend time, so
// 16 would stall every machine at a round trip of about 250 ms. 48 covers
// a second and leaves the send window room for chat and the leave message.
constexpr int BACKLOGLIMIT = 48;
static_assert(BACKLOGLIMIT + 8 <= SENDWINDOW);
constexpr int KEYPADSLASH = 181;
constexpr int32_t ROLEMESSAGETIME = 120;
// A player heard from by nothing for this long is shown as awaited, and
// after the longer time treated as one that left without saying so.
constexpr int64_t SILENCESHOWN = 2000;   // milliseconds
constexpr int64_t SILENCEGONE = 10000;
constexpr int32_t WAITMESSAGETIME = 35;  // engine clock units; renewed while waiting

int16_t queuemaster = -1;       // master of the next tick to queue; -1: firstplayer
bool sendfull = false;          // the next type-1 message carries every field
bool masterunheard = false;     // no tick taken from the master since the hand-over
bool broadcastfull = false;     // the next type-0 message carries every field
int typezerotaken = 0;          // type-0 messages taken since the last sample
uint32_t coin = 0x2545F491u;    // local only: the slave's clock dither
int32_t droppedmessages = 0;
bool playerlost = false;        // the game ended because a player stopped answering
int awaited = -1;               // the player shown as awaited, or -1
int64_t heldsince[MAXPLAYERS];  // when a player's stream was first held at a tick message; 0 not held

int64_t nowmilliseconds() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

int tickmaster() { return queuemaster >= 0 ? queuemaster : firstplayer; }

enum class Role { master, slave, waiting };

// waiting: a hand-over is queued and this machine has not run it yet.
Role role() {
    if (!networkactive) return Role::master;
    if (tickmaster() != firstplayer) return Role::waiting;
    return myplayer == firstplayer ? Role::master : Role::slave;
}

bool flipcoin() {
    coin ^= coin << 13;
    coin ^= coin >> 17;
    coin ^= coin << 5;
    return coin & 1;
}

void drop(const char *why, int from) {
    droppedmessages++;
    std::printf("receivemessages(): %s from player %d dropped (%d so far).\n", why, from, droppedmessages);
}

// Queues the next tick and notes a hand-over it will cause.
void queuetick() {
    queueinputs();
    if (networkactive) {
        int asking = handoverrequest(latestinput, tickmaster());
        if (asking >= 0) queuemaster = int16_t(asking);
    }
}

void sendslaveinput() {
    uint8_t message[8];
    int length = encodeinputchanges(localinput, lastsentinput, sendfull, message);
    if (!masterunheard) sendfull = false;
    lastsentinput = localinput;
    sendpacket(firstplayer, message, length);
}

void broadcasttick() {
    uint8_t message[MAXMESSAGE];
    uint8_t seeds[256];
    int seedcount = 0;
    for (uint8_t s = seedsent; s != uint8_t(seedhistoryhead); s++) seeds[seedcount++] = seedhistory[s];
    int taken = 0;
    int length = encodetick(latestinput, lastbroadcast, broadcastfull, seeds, seedcount, &taken, message);
    broadcastfull = false;
    seedsent = uint8_t(seedsent + taken);
    sendpacket(-1, message, length);
}

int8_t clampinput(int32_t v, int32_t lo, int32_t hi) { return int8_t(v < lo ? lo : (v > hi ? hi : v)); }

void makesecondinput() {
    if (keydown[KEYPADSLASH]) {
        keydown[KEYPADSLASH] = 0;
        secondweapon = secondweapon >= 0 && secondweapon < 2 ? secondweapon + 1 : 0;
    }
    secondinput.forward = clampinput(secondforward, -120, 119);
    secondinput.strafe = clampinput(secondstrafe, -120, 119);
    secondinput.turn = clampinput(secondturn, -112, 111);
    secondinput.spare = 0;
    uint32_t weapon = secondweapon >= 0 && secondweapon <= 2 ? uint32_t(secondweapon) : 0;
    uint32_t b = weapon * 8192 + BUTTONRUN;
    static const struct { int key, bit; } keys[] = {{69, 0}, {71, 1}, {73, 2}, {55, 3}, {80, 10}, {82, 11}};
    for (const auto &k : keys) b += uint32_t(keydown[k.key]) << k.bit;
    secondinput.buttons = uint16_t(b);
    latestinput[nextinchain(myplayer)] = secondinput;
}

void takeseeds(const uint8_t *seeds, int count) {
    for (int i = 0; i < count; i++) peerseeds[peerseedhead++] = seeds[i];
    uint8_t ownhead = uint8_t(seedhistoryhead);
    if (seedchecked == ownhead || seedchecked == peerseedhead) return;
    uint8_t was = outofsync;
    outofsync = 0;
    while (seedchecked != ownhead && seedchecked != peerseedhead) {
        outofsync |= uint8_t(seedhistory[seedchecked] ^ peerseeds[seedchecked]);
        seedchecked++;
    }
    if (outofsync && !was) OSD_Write("OUT OF SYNC!\n");
}

void showline(const char *text, int32_t time) {
    std::snprintf(messagetext, sizeof messagetext, "%s", text);
    messagelength = uint8_t(std::strlen(messagetext));
    messageuntil = int32_t(uint32_t(engineclock) + uint32_t(time));
}

// The game ends here as it does when this machine quits; the reason goes
// to the message line, the log and standard error.
void endgame(int player, bool vanished) {
    if (keydown[ESCAPEKEY]) return;
    char text[MESSAGESIZE];
    if (vanished)
        std::snprintf(text, sizeof text, "Player %d stopped answering; the game ends.", player + 1);
    else
        std::snprintf(text, sizeof text, "Player %d left the game.", player + 1);
    showline(text, ROLEMESSAGETIME);
    OSD_Write("%s\n", text);
    std::fprintf(stderr, "%s\n", text);
    if (vanished) playerlost = true;
    keydown[ESCAPEKEY] = 1;
}

// The master hears every slave, a slave only the master. One that has sent
// nothing for too long is gone: the others hear of it in a leave message
// naming it, so that every machine ends for the same reason.
void watchplayers() {
    if (!networkactive || !readytosend || keydown[ESCAPEKEY]) return;
    int quietest = -1;
    int64_t longest = 0;
    forplayers([&](int p) {
        if (p == myplayer || (myplayer != firstplayer && p != firstplayer)) return;
        int64_t silent = silencetime(p);
        if (silent > longest) {
            longest = silent;
            quietest = p;
        }
    });
    if (longest >= SILENCEGONE) {
        uint8_t leave[2] = {MESSAGELEAVE, uint8_t(quietest)};
        forplayers([&](int p) {
            if (p != myplayer && p != quietest) sendpacket(p, leave, 2);
        });
        endgame(quietest, true);
        return;
    }
    if (longest < SILENCESHOWN) {
        awaited = -1;
        return;
    }
    char text[MESSAGESIZE];
    std::snprintf(text, sizeof text, "Waiting for player %d...", quietest + 1);
    showline(text, WAITMESSAGETIME);
    if (awaited != quietest) OSD_Write("%s\n", text);
    awaited = quietest;
}

// A slave may hear a new master's ticks before the tick that hands it the
// place; those wait, but no longer than a silent master could keep it
// waiting. Nothing else may add ticks.
bool tickmayfollow(int from) {
    if (role() == Role::master) return false;
    int64_t now = nowmilliseconds();
    if (!heldsince[from]) heldsince[from] = now;
    return now - heldsince[from] < SILENCEGONE;
}

// false: the message is not this machine's to take yet and stays at the
// head of its sender's stream.
bool takemessage(int from, const uint8_t *message, int length) {
    switch (message[0]) {
    case MESSAGETICK: {
        // Only the master of the next tick may add ticks; anything else
        // would also shift the delta base of the players' inputs.
        if (from == myplayer) {
            drop("tick message from this machine", from);
            return true;
        }
        if (from != tickmaster()) {
            if (tickmayfollow(from)) return false;
            drop("tick message from a player who is not the master", from);
            return true;
        }
        uint8_t seeds[MAXMESSAGE];
        int seedcount = 0;
        if (!decodetick(message, length, latestinput, seeds, &seedcount)) {
            drop("damaged tick message", from);
            return true;
        }
        masterunheard = false;
        takeseeds(seeds, seedcount);
        queuetick();
        typezerotaken++;
        return true;
    }
    case MESSAGEINPUT: {
        // Only the master's latestinput follows the slaves; elsewhere it is
        // the base of the master's ticks.
        if (role() != Role::master || !networkactive || from == myplayer) {
            drop("input message not for the master", from);
            return true;
        }
        if (!applyinputchanges(message, length, &latestinput[from])) drop("damaged input message", from);
        return true;
    }
    case MESSAGECHAT: {
        int n = length - 1;
        if (n > MESSAGESIZE - 1) n = MESSAGESIZE - 1;
        std::memcpy(messagetext, message + 1, size_t(n));
        messagetext[n] = 0;
        messagelength = uint8_t(n);
        messageuntil = int32_t(uint32_t(engineclock) + uint32_t(messagelength) * 16 + 360);
        return true;
    }
    case MESSAGESOUND:
        playsoundlevel("getstuff.wav", 4096, 63, 63);
        return true;
    case MESSAGEREADY:
        if (length < 2) {
            drop("short handshake message", from);
            return true;
        }
        readystate[from] = message[1];
        if (from == firstplayer && message[1] == 2) {
            uint8_t answer[2] = {MESSAGEREADY, 2};
            sendpacket(firstplayer, answer, 2);
        }
        return true;
    case MESSAGELEAVE: {
        // A leave naming another player tells of one that vanished.
        int who = length >= 2 && message[1] < MAXPLAYERS ? message[1] : from;
        endgame(who, who != from);
        return true;
    }
    default:
        return true;
    }
}

// The message line after a hand-over.
void announcerole() {
    int position = 0, k = 0;
    forplayers([&](int p) {
        k++;
        if (p == myplayer) position = k;
    });
    char text[MESSAGESIZE];
    if (myplayer == firstplayer)
        std::snprintf(text, sizeof text, "Player 1 (Master)");
    else
        std::snprintf(text, sizeof text, "Player %d (Slave)", position);
    showline(text, ROLEMESSAGETIME);
    OSD_Write("%s\n", text);  // the log keeps what the line showed
}

// Pumps events until done() holds; false when Escape interrupted.
template <class Done>
bool waitfor(Done done) {
    while (!done()) {
        receivemessages();
        restuntil(int32_t(uint32_t(engineclock) + uint32_t(TICKCLOCK)), transportsocket());
        pumpsystemevents();
        takequitrequest();
        if (keydown[ESCAPEKEY]) {
            keydown[ESCAPEKEY] = 0;
            return false;
        }
    }
    return true;
}

}  // namespace

void resetnetgame() {
    seedsent = peerseedhead = seedchecked = 0;
    outofsync = 0;
    lastsentinput = PlayerInput{};
    std::memset(lastbroadcast, 0, sizeof lastbroadcast);
    queuemaster = -1;
    sendfull = broadcastfull = false;
    masterunheard = false;
    typezerotaken = 0;
    playerlost = false;
    awaited = -1;
    std::memset(heldsince, 0, sizeof heldsince);
}

int netgameexitcode() { return playerlost ? EXITPLAYERLOST : 0; }

void gametimerhook() {
    if (!readytosend || int64_t(engineclock) < int64_t(sendclock) + TICKCLOCK) return;
    sendclock = int32_t(uint32_t(sendclock) + uint32_t(TICKCLOCK));
    receivemessages();
    Role now = role();
    if (now == Role::slave) {
        // Broadcasts that do not arrive one per sample nudge the sampling
        // clock, so that a slave does not lock into a fixed phase.
        if (typezerotaken % 2 == 0) sendclock = int32_t(uint32_t(sendclock) + (flipcoin() ? 1u : 0xFFFFFFFFu));
        typezerotaken = 0;
    }
    if (outgoingbacklog() >= BACKLOGLIMIT) return;
    if (now == Role::waiting) return;
    // A full queue would have to drop the tick; sampling waits instead.
    if (now == Role::master && inputqueuefull()) return;

    readcontrols();
    if (now == Role::slave) {
        sendslaveinput();
        return;
    }
    latestinput[myplayer] = localinput;
    if (networkactive)
        broadcasttick();
    else if (playercount >= 2)
        makesecondinput();
    queuetick();
}

void receivemessages() {
    if (!networkactive) return;
    watchplayers();
    int16_t from = -1;
    uint8_t message[MAXMESSAGE];
    uint32_t held = 0;  // players whose next message waits
    for (;;) {
        // With the queue full a tick message could not be queued; it waits
        // in the transport, which holds back its acknowledgements in turn.
        Role now = role();
        if (now == Role::waiting || (now == Role::slave && inputqueuefull())) return;
        int length = getpacket(&from, message);
        if (length <= 0) return;
        if (from < 0 || from >= MAXPLAYERS) continue;
        // Once a held stream comes round again, the others have nothing.
        bool again = held & (1u << from);
        if (!again && takemessage(from, message, length)) {
            heldsince[from] = 0;
            continue;
        }
        ungetpacket();
        if (again) return;
        held |= 1u << from;
    }
}

int syncplayersatstart() {
    queuemaster = -1;
    if (playercount < 2) return 0;
    if (myplayer != firstplayer) {
        readystate[firstplayer] = 0;
        bool done = waitfor([] {
            if (readystate[firstplayer] == 1) {
                readystate[firstplayer] = 0;
                uint8_t answer[2] = {MESSAGEREADY, 1};
                sendpacket(firstplayer, answer, 2);
            }
            return readystate[firstplayer] == 2;
        });
        return done ? 0 : -1;
    }
    for (uint8_t step = 1; step <= 2; step++) {
        forplayers([](int p) {
            if (p != myplayer) readystate[p] = 0;
        });
        uint8_t ask[2] = {MESSAGEREADY, step};
        sendpacket(-1, ask, 2);
        bool done = waitfor([step] {
            bool all = true;
            forplayers([&](int p) {
                if (p != myplayer && readystate[p] != step) all = false;
            });
            return all;
        });
        if (!done) return -1;
    }
    return 0;
}

void handovermaster() {
    if (!networkactive) return;
    int b = handoverrequest(tickinput, firstplayer);
    if (b < 0) return;

    int before = -1;
    forplayers([&](int p) {
        if (nextplayer[p] == b) before = p;
    });
    if (before < 0) return;
    nextplayer[before] = nextplayer[b];
    nextplayer[b] = firstplayer;
    firstplayer = int16_t(b);
    if (queuemaster == firstplayer) queuemaster = -1;

    // Every stream starts over with all fields, so no delta base survives.
    sendfull = true;
    broadcastfull = true;
    masterunheard = true;

    seedsent = peerseedhead = 0;
    seedhistoryhead = 0;
    seedchecked = 0;
    lastqueueclock = sendclock = engineclock = gameclock;
    announcerole();
}
