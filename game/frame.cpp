// One frame as a player sees it: the 3D view from the eye blended between
// the last two ticks, the band around it, the maps, the message and status
// lines, then the frame is presented and the display keys are handled.
// Nothing here changes the simulation.
#include <cstdio>
#include <cstring>
#include "board.h"
#include "controls.h"
#include "doors.h"
#include "fixed.h"
#include "frame.h"
#include "game.h"
#include "net.h"
#include "overheadmap.h"
#include "platform.h"
#include "player.h"
#include "protocol.h"
#include "render.h"
#include "statusbar.h"
#include "text.h"
#include "tiles.h"
#include "world.h"

// composeframe moves the tracked world values to their blended state, draws the view, the maps and
// the text over each other, presents the result and puts the tracked values back. Code called in
// between therefore sees the blended world, not the tick's. frameeye gives a blended eye without
// drawing, and advancecamera moves the third-person camera by the engineclock time passed.
// viewpriority lasts from frame to frame: the split screen raises it for players passed over and
// zeroes it for those picked.
int32_t viewpriority[16];

namespace {

constexpr int32_t MAPMODELINES = 1, MAPMODEMAPONLY = 2;
constexpr int32_t MESSAGECOLOUR = 151, TYPEDCOLOUR = 183, VIEWLABELCOLOUR = 24;
constexpr int16_t SLIMETILE = 34;

// A blend of 0 gives from and 65536 gives to: 100 to 200 at 32768 gives 150. The unsigned sums let
// a difference too large for 32 bits wrap instead of overflowing.
int32_t blendvalue(int32_t from, int32_t to, int32_t b) {
    return int32_t(uint32_t(from) + uint32_t(fixmul16(int32_t(uint32_t(to) - uint32_t(from)), b)));
}

// The angle takes the shorter way round: the difference as a signed 11-bit value.
int32_t blendangle(int32_t from, int32_t to, int32_t b) {
    // From 2040 to 8 the masked difference is 16, so the view turns 16 forward and not 2032 back.
    // A difference of exactly 1024 comes out as -1024.
    int32_t d = (((to - from) & 2047) ^ 1024) - 1024;
    return (from + fixmul16(d, b)) & 2047;
}

Eye blendedeye(int p, int32_t b) {
    if (p == myplayer && networkactive && myplayer != firstplayer)
        return {blendvalue(predoldx, predx, b), blendvalue(predoldy, predy, b), blendvalue(predoldz, predz, b),
                blendangle(predoldangle, predangle, b), blendvalue(predoldpitch, predpitch, b), predsector};
    return {blendvalue(plroldx[p], plrx[p], b), blendvalue(plroldy[p], plry[p], b),
            blendvalue(plroldz[p], plrz[p], b),  blendangle(plroldangle[p], plrangle[p], b),
            blendvalue(plroldpitch[p], plrpitch[p], b), plrsector[p]};
}

void drawmessageline() {
    if (messagelength == 0) return;
    int32_t length = messagelength < MESSAGESIZE ? messagelength : MESSAGESIZE - 1;
    // 40 characters fill one row and 41 start a second; the last row keeps its place and earlier
    // ones stand 8 pixels higher each.
    int32_t rows = (length - 1) / 40;
    for (int32_t r = 0; r <= rows; r++) {
        char row[41];
        int32_t n = length - r * 40 < 40 ? length - r * 40 : 40;
        std::memcpy(row, messagetext + r * 40, size_t(n));
        row[n] = 0;
        printscreentext(0, screenheight + 8 * r - 8 * rows - 40, MESSAGECOLOUR, -1, row, FONTBIG);
    }
    if (int64_t(engineclock) > int64_t(messageuntil)) messagelength = 0;
}

void drawtypedline() {
    char row[42];
    int32_t length = typedlength < 0 ? 0 : (typedlength > TYPEDLIMIT ? TYPEDLIMIT : typedlength);
    // Unlike the message, a line of exactly 40 characters gets a second row, which gives the
    // cursor a place after a full row.
    int32_t rows = length / 40;
    for (int32_t r = 0; r <= rows; r++) {
        int32_t n = length - r * 40 < 40 ? length - r * 40 : 40;
        std::memcpy(row, typedtext + r * 40, size_t(n));
        row[n] = 0;
        if (r == rows) row[n] = '_', row[n + 1] = 0;  // the cursor
        printscreentext(0, 8 * r, TYPEDCOLOUR, -1, row, FONTBIG);
    }
}

void drawmaps(int p, const Eye &eye, int32_t b) {
    const int32_t mode = plrmapmode[p];
    if (mode == MAPMODE3D) return;
    const int32_t zoom = muldiv(blendvalue(plroldmapzoom[p], plrmapzoom[p], b), viewsize, 320);
    if (mode == MAPMODEMAPONLY) {
        clearviewwindow(0);
        drawtexturedmap(eye.x, eye.y, zoom, int16_t(eye.angle));
    }
    if (mode == MAPMODELINES || mode == MAPMODEMAPONLY) drawlinemap(eye.x, eye.y, zoom, eye.angle);
}

void drawstatuslines(int p) {
    if (playercount > 1 && p != myplayer) {
        int position = 1;
        // The label counts places in the player chain from 1 and is not the player's index; guard
        // ends the walk should the chain loop.
        for (int q = firstplayer, guard = 0; q >= 0 && q != p && guard < MAXPLAYERS; q = nextplayer[q], guard++) position++;
        char text[32];
        std::snprintf(text, sizeof text, "(Player %d's view)", position);
        printscreentext(screenwidth / 2 - 4 * int32_t(std::strlen(text)), 0, VIEWLABELCOLOUR, -1, text, FONTBIG);
    }
    if (outofsync) printscreentext(68, 84, 31, 0, "OUT OF SYNC!", FONTBIG);
}

}  // namespace

