// The lower half of the transport: the UDP socket, the player chain and
// its addresses, single datagrams with their traces, and the statistics.
#include <arpa/inet.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console.h"
#include "net.h"
#include "netstate.h"
#include "platform.h"

uint8_t networkactive = 0;
int32_t netport = DEFAULTNETPORT;
int16_t firstplayer = 0;
int16_t nextplayer[MAXPLAYERS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int16_t playercount = 1;
int16_t myplayer = 0;

namespace netstate {

namespace {
Transport instances[NETINSTANCES];
int selected = 0;
bool tracingon = true;
bool stdoutdiscarded = false;

// Formatting every trace line costs real time in a busy game; when standard
// output goes nowhere, the lines are not made at all.
bool stdoutisnull() {
    struct stat out, null;
    return fstat(fileno(stdout), &out) == 0 && stat("/dev/null", &null) == 0 && S_ISCHR(out.st_mode) &&
           out.st_rdev == null.st_rdev;
}
}  // namespace

Transport *net = &instances[0];

bool tracing() { return tracingon && !stdoutdiscarded; }

void trace(const char *format, ...) {
    if (!tracing()) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
}

bool inchain(int player) {
    int steps = 0;
    for (int p = firstplayer; p >= 0 && p < MAXPLAYERS && steps < MAXPLAYERS; p = nextplayer[p], steps++)
        if (p == player) return true;
    return false;
}

}  // namespace netstate

using namespace netstate;

void setnettrace(int on) { tracingon = on != 0; }

void selecttransport(int index) {
    if (index < 0 || index >= NETINSTANCES || index == selected) return;
    Transport &old = instances[selected];
    old.used = true;
    old.networkactive = networkactive;
    old.netport = netport;
    old.firstplayer = firstplayer;
    std::memcpy(old.nextplayer, nextplayer, sizeof nextplayer);
    old.playercount = playercount;
    old.myplayer = myplayer;

    Transport &now = instances[index];
    if (!now.used) {
        now.used = true;
        now.networkactive = 0;
        now.netport = DEFAULTNETPORT;
        now.firstplayer = 0;
        for (int16_t &n : now.nextplayer) n = -1;
        now.playercount = 1;
        now.myplayer = 0;
    }
    networkactive = now.networkactive;
    netport = now.netport;
    firstplayer = now.firstplayer;
    std::memcpy(nextplayer, now.nextplayer, sizeof nextplayer);
    playercount = now.playercount;
    myplayer = now.myplayer;
    selected = index;
    net = &now;
}

// ---- Socket ------------------------------------------------------------

namespace {

void shutsocket() {
    if (!net->socketopen) return;
    shutdown(net->socketfd, SHUT_RDWR);
    close(net->socketfd);
    net->socketopen = false;
    net->socketfd = -1;
    net->boundport = -1;
}

// Binds to ipv4 (network order; INADDR_ANY for all) and port.
int opensocket(uint32_t ipv4, int32_t port) {
    if (net->socketopen) return 0;
    if (port < 0 || port > 65535) return -1;
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = ipv4;
    local.sin_port = htons(uint16_t(port));
    if (bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) < 0) {
        close(fd);
        return -1;
    }
    socklen_t size = sizeof local;
    getsockname(fd, reinterpret_cast<sockaddr *>(&local), &size);
    net->socketfd = fd;
    net->socketopen = true;
    net->boundport = ntohs(local.sin_port);
    return 0;
}

int startsockets() {
    if (!net->socketsstarted) {
        startupprint("Sockets initialised\n");
        startupprint("  Max UDP datagram size: %d\n", MAXDATAGRAM);
        net->socketsstarted = 1;
    }
    return opensocket(htonl(INADDR_ANY), netport);
}

void stopsockets() {
    shutsocket();
    net->socketsstarted = 0;
}

void tracebytes(const uint8_t *bytes, int length) {
    if (!tracing()) return;
    for (int i = 0; i < length; i++) {
        if (i % 8 == 0) trace("   %4x: ", i);
        trace("%02x ", bytes[i]);
        if (i % 8 == 7) trace("\n");
    }
    if (length % 8 != 0) trace("\n");
    trace("\n");
}

}  // namespace

