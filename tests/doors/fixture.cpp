/*
 * Builds small boards straight in the game's global arrays and runs ticks on them. A test clears
 * the board, adds sectors, scans them for effects, then places players and ticks. The scan reads
 * the tags addsector stores, so it comes after the sectors.
 */
#include "fixture.h"
#include "board.h"
#include "doors.h"
#include "effects.h"
#include "game.h"
#include "geometry.h"
#include "player.h"
#include "../support/smallboards.h"
#include "world.h"

namespace doortest {

void clearboard() {
    smallboards::filltables();
    resetspritelists();
    sectorcount = wallcount = 0;
    cleareffecttables();
    animationcount = trackedcount = trackedfixed = 0;
    gameclock = tickcount = 0;
    randstate = 17;
    queuetail = 0;
}

Loop box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

int addsector(const std::vector<Loop> &loops, int32_t ceil, int32_t floor, int16_t tagkind, int16_t taglink) {
    int s = smallboards::addsector(loops, ceil, floor);
    sectors[s].tagkind = tagkind;
    sectors[s].taglink = taglink;
    return s;
}

void linkportals() { smallboards::linkportals(); }

void scaneffects() {
    cleareffecttables();
    for (int s = 0; s < sectorcount; s++) addsectoreffect(s);
    for (int w = 0; w < wallcount; w++)
        if (walls[w].tagkind == 1) addpanningwall(w);
    for (int i = 0; i < SPRITELIMIT; i++)
        if (sprites[i].tagkind == 3) addspinningsprite(i);
    // Entries below trackedfixed belong to the board, and untrackvalue leaves them in place.
    trackedfixed = trackedcount;
}

void placeplayers(int count, int32_t x, int32_t y, int16_t angle, int16_t sector) {
    firstplayer = 0;
    // With count 2 the links are 0 to 1, then -1, as in every slot after.
    for (int p = 0; p < MAXPLAYERS; p++) nextplayer[p] = int16_t(p + 1 < count ? p + 1 : -1);
    playercount = int16_t(count);
    myplayer = 0;
    networkactive = 0;
    plrx[0] = x, plry[0] = y, plrangle[0] = angle, plrsector[0] = sector;
    // Smaller z is higher: over a floor at 0 this gives -8192.
    plrz[0] = sectors[sector].floorheight - 8192;
    for (int p = 0; p < MAXPLAYERS; p++) resetplayer(p);
    neartarget = {-1, -1, -1, 0};
    for (int p = 0; p < count; p++) spawnplayersprite(p);
}

void tick(const PlayerInput &in) {
    // The mask wraps the tail round the queue, so INPUTQUEUESIZE must be a power of two.
    forplayers([&](int p) { inputqueue[queuetail & (INPUTQUEUESIZE - 1)][p] = in; });
    runtick();
}

int wallat(int s, int32_t x, int32_t y) { return smallboards::wallat(s, x, y); }

}  // namespace doortest
