// The game's clocks, input queue, recording and message line.
#include <cstring>
#include "game.h"
#include "platform.h"

int32_t gameclock, tickcount, sendclock, lastqueueclock;
uint8_t readytosend;
PlayerInput inputqueue[INPUTQUEUESIZE][MAXPLAYERS];
int32_t queuehead[MAXPLAYERS];
int32_t queuetail;
PlayerInput latestinput[MAXPLAYERS];
PlayerInput tickinput[MAXPLAYERS];
uint8_t seedhistory[256];
int32_t seedhistoryhead;
PlayerInput recording[RECORDLIMIT][RECORDPLAYERS];
int32_t recordcount;
uint8_t recordenabled = 1;
char messagetext[MESSAGESIZE];
uint8_t messagelength;
int32_t messageuntil;
int32_t viewplayer, viewsize;
char boardname[BOARDNAMESIZE] = "nukeland.map";
uint8_t networkwanted;

void resetgamestate() {
    gameclock = tickcount = sendclock = lastqueueclock = 0;
    readytosend = 0;
    std::memset(inputqueue, 0, sizeof inputqueue);
    std::memset(queuehead, 0, sizeof queuehead);
    queuetail = 0;
    std::memset(latestinput, 0, sizeof latestinput);
    std::memset(tickinput, 0, sizeof tickinput);
    std::memset(seedhistory, 0, sizeof seedhistory);
    seedhistoryhead = 0;
    recordcount = 0;
    recordenabled = 1;
    messagelength = 0;
    messageuntil = 0;
    viewplayer = 0;
}

namespace {
// The indices may come back from a saved game: only their low bits count,
// and the difference is taken unsigned so that no value can overflow it.
int32_t queuedticks() { return int32_t((uint32_t(queuehead[0]) - uint32_t(queuetail)) & (INPUTQUEUESIZE - 1)); }
}  // namespace

bool tickqueued() { return queuedticks() != 0; }
bool inputqueuefull() { return queuedticks() == INPUTQUEUESIZE - 1; }

// Measured from the last queueing; one whole tick is 65535. A frame drawn
// long after the last input saturates instead of overflowing.
int32_t frameblend() {
    int64_t blend = (int64_t(engineclock) - int64_t(lastqueueclock)) * 21845;
    if (blend > INT32_MAX) return INT32_MAX;
    if (blend < INT32_MIN) return INT32_MIN;
    return int32_t(blend);
}