void starttransport(uint8_t enable) {
    if (!enable && networkactive) stoptransport();
    playercount = 1;
    myplayer = 0;
    if (enable) {
        firstplayer = -1;
    } else {
        firstplayer = 0;
        nextplayer[0] = -1;
    }
    stdoutdiscarded = stdoutisnull();
    resetqueues();
    networkactive = enable ? 1 : 0;
    if (!enable) return;
    if (startsockets() < 0) {
        startupprint("Network system initialization failed!\n");
        networkactive = 0;
    }
    makecrctable();
    net->ageingreference = engineclock;
    startlosshook();
}

void stoptransport() {
    flushoutgoing(1000);
    losshookrelease();
    stopsockets();
    printnetstats();
    playercount = 1;
    myplayer = 0;
    firstplayer = 0;
    nextplayer[0] = -1;
    networkactive = 0;
}

int32_t localport() { return net->socketopen ? net->boundport : -1; }

// ---- Addresses and players ---------------------------------------------

int resolvehost(const char *host, NetAddress *address) {
    if (!host || !address) return -1;
    char name[256];
    if (std::strlen(host) >= sizeof name) {
        OSD_Write("Name resolution error: %.40s...: Host not found\n", host);
        return -1;
    }
    std::strcpy(name, host);
    int32_t port = netport;
    if (char *colon = std::strchr(name, ':')) {
        *colon = 0;
        const char *digits = colon + 1;
        size_t count = std::strspn(digits, "0123456789");
        // A port must be a whole number that fits a UDP port.
        if (count > 0 && count <= 5 && digits[count] == 0 && std::atoi(digits) <= 65535)
            port = std::atoi(digits);
    }
    std::memset(address, 0, sizeof *address);

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    int error = getaddrinfo(name, nullptr, &hints, &found);
    if (error != 0 || !found) {
        switch (error) {
        case EAI_NONAME: OSD_Write("Name resolution error: %s: Host not found\n", name); break;
        case EAI_NODATA:
        case EAI_ADDRFAMILY: OSD_Write("Name resolution error: %s: No address for this hostname\n", name); break;
        case EAI_FAIL: OSD_Write("Name resolution error: %s: Unrecoverable error\n", name); break;
        case EAI_AGAIN: OSD_Write("Name resolution error: %s: Temporary name server error\n", name); break;
        default: break;
        }
        if (found) freeaddrinfo(found);
        return -1;
    }
    if (found->ai_family == AF_INET && found->ai_addrlen >= sizeof(sockaddr_in)) {
        sockaddr_in entry;
        std::memcpy(&entry, found->ai_addr, sizeof entry);
        address->kind = 1;
        address->family = 2;
        address->ipv4 = entry.sin_addr.s_addr;
        address->port = htons(uint16_t(port));
    }
    freeaddrinfo(found);
    return 0;
}

int addplayerhost(const char *host) {
    NetAddress address;
    if (!host || resolvehost(host, &address) < 0) {
        startupprint("Failed adding %s to game.\n", host ? host : "(none)");
        return -1;
    }
    int player;
    if (firstplayer < 0) {
        player = 0;
        firstplayer = 0;
        nextplayer[0] = -1;
    } else {
        int last = firstplayer;
        for (int steps = 0; nextplayer[last] >= 0 && steps < MAXPLAYERS; steps++) last = nextplayer[last];
        player = last + 1;
        if (player >= MAXPLAYERS) {
            startupprint("Failed adding %s to game.\n", host);
            return -1;
        }
        nextplayer[last] = int16_t(player);
        nextplayer[player] = -1;
        playercount++;
    }
    net->peers[player].address = address;
    char text[64];
    formataddress(&address, text, sizeof text);
    startupprint("Added %s (%s) to game as player %d.\n", text, host, playercount - 1);
    return 0;
}

