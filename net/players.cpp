// Players and their addresses: host texts resolved to IPv4 addresses, the
// chain they are added to, and finding the player behind a source address.
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "console.h"
#include "net.h"
#include "netstate.h"
#include "platform.h"

using namespace netstate;

// Takes "name" or "name:port" and answers 0, or -1 when the lookup fails. An overlong host leaves
// *address untouched; a failed lookup leaves it zeroed.
int resolvehost(const char *host, NetAddress *address) {
    if (!host || !address) return -1;
    char name[256];
    // At most 255 characters pass, which leaves room for the terminator in the copy below.
    if (std::strlen(host) >= sizeof name) {
        OSD_Warn("Name resolution error: %.40s...: Host not found\n", host);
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
        case EAI_NONAME: OSD_Warn("Name resolution error: %s: Host not found\n", name); break;
        case EAI_NODATA:
        case EAI_ADDRFAMILY: OSD_Warn("Name resolution error: %s: No address for this hostname\n", name); break;
        case EAI_FAIL: OSD_Warn("Name resolution error: %s: Unrecoverable error\n", name); break;
        case EAI_AGAIN: OSD_Warn("Name resolution error: %s: Temporary name server error\n", name); break;
        // Other errors print nothing here; addplayerhost still reports the failure.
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
        // Stored in network order like the port recvfrom delivers, so compareaddress can match the
        // two directly.
        address->port = htons(uint16_t(port));
    }
    freeaddrinfo(found);
    return 0;
}

// Appends the player to the chain's end, numbered one above the last. A failed lookup or a full
// game changes neither chain nor count.
int addplayerhost(const char *host) {
    NetAddress address;
    if (!host || resolvehost(host, &address) < 0) {
        startupprint("Failed adding %s to game.\n", host ? host : "(none)");
        return -1;
    }
    int player;
    // An empty chain starts with player 0 and leaves playercount as it is; only later players
    // raise it.
    if (firstplayer < 0) {
        player = 0;
        firstplayer = 0;
        nextplayer[0] = -1;
    } else {
        int last = firstplayer;
        // The step limit ends the walk even if damaged links form a circle.
        for (int steps = 0; nextplayer[last] >= 0 && steps < MAXPLAYERS; steps++) last = nextplayer[last];
        player = last + 1;
        // Checked before any link is written, since player indexes both nextplayer and peers.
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

// Answers 0 for an IPv4 address. Other kinds yield the text "Invalid" and -1, while null arguments
// or a size below 1 leave text untouched. The longest result takes 22 bytes with its terminator; a
// smaller buffer gets it cut short.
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

// 0 means equal and 1 different, with no ordering implied. A null never matches, not even another
// null, and two addresses of kind 0 are equal whatever their other fields hold.
int compareaddress(const NetAddress *a, const NetAddress *b) {
    if (!a || !b || a->kind != b->kind) return 1;
    if (a->kind == 0) return 0;
    if (a->kind == 1) return a->ipv4 == b->ipv4 && a->port == b->port ? 0 : 1;
    return 1;
}

// The port counts too, so two players behind one IPv4 address stay distinct. The answer is -1
// without an active network, and handledatagram then drops the datagram.
int findpeer(const NetAddress *address) {
    if (!networkactive || !address) return -1;
    return findinchain([&](int p) { return compareaddress(&net->peers[p].address, address) == 0; });
}
