/*
 * Builds a small world directly in the engine's global arrays and drives player 0 through it.
 * makeboard has to come first, since placeplayer reads the floor of the sector it is given; tick
 * then advances the clock and applies one input. All state is global, so a test that needs a fresh
 * start calls makeboard and placeplayer again.
 */
#include "fixture.h"
#include <cmath>
#include <numbers>
#include "game.h"
#include "geometry.h"
#include "player.h"
#include "tables.h"
#include "world.h"

namespace playertest {

namespace {

// Entry 512 is a quarter turn, where the sine peaks at 16384. If it is still zero after loading,
// both tables are computed here.
void filltables() {
    loadenginetables();
    if (sinetable[512] != 0) return;
    for (int i = 0; i < 2048; i++) sinetable[i] = int16_t(std::lround(16384.0 * std::sin(i * std::numbers::pi / 1024.0)));
    for (int k = 0; k < 640; k++) {
        // Slope k / 160 as an angle of 2048 to the turn, times 64: k = 160 is 45 degrees, 256 x 64
        // = 16384.
        auto v = int16_t(std::lround(std::atan(k / 160.0) * 2048.0 / (2.0 * std::numbers::pi) * 64.0));
        atantable[640 + k] = v;
        atantable[639 - k] = int16_t(-v);
    }
}

void addroom(const Room &r) {
    int s = sectorcount++;
    sectors[s] = Sector{};
    sectors[s].firstwall = wallcount;
    sectors[s].nwalls = 4;
    sectors[s].ceilheight = r.ceil;
    sectors[s].floorheight = r.floor;
    const int32_t corners[4][2] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
    for (int i = 0; i < 4; i++) {
        Wall &w = walls[wallcount + i];
        w = Wall{};
        w.startx = corners[i][0];
        w.starty = corners[i][1];
        w.loopnext = int16_t(wallcount + (i + 1) % 4);
        w.otherwall = w.othersector = -1;
    }
    wallcount = int16_t(wallcount + 4);
}

void linkportals() {
    for (int a = 0; a < wallcount; a++)
        for (int b = 0; b < wallcount; b++) {
            const Wall &wa = walls[a], &wb = walls[b];
            const Wall &na = walls[wa.loopnext], &nb = walls[wb.loopnext];
            // Neighbours walk their shared edge in opposite directions, so each wall must start
            // where the other ends. Rooms have four walls each, which makes a / 4 the sector
            // number.
            if (a / 4 != b / 4 && wa.startx == nb.startx && wa.starty == nb.starty && na.startx == wb.startx &&
                na.starty == wb.starty) {
                walls[a].otherwall = int16_t(b);
                walls[a].othersector = int16_t(b / 4);
            }
        }
}

}  // namespace

void makeboard(const std::vector<Room> &rooms) {
    filltables();
    resetspritelists();
    sectorcount = wallcount = 0;
    for (const Room &r : rooms) addroom(r);
    linkportals();
}

void placeplayer(int32_t x, int32_t y, int16_t angle, int16_t sector) {
    firstplayer = 0;
    nextplayer[0] = -1;
    playercount = 1;
    myplayer = 0;
    networkactive = 0;
    plrx[0] = x, plry[0] = y, plrangle[0] = angle, plrsector[0] = sector;
    plrz[0] = sectors[sector].floorheight - 8192;
    for (int p = 0; p < MAXPLAYERS; p++) resetplayer(p);
    neartarget = {-1, -1, -1, 0};
    gameclock = 0;
    randstate = 17;
    spawnplayersprite(0);
}

void tick(const PlayerInput &in) {
    // The old values must be stored before the input moves the player.
    keepplayeroldvalues(0);
    keepplayeroldsector(0);
    gameclock += 3;
    tickinput[0] = in;
    applyplayerinput(0);
}

}  // namespace playertest