int awaitplayers() {
    if (!networkactive) return 0;
    if (!inchain(myplayer)) {
        startupprint("This machine (player %d) is not among the %d players.\n", myplayer, playercount);
        return -1;
    }
    // Peers know this machine by the address they list for it, so datagrams
    // must leave from exactly that address and port.
    const NetAddress &mine = net->peers[myplayer].address;
    if (mine.kind != 1) return 0;
    int32_t port = ntohs(mine.port);
    shutsocket();
    if (opensocket(mine.ipv4, port) == 0) return 0;
    if (opensocket(htonl(INADDR_ANY), port) == 0) return 0;
    char text[64];
    formataddress(&mine, text, sizeof text);
    startupprint("Cannot use this machine's address %s.\n", text);
    return -1;
}

int formataddress(const NetAddress *address, char *text, int size) {
    if (!address || !text || size <= 0) return -1;
    if (address->kind == 1) {
        char dotted[INET_ADDRSTRLEN];
        in_addr ip;
        ip.s_addr = address->ipv4;
        if (!inet_ntop(AF_INET, &ip, dotted, sizeof dotted)) return -1;
        std::snprintf(text, size_t(size), "%s:%d", dotted, ntohs(address->port));
        return 0;
    }
    std::snprintf(text, size_t(size), "%s", "Invalid");
    return -1;
}

int compareaddress(const NetAddress *a, const NetAddress *b) {
    if (!a || !b || a->kind != b->kind) return 1;
    if (a->kind == 0) return 0;
    if (a->kind == 1) return a->ipv4 == b->ipv4 && a->port == b->port ? 0 : 1;
    return 1;
}

int findpeer(const NetAddress *address) {
    if (!networkactive || !address) return -1;
    int steps = 0;
    for (int p = firstplayer; p >= 0 && p < MAXPLAYERS && steps < MAXPLAYERS; p = nextplayer[p], steps++)
        if (compareaddress(&net->peers[p].address, address) == 0) return p;
    return -1;
}

// ---- Datagrams ---------------------------------------------------------

void netstate::rawsend(const NetAddress *address, const uint8_t *bytes, int length) {
    if (!net->socketopen) return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = address->port;
    to.sin_addr.s_addr = address->ipv4;
    ssize_t sent = sendto(net->socketfd, bytes, size_t(length), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    if (sent < 0) {
        trace("sendto() error %d\n", errno);
        net->stats.txerrors++;
        return;
    }
    trace("sendto() returned %d\n", int(sent));
    net->stats.txbytes += int32_t(sent);
    net->stats.txpackets++;
}

void senddatagram(const NetAddress *address, const uint8_t *bytes, int length) {
    if (!address || !bytes || length < 0) return;
    if (tracing()) {
        char text[64];
        formataddress(address, text, sizeof text);
        trace("To:     %s\nLength: %d\nContents:\n", text, length);
        tracebytes(bytes, length);
    }
    if (address->kind == 1) losshooksend(address, bytes, length);
}

int receivedatagram(NetAddress *address, uint8_t *buffer, int *length) {
    if (!address || !buffer || !length || *length <= 0 || !net->socketopen) {
        if (length) *length = 0;
        return 0;
    }
    sockaddr_in from{};
    socklen_t size = sizeof from;
    ssize_t count = recvfrom(net->socketfd, buffer, size_t(*length), MSG_DONTWAIT,
                             reinterpret_cast<sockaddr *>(&from), &size);
    std::memset(address, 0, sizeof *address);
    if (size >= sizeof(sockaddr_in) && from.sin_family == AF_INET) {
        address->kind = 1;
        address->family = 2;
        address->port = from.sin_port;
        address->ipv4 = from.sin_addr.s_addr;
    }
    if (count <= 0) {
        *length = 0;
        return 0;
    }
    *length = int(count);
    net->stats.rxbytes += int32_t(count);
    net->stats.rxpackets++;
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
        int steps = 0;
        for (int p = firstplayer; p >= 0 && p < MAXPLAYERS && steps < MAXPLAYERS; p = nextplayer[p], steps++) {
            char text[64];
            formataddress(&net->peers[p].address, text, sizeof text);
            trace("Player %d: %s\n", p, text);
        }
    }
    const NetStats &s = net->stats;
    trace("TX Bytes/Packets/Errors:  %d/%d/%d\nRX Bytes/Packets/Errors:  %d/%d/%d\n", s.txbytes, s.txpackets,
          s.txerrors, s.rxbytes, s.rxpackets, s.rxerrors);
}
