// The lower half of the transport: the UDP socket and its start-up and
// shut-down, the chain variables, the traces and the test instances.
#include <arpa/inet.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "net.h"
#include "netstate.h"
#include "platform.h"

// Runs the UDP socket of each transport instance and holds the player chain in globals:
// firstplayer begins it, nextplayer links it and -1 ends it. selecttransport swaps these globals
// with the copies in the instances, while socket and queues are reached through net.
// starttransport clears the state and then opens a socket; once the chain and the addresses are
// filled in, awaitplayers binds again to the address listed for this machine.
uint8_t networkactive = 0;
int32_t netport = DEFAULTNETPORT;
int16_t firstplayer = 0;
int16_t nextplayer[MAXPLAYERS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int16_t playercount = 1;
int16_t myplayer = 0;

namespace netstate {

namespace {
Transport instances[NETINSTANCES];
// Index of the transport whose chain variables are the live globals; its own saved copies are out
// of date until selecttransport writes them back.
int selected = 0;
bool tracingon = true;
bool stdoutdiscarded = false;

// Formatting every trace line costs real time in a busy game; when standard
// output goes nowhere, the lines are not made at all.
bool stdoutisnull() {
    struct stat out, null;
    // st_rdev has meaning for device files, hence the S_ISCHR test. If either stat fails the
    // answer is false and tracing stays on.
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
    return findinchain([&](int p) { return p == player; }) >= 0;
}

}  // namespace netstate

using namespace netstate;

void setnettrace(int on) { tracingon = on != 0; }

void selecttransport(int index) {
    if (index < 0 || index >= NETINSTANCES || index == selected) return;
    Transport &old = instances[selected];
    // The first instance runs without this flag until now; if it stayed unset, coming back would
    // load the defaults over the saved state.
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
        // A zero here would make player 0 its own successor and the chain endless.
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
    // An open socket counts as success whatever port is asked for, so awaitplayers has to close it
    // before it can bind elsewhere.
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
    // With port 0 the system picks one; reading the address back puts the real port in boundport.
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

}  // namespace

void starttransport(uint8_t enable) {
    if (!enable && networkactive) stoptransport();
    playercount = 1;
    myplayer = 0;
    if (enable) {
        // The chain starts empty, to be filled later; without networking player 0 stands alone in
        // it.
        firstplayer = -1;
    } else {
        firstplayer = 0;
        nextplayer[0] = -1;
    }
    // Comes before resetqueues, which already traces a line for each peer.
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
    // The flush comes first because the socket, the chain and networkactive are all taken away
    // below.
    flushoutgoing(1000);
    losshookrelease();
    stopsockets();
    printnetstats();
    writenetstatsfile();
    playercount = 1;
    myplayer = 0;
    firstplayer = 0;
    nextplayer[0] = -1;
    networkactive = 0;
}

int32_t localport() { return net->socketopen ? net->boundport : -1; }
int transportsocket() { return networkactive && net->socketopen ? net->socketfd : -1; }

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
    // opensocket converts the port itself, so it gets host order: the bytes 19 and 136 become 19 *
    // 256 + 136 = 5000. ipv4 is passed on in network order.
    int32_t port = ntohs(mine.port);
    shutsocket();
    if (opensocket(mine.ipv4, port) == 0) return 0;
    // bind fails when the listed address belongs to no local interface; the same port on all
    // addresses is the second choice.
    if (opensocket(htonl(INADDR_ANY), port) == 0) return 0;
    char text[64];
    formataddress(&mine, text, sizeof text);
    startupprint("Cannot use this machine's address %s.\n", text);
    return -1;
}
