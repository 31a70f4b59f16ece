// Trains: a sector of kind 15 whose inner walls, and the sectors inside
// its box, shuttle along x between the stops marked on its box, waiting at
// each and firing the sector's channel there.
#include "console.h"
#include "doors.h"
#include "effects.h"
#include "game.h"
#include "game/effects_internal.h"
#include "game/sectorwalk.h"
#include "player.h"
#include "world.h"

using namespace sectorwalk;

namespace {

constexpr int16_t STOPKIND = 5;
constexpr int16_t TRAVELFLAG = 0x40;  // textures aligned to the first wall travel with it
// A train at full speed slows without a jolt: at 4096 units from the stop the slowing rule in
// steer gives 257, next to the top speed of 256.
constexpr int32_t STARTSPEED = 64, TOPSPEED = 256, CRUISEDISTANCE = 4096, STOPDISTANCE = 2048;
constexpr int32_t STOPWAIT = 720, LEAVEWARNING = 120;

// Both ends are exclusive, so a wall that starts on the edge of the box is not part of the train
// and stays put when it moves.
bool inbox(const Train &e, int32_t x, int32_t y) { return x > e.minx && x < e.maxx && y > e.miny && y < e.maxy; }
bool wallinbox(const Train &e, int w) { return inbox(e, walls[w].startx, walls[w].starty); }

int32_t distance(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

// Insertion sort, lowest x first. waitatstop steps the index by one in the direction of travel,
// which finds the next stop along x only in this order.
void sortstops(Train &e) {
    for (int i = 1; i < e.stopcount; i++)
        for (int j = i; j > 0 && e.stops[j - 1] > e.stops[j]; j--) {
            int32_t t = e.stops[j];
            e.stops[j] = e.stops[j - 1];
            e.stops[j - 1] = t;
        }
}

void neareststop(Train &e) {
    int64_t best = INT64_MAX;
    for (int i = 0; i < e.stopcount; i++) {
        // Taken in 64 bits because two 32-bit coordinates can lie further apart than int32_t
        // holds. A tie keeps the lower index.
        int64_t d = e.stops[i] - int64_t(e.trainx);
        if (d < 0) d = -d;
        if (d < best) best = d, e.currentstop = i;
    }
}

void addcarried(Train &e, int s) {
    for (int t = 0; t < sectorcount && t < SECTORLIMIT; t++) {
        int first = sectors[t].firstwall;
        // The first wall alone decides whether a whole sector is carried.
        if (t == s || !validwall(first) || !wallinbox(e, first)) continue;
        if (e.sectorcount >= TRAINSECTORLIMIT) {
            effects::refuse("trains (carried sectors)", "sector", t);
            continue;
        }
        e.sectors[e.sectorcount++] = int16_t(t);
        if (sectors[t].floorheight != sectors[s].floorheight) {
            sectors[t].ceilflags = int16_t(sectors[t].ceilflags | TRAVELFLAG);
            sectors[t].floorflags = int16_t(sectors[t].floorflags | TRAVELFLAG);
        }
    }
}

void tracktrain(const Train &e) {
    eachwall(e.sectors[0], [&](int w) {
        if (wallinbox(e, w)) trackvalue(wallxref(w));
    });
    for (int k = 1; k < e.sectorcount; k++) {
        eachwall(e.sectors[k], [](int w) { trackvalue(wallxref(w)); });
        eachsprite(e.sectors[k], [](int i) {
            // Sprites with a mask of 0 or more are already blended from spriteoldpos by
            // blendedspriteposition; tracking them as well would blend them twice.
            if (oldpositionmask(sprites[i].status) < 0) trackvalue(spritexref(i));
        });
    }
}

void move(const Train &e, int32_t v) {
    int s = e.sectors[0];
    eachwall(s, [&](int w) {
        if (wallinbox(e, w)) walls[w].startx = wrapadd(walls[w].startx, v);
    });
    for (int k = 1; k < e.sectorcount && k < TRAINSECTORLIMIT; k++) {
        eachwall(e.sectors[k], [v](int w) { walls[w].startx = wrapadd(walls[w].startx, v); });
        eachsprite(e.sectors[k], [v](int i) { sprites[i].worldx = wrapadd(sprites[i].worldx, v); });
    }
    // Players riding it stand in a carried sector, on a floor of their own.
    forplayers([&](int p) {
        int ps = plrsector[p];
        if (ps == s || !validsector(ps) || sectors[ps].floorheight == sectors[s].floorheight) return;
        if (inbox(e, plrx[p], plry[p])) effects::carryplayer(p, v, 0);
    });
}

// Toward the current stop: faster by one a tick while far from it, then
// slowing with the distance; the direction never flips on the way.
int32_t steer(int32_t v, int32_t d) {
    int32_t old = v;
    if (d > 0) {
        if (d > CRUISEDISTANCE) {
            if (v < TOPSPEED) v++;
        } else {
            // At 32 units this gives 3 and at 31 it gives 2, which runtrain no longer turns into
            // movement. At a distance of 0 neither branch runs and v stays as it was.
            v = (d >> 4) + 1;
        }
    } else if (d < 0) {
        if (d < -CRUISEDISTANCE) {
            if (v > -TOPSPEED) v--;
        } else {
            // The shift rounds down, so the two directions differ slightly: -17 still gives -3,
            // while -16 gives -2 and the train halts.
            v = (d >> 4) - 1;
        }
    }
    // The sign has to survive because waitatstop reads the direction from it. A velocity of 0
    // would match neither of its branches, and no further stop would be picked.
    if (old < 0 && v >= 0) v = -1;
    if (old > 0 && v <= 0) v = 1;
    return v;
}

void waitatstop(Train &e) {
    // The wait falls by 3 a tick from 720, so the channel fires on the first tick and again at
    // 120. The window 120..122 is as wide as the step, so exactly one tick lands in it.
    if (e.wait == STOPWAIT || (e.wait >= LEAVEWARNING && e.wait - 3 < LEAVEWARNING))
        triggerchannel(sectors[e.sectors[0]].taglink);
    e.wait = wrapsub(e.wait, 3);
    if (e.wait >= 0) return;
    e.wait = STOPWAIT;
    // Past either end the index turns back to the neighbour: with three stops it runs 0, 1, 2, 1,
    // 0. This needs at least two stops, which runtrain checks. The velocity of 1 or -1 only sets
    // the direction; steer builds the speed from it.
    if (e.velocity < 0 && --e.currentstop < 0) {
        e.currentstop = 1;
        e.velocity = 1;
    } else if (e.velocity > 0 && ++e.currentstop >= e.stopcount) {
        e.currentstop = e.stopcount - 2;
        e.velocity = -1;
    }
}

void runtrain(Train &e) {
    if (!validsector(e.sectors[0]) || e.stopcount < 2 || e.stopcount > TRAINSTOPLIMIT) return;
    if (e.currentstop < 0 || e.currentstop >= e.stopcount) return;
    int32_t v = e.velocity;
    // Speeds up to 2 count as standing, so the train holds its place during the wait while its
    // velocity keeps a sign. The move uses the last tick's velocity, and the new one is then
    // worked out from the new position.
    if (v < -2 || v > 2) {
        move(e, v);
        e.trainx = wrapadd(e.trainx, v);
    }
    int32_t d = distance(e.stops[e.currentstop], e.trainx);
    e.velocity = steer(v, d);
    // A train just leaving is also this slow, but its next stop may be far off; the distance test
    // keeps it from waiting again before it has picked up speed.
    if (e.velocity >= -2 && e.velocity <= 2 && d > -STOPDISTANCE && d < STOPDISTANCE) waitatstop(e);
}

}  // namespace

void effects::setuptrain(int s) {
    if (traincount < 0 || traincount >= TRAINLIMIT) return refuse("trains", "sector", s);
    Train e{};
    e.sectors[0] = int16_t(s);
    e.sectorcount = 1;
    Box box{};
    if (!sectorbox(s, &box)) return;
    e.minx = box.x0, e.miny = box.y0, e.maxx = box.x1, e.maxy = box.y1;
    bool marked = false;
    // Walls of the stop kind play two parts: one inside the box gives trainx, the last found
    // winning, and one outside it adds a stop. wallinbox reads the box from e, so that must be
    // filled in first.
    eachwall(s, [&](int w) {
        if (walls[w].tagkind != STOPKIND) return;
        if (wallinbox(e, w)) {
            e.trainx = walls[w].startx;
            marked = true;
        } else if (e.stopcount < TRAINSTOPLIMIT) {
            e.stops[e.stopcount++] = walls[w].startx;
        } else {
            refuse("trains (stops)", "wall", w);
        }
    });
    // With no marker the train has no place, with one stop nowhere to go.
    if (!marked || e.stopcount < 2) {
        OSD_Write("Train %d has %s: it stays still.\n", s, marked ? "fewer than two stops" : "no marker");
        return;
    }
    sortstops(e);
    neareststop(e);
    addcarried(e, s);
    e.velocity = STARTSPEED;
    e.wait = STOPWAIT;
    // Added only once complete, so a sector turned away above leaves traincount unchanged.
    trains[traincount++] = e;
    tracktrain(e);
}

void effects::runtrains() {
    for (int k = 0; k < traincount && k < TRAINLIMIT; k++) runtrain(trains[k]);
}
