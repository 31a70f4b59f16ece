// Swinging doors: slabs of a sector of kind 13 that turn about a hinge
// when used, stop exactly at open or closed, and turn back from a player
// in their way.
#include "doors.h"
#include "effects.h"
#include "game.h"
#include "game/effects_internal.h"
#include "game/sectorwalk.h"
#include "geometry.h"
#include "player.h"
#include "sound.h"
#include "world.h"

using namespace sectorwalk;

namespace {

constexpr int16_t HINGEKIND = 4;
constexpr int STEPSPERTICK = 12;
constexpr int BLOCKATTEMPTS = 256;
constexpr int32_t PLAYERREACH = 128;

int32_t doorpitch() { return (nextrandom() & 511) + 3840; }

bool samepoint(int a, int b) { return walls[a].startx == walls[b].startx && walls[a].starty == walls[b].starty; }

void placedoor(const SwingDoor &e) {
    for (int j = 1; j <= 3; j++) {
        if (!validwall(e.walls[j])) continue;
        int32_t x, y;
        rotateabout(e.pointsx[0], e.pointsy[0], e.pointsx[j], e.pointsy[j], e.angle, &x, &y);
        walls[e.walls[j]].startx = x;
        walls[e.walls[j]].starty = y;
    }
}

void trackdoor(const SwingDoor &e, bool track) {
    for (int j = 1; j <= 3; j++) {
        WorldRef x = wallxref(e.walls[j]), y = wallyref(e.walls[j]);
        if (track) {
            trackvalue(x);
            trackvalue(y);
        } else {
            untrackvalue(x);
            untrackvalue(y);
        }
    }
}

// Turns one step; true when it came to rest on either angle.
bool turn(SwingDoor &e, int16_t step) {
    e.angle = int16_t((e.angle + step) & 2047);
    if (e.angle == e.closedangle) {
        playsound("closdoor.wav", doorpitch(), 256);
        e.speed = 0;
        return true;
    }
    if (e.angle == e.openangle) {
        e.speed = 0;
        return true;
    }
    return false;
}

bool blocks(const SwingDoor &e, int p) {
    int b = e.direction > 0 ? 1 : 0;
    for (int j = b + 3; j >= b; j--)
        if (wallnearbox(plrx[p], plry[p], e.walls[j], PLAYERREACH) != 0) return true;
    return false;
}

// A player in the way turns the door back to where it was at the start of
// the tick, and from there it backs off one step at a time.
void giveway(SwingDoor &e, int p, int16_t remembered) {
    for (int attempt = 0; attempt < BLOCKATTEMPTS && blocks(e, p); attempt++) {
        bool rest;
        if (attempt == 0) {
            e.speed = int16_t(-e.speed);
            e.angle = remembered;
            rest = e.angle == e.closedangle || e.angle == e.openangle;
            if (e.angle == e.closedangle) playsound("closdoor.wav", doorpitch(), 256);
            if (rest) e.speed = 0;
        } else {
            rest = turn(e, e.speed);
        }
        placedoor(e);
        if (rest) return;
    }
}

void rundoor(SwingDoor &e) {
    int16_t remembered = e.angle;
    if (e.speed != 0) {
        // Once at rest it stays: the remaining steps of the tick do nothing.
        for (int n = 0; n < STEPSPERTICK && !turn(e, e.speed); n++) {
        }
        placedoor(e);
    }
    if (e.speed != 0) {
        forplayers([&](int p) {
            if (e.speed != 0 && (plrsector[p] == e.sector || sectorsadjacent(plrsector[p], e.sector)))
                giveway(e, p, remembered);
        });
    }
    if (e.speed == 0) trackdoor(e, false);
}

}  // namespace

void effects::setupswingdoors(int s) {
    eachwall(s, [s](int w) {
        if (walls[w].tagkind != HINGEKIND) return;
        if (swingdoorcount < 0 || swingdoorcount >= SWINGDOORLIMIT) return refuse("swingdoors", "wall", w);
        int n1 = nextwall(w), n2 = nextwall(n1), n3 = nextwall(n2), q = nextwall(n3);
        if (q < 0) return;
        SwingDoor e{};
        e.sector = int16_t(s);
        if (samepoint(q, w)) {
            // A slab of four walls turning about its first point.
            const int16_t loop[5] = {int16_t(w), int16_t(n1), int16_t(n2), int16_t(n3), -1};
            for (int j = 0; j < 5; j++) e.walls[j] = loop[j];
            e.openangle = 1536, e.closedangle = 0, e.direction = -1;
        } else {
            // A slab of the sector's outline, hinged at the end of the tagged wall.
            e.walls[0] = int16_t(n1);
            e.walls[1] = int16_t(w);
            e.walls[2] = int16_t(previouswall(w));
            e.walls[3] = int16_t(previouswall(e.walls[2]));
            e.walls[4] = int16_t(previouswall(e.walls[3]));
            e.openangle = 512, e.closedangle = 0, e.direction = 1;
        }
        for (int j = 0; j < 4; j++) {
            e.pointsx[j] = walls[e.walls[j]].startx;
            e.pointsy[j] = walls[e.walls[j]].starty;
        }
        e.angle = e.closedangle;
        e.speed = 0;
        swingdoors[swingdoorcount++] = e;
    });
}

void effects::runswingdoors() {
    for (int k = 0; k < swingdoorcount && k < SWINGDOORLIMIT; k++) rundoor(swingdoors[k]);
}

void useswingdoors(int s) {
    for (int k = 0; k < swingdoorcount && k < SWINGDOORLIMIT; k++) {
        SwingDoor &e = swingdoors[k];
        if (e.sector != s) continue;
        if (e.speed != 0) {
            e.speed = int16_t(-e.speed);
        } else if (e.angle == e.closedangle) {
            e.speed = e.direction;
            playsound("opendoor.wav", doorpitch(), 256);
        } else {
            e.speed = int16_t(-e.direction);
        }
        trackdoor(e, true);
    }
}
