// The network file: whitespace-separated key/value pairs, read from memory
// with every token bounded.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include "bytereader.h"
#include "console.h"
#include "game.h"

namespace {

bool space(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The next token; 0 at the end, -1 when it is longer than NETTOKENLIMIT.
int nexttoken(NetFile *file, char *token) {
    ByteReader in(file->text, file->size);
    in.seek(file->pos);
    uint8_t c = 0;
    do {
        if (!in.u8(c)) { file->pos = file->size; return 0; }
    } while (space(c) || c == 0);
    size_t length = 0;
    bool toolong = false;
    for (;;) {
        if (length < NETTOKENLIMIT) token[length++] = char(c);
        else toolong = true;
        if (!in.u8(c)) break;
        if (space(c) || c == 0) break;
    }
    token[length] = 0;
    file->pos = in.ok() ? in.position() : file->size;
    return toolong ? -1 : 1;
}

// Both tokens are always taken, so an over-long key does not leave its
// value behind to be read as the next key.
int nextpair(NetFile *file, char *key, char *value) {
    int k = nexttoken(file, key);
    if (k == 0) return 0;
    int v = nexttoken(file, value);
    if (v == 0) return 0;
    return k < 0 || v < 0 ? -1 : 1;
}

// A whole decimal number within lo..hi, nothing after it.
bool decimalin(const char *text, long lo, long hi, long *out) {
    size_t n = std::strlen(text);
    if (n == 0 || n > 9) return false;
    long v = 0;
    for (size_t i = 0; i < n; i++) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        v = v * 10 + (text[i] - '0');
    }
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

}  // namespace

int opennetfile(const char *path, NetFile *file) {
    file->size = file->pos = 0;
    file->name = path;
    std::FILE *f = std::fopen(path, "rb");
    if (!f) return -1;
    file->size = std::fread(file->text, 1, sizeof file->text, f);
    // A folder opens but cannot be read.
    bool failed = std::ferror(f) != 0;
    int error = errno;
    if (!failed && file->size == sizeof file->text && std::fgetc(f) != EOF)
        OSD_Warn("Network file %s is longer than %zu bytes; the rest is ignored.\n", path, NETFILELIMIT);
    std::fclose(f);
    errno = error;
    return failed ? -1 : 0;
}

void setnetfiletext(NetFile *file, const char *text) {
    size_t n = std::strlen(text);
    if (n > sizeof file->text) n = sizeof file->text;
    std::memcpy(file->text, text, n);
    file->size = n;
    file->pos = 0;
    file->name = "(text)";
}

int readnetport(NetFile *file, int32_t *port) {
    char key[NETTOKENLIMIT + 1], value[NETTOKENLIMIT + 1];
    // The first pair is consumed whatever it holds.
    if (nextpair(file, key, value) <= 0 || std::strcmp(key, "port") != 0) return 0;
    long v;
    if (!decimalin(value, 1, 65535, &v)) {
        OSD_Warn("Network file %s: port %.20s is not a port number; keeping %d.\n", file->name, value, *port);
        return 0;
    }
    *port = int32_t(v);
    return 1;
}

int readnetplayers(NetFile *file, int (*addhost)(const char *host), int16_t *thisplayer) {
    char key[NETTOKENLIMIT + 1], value[NETTOKENLIMIT + 1];
    for (;;) {
        int got = nextpair(file, key, value);
        if (got == 0) return 0;
        if (got < 0) {
            OSD_Warn("Network file %s: an entry is longer than %zu characters.\n", file->name, NETTOKENLIMIT);
            OSD_Warn("Aborting multiplayer game.\n");
            return -1;
        }
        if (std::strcmp(key, "player") == 0) {
            if (addhost(value) < 0) {
                OSD_Warn("Aborting multiplayer game.\n");
                return -1;
            }
        } else if (std::strcmp(key, "thisplayer") == 0) {
            long v;
            // The number indexes the player tables, so it must name one of them.
            if (!decimalin(value, 0, MAXPLAYERS - 1, &v)) {
                OSD_Warn("Network file %s: thisplayer %.20s is not a player number.\n", file->name, value);
                OSD_Warn("Aborting multiplayer game.\n");
                return -1;
            }
            *thisplayer = int16_t(v);
        }
    }
}
