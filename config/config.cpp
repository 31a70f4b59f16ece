// "game.cfg": one "key = value" per line, looked up key by key. The file is
// outside input, so it is read into memory once and scanned with bounds;
// numbers that do not fit saturate instead of overflowing.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>
#include "bytereader.h"
#include "config.h"
#include "console.h"

int32_t cfgfullscreen, cfgresolution, cfg2dresolution;
int32_t cfgaspectcorrect, cfgvsync;
uint8_t cfgsamplerate;
int32_t cfgmusic, cfgmouse;
double cfgmousesensitivity;
int32_t cfgsound, cfgnetwork, cfgtransportspare;
uint8_t keybindings[BINDINGCOUNT];

const char *const keybindingnames[BINDINGCOUNT] = {
    "keyforward", "keybackward", "keyturnleft", "keyturnright", "keyrun", "keystrafe",
    "keyfire", "keyuse", "keystandhigh", "keystandlow", "keylookup", "keylookdown",
    "keystrafeleft", "keystraferight", "key2dmode", "keyviewcycle", "key2dzoomin",
    "key2dzoomout", "keychat"};

namespace {

constexpr uint8_t DEFAULTBINDINGS[BINDINGCOUNT] = {
    0xc8, 0xd0, 0xcb, 0xcd, 0x2a, 0x9d, 0x1d, 0x39, 0x1e, 0x2c,
    0xd1, 0xc9, 0x33, 0x34, 0x9c, 0x1c, 0x0d, 0x0c, 0x0f};
constexpr size_t LINELIMIT = 999;
constexpr size_t FILELIMIT = 1 << 20;
constexpr int VALUESIZE = 32;

bool blank(int c) { return c == ' ' || c == '\t'; }

// Like atoi, but a number beyond the 32-bit range saturates.
int32_t decimalvalue(const char *s) {
    while (std::isspace(static_cast<unsigned char>(*s))) s++;
    bool negative = *s == '-';
    if (*s == '-' || *s == '+') s++;
    int64_t v = 0;
    for (; *s >= '0' && *s <= '9'; s++) {
        v = v * 10 + (*s - '0');
        if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1;
    }
    if (negative) return int32_t(-v);
    return v > INT32_MAX ? INT32_MAX : int32_t(v);
}

// Like strtol with base 16 ("0x" allowed), saturating at the 32-bit range.
int32_t hexvalue(const char *s) {
    while (std::isspace(static_cast<unsigned char>(*s))) s++;
    bool negative = *s == '-';
    if (*s == '-' || *s == '+') s++;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && std::isxdigit(static_cast<unsigned char>(s[2]))) s += 2;
    int64_t v = 0;
    for (; std::isxdigit(static_cast<unsigned char>(*s)); s++) {
        int d = std::isdigit(static_cast<unsigned char>(*s)) ? *s - '0' : (std::tolower(*s) - 'a' + 10);
        v = v * 16 + d;
        if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1;
    }
    if (negative) return int32_t(-v);
    return v > INT32_MAX ? INT32_MAX : int32_t(v);
}

// Reads one line of at most LINELIMIT characters; the rest of a longer
// line is dropped, never taken for a line of its own.
size_t readline(ByteReader &in, char *line) {
    size_t length = 0;
    uint8_t c = 0;
    while (in.u8(c) && c != '\n')
        if (length < LINELIMIT) line[length++] = char(c);
    line[length] = 0;
    return length;
}

}  // namespace

void resetconfig() {
    cfgfullscreen = 0;
    cfgresolution = 1;
    cfg2dresolution = 1;
    cfgaspectcorrect = 1;
    cfgvsync = 1;
    cfgsamplerate = 0;
    cfgmusic = 0;
    cfgmouse = 0;
    cfgmousesensitivity = 1.0;
    cfgsound = 0;
    cfgnetwork = 0;
    cfgtransportspare = 0;
    std::memcpy(keybindings, DEFAULTBINDINGS, sizeof keybindings);
}

namespace {
struct ConfigDefaults {
    ConfigDefaults() { resetconfig(); }
} configdefaults;
}  // namespace

int findconfigvalue(const uint8_t *text, size_t textsize, const char *key, char *out, int size) {
    if (size <= 0 || !out) return 0;
    ByteReader in(text, textsize);
    std::vector<char> line(LINELIMIT + 1);
    while (in.remaining() > 0) {
        size_t length = readline(in, line.data());
        // A NUL byte ends the line as far as the text goes.
        length = std::strlen(line.data());
        if (length == 0 || line[0] == ';') continue;
        char *equals = std::strchr(line.data(), '=');
        if (!equals) continue;
        char *name = line.data();
        while (blank(*name)) name++;
        char *nameend = equals;
        while (nameend > name && blank(nameend[-1])) nameend--;
        if (size_t(nameend - name) != std::strlen(key) || strncasecmp(name, key, size_t(nameend - name)) != 0)
            continue;
        char *value = equals + 1;
        while (blank(*value)) value++;
        char *valueend = line.data() + length;
        while (valueend > value && (blank(valueend[-1]) || valueend[-1] == '\r' || valueend[-1] == '\n'))
            valueend--;
        size_t n = size_t(valueend - value);
        if (n > size_t(size - 1)) n = size_t(size - 1);
        std::memcpy(out, value, n);
        out[n] = 0;
        return int(n);
    }
    return 0;
}

void applyconfigtext(const uint8_t *text, size_t size) {
    char value[VALUESIZE];
    auto found = [&](const char *key) { return findconfigvalue(text, size, key, value, VALUESIZE) > 0; };

    if (found("fullscreen")) cfgfullscreen = decimalvalue(value) != 0;
    if (found("resolution")) {
        cfgresolution = decimalvalue(value) & 15;
        cfg2dresolution = cfgresolution;
    }
    if (found("2dresolution")) cfg2dresolution = decimalvalue(value) & 15;
    if (found("aspectcorrect")) cfgaspectcorrect = decimalvalue(value) != 0;
    if (found("vsync")) cfgvsync = decimalvalue(value) != 0;
    if (found("samplerate")) cfgsamplerate = uint8_t((decimalvalue(value) & 15) * 16);
    if (found("music")) cfgmusic = decimalvalue(value) != 0;
    if (found("mouse")) cfgmouse = decimalvalue(value) != 0;
    cfgsound = 1;
    cfgnetwork = 0;
    cfgtransportspare = 0;
    for (int i = 0; i < BINDINGCOUNT; i++)
        if (found(keybindingnames[i])) keybindings[i] = uint8_t(hexvalue(value) & 0xff);
    if (found("mousesensitivity")) cfgmousesensitivity = double(decimalvalue(value)) / 256.0;
}

int readconfig(const char *name) {
    std::FILE *f = std::fopen(name, "rb");
    if (!f) return -1;
    std::vector<uint8_t> text(FILELIMIT);
    size_t got = std::fread(text.data(), 1, text.size(), f);
    if (got == text.size() && std::fgetc(f) != EOF)
        OSD_Write("%s is longer than %zu bytes; the rest is ignored.\n", name, FILELIMIT);
    std::fclose(f);
    applyconfigtext(text.data(), got);
    return 0;
}

int32_t configsamplerate() {
    static const int32_t rates[] = {6000, 8000, 11025, 16000, 22050, 32000, 44100};
    int index = cfgsamplerate >> 4;
    if (index > 6) index = 6;
    return rates[index];
}
