// The effect tables: filled from the board's tags at board preparation,
// in index order so that every machine builds the same ones.
#include "console.h"
#include "doors.h"
#include "effects.h"
#include "game.h"
#include "game/effects_internal.h"
#include "world.h"

// Keeps the effect tables as fixed arrays with counts of the entries in use, and sorts tagged
// sectors, walls and sprites into them. cleareffecttables has to run before the add functions, as
// these append at the current counts. Simple effects store just an index; the larger ones go to a
// set-up function that fills its own slot and raises its own count.
int16_t slimesectors[SLIMESECTORLIMIT], slimesectorcount;
int16_t teleportsectors[TELEPORTLIMIT], teleportcount;
int16_t panningsectors[PANNINGSECTORLIMIT], panningsectorcount;
int16_t panningwalls[PANNINGWALLLIMIT], panningwallcount;
int16_t spinningsprites[SPINNINGLIMIT], spinningcount;
DriftPlatform driftplatforms[DRIFTLIMIT];
SwingDoor swingdoors[SWINGDOORLIMIT];
RotatingSector rotatingsectors[ROTATINGLIMIT];
Train trains[TRAINLIMIT];
int16_t driftcount, swingdoorcount, rotatingcount, traincount;

namespace {

constexpr int16_t SLIMEKIND = 4, TELEPORTKIND = 10, PANNINGKIND = 11, DRIFTKIND = 12;
constexpr int16_t SWINGKIND = 13, ROTATINGKIND = 14, TRAINKIND = 15;

// Appends to a table while it has room; a board with more is refused the extra entries.
template <size_t N> void append(int16_t (&table)[N], int16_t &count, int value, const char *name, const char *kind) {
    // N comes from the array's type, so a table and its limit cannot disagree. A full table keeps
    // what it has, and the newcomer is named on the console.
    if (count >= 0 && size_t(count) < N)
        table[count++] = int16_t(value);
    else
        effects::refuse(name, kind, value);
}

// The table arrives as a reference to an array, so sizeof gives the whole array and not a pointer;
// unused entries are registered as well.
template <class T> void registertable(const T &table, const int16_t &count) {
    registerstateblock(table, sizeof table);
    registerstateblock(&count, sizeof count);
}

void registertables() {
    registertable(slimesectors, slimesectorcount);
    registertable(teleportsectors, teleportcount);
    registertable(panningsectors, panningsectorcount);
    registertable(panningwalls, panningwallcount);
    registertable(spinningsprites, spinningcount);
    registertable(driftplatforms, driftcount);
    registertable(swingdoors, swingdoorcount);
    registertable(rotatingsectors, rotatingcount);
    registertable(trains, traincount);
    registerdoorstate();
}

}  // namespace

void effects::refuse(const char *table, const char *kind, int index) {
    OSD_Write("%s is full: %s %d is left without its effect.\n", table, kind, index);
}

void cleareffecttables() {
    // Entries at or past a count are not in use, so zero counts empty the tables; the old contents
    // stay until overwritten.
    slimesectorcount = teleportcount = panningsectorcount = panningwallcount = spinningcount = 0;
    driftcount = swingdoorcount = rotatingcount = traincount = 0;
    registertables();
}

void addsectoreffect(int s) {
    if (s < 0 || s >= sectorcount) return;
    // A sector has one tagkind and so gets at most one of these effects; other kinds are passed
    // over without a message.
    switch (sectors[s].tagkind) {
    case SLIMEKIND: append(slimesectors, slimesectorcount, s, "slimesectors", "sector"); break;
    case TELEPORTKIND: append(teleportsectors, teleportcount, s, "teleportsectors", "sector"); break;
    case PANNINGKIND: append(panningsectors, panningsectorcount, s, "panningsectors", "sector"); break;
    case DRIFTKIND: effects::setupdrift(s); break;
    case SWINGKIND: effects::setupswingdoors(s); break;
    case ROTATINGKIND: effects::setuprotating(s); break;
    case TRAINKIND: effects::setuptrain(s); break;
    default: break;
    }
}

void addpanningwall(int w) { append(panningwalls, panningwallcount, w, "panningwalls", "wall"); }
void addspinningsprite(int s) { append(spinningsprites, spinningcount, s, "spinningsprites", "sprite"); }
