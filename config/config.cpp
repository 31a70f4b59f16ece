// "game.cfg": one "key = value" per line. The file is outside input, so it
// is read into memory once and scanned once with bounds; a line that cannot
// be used is named in a warning and changes nothing.
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>
#include <fcntl.h>
#include <unistd.h>
#include "bytereader.h"
#include "config.h"
#include "console.h"

int32_t cfgfullscreen, cfgresolution, cfg2dresolution;
int32_t cfgaspectcorrect, cfgvsync, cfgframecap;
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

// A "name = value" line split in place: the name without the blanks around
// it, the value without leading blanks and trailing blanks or line ends.
// False for a comment, a line without "=", or a blank line (*blankline set).
bool splitline(char *line, char **name, char **value, bool *blankline) {
    // A NUL byte ends the line as far as the text goes.
    size_t length = std::strlen(line);
    *blankline = std::strspn(line, " \t\r") == length;
    if (length == 0 || line[0] == ';') return false;
    char *equals = std::strchr(line, '=');
    if (!equals) return false;
    char *n = line;
    while (blank(*n)) n++;
    char *nameend = equals;
    while (nameend > n && blank(nameend[-1])) nameend--;
    *nameend = 0;
    char *v = equals + 1;
    while (blank(*v)) v++;
    char *valueend = line + length;
    while (valueend > v && (blank(valueend[-1]) || valueend[-1] == '\r' || valueend[-1] == '\n')) valueend--;
    *valueend = 0;
    *name = n;
    *value = v;
    return true;
}

// A whole number in the given base: a sign, digits (base 16 may start
// with "0x"), then nothing but blanks and a ";" comment.
bool wholenumber(const char *s, int base, int64_t *out) {
    bool negative = *s == '-';
    if (*s == '-' || *s == '+') s++;
    if (base == 16 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && std::isxdigit(static_cast<unsigned char>(s[2])))
        s += 2;
    int64_t v = 0;
    const char *digits = s;
    for (;; s++) {
        int c = static_cast<unsigned char>(*s);
        int d = std::isdigit(c) ? c - '0' : (base == 16 && std::isxdigit(c)) ? std::tolower(c) - 'a' + 10 : -1;
        if (d < 0) break;
        // Past the 32-bit range it is out of range whatever follows.
        if (v <= int64_t(1) << 40) v = v * base + d;
    }
    if (s == digits) return false;
    while (blank(*s)) s++;
    if (*s && *s != ';') return false;
    *out = negative ? -v : v;
    return true;
}

// A setting the file may hold: how its value reads, the values it takes,
// and where a good value goes. A bad value leaves the setting as it was.
struct Setting {
    const char *key;
    int base;                 // 10 or 16
    int32_t low, high;        // accepted values
    const char *expected;     // said when a value is refused
    void (*apply)(int32_t value, int index);
    int index;                // the key binding, for bindings
};

void setfullscreen(int32_t v, int) { cfgfullscreen = v != 0; }
void setresolution(int32_t v, int) { cfgresolution = cfg2dresolution = v; }
void set2dresolution(int32_t v, int) { cfg2dresolution = v; }
void setaspectcorrect(int32_t v, int) { cfgaspectcorrect = v != 0; }
void setvsync(int32_t v, int) { cfgvsync = v != 0; }
void setframecap(int32_t v, int) { cfgframecap = v; }
void setsamplerate(int32_t v, int) { cfgsamplerate = uint8_t(v * 16); }
void setmusic(int32_t v, int) { cfgmusic = v != 0; }
void setmouse(int32_t v, int) { cfgmouse = v != 0; }
void setbinding(int32_t v, int i) { keybindings[i] = uint8_t(v); }
void setsensitivity(int32_t v, int) { cfgmousesensitivity = double(v) / 256.0; }

constexpr const char *FLAG = "a whole number (0 = off)";
constexpr const char *SCANCODE = "a scan code in hexadecimal, 1 to ff";

