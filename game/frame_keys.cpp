// The keys that act on the display: the view size, the video mode, the
// brightness, captures, the low-resolution view, and on one machine the
// local players that share the screen.
#include <cstdio>
#include <cstring>
#include "controls.h"
#include "frame.h"
#include "game.h"
#include "net.h"
#include "platform.h"
#include "player.h"
#include "render.h"
#include "screen.h"
#include "statusbar.h"
#include "tables.h"
#include "world.h"

// Turns button and key presses into changes of the view size, video mode, brightness and local
// players. composeframe calls handleviewsizekeys before drawing, so a new size shows at once, and
// handledisplaykeys after presenting. The first compares localinput with prevlocalbuttons to find
// new presses; the second uses up entries of keydown. A new view size takes effect through
// setviewforsize, which lays out the window again.
uint8_t lowresview;
uint16_t prevlocalbuttons;

namespace {

constexpr int KEYF4 = 62, KEYF5 = 63, KEYF11 = 87, KEYF12 = 88, KEYSCROLLLOCK = 70;
constexpr int KEYINSERT = 210, KEYDELETE = 211, KEYLSHIFT = 42, KEYRSHIFT = 54;
constexpr uint16_t ZOOMIN = 1 << 4, ZOOMOUT = 1 << 5;
constexpr int32_t BRIGHTNESSLEVELS = 9, MODEMESSAGETIME = 600;

bool pressed(int key) {
    if (!keydown[key]) return false;
    // Clearing the key lets one press act once; shiftheld leaves its keys set, so shift can serve
    // several presses.
    keydown[key] = 0;
    return true;
}
bool shiftheld() { return keydown[KEYLSHIFT] || keydown[KEYRSHIFT]; }

void showmessage(const char *text, int32_t time) {
    std::snprintf(messagetext, MESSAGESIZE, "%s", text);
    // The text has been cut to fit, so its length is below MESSAGESIZE; it is kept in a byte, so
    // MESSAGESIZE must not exceed 256.
    messagelength = uint8_t(std::strlen(messagetext));
    messageuntil = int32_t(uint32_t(engineclock) + uint32_t(time));
}

// The next listed mode of the same kind after the current size (the first
// of that kind when the size is not listed).
void nextvideomode() {
    listvideomodes();
    const int32_t fullscreen = modefullscreen ? 1 : 0;
    int first = -1, current = -1;
    for (int i = 0; i < videomodecount && i < MAXVIDEOMODES; i++) {
        if ((videomodes[i].fullscreen ? 1 : 0) != fullscreen) continue;
        if (first < 0) first = i;
        if (videomodes[i].width == screenwidth && videomodes[i].height == screenheight) current = i;
    }
    // After the last mode of the kind the choice wraps to the first; if the kind has no mode, pick
    // stays -1 and the screen is left alone.
    int pick = first;
    if (current >= 0)
        for (int i = current + 1; i < videomodecount && i < MAXVIDEOMODES; i++)
            if ((videomodes[i].fullscreen ? 1 : 0) == fullscreen) {
                pick = i;
                break;
            }
    if (pick < 0) return;
    setgraphicsmode(uint8_t(fullscreen), videomodes[pick].width, videomodes[pick].height);
}

void addlocalplayer() {
    if (playercount >= MAXPLAYERS) return;
    // Local players are numbered from 0 without gaps, so the count is the new one's index; it is
    // raised last, after linking and spawning.
    const int n = playercount;
    int last = firstplayer;
    while (last >= 0 && nextplayer[last] >= 0) last = nextplayer[last];
    if (last >= 0) nextplayer[last] = int16_t(n);
    nextplayer[n] = -1;
    queuehead[n] = queuehead[0];
    spawnplayersprite(n);
    clearscreen(0);
    playercount = int16_t(playercount + 1);
}

void removelocalplayer() {
    if (playercount <= 1) return;
    playercount = int16_t(playercount - 1);
    const int n = playercount;
    // The highest index leaves. addlocalplayer put it at the end of the chain, so the player
    // before it simply becomes the end.
    for (int p = 0; p < MAXPLAYERS; p++)
        if (nextplayer[p] == n) nextplayer[p] = -1;
    if (plrsprite[n] >= 0) freesprite(plrsprite[n]);
    plrsprite[n] = -1;
    if (myplayer >= playercount) myplayer = 0;
    if (viewplayer >= playercount) viewplayer = 0;
    if (playercount == 1) setupscreen();
    else clearscreen(0);
}

}  // namespace

void handleviewsizekeys() {
    const uint16_t now = localinput.buttons, fresh = uint16_t(now & ~prevlocalbuttons);
    prevlocalbuttons = now;
    const int32_t W = screenwidth;
    if ((fresh & ZOOMOUT) && viewsize > 64) {
        const int32_t old = viewsize;
        viewsize -= viewsize >> 3;
        // A viewsize above W means the whole screen. From there a step down stops at W: with W
        // 320, 321 would otherwise fall to 281. The status bar has room again and is redrawn.
        if (old > W) viewsize = W;
        setviewforsize();
        if (old > W) showstatus(viewplayer);
    } else if ((fresh & ZOOMIN) && viewsize <= W) {
        const int32_t old = viewsize;
        viewsize += viewsize >> 3;
        // Growth stops at W first and reaches the whole screen on the next press: with W 320, 300
        // gives 320, then 321.
        if (viewsize > W) viewsize = old == W ? W + 1 : W;
        setviewforsize();
    }
}

void handledisplaykeys() {
    if (pressed(KEYF5)) lowresview = uint8_t(lowresview ^ 1);
    if (pressed(KEYF12)) capturescreen("captxxxx.tga", uint8_t(shiftheld() ? 1 : 0));
    if (pressed(KEYF4)) {
        if (shiftheld()) setgraphicsmode(uint8_t(modefullscreen ? 0 : 1), screenwidth, screenheight);
        else nextvideomode();
        // viewsize is measured against the screen's width, which has just changed, so the view
        // starts again at the whole screen.
        viewsize = screenwidth + 1;
        setviewforsize();
        char text[MESSAGESIZE];
        std::snprintf(text, sizeof text, "Video mode: %d x %d", int(screenwidth), int(screenheight));
        showmessage(text, MODEMESSAGETIME);
    }
    if (pressed(KEYF11)) {
        curbrightness = (curbrightness + 1) % BRIGHTNESSLEVELS;
        setbrightnesslevel(curbrightness, basepalette);
    }
    if (networkactive) return;
    if (pressed(KEYINSERT)) addlocalplayer();
    if (pressed(KEYDELETE)) removelocalplayer();
    if (pressed(KEYSCROLLLOCK)) {
        myplayer = int16_t(nextplayer[myplayer] >= 0 ? nextplayer[myplayer] : firstplayer);
        viewplayer = myplayer;
        showstatus(viewplayer);
    }
}
