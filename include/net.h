// The datagram transport: one UDP socket, the chain of players and
// reliable, ordered message streams between them.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int MAXPLAYERS = 16;
constexpr int MAXMESSAGE = 256;        // payload bytes of one message
constexpr int MAXDATAGRAM = 1057;      // bytes of one datagram on the wire
constexpr int32_t DEFAULTNETPORT = 19014;
// Sequenced messages that may wait unacknowledged for one player. Message
// numbers are 8-bit, so sender and receiver windows together must stay
// within half the number space for every number to be unambiguous.
constexpr int SENDWINDOW = 64;
constexpr int RECEIVEWINDOW = 64;

// Where a player's datagrams go and come from (never sent on the wire).
struct NetAddress {
    uint16_t kind;       // 0 none, 1 UDP over IPv4
    uint16_t reserved;   // 0
    uint16_t family;     // 2 (IPv4)
    uint16_t port;       // network byte order
    uint32_t ipv4;       // network byte order
    uint8_t zero[8];
};
static_assert(sizeof(NetAddress) == 20);

extern uint8_t networkactive;          // 1 in network mode
extern int32_t netport;                // bound locally, default for hosts without a port
extern int16_t firstplayer;            // head of the player chain; the master
extern int16_t nextplayer[MAXPLAYERS]; // -1 ends the chain
extern int16_t playercount;
extern int16_t myplayer;

// ---- Socket, players, datagrams ----------------------------------------

void starttransport(uint8_t enable);
void stoptransport();
int addplayerhost(const char *host);
// Checks the finished chain (the local player must be in it) and binds the
// socket to the address the others list for this machine. 0, or -1.
int awaitplayers();
int resolvehost(const char *host, NetAddress *address);
void senddatagram(const NetAddress *address, const uint8_t *bytes, int length);
int receivedatagram(NetAddress *address, uint8_t *buffer, int *length);
int formataddress(const NetAddress *address, char *text, int size);
int compareaddress(const NetAddress *a, const NetAddress *b);
int findpeer(const NetAddress *address);
uint32_t packetcrc(const uint8_t *bytes, size_t length);
void makecrctable();
void printnetstats();

struct NetStats {
    int32_t txbytes, txpackets, txerrors;
    int32_t rxbytes, rxpackets, rxerrors;
    int32_t resends;  // sequenced messages sent again for want of an acknowledgement
};
NetStats netstats();
// With TESSEL_NETSTATS=FILE, the counts above go to FILE as "name value"
// lines when the transport stops, for measuring harnesses.
void writenetstatsfile();
// The port the socket is bound to, or -1 when none is open (netport 0
// lets the system choose one).
int32_t localport();
// The socket's descriptor, for waiting until a datagram arrives; -1 when
// none is open.
int transportsocket();

// ---- Message streams ---------------------------------------------------

void sendpacket(int player, const uint8_t *payload, int length);
void sendoobpacket(int player, const uint8_t *payload, int length);
void sendoobpacketto(const NetAddress *address, const uint8_t *payload, int length);
// buffer holds at least MAXMESSAGE bytes; answers the length, 0 for nothing.
int getpacket(int16_t *player, uint8_t *buffer);
// Puts the message the last getpacket delivered back at the head of its
// player's stream, for a game that may not take it yet; later getpacket
// calls serve the other players first. Only right after that getpacket.
void ungetpacket();
int fetchoobmessage(NetAddress *address, uint8_t *buffer, int *length);
void announceleave();
// Most sequenced messages waiting for acknowledgement from any one player.
int outgoingbacklog();
// Milliseconds since a sound datagram last came from the player, counted
// from the transport's start when none has.
int64_t silencetime(int player);
void resetpeer(int player);
// Takes apart one received datagram (the body of processincoming).
void handledatagram(const NetAddress *from, const uint8_t *bytes, int length);

// ---- Testing -----------------------------------------------------------

// Standard-output traces of every transport step; on by default.
void setnettrace(int on);
// Several independent transports in one process (loopback tests): selects
// which one the operations above and the chain variables refer to.
constexpr int NETINSTANCES = 4;
void selecttransport(int index);