// In the order they are applied: "resolution" sets the 2D resolution too,
// so a "2dresolution" line anywhere in the file wins over it.
const Setting SETTINGS[] = {
    {"fullscreen", 10, INT32_MIN, INT32_MAX, FLAG, setfullscreen, 0},
    {"resolution", 10, 0, 15, "a mode index from 0 to 15", setresolution, 0},
    {"2dresolution", 10, 0, 15, "a mode index from 0 to 15", set2dresolution, 0},
    {"aspectcorrect", 10, INT32_MIN, INT32_MAX, FLAG, setaspectcorrect, 0},
    {"vsync", 10, INT32_MIN, INT32_MAX, FLAG, setvsync, 0},
    {"framecap", 10, 0, 1000, "frames per second from 0 (no cap) to 1000", setframecap, 0},
    {"samplerate", 10, 0, 6, "a rate index from 0 to 6", setsamplerate, 0},
    {"music", 10, INT32_MIN, INT32_MAX, FLAG, setmusic, 0},
    {"mouse", 10, INT32_MIN, INT32_MAX, FLAG, setmouse, 0},
    {keybindingnames[BINDFORWARD], 16, 1, 255, SCANCODE, setbinding, BINDFORWARD},
    {keybindingnames[BINDBACKWARD], 16, 1, 255, SCANCODE, setbinding, BINDBACKWARD},
    {keybindingnames[BINDTURNLEFT], 16, 1, 255, SCANCODE, setbinding, BINDTURNLEFT},
    {keybindingnames[BINDTURNRIGHT], 16, 1, 255, SCANCODE, setbinding, BINDTURNRIGHT},
    {keybindingnames[BINDRUN], 16, 1, 255, SCANCODE, setbinding, BINDRUN},
    {keybindingnames[BINDSTRAFE], 16, 1, 255, SCANCODE, setbinding, BINDSTRAFE},
    {keybindingnames[BINDFIRE], 16, 1, 255, SCANCODE, setbinding, BINDFIRE},
    {keybindingnames[BINDUSE], 16, 1, 255, SCANCODE, setbinding, BINDUSE},
    {keybindingnames[BINDSTANDHIGH], 16, 1, 255, SCANCODE, setbinding, BINDSTANDHIGH},
    {keybindingnames[BINDSTANDLOW], 16, 1, 255, SCANCODE, setbinding, BINDSTANDLOW},
    {keybindingnames[BINDLOOKUP], 16, 1, 255, SCANCODE, setbinding, BINDLOOKUP},
    {keybindingnames[BINDLOOKDOWN], 16, 1, 255, SCANCODE, setbinding, BINDLOOKDOWN},
    {keybindingnames[BINDSTRAFELEFT], 16, 1, 255, SCANCODE, setbinding, BINDSTRAFELEFT},
    {keybindingnames[BINDSTRAFERIGHT], 16, 1, 255, SCANCODE, setbinding, BINDSTRAFERIGHT},
    {keybindingnames[BIND2DMODE], 16, 1, 255, SCANCODE, setbinding, BIND2DMODE},
    {keybindingnames[BINDVIEWCYCLE], 16, 1, 255, SCANCODE, setbinding, BINDVIEWCYCLE},
    {keybindingnames[BIND2DZOOMIN], 16, 1, 255, SCANCODE, setbinding, BIND2DZOOMIN},
    {keybindingnames[BIND2DZOOMOUT], 16, 1, 255, SCANCODE, setbinding, BIND2DZOOMOUT},
    {keybindingnames[BINDCHAT], 16, 1, 255, SCANCODE, setbinding, BINDCHAT},
    {"mousesensitivity", 10, 1, INT32_MAX, "a whole number above 0 (256 = 1.0)", setsensitivity, 0},
};
constexpr int SETTINGCOUNT = int(sizeof SETTINGS / sizeof SETTINGS[0]);

// Lines that cannot be used are each worth a warning, but a damaged file
// of a million lines is not worth a million.
constexpr int WARNINGLIMIT = 20;

class Warnings {
public:
    explicit Warnings(const char *file) : file_(file) {}
    ~Warnings() {
        if (count_ > WARNINGLIMIT)
            OSD_Warn("%s: %d more lines that cannot be used are not listed.\n", file_, count_ - WARNINGLIMIT);
    }
    Warnings(const Warnings &) = delete;
    Warnings &operator=(const Warnings &) = delete;
    void line(int lineno, const char *format, ...) __attribute__((format(printf, 3, 4))) {
        if (++count_ > WARNINGLIMIT) return;
        char text[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        OSD_Warn("%s:%d: %s\n", file_, lineno, text);
    }

private:
    const char *file_;
    int count_ = 0;
};

int findsetting(const char *name) {
    for (int i = 0; i < SETTINGCOUNT; i++)
        if (strcasecmp(name, SETTINGS[i].key) == 0) return i;
    return -1;
}

}  // namespace

