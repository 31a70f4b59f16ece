// Gathers the keyboard and mouse into localinput, once per input sample.
// Speeds build up and decay in accumulators, so a tap gives a short step
// and a held key a steady walk; the record the tick sees is clamped.
#include <cstdint>
#include "config.h"
#include "controls.h"
#include "engine.h"
#include "fixed.h"
#include "game.h"
#include "platform.h"
#include "player.h"
#include "playermotion.h"
#include "render.h"

PlayerInput localinput;
int32_t controlforward, controlstrafe, controlturn;
int32_t secondforward, secondstrafe, secondturn;
int32_t weaponsel;
uint16_t prevmousebuttons;
int32_t tiltangle;
int32_t cameradistance = -1;
int32_t cameraangle, cameraclock;

// Typing a chat line; defined with the chat keys.
void takechatkeys();

namespace {

constexpr int KEYLSHIFT = 42, KEYRSHIFT = 54, KEYLALT = 56, KEYRALT = 184;
constexpr int KEYM = 50, KEYV = 47, KEYP = 25;
constexpr int KEYROLLLEFT = 26, KEYROLLRIGHT = 27, KEYAPOSTROPHE = 40;
constexpr int KEYPADMINUS = 74, KEYPADPLUS = 78;
constexpr int KEYPADEND = 79, KEYPAD4 = 75, KEYPAD5 = 76, KEYPAD6 = 77, KEYPAD8 = 72;
constexpr int KEYEND = 207;
constexpr int32_t TURNSTEP = 48, MOVESTEP = 24;
constexpr int32_t TURNDECAY = 36, MOVEDECAY = 6;
constexpr int32_t MURKMAX = 16384, MURKMIN = 128;

bool down(int code) { return keydown[code & 255] == 1; }
bool bound(KeyBinding b) { return down(keybindings[b]); }
bool shiftdown() { return down(KEYLSHIFT) || down(KEYRSHIFT); }

int32_t clamp(int64_t v, int32_t lo, int32_t hi) { return int32_t(v < lo ? lo : (v > hi ? hi : v)); }
int32_t decay(int32_t v, int32_t step) { return v > step ? v - step : (v < -step ? v + step : 0); }

// One set of accumulators: turn keys (or strafe while the strafe key is
// held), forward and back, and the strafe keys; then the decay.
struct Speeds {
    int32_t *forward, *strafe, *turn;
};
void accumulate(Speeds s, bool strafing, bool left, bool right, bool ahead, bool back, bool strafeleft,
                bool straferight) {
    if (!strafing) {
        if (left) *s.turn = clamp(int64_t(*s.turn) - TURNSTEP, -128, 127);
        if (right) *s.turn = clamp(int64_t(*s.turn) + TURNSTEP, -128, 127);
    } else {
        if (left) *s.strafe = clamp(int64_t(*s.strafe) + MOVESTEP, -128, 127);
        if (right) *s.strafe = clamp(int64_t(*s.strafe) - MOVESTEP, -128, 127);
    }
    if (ahead) *s.forward = clamp(int64_t(*s.forward) + MOVESTEP, -128, 127);
    if (back) *s.forward = clamp(int64_t(*s.forward) - MOVESTEP, -128, 127);
    if (strafeleft) *s.strafe = clamp(int64_t(*s.strafe) + MOVESTEP, -128, 127);
    if (straferight) *s.strafe = clamp(int64_t(*s.strafe) - MOVESTEP, -128, 127);
    *s.turn = decay(*s.turn, TURNDECAY);
    *s.strafe = decay(*s.strafe, MOVEDECAY);
    *s.forward = decay(*s.forward, MOVEDECAY);
}

void viewandweaponkeys() {
    if (bound(BINDVIEWCYCLE)) {
        keydown[keybindings[BINDVIEWCYCLE]] = 0;
        viewplayer = nextinchain(viewplayer);
        showstatus(viewplayer);
    }
    for (int k = 7; k >= 0; k--) {
        if (down(k + 2)) {
            keydown[k + 2] = 0;
            weaponsel = k;
            break;
        }
    }
}

void rollkeys() {
    int32_t step = 12 << (shiftdown() ? 1 : 0);
    // The keys may carry the roll past either end of the turn; the return
    // towards upright wraps it back, one unit at a time.
    if (down(KEYROLLLEFT)) tiltangle += step;
    if (down(KEYROLLRIGHT)) tiltangle -= step;
    for (int i = 0; i < 6 && tiltangle != 0; i++) tiltangle = (tiltangle + signof(tiltangle - 1024)) & 2047;
    if (down(KEYAPOSTROPHE)) tiltangle = 1536;
}

bool levelling = false;

// This machine's pitch once every input it has queued is simulated: the
// last simulated pitch (predicted, on a machine that is not the first
// player) stepped by the look bits of the inputs still waiting.
int32_t queuedpitch() {
    bool predicted = myplayer != firstplayer;
    int32_t pitch = predicted ? predpitch : plrpitch[myplayer];
    PlayerBody body{};
    body.pitch = &pitch;
    int32_t head = queuehead[myplayer] & (INPUTQUEUESIZE - 1);
    for (int32_t at = (predicted ? predictplace : queuetail) & (INPUTQUEUESIZE - 1), n = 0;
         at != head && n < INPUTQUEUESIZE; at = (at + 1) & (INPUTQUEUESIZE - 1), n++)
        lookbody(body, inputqueue[at][myplayer]);
    return pitch;
}

// End levels the view: each input carries the look bit towards level until
// the inputs already queued take the pitch there. Only the look bits go
// out, so every machine simulates it as if the keys had been pressed. A
// look key takes over at once; a dying player's pitch is the fall's.
uint16_t levelview(uint16_t buttons) {
    if (!typing && down(KEYEND)) levelling = true;
    if ((buttons & (BUTTONLOOKUP | BUTTONLOOKDOWN)) || plrhealth[myplayer] < 0) levelling = false;
    if (!levelling) return buttons;
    int32_t pitch = queuedpitch();
    if (pitch > PITCHLEVEL - 4 && pitch < PITCHLEVEL + 4) {
        levelling = false;
        return buttons;
    }
    return uint16_t(buttons | (pitch < PITCHLEVEL ? BUTTONLOOKUP : BUTTONLOOKDOWN));
}

// Held keys copy into their bits; the mouse buttons count on a press.
uint16_t buttonbits(int32_t mouse) {
    uint32_t b = uint32_t(weaponsel & 7) << BUTTONWEAPONSHIFT;
    if (!typing) {
        if (down(KEYM)) b |= BUTTONMASTER;
        if (bound(BIND2DMODE)) b |= BUTTON2DMODE;
    }
    static const struct { KeyBinding key; uint16_t bit; } held[] = {
        {BINDSTANDHIGH, BUTTONSTANDHIGH}, {BINDSTANDLOW, BUTTONSTANDLOW}, {BIND2DZOOMIN, BUTTONZOOMIN},
        {BIND2DZOOMOUT, BUTTONZOOMOUT},   {BINDRUN, BUTTONRUN},           {BINDLOOKUP, BUTTONLOOKUP},
        {BINDLOOKDOWN, BUTTONLOOKDOWN},   {BINDUSE, BUTTONUSE},           {BINDFIRE, BUTTONFIRE}};
    for (const auto &h : held)
        if (bound(h.key)) b |= h.bit;
    uint32_t m = uint32_t(mouse), prev = prevmousebuttons;
    if ((m & 6) > (prev & 6)) b |= BUTTONUSE;
    if ((m & 1) > (prev & 1)) b |= BUTTONFIRE;
    prevmousebuttons = uint16_t(m);
    if ((b & BUTTONFIRE) && weaponsel == 0) prevmousebuttons = uint16_t(prevmousebuttons & ~1u);
    return uint16_t(b);
}

void settingkeys() {
    if (down(KEYV)) {
        keydown[KEYV] = 0;
        cameradistance = cameradistance < 0 ? 0 : -1;
        cameraangle = 0;
    }
    if (typing) return;
    if (down(KEYP)) {
        keydown[KEYP] = 0;
        skymode = uint8_t(skymode >= 2 ? 0 : skymode + 1);
    }
    if (down(KEYLALT) || down(KEYRALT)) {
        if (down(KEYPADMINUS)) murklevel = clamp(int64_t(murklevel) + (murklevel >> 3), INT32_MIN, MURKMAX);
        if (down(KEYPADPLUS)) murklevel = clamp(int64_t(murklevel) - (murklevel >> 3), MURKMIN, INT32_MAX);
    }
    if (bound(BINDCHAT)) {
        keydown[keybindings[BINDCHAT]] = 0;
        typing = 1;
        keyqueuetail = keyqueuehead;
    }
}

}  // namespace

