// One simulation tick: takes one input per player from the queue and runs
// the game's modules in their fixed order. Nothing local to this machine
// may reach the simulated world from here.
#include "game.h"
#include "geometry.h"
#include "platform.h"
#include "world.h"

namespace {

// How often each status list saves old sprite positions for the frame
// blend: -1 never, else when ((tickcount - sprite) & mask) == 0.
constexpr int OLDPOSITIONLISTS = 13;
constexpr int OLDPOSITIONMASK[OLDPOSITIONLISTS] = {-1, 0, -1, 0, 0, 0, 1, 3, 0, 3, 15, -1, -1};

void keepoldspritepositions() {
    for (int list = OLDPOSITIONLISTS - 1; list >= 0; list--) {
        int mask = OLDPOSITIONMASK[list];
        if (mask < 0) continue;
        int i = firstinstatus[list];
        for (int n = 0; i >= 0 && i < SPRITELIMIT && n < SPRITELIMIT; n++) {
            if (((uint32_t(tickcount) - uint32_t(i)) & uint32_t(mask)) == 0) keepspriteoldposition(i);
            i = nextinstatus[i];
        }
    }
}

// The player touches the pick-ups of its sector and of every sector
// beyond an open wall of it.
void touchsectors(int p) {
    int s = playersector(p);
    if (s < 0 || s >= sectorcount) return;
    touchpickups(p, s);
    int first = sectors[s].firstwall, count = sectors[s].nwalls;
    for (int w = first; w < first + count; w++) {
        if (w < 0 || w >= wallcount) break;
        int other = walls[w].othersector;
        if (other >= 0 && other < sectorcount) touchpickups(p, other);
    }
}

}  // namespace

int32_t oldpositionmask(int list) { return list >= 0 && list < OLDPOSITIONLISTS ? OLDPOSITIONMASK[list] : -1; }

int nextinchain(int p) {
    if (p >= 0 && p < MAXPLAYERS && nextplayer[p] >= 0 && nextplayer[p] < MAXPLAYERS) return nextplayer[p];
    return firstplayer >= 0 && firstplayer < MAXPLAYERS ? firstplayer : 0;
}

void recordtick() {
    if (recordcount < 0 || recordcount >= RECORDLIMIT) recordcount = RECORDLIMIT - 1;
    int k = 0;
    forplayers([&](int p) {
        if (k < RECORDPLAYERS) recording[recordcount][k++] = tickinput[p];
    });
    // Once full, the last tick keeps being overwritten.
    if (recordcount < RECORDLIMIT - 1) recordcount++;
}

void runtick() {
    tickcount = int32_t(uint32_t(tickcount) + 1);

    // The indices may come back from a saved game: they are masked at each use.
    queuetail &= INPUTQUEUESIZE - 1;
    forplayers([](int p) { tickinput[p] = inputqueue[queuetail][p]; });
    queuetail = (queuetail + 1) & (INPUTQUEUESIZE - 1);

    if (networkactive) {
        seedhistoryhead &= 255;
        seedhistory[seedhistoryhead] = uint8_t(randstate);
        seedhistoryhead = (seedhistoryhead + 1) & 255;
    }

    forplayers(keepplayeroldvalues);
    keepoldspritepositions();
    forplayers(keepplayeroldsector);
    snapshottracked();

    if (playercount <= RECORDPLAYERS && recordenabled) recordtick();

    gameclock = int32_t(uint32_t(gameclock) + uint32_t(TICKCLOCK));
    showflighttime(viewplayer);
    advancecamera();

    forplayers([](int p) {
        applyplayerinput(p);
        touchsectors(p);
    });

    runanimations();
    runsectoreffects();
    runactors();
    checkprediction();
    handovermaster();

    writestatelog();
}
