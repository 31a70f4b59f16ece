// The local prediction of a slave: this machine's player moved ahead of
// the confirmed ticks with its own queued inputs, so the view answers the
// controls at once. A tick that disagrees restarts it from the simulated
// values. Nothing here changes the simulated world.
#include "player.h"
#include "playermotion.h"
#include "world.h"

// Runs the shared movement steps on the pred variables, one queued input at a time. predictplace
// is the queue slot to use next, and predhistory keeps the result of each slot. advanceprediction
// catches up with queuehead; checkprediction compares the last confirmed slot with the player
// table and replays from queuetail on a mismatch.
int32_t predx, predy, predz, predpitch, predzspeed;
int16_t predangle, predsector;
int32_t predoldx, predoldy, predoldz, predoldpitch;
int16_t predoldangle;
int32_t predictplace;
PredictedPlace predhistory[INPUTQUEUESIZE];

namespace {

bool localplayer() { return myplayer >= 0 && myplayer < MAXPLAYERS; }
bool predicting() { return localplayer() && networkactive && myplayer != firstplayer; }

void keepstart() {
    predoldx = predx, predoldy = predy, predoldz = predz;
    predoldpitch = predpitch, predoldangle = predangle;
}

void takesimulated() {
    int p = myplayer;
    predx = plrx[p], predy = plry[p], predz = plrz[p];
    predangle = plrangle[p], predpitch = plrpitch[p];
    predzspeed = plrzspeed[p];
    predsector = plrsector[p];
    keepstart();
}

}  // namespace

void resetprediction() {
    if (!localplayer()) return;
    takesimulated();
    // Unlike a restart after a mismatch, a reset also drops the vertical speed.
    predzspeed = 0;
    predictplace = 0;
}

void predictstep() {
    if (!localplayer()) return;
    int p = myplayer;
    const PlayerInput in = inputqueue[predictplace & (INPUTQUEUESIZE - 1)][p];
    keepstart();
    int sprite = playersprite(p);
    int16_t keep = sprite >= 0 ? sprites[sprite].flags : 0;
    // These flag bits stay off for the whole step, since goalheight may move the body again.
    // settlebody therefore gets -1, or it would set bit 1 too early; the saved flags go back at
    // the end.
    if (sprite >= 0) sprites[sprite].flags = int16_t(keep & ~0x101);

    const PlayerBody body = {&predx, &predy, &predz, &predangle, &predsector, &predpitch, &predzspeed};
    bool flying = int64_t(plrflyuntil[p]) > int64_t(gameclock);
    walkbody(body, in, flying);
    Surroundings around{};
    settlebody(body, -1, &around);
    turnbody(body, in);
    lookbody(body, in);
    bool inslime = false;
    int32_t goal = goalheight(body, around, &inslime);
    if (plrhealth[p] >= 0) standbody(body, in, around, flying, &goal);
    fallbody(body, around, flying, goal);

    if (sprite >= 0) sprites[sprite].flags = keep;
    predhistory[predictplace & (INPUTQUEUESIZE - 1)] = {predx, predy, predz, predangle, predpitch};
    predictplace = (predictplace + 1) & (INPUTQUEUESIZE - 1);
}

void advanceprediction() {
    if (!predicting()) return;
    for (int n = 0; n < INPUTQUEUESIZE && predictplace != (queuehead[myplayer] & (INPUTQUEUESIZE - 1)); n++)
        predictstep();
}

void checkprediction() {
    if (!predicting()) return;
    int p = myplayer;
    // Needs queuetail already moved past the tick just simulated. The mask turns slot -1 into the
    // last one when queuetail is 0.
    const PredictedPlace &h = predhistory[(queuetail - 1) & (INPUTQUEUESIZE - 1)];
    if (plrx[p] == h.x && plry[p] == h.y && plrz[p] == h.z && plrpitch[p] == h.pitch && plrangle[p] == h.angle)
        return;
    takesimulated();
    // Inputs from queuetail on are not yet simulated, so they are played again on top of the
    // corrected values.
    predictplace = queuetail & (INPUTQUEUESIZE - 1);
    advanceprediction();
}