void clearcontrolaccumulators() { controlforward = controlstrafe = controlturn = 0; }

void resetcontrols() {
    clearcontrolaccumulators();
    secondforward = secondstrafe = secondturn = 0;
    weaponsel = 0;
    prevmousebuttons = 0;
    typing = 0;
    typedlength = 0;
    tiltangle = 0;
    levelling = false;
    localinput = PlayerInput{};
}

int chattyping() { return typing; }

void readcontrols() {
    scriptbeforesample();
    if (!typing) viewandweaponkeys();

    accumulate({&controlforward, &controlstrafe, &controlturn}, bound(BINDSTRAFE), bound(BINDTURNLEFT),
               bound(BINDTURNRIGHT), bound(BINDFORWARD), bound(BINDBACKWARD), bound(BINDSTRAFELEFT),
               bound(BINDSTRAFERIGHT));
    if (!networkwanted && playercount >= 2)
        accumulate({&secondforward, &secondstrafe, &secondturn}, down(KEYPADEND), down(KEYPAD4), down(KEYPAD6),
                   down(KEYPAD8), down(KEYPAD5), false, false);
    rollkeys();

    PlayerInput in{};
    int32_t mousex = 0, mousey = 0, mouse = 0;
    readmouse(&mousex, &mousey, &mouse);
    in.forward = int8_t(clamp(int64_t(clamp(controlforward, -120, 119)) - 8 * int64_t(mousey), -128, 127));
    in.strafe = int8_t(clamp(controlstrafe, -120, 119));
    in.turn = int8_t(clamp(int64_t(clamp(controlturn, -112, 111)) + 8 * int64_t(mousex), -128, 127));
    in.buttons = levelview(buttonbits(mouse));
    localinput = in;

    settingkeys();
    if (typing) takechatkeys();
}
