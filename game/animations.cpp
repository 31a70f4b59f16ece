// The animation table: door heights and wall points moving toward their
// goals over the following ticks, accelerating as they go.
#include <cstdint>
#include "doors.h"

WorldRef animtarget[ANIMATIONLIMIT];
int32_t animgoal[ANIMATIONLIMIT], animspeed[ANIMATIONLIMIT], animaccel[ANIMATIONLIMIT];
int32_t animationcount;

namespace {

// The count may come back from a saved game: only its valid part is used.
int32_t running() {
    return animationcount < 0 ? 0 : (animationcount > ANIMATIONLIMIT ? ANIMATIONLIMIT : animationcount);
}

void removeentry(int i) {
    int last = running() - 1;
    animationcount = last;
    if (i == last) return;
    animtarget[i] = animtarget[last];
    animgoal[i] = animgoal[last];
    animspeed[i] = animspeed[last];
    animaccel[i] = animaccel[last];
}

// One step of v toward goal, never past it; 64 bits so no speed can wrap it.
int32_t stepto(int32_t v, int32_t goal, int32_t speed) {
    int64_t step = int64_t(speed) * 3;
    int64_t next = v < goal ? int64_t(v) + step : int64_t(v) - step;
    if (v < goal ? next > goal : next < goal) next = goal;
    if (next > INT32_MAX) next = INT32_MAX;
    if (next < INT32_MIN) next = INT32_MIN;
    return int32_t(next);
}

}  // namespace

int findanimation(WorldRef target) {
    for (int i = running() - 1; i >= 0; i--)
        if (animtarget[i] == target) return i;
    return -1;
}

int startanimation(WorldRef target, int32_t goal, int32_t speed, int32_t accel) {
    if (running() >= ANIMATIONLIMIT || !validref(target)) return -1;
    int i = findanimation(target);
    bool added = i < 0;
    if (added) i = running();
    trackvalue(target);
    animtarget[i] = target;
    animgoal[i] = goal;
    animspeed[i] = speed;
    animaccel[i] = accel;
    if (added) animationcount = i + 1;
    return i;
}

// Backwards, so the entry moved into a finished slot has already had its step.
void runanimations() {
    for (int i = running() - 1; i >= 0; i--) {
        int32_t v = stepto(refvalue(animtarget[i]), animgoal[i], animspeed[i]);
        animspeed[i] = int32_t(uint32_t(animspeed[i]) + uint32_t(animaccel[i]));
        setrefvalue(animtarget[i], v);
        // A target no longer in the world would never arrive: it ends too.
        if (v == animgoal[i] || !validref(animtarget[i])) {
            untrackvalue(animtarget[i]);
            removeentry(i);
        }
    }
}
