// Environment switches of the automation interface and the scripted input:
// lines "N down CODE", "N up CODE", "N capture", "N quit", where N counts the
// control samples, so a script gives the same inputs at any machine speed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>
#include "platforminternal.h"
#include "bytereader.h"
#include "platform.h"

namespace {

// Turns a text script into key events, captures and a quit at fixed control samples, and reads the
// on/off switches from the environment. setinputscript parses the lines into events, sorted by
// sample; scriptbeforesample counts one sample per call and plays what is due, with nextevent
// marking the first event not yet played. A script set directly keeps the one named in the
// environment from being loaded, because both paths set scriptloaded.
enum class Action { down, up, capture, quit };
struct ScriptEvent {
    int64_t sample;
    Action action;
    int code;
};

constexpr size_t SCRIPTLIMIT = 1 << 20;
constexpr size_t SCRIPTLINELIMIT = 255;

std::vector<ScriptEvent> events;
size_t nextevent = 0;
int32_t samples = 0;
bool scriptloaded = false;
bool capturewanted = false;


// A decimal number of at most 10 digits, nothing else.
bool parsecount(const char *word, int64_t *out) {
    size_t n = std::strlen(word);
    // Ten digits reach 9999999999 at most, so v cannot overflow; an empty word is refused here and
    // a sign by the loop.
    if (n == 0 || n > 10) return false;
    int64_t v = 0;
    for (size_t i = 0; i < n; i++) {
        if (word[i] < '0' || word[i] > '9') return false;
        v = v * 10 + (word[i] - '0');
    }
    *out = v;
    return true;
}

bool parseline(char *line, ScriptEvent *ev) {
    char *words[4];
    int count = 0;
    for (char *w = std::strtok(line, " \t\r"); w; w = std::strtok(nullptr, " \t\r")) {
        // A fourth word is stored and then refused by the counts below; a fifth would not fit in
        // words.
        if (count == 4) return false;
        words[count++] = w;
    }
    if (count < 2 || !parsecount(words[0], &ev->sample)) return false;
    int64_t code = 0;
    if (std::strcmp(words[1], "down") == 0 || std::strcmp(words[1], "up") == 0) {
        // "120 down 57" passes and gives sample 120, Action::down and code 57; "120 down" and "120
        // down 256" are refused.
        if (count != 3 || !parsecount(words[2], &code) || code > 255) return false;
        ev->action = words[1][0] == 'd' ? Action::down : Action::up;
        ev->code = int(code);
        return true;
    }
    if (count != 2) return false;
    ev->code = 0;
    if (std::strcmp(words[1], "capture") == 0) { ev->action = Action::capture; return true; }
    if (std::strcmp(words[1], "quit") == 0) { ev->action = Action::quit; return true; }
    return false;
}

}  // namespace

bool environmentflag(const char *name) {
    const char *v = std::getenv(name);
    if (!v || !*v) return false;
    if (std::strcmp(v, "1") == 0 || strcasecmp(v, "TRUE") == 0) return true;
    // A value such as "yes" counts as off too, but with a warning, so that a mistyped switch is
    // noticed.
    if (std::strcmp(v, "0") != 0 && strcasecmp(v, "FALSE") != 0)
        std::fprintf(stderr, "quillmoor: %s=%.40s is not 1 or TRUE; taken as off.\n", name, v);
    return false;
}

bool automationheadless() {
    static const bool headless = environmentflag("TESSEL_HEADLESS");
    return headless;
}

bool automationfastclock() {
    static const bool fast = environmentflag("TESSEL_FASTCLOCK");
    return fast;
}

int setinputscript(const char *text, size_t size) {
    events.clear();
    nextevent = 0;
    samples = 0;
    capturewanted = false;
    scriptloaded = true;
    ByteReader in(text, size);
    int bad = 0;
    for (int lineno = 1; in.remaining() > 0; lineno++) {
        char line[SCRIPTLINELIMIT + 1];
        size_t length = 0;
        bool toolong = false;
        uint8_t c = 0;
        while (in.u8(c) && c != '\n') {
            // The rest of a long line is read but not stored, so it cannot pass as a line of its
            // own.
            if (length < SCRIPTLINELIMIT) line[length++] = char(c);
            else toolong = true;
        }
        line[length] = 0;
        size_t skip = std::strspn(line, " \t\r");
        if (!toolong && (line[skip] == 0 || line[skip] == '#')) continue;
        ScriptEvent ev{};
        // strtok would stop at a zero byte and take "5 quit" before it as the whole line, so the
        // bytes are searched first.
        if (toolong || std::memchr(line, 0, length) || !parseline(line, &ev)) {
            std::fprintf(stderr, "Script line %d is not understood; skipped.\n", lineno);
            bad++;
            continue;
        }
        events.push_back(ev);
    }
    // File order is kept among the events of one sample.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent &a, const ScriptEvent &b) { return a.sample < b.sample; });
    return bad;
}

void loadautomationscript() {
    if (scriptloaded) return;
    // Set before the file is tried, so that a missing script is reported once and not at each
    // sample.
    scriptloaded = true;
    const char *path = std::getenv("TESSEL_SCRIPT");
    if (!path || !*path) return;
    std::FILE *f = std::fopen(path, "rb");
    if (!f) {
        std::fprintf(stderr, "Script %s cannot be opened; no scripted input.\n", path);
        return;
    }
    std::vector<char> text(SCRIPTLIMIT);
    size_t got = std::fread(text.data(), 1, text.size(), f);
    // A full buffer does not prove a longer file; reading one more character tells a file of
    // exactly SCRIPTLIMIT bytes from a longer one.
    if (got == text.size() && std::fgetc(f) != EOF)
        std::fprintf(stderr, "Script %s is longer than %zu bytes; the rest is ignored.\n", path, SCRIPTLIMIT);
    std::fclose(f);
    setinputscript(text.data(), got);
}

void scriptbeforesample() {
    loadautomationscript();
    // Counting comes first, so the first call is sample 1 and plays the events marked 0 as well as
    // those marked 1.
    samples++;
    while (nextevent < events.size() && events[nextevent].sample <= samples) {
        const ScriptEvent &ev = events[nextevent++];
        switch (ev.action) {
        case Action::down: keyevent(ev.code, 1); break;
        case Action::up: keyevent(ev.code, 0); break;
        case Action::capture: capturewanted = true; break;
        case Action::quit: keydown[1] = 1; break;
        }
    }
}

int32_t scriptsamplecount() { return samples; }

void requestcapture() { capturewanted = true; }

int takecapturerequest() {
    bool wanted = capturewanted;
    // Taking the request clears it; several made before this call give one capture.
    capturewanted = false;
    return wanted;
}
