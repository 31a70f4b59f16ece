// Key state, the key queue and the mouse state the game reads. Back ends
// feed presses and releases through keyevent.
#include <cstring>
#include "console.h"
#include "platform.h"
#include "platforminternal.h"

uint8_t keydown[256];
uint8_t keyqueue[KEYQUEUESIZE];
uint8_t keyqueuehead, keyqueuetail;
int16_t mousedx, mousedy;
uint16_t mousebuttons;

namespace {
uint32_t repeatkey = 0;      // scan code; the top bit once the first repeat happened
bool inputstarted = false;
bool mouseison = false;
bool mousecaptured = false;
KeyHook keyhook = nullptr;
MouseHook mousehook = nullptr;

void clearinputstate() {
    mousedx = mousedy = 0;
    mousebuttons = 0;
    std::memset(keydown, 0, sizeof keydown);
    std::memset(keyqueue, 0, sizeof keyqueue);
    keyqueuehead = keyqueuetail = 0;
    repeatkey = 0;
}
}  // namespace

namespace {

constexpr int PAUSEKEY = 89, RAWPAUSEKEY = 197;
constexpr int CAPSLOCKKEY = 58, NUMLOCKKEY = 69, SCROLLLOCKKEY = 70;
constexpr uint32_t FIRSTREPEATED = 0x80000000u;
constexpr int32_t WHEELPASSES = 16;

uint32_t repeattime = 0;     // millisecond-in-second of the last press or repeat
int16_t wheeldowntimer = 0, wheeluptimer = 0;

uint32_t millisecondnow() { return millisecondclock() / 4294967u; }

void queuepress(int code) {
    // A reader more than 32 presses behind loses the oldest ones.
    keyqueue[keyqueuehead] = uint8_t(code);
    keyqueue[(keyqueuehead + 1) % KEYQUEUESIZE] = 1;
    keyqueuehead = uint8_t((keyqueuehead + 2) % KEYQUEUESIZE);
}

void stepwheeltimer(int16_t &timer, int event, uint16_t bit) {
    if (timer <= 0) return;
    if (timer < WHEELPASSES) {
        timer++;
        return;
    }
    if (mousehook) mousehook(event, 0);
    timer = 0;
    mousebuttons = uint16_t(mousebuttons & ~bit);
}

}  // namespace

// Lock keys and the console's toggle key switch something on each press; a
// held one repeating would flip the console (or the lock) every 30 ms.
static bool repeats(int code) {
    return code != CAPSLOCKKEY && code != NUMLOCKKEY && code != SCROLLLOCKKEY && code != OSD_GetToggleKey();
}

void keyevent(int code, int pressed) {
    if (code < 0 || code > 255 || code == RAWPAUSEKEY) return;
    // The console sees every key first; 0 means it took the key.
    if (OSD_KeyEvent(code, pressed ? 1 : 0) != 0) {
        keydown[code] = pressed ? 1 : 0;
        if (pressed) queuepress(code);
        if (keyhook) keyhook(code, pressed ? 1 : 0);
    }
    if (!pressed && (repeatkey & ~FIRSTREPEATED) == uint32_t(code)) repeatkey = 0;
    if (pressed && repeats(code)) {
        repeatkey = uint32_t(code);
        repeattime = millisecondnow();
    }
}

// The window system delivers Pause only as a release; it reaches the game as a press.
void pausekeyevent() {
    keydown[PAUSEKEY] = 1;
    queuepress(PAUSEKEY);
    if (keyhook) keyhook(PAUSEKEY, 1);
}

void runkeyrepeat() {
    if (!repeatkey) return;
    uint32_t now = millisecondnow();
    uint32_t elapsed = (now + 1000 - repeattime) % 1000;
    bool first = !(repeatkey & FIRSTREPEATED);
    if (elapsed < (first ? 250u : 30u)) return;
    repeatkey |= FIRSTREPEATED;
    int code = int(repeatkey & 255);
    if (OSD_KeyEvent(code, 1) != 0) {
        keydown[code] = 1;
        queuepress(code);
    }
    repeattime = now;
}

void beginmousebatch() { mousedx = mousedy = 0; }

void mouseaxisevent(int axis, int32_t value) {
    int16_t v = int16_t(value < INT16_MIN ? INT16_MIN : (value > INT16_MAX ? INT16_MAX : value));
    if (axis == 0) mousedx = v;
    else mousedy = v;
}

void mousebuttonevent(int button, int down) {
    if (button < 0 || button > 3) return;
    if (down) mousebuttons = uint16_t(mousebuttons | (1u << button));
    else mousebuttons = uint16_t(mousebuttons & ~(1u << button));
    if (mousehook) mousehook(button + 1, down ? 1 : 0);
}

void mousewheelevent(int32_t value) {
    if (value > 0) {
        mousebuttons = uint16_t(mousebuttons | 32);
        wheeluptimer = 1;
        if (mousehook) mousehook(6, 1);
    } else if (value < 0) {
        mousebuttons = uint16_t(mousebuttons | 16);
        wheeldowntimer = 1;
        if (mousehook) mousehook(5, 1);
    }
}

int startinput() {
    mouseison = false;
    clearinputstate();
    inputstarted = true;
    acquireinput(1);
    return 0;
}

void stopinput() {
    mouseoff();
    if (inputstarted) acquireinput(0);
    inputstarted = false;
}

int mouseon() {
    if (mouseison) return 0;
    startupprint("Initializing mouse\n");
    mouseison = true;
    capturemouse(1);
    return 0;
}

void mouseoff() {
    if (!mouseison) return;
    capturemouse(0);
    mouseison = false;
}

void capturemouse(int flag) {
    if (!mouseison) return;
    mousecaptured = flag != 0;
    acquireinput(flag);
    mousedx = mousedy = 0;
    mousebuttons = 0;
}

// Every acquire or release forgets all key and mouse state, so keys held
// across a mode switch are seen as up.
void acquireinput(int flag) {
    if (!inputstarted) return;
    clearinputstate();
    bool acquire = flag && appactive;
    platformbackend().acquire(acquire ? 1 : 0, acquire && (mousecaptured || modefullscreen) ? 1 : 0);
}

// Scripted keys arrive per control sample instead (scriptbeforesample).
void pollinput() {
    stepwheeltimer(wheeldowntimer, 5, 16);
    stepwheeltimer(wheeluptimer, 6, 32);
    platformbackend().poll();
}

void takemousemotion(int32_t *dx, int32_t *dy) {
    *dx = mousedx;
    *dy = mousedy;
    mousedx = mousedy = 0;
}

void takemousebuttons(int32_t *mask) { *mask = mousebuttons; }

void setkeyhook(KeyHook hook) { keyhook = hook; }
void setmousehook(MouseHook hook) { mousehook = hook; }
