// The player table and its bookkeeping around the tick: the start values,
// the old values kept for the frame blend, and the state hash and log.
#include <cstdio>
#include "player.h"
#include "world.h"

// Holds player state as parallel arrays, where one index p is the same player throughout.
// registerplayerstate hands the whole arrays to the state registry and sets the log writer.
// resetplayer gives one slot its start values, taking place and angle from slot 0. The keep
// functions copy current values to their old counterparts, so they have to run before a tick
// changes the current ones.
int32_t plrx[MAXPLAYERS], plry[MAXPLAYERS], plrz[MAXPLAYERS];
int16_t plrangle[MAXPLAYERS], plrsector[MAXPLAYERS], plrprevsector[MAXPLAYERS];
int32_t plrpitch[MAXPLAYERS], plrzspeed[MAXPLAYERS], plrhealth[MAXPLAYERS];
int16_t plrdeaths[MAXPLAYERS];
int16_t plrbombs[MAXPLAYERS], plrmissiles[MAXPLAYERS], plrgrabbers[MAXPLAYERS];
int32_t plrflyuntil[MAXPLAYERS], plrlastshot[MAXPLAYERS];
uint16_t plrprevbuttons[MAXPLAYERS];
uint8_t plrmapmode[MAXPLAYERS];
int32_t plrmapzoom[MAXPLAYERS];
uint8_t plrmoved[MAXPLAYERS];
int16_t plrsprite[MAXPLAYERS];
int16_t plrslimetimer[MAXPLAYERS], plrfountainwall[MAXPLAYERS], plrdrinktimer[MAXPLAYERS];
int32_t plroldx[MAXPLAYERS], plroldy[MAXPLAYERS], plroldz[MAXPLAYERS];
int32_t plroldpitch[MAXPLAYERS], plroldmapzoom[MAXPLAYERS];
int16_t plroldangle[MAXPLAYERS];
NearTarget neartarget = {-1, -1, -1, 0};

namespace {

constexpr int32_t STARTHEALTH = 100, STARTMAPZOOM = 768;

bool validplayer(int p) { return p >= 0 && p < MAXPLAYERS; }

// " P=x,y,z,angle,sector,health" for every player of the chain.
void writeplayerfields(char *line, size_t size) {
    size_t used = 0;
    forplayers([&](int p) {
        // snprintf returns the length the full text would have had, so used can pass size after a
        // cut: with size 40, used 30 and a 25 character entry it becomes 55. Without this test
        // size - used would then wrap to a huge count.
        if (used >= size) return;
        int n = std::snprintf(line + used, size - used, " P=%d,%d,%d,%d,%d,%d", plrx[p], plry[p], plrz[p],
                              plrangle[p], plrsector[p], plrhealth[p]);
        if (n > 0) used += size_t(n);
    });
}

template <class T, size_t N> void registerarray(T (&a)[N]) { registerstateblock(a, sizeof a); }

}  // namespace

void registerplayerstate() {
    registerarray(plrx), registerarray(plry), registerarray(plrz);
    registerarray(plrangle), registerarray(plrsector), registerarray(plrprevsector);
    registerarray(plrpitch), registerarray(plrzspeed), registerarray(plrhealth);
    registerarray(plrdeaths), registerarray(plrbombs), registerarray(plrmissiles), registerarray(plrgrabbers);
    registerarray(plrflyuntil), registerarray(plrlastshot), registerarray(plrprevbuttons);
    registerarray(plrmapmode), registerarray(plrmapzoom), registerarray(plrmoved), registerarray(plrsprite);
    registerarray(plrslimetimer), registerarray(plrfountainwall), registerarray(plrdrinktimer);
    registerarray(plroldx), registerarray(plroldy), registerarray(plroldz);
    registerarray(plroldpitch), registerarray(plroldmapzoom), registerarray(plroldangle);
    // The fields go in one by one, so that padding between them, whose bytes the language leaves
    // unspecified, stays out of the registered state.
    registerstateblock(&neartarget.sector, sizeof neartarget.sector);
    registerstateblock(&neartarget.wall, sizeof neartarget.wall);
    registerstateblock(&neartarget.sprite, sizeof neartarget.sprite);
    registerstateblock(&neartarget.distance, sizeof neartarget.distance);
    setplayerlogwriter(writeplayerfields);
}

int playersprite(int p) {
    if (!validplayer(p)) return -1;
    // A stored index counts only while its sprite has a status below STATUSLIMIT; otherwise the
    // caller gets -1, as for a bad player number.
    int s = plrsprite[p];
    return s >= 0 && s < SPRITELIMIT && sprites[s].status < STATUSLIMIT ? s : -1;
}

void resetplayer(int p) {
    if (!validplayer(p)) return;
    // Slot 0 must hold the start place before another slot is reset; for p = 0 these copies change
    // nothing.
    plrx[p] = plrx[0], plry[p] = plry[0], plrz[p] = plrz[0];
    plrangle[p] = plrangle[0], plrsector[p] = plrsector[0];
    plrprevsector[p] = plrsector[0];
    plrpitch[p] = PITCHLEVEL;
    plrzspeed[p] = 0;
    plrlastshot[p] = 0;
    plrhealth[p] = STARTHEALTH;
    plrmapmode[p] = MAPMODE3D;
    plrbombs[p] = plrmissiles[p] = plrgrabbers[p] = 0;
    plrflyuntil[p] = 0;
    plrmapzoom[p] = STARTMAPZOOM;
    plrdeaths[p] = 0;
    plrsprite[p] = -1;
    plrprevbuttons[p] = 0;
    plrmoved[p] = 0;
    plrfountainwall[p] = -1;
    plrdrinktimer[p] = 0;
    plrslimetimer[p] = 0;
    // Comes last, so the old values equal the new ones and a blend does not sweep in from the
    // previous place.
    keepplayeroldvalues(p);
}

void keepplayeroldvalues(int p) {
    if (!validplayer(p)) return;
    plroldx[p] = plrx[p], plroldy[p] = plry[p], plroldz[p] = plrz[p];
    plroldpitch[p] = plrpitch[p], plroldmapzoom[p] = plrmapzoom[p], plroldangle[p] = plrangle[p];
}

void keepplayeroldsector(int p) {
    if (validplayer(p)) plrprevsector[p] = plrsector[p];
}

int playersector(int p) { return validplayer(p) ? plrsector[p] : -1; }

void advanceviewmapmode() {
    if (!validplayer(viewplayer)) return;
    // Steps 1, 2, 3 and back to 1; a 0 also goes to 1.
    plrmapmode[viewplayer] = uint8_t(plrmapmode[viewplayer] >= 3 ? 1 : plrmapmode[viewplayer] + 1);
}