void resetconfig() {
    cfgfullscreen = 0;
    cfgresolution = 1;
    cfg2dresolution = 1;
    cfgaspectcorrect = 1;
    cfgvsync = 1;
    cfgframecap = 0;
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
        readline(in, line.data());
        char *name, *value;
        bool blankline;
        if (!splitline(line.data(), &name, &value, &blankline) || strcasecmp(name, key) != 0) continue;
        size_t n = std::strlen(value);
        if (n > size_t(size - 1)) n = size_t(size - 1);
        std::memcpy(out, value, n);
        out[n] = 0;
        return int(n);
    }
    return 0;
}

void applyconfigtext(const uint8_t *text, size_t size, const char *file) {
    // One pass over the lines: each known key's first line is checked and
    // kept; the values are applied afterwards in the settings' own order.
    int32_t values[SETTINGCOUNT] = {};
    int firstline[SETTINGCOUNT] = {};
    bool good[SETTINGCOUNT] = {};
    Warnings warn(file);
    ByteReader in(text, size);
    std::vector<char> line(LINELIMIT + 1);
    for (int lineno = 1; in.remaining() > 0; lineno++) {
        readline(in, line.data());
        char *name, *value;
        bool blankline;
        if (!splitline(line.data(), &name, &value, &blankline)) {
            if (!blankline && line[0] != ';') warn.line(lineno, "not a setting (key = value); ignored");
            continue;
        }
        int i = findsetting(name);
        if (i < 0) {
            warn.line(lineno, "unknown setting \"%.40s\"; ignored", name);
            continue;
        }
        const Setting &s = SETTINGS[i];
        if (firstline[i]) {
            warn.line(lineno, "%s is already set on line %d; ignored", s.key, firstline[i]);
            continue;
        }
        firstline[i] = lineno;
        // The value is read as the fixed-size buffer the format has always held it.
        char cut[VALUESIZE];
        std::snprintf(cut, sizeof cut, "%s", value);
        int64_t v = 0;
        if (!wholenumber(cut, s.base, &v) || v < s.low || v > s.high) {
            warn.line(lineno, "%s = %.40s is not %s; the default stays", s.key, value, s.expected);
            continue;
        }
        values[i] = int32_t(v);
        good[i] = true;
    }
    for (int i = 0; i < SETTINGCOUNT; i++)
        if (good[i]) SETTINGS[i].apply(values[i], SETTINGS[i].index);
    cfgsound = 1;
    cfgnetwork = 0;
    cfgtransportspare = 0;
}

int readconfig(const char *name) {
    std::FILE *f = std::fopen(name, "rb");
    if (!f) return -1;
    std::vector<uint8_t> text(FILELIMIT);
    size_t got = std::fread(text.data(), 1, text.size(), f);
    if (got == text.size() && std::fgetc(f) != EOF)
        OSD_Warn("%s is longer than %zu bytes; the rest is ignored.\n", name, FILELIMIT);
    std::fclose(f);
    applyconfigtext(text.data(), got, name);
    return 0;
}

int adoptdefaultconfig(const char *path, const char *defaultpath) {
    std::FILE *existing = std::fopen(path, "rb");
    if (existing) {
        std::fclose(existing);
        return 0;
    }
    std::FILE *from = std::fopen(defaultpath, "rb");
    if (!from) return 0;
    std::vector<uint8_t> text(FILELIMIT);
    size_t got = std::fread(text.data(), 1, text.size(), from);
    std::fclose(from);
    // Created exclusively: a file that appeared meanwhile is the player's.
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return errno == EEXIST ? 0 : -1;
    bool written = write(fd, text.data(), got) == ssize_t(got);
    if (close(fd) != 0) written = false;
    if (!written) {
        int error = errno;
        std::remove(path);
        errno = error;
        return -1;
    }
    return 1;
}

int32_t configsamplerate() {
    static const int32_t rates[] = {6000, 8000, 11025, 16000, 22050, 32000, 44100};
    int index = cfgsamplerate >> 4;
    if (index > 6) index = 6;
    return rates[index];
}
