// The command line: a board name, the network option, and what a player at
// a terminal expects of any program (usage, version, refused mistakes).
#include <cstdio>
#include <cstring>
#include <strings.h>
#include "game.h"

namespace {

bool isoption(const char *arg, const char *name) { return std::strcmp(arg, name) == 0; }

// "-net" or "/net" in any case. A slash starts an option only for this one
// word: anything else beginning with one is an absolute path.
bool isnetoption(const char *arg) { return (arg[0] == '-' || arg[0] == '/') && strcasecmp(arg + 1, "net") == 0; }

// Only the first mistake is kept: it is the one the player fixes first.
void refuse(CommandLine *out, const char *what, const char *arg) {
    if (!out->problem[0]) std::snprintf(out->problem, sizeof out->problem, "%s %.40s", what, arg);
}

void takeboardname(CommandLine *out, const char *arg) {
    const char *suffix = std::strchr(arg, '.') ? "" : ".map";
    // The name is kept in a fixed field (saved games store it too); a name
    // that does not fit would open some other file, so it is refused.
    size_t length = std::strlen(arg);
    if (length + std::strlen(suffix) >= sizeof out->boardname) {
        if (!out->problem[0])
            std::snprintf(out->problem, sizeof out->problem,
                          "Board name too long (at most %d bytes with its extension): %.40s...", BOARDNAMESIZE - 1, arg);
        return;
    }
    std::memcpy(out->boardname, arg, length);
    std::memcpy(out->boardname + length, suffix, std::strlen(suffix) + 1);
}

}  // namespace

void parsecommandline(int argc, char *const *argv, CommandLine *out) {
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (!arg || !*arg) continue;
        if (isoption(arg, "-h") || isoption(arg, "--help")) {
            out->action = COMMANDHELP;
            return;
        }
        if (isoption(arg, "--version")) {
            out->action = COMMANDVERSION;
            return;
        }
        if (isnetoption(arg)) {
            if (i + 1 < argc) out->netfile = argv[++i];
            else refuse(out, "A network file name must follow", arg);
            continue;
        }
        if (arg[0] == '-') {
            refuse(out, "Unknown option", arg);
            continue;
        }
        takeboardname(out, arg);
    }
}

void printusage(std::FILE *out) {
    std::fprintf(out,
                 "Usage: quillmoor [BOARD] [-net FILE]\n"
                 "       quillmoor --help | --version\n"
                 "\n"
                 "Plays BOARD (default \"nukeland.map\"; \".map\" is added to a name without a dot).\n"
                 "\n"
                 "  -net FILE    play a network game described by FILE: whitespace-separated\n"
                 "               pairs \"port N\" (first), \"player HOST[:PORT]\" (one per player,\n"
                 "               the same order on every machine) and \"thisplayer N\" (from 0)\n"
                 "  -h, --help   show this text and exit\n"
                 "  --version    show the version and exit\n"
                 "\n"
                 "Files: the data (\"stuff.dat\") is read from the current folder, or else from the\n"
                 "installed share/quillmoor beside the program; a board or data file in the current\n"
                 "folder is used before the one in \"stuff.dat\". \"console.txt\", captures\n"
                 "(\"captNNNN.tga\"), the saved game (\"save0000.gam\") and \"game.cfg\" are kept in\n"
                 "the data folder when it can be written, else in $XDG_DATA_HOME/quillmoor (default\n"
                 "~/.local/share/quillmoor), with \"game.cfg\" in $XDG_CONFIG_HOME/quillmoor (default\n"
                 "~/.config/quillmoor). A missing \"game.cfg\" is made from the shipped \"default.cfg\".\n"
                 "\n"
                 "Environment (a switch is on for 1 or TRUE; FILE is a path):\n"
                 "  TESSEL_HEADLESS=1        no window and no sound device; frames stay in memory\n"
                 "  TESSEL_FASTCLOCK=1       the clock advances with each pass: as fast as the machine\n"
                 "  TESSEL_SCRIPT=FILE       scripted input: lines \"N down CODE\", \"N up CODE\",\n"
                 "                           \"N capture\", \"N quit\" (N counts control samples)\n"
                 "  TESSEL_STATELOG=FILE     one line of simulated state per tick\n"
                 "  TESSEL_AUDIOCAPTURE=FILE mix the sound into a WAV file instead of a device\n"
                 "  TESSEL_NETLOSS=PERCENT,SEED  drop, duplicate and reorder outgoing datagrams\n"
                 "  TESSEL_NETSTATS=FILE     datagram, byte and resend counts at the network's end\n"
                 "  TESSEL_LOGSTDOUT=TRUE    developer traces into \"stdout.txt\"\n"
                 "  TESSEL_NOP6=TRUE         plain drawing loops only\n"
                 "\n"
                 "Exit status: 0 after a normal end, 1 when the game cannot start or run,\n"
                 "2 for a mistake on the command line.\n");
}
