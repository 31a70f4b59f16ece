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
}
}  // namespace

void keyevent(int code, int pressed) {
    if (code < 0 || code > 255) return;
    // The console sees every key first; 0 means it took the key.
    if (OSD_KeyEvent(code, pressed ? 1 : 0) == 0) return;
    keydown[code] = pressed ? 1 : 0;
    if (pressed) {
        // A reader more than 32 presses behind loses the oldest ones.
        keyqueue[keyqueuehead] = uint8_t(code);
        keyqueue[(keyqueuehead + 1) % KEYQUEUESIZE] = 1;
        keyqueuehead = uint8_t((keyqueuehead + 2) % KEYQUEUESIZE);
    }
    if (keyhook) keyhook(code, pressed ? 1 : 0);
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
void acquireinput(int) {
    if (!inputstarted) return;
    clearinputstate();
}

// Scripted keys arrive per control sample instead (scriptbeforesample).
void pollinput() { platformbackend().poll(); }

void takemousemotion(int32_t *dx, int32_t *dy) {
    *dx = mousedx;
    *dy = mousedy;
    mousedx = mousedy = 0;
}

void takemousebuttons(int32_t *mask) { *mask = mousebuttons; }

void setkeyhook(KeyHook hook) { keyhook = hook; }
void setmousehook(MouseHook hook) { mousehook = hook; }
