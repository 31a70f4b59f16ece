// The counters of the player table. Their clamping, the death and the
// sounds are part of the tick; drawing them on the bar is the bar's job.
#include "counters.h"
#include "geometry.h"
#include "player.h"
#include "sound.h"
#include "statusbar.h"
#include "world.h"

namespace {

bool validplayer(int p) { return p >= 0 && p < MAXPLAYERS; }
int32_t soundpitch() { return (nextrandom() & 127) + 4032; }

// The count after the change, held to 0..999; "doh.wav" marks the last one spent.
int16_t changeammo(int16_t count, int32_t change) {
    int64_t v = int64_t(count) + int64_t(int16_t(change));
    if (v >= 1000) return COUNTERMAX;
    if (v <= 0) {
        playsound("doh.wav", soundpitch(), 256);
        return 0;
    }
    return int16_t(v);
}

}  // namespace

int addhealth(int p, int32_t change) {
    if (!validplayer(p)) return 0;
    if (plrhealth[p] > 0) {
        int64_t v = int64_t(plrhealth[p]) + int64_t(int16_t(change));
        if (v >= 1000) v = COUNTERMAX;
        if (v <= 0) {
            v = -1;
            playsound("death.wav", soundpitch(), 256);
            int s = playersprite(p);
            if (s >= 0) sprites[s].tile = DEADTILE;
        }
        plrhealth[p] = int32_t(v);
    }
    showcounter(p, Counter::HEALTH);
    return plrhealth[p] <= 0 ? 1 : 0;
}

void addbombs(int p, int32_t change) {
    if (!validplayer(p)) return;
    plrbombs[p] = changeammo(plrbombs[p], change);
    showcounter(p, Counter::BOMBS);
}
void addmissiles(int p, int32_t change) {
    if (!validplayer(p)) return;
    plrmissiles[p] = changeammo(plrmissiles[p], change);
    showcounter(p, Counter::MISSILES);
}
void addgrabbers(int p, int32_t change) {
    if (!validplayer(p)) return;
    plrgrabbers[p] = changeammo(plrgrabbers[p], change);
    showcounter(p, Counter::GRABBERS);
}
