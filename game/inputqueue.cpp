// The input queue: one slot per tick for every player, 256 slots, so at
// most 255 ticks may wait.
#include <cstdio>
#include "game.h"
#include "platform.h"

void queueinputs() {
    // A full ring would wrap the head onto the tail and make every waiting
    // tick look consumed; the newest input is dropped instead.
    if (inputqueuefull()) {
        std::printf("queueinputs(): input queue full, input dropped.\n");
        return;
    }
    for (int p = 0; p < MAXPLAYERS; p++) {
        inputqueue[queuehead[p] & (INPUTQUEUESIZE - 1)][p] = latestinput[p];
        queuehead[p] = (queuehead[p] + 1) & (INPUTQUEUESIZE - 1);
    }
    lastqueueclock = engineclock;
}
