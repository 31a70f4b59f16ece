// The values blended between ticks for drawing: everything the doors and
// effects move, so that a frame drawn between two ticks shows it in between.
#include "doors.h"
#include "fixed.h"
#include "game.h"

WorldRef trackedref[TRACKEDLIMIT];
int32_t trackedold[TRACKEDLIMIT];
int32_t trackedcount, trackedfixed;

namespace {

// Drawing only: never part of the simulated state.
int32_t trackedsaved[TRACKEDLIMIT];

int32_t inuse() { return trackedcount < 0 ? 0 : (trackedcount > TRACKEDLIMIT ? TRACKEDLIMIT : trackedcount); }

}  // namespace

void trackvalue(WorldRef target) {
    int32_t n = inuse();
    if (n >= TRACKEDLIMIT || !validref(target)) return;
    for (int32_t i = 0; i < n; i++)
        if (trackedref[i] == target) return;
    trackedref[n] = target;
    trackedold[n] = refvalue(target);
    trackedcount = n + 1;
}

void untrackvalue(WorldRef target) {
    int32_t fixed = trackedfixed < 0 ? 0 : trackedfixed;
    for (int32_t i = inuse() - 1; i >= fixed; i--) {
        if (trackedref[i] != target) continue;
        int32_t last = inuse() - 1;
        trackedref[i] = trackedref[last];
        trackedold[i] = trackedold[last];
        trackedcount = last;
    }
}

void snapshottracked() {
    for (int32_t i = 0; i < inuse(); i++) trackedold[i] = refvalue(trackedref[i]);
}

// Whole sectors and platforms move by one difference: consecutive entries
// with the same difference share one product.
void blendtracked(int32_t b) {
    int32_t lastd = 0, lastproduct = 0;
    for (int32_t i = inuse() - 1; i >= 0; i--) {
        int32_t current = refvalue(trackedref[i]);
        trackedsaved[i] = current;
        int32_t d = int32_t(uint32_t(current) - uint32_t(trackedold[i]));
        if (d != lastd) {
            lastd = d;
            lastproduct = fixmul16(d, b);
        }
        setrefvalue(trackedref[i], int32_t(uint32_t(trackedold[i]) + uint32_t(lastproduct)));
    }
}

void restoretracked() {
    for (int32_t i = 0; i < inuse(); i++) setrefvalue(trackedref[i], trackedsaved[i]);
}

void registerdoorstate() {
    registerstatetable(animtarget, sizeof animtarget[0], &animationcount, ANIMATIONLIMIT);
    registerstatetable(animgoal, sizeof animgoal[0], &animationcount, ANIMATIONLIMIT);
    registerstatetable(animspeed, sizeof animspeed[0], &animationcount, ANIMATIONLIMIT);
    registerstatetable(animaccel, sizeof animaccel[0], &animationcount, ANIMATIONLIMIT);
    // The tracked values only blend the picture between ticks: a restored
    // game starts without them and must still hash like the one it was.
}
