// The per-sprite steps of the status lists, run by runactors in its order.
#pragma once
#include <cstdint>

// Sprite i acts this tick on a cadence of mask + 1 ticks, staggered by number.
bool oncadence(int i, uint32_t mask);

void creaturestep(int i);
void smokestep(int i);
void splashstep(int i);
void fireballstep(int i);
void sparkstep(int i);
void debrisstep(int i);
void waitingstep(int i);
