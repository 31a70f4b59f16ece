// The command line: a board name and the network option.
#include <cstdio>
#include <cstring>
#include <strings.h>
#include "console.h"
#include "game.h"

void parsecommandline(int argc, char *const *argv, CommandLine *out) {
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (!arg || !*arg) continue;
        if (arg[0] != '-' && arg[0] != '/') {
            const char *suffix = std::strchr(arg, '.') ? "" : ".map";
            // The name is kept in a fixed field (saved games store it too);
            // a name that does not fit would open some other file, so it is refused.
            if (std::strlen(arg) + std::strlen(suffix) >= sizeof out->boardname) {
                OSD_Write("Board name too long, ignored: %.40s...\n", arg);
                out->refusednames++;
                continue;
            }
            size_t length = std::strlen(arg);
            std::memcpy(out->boardname, arg, length);
            std::memcpy(out->boardname + length, suffix, std::strlen(suffix) + 1);
            continue;
        }
        if (strcasecmp(arg + 1, "net") == 0 && i + 1 < argc) out->netfile = argv[++i];
    }
}