Eye frameeye(int p, int32_t blend) {
    if (p < 0 || p >= MAXPLAYERS) p = 0;
    return blendedeye(p, blend > 65535 ? 65536 : (blend < 1 ? 0 : blend));
}

void composeframe(int p, int32_t blend) {
    if (p < 0 || p >= MAXPLAYERS) p = 0;
    int32_t b = blend > 65535 ? 65536 : (blend < 1 ? 0 : blend);
    blendtracked(b);
    Eye eye = blendedeye(p, b);

    if (!typing && myplayer >= 0 && myplayer < MAXPLAYERS && plrmapmode[myplayer] == MAPMODE3D) handleviewsizekeys();

    if (plrmapmode[p] != MAPMODEMAPONLY) {
        if (playercount <= 1 || networkactive) drawplayerview(p, eye, b, true);
        else drawsplitscreen(p, eye, b);
    }
    // The slime advances only after a frame that showed it, and clearing the mark makes the next
    // frame decide afresh.
    if (tilewasdrawn(SLIMETILE)) {
        cleartiledrawn(SLIMETILE);
        if (tilepixels[SLIMETILE]) slimestep();
    }
    int s = plrsector[p];
    if (s >= 0 && s < sectorcount && !(seensectors[s >> 3] & (1 << (s & 7)))) markreachable(s);
    drawmaps(p, eye, b);
    drawscreenband();
    if (typing) drawtypedline();
    drawmessageline();
    drawstatuslines(p);
    presentframe();
    // A mode change in here would disturb a picture not yet presented, so the keys wait until the
    // frame is out.
    handledisplaykeys();
    restoretracked();
}

// The third-person camera glides out once switched on; keypad Insert and
// Delete swing it round the player.
void advancecamera() {
    // Negative means first person. cameraclock stands still meanwhile, so whatever switches the
    // camera on must set it too, or the first step counts all the time since. The full glide from
    // 0 to 65536 takes 64 clock units.
    if (cameradistance < 0) return;
    int64_t elapsed = int64_t(engineclock) - int64_t(cameraclock);
    int64_t d = int64_t(cameradistance) + elapsed * 1024;
    cameradistance = int32_t(d > 65536 ? 65536 : (d < 0 ? 0 : d));
    int64_t swing = elapsed * ((keydown[42] || keydown[54]) ? 8 : 4);
    if (keydown[82]) cameraangle = int32_t(uint32_t(cameraangle) - uint32_t(swing));
    if (keydown[83]) cameraangle = int32_t(uint32_t(cameraangle) + uint32_t(swing));
    cameraclock = engineclock;
}
