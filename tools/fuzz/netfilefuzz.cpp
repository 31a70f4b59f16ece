// The network file: the port pair, then the players and this machine's
// number. Numeric addresses are added to a real player chain; names are
// only counted, so no input waits on a name server.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game.h"
#include "net.h"

namespace {

int addnumeric(const char *host) {
    for (const char *c = host; *c; c++)
        if (!((*c >= '0' && *c <= '9') || *c == '.' || *c == ':')) return 0;
    return addplayerhost(host);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static NetFile file;
    static bool ready = false;
    if (!ready) {
        setnettrace(0);
        ready = true;
    }
    if (size > NETFILELIMIT) return 0;
    std::memcpy(file.text, data, size);
    file.size = size;
    file.pos = 0;
    file.name = "fuzz.net";
    int32_t port = 19014;
    readnetport(&file, &port);
    // An empty chain, as the transport leaves it for the file's players,
    // without opening a socket.
    starttransport(0);
    firstplayer = -1;
    int16_t thisplayer = 0;
    readnetplayers(&file, addnumeric, &thisplayer);
    return 0;
}
