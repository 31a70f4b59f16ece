// One tick of the sector effects, in their fixed order: triggers, the
// teleporters, the decoration that pans and spins, slime, then the moving
// sectors.
#include "doors.h"
#include "effects.h"
#include "game.h"
#include "game/effects_internal.h"
#include "game/sectorwalk.h"
#include "geometry.h"
#include "player.h"
#include "world.h"

using namespace sectorwalk;

namespace {

// Runs the sector effects of one tick over the sector, wall, sprite and player tables. Triggers
// and teleporters compare each player's sector with the previous one to notice an entry. Glow and
// panning are computed afresh from gameclock, while spinning sprites add to their own heading. The
// moving sectors run last, after teleported players have reached their exits, and carryplayer
// shifts a player together with its sprite and local prediction.
constexpr int16_t ONESHOTKIND = 1, ENTRYKIND = 2, TELEPORTKIND = 10;
constexpr int16_t SPINSTEP = 12;

bool entered(int p) { return plrsector[p] != plrprevsector[p]; }

void runtriggers() {
    forplayers([](int p) {
        int s = plrsector[p];
        if (!validsector(s)) return;
        // A one-shot needs only a player's presence, not an entry, so its tags are cleared once it
        // has fired. The link must be read before that. A second player in the same sector then
        // finds kind 0, and the entry test below fails too.
        if (sectors[s].tagkind == ONESHOTKIND) {
            triggerchannel(sectors[s].taglink);
            sectors[s].tagkind = sectors[s].taglink = 0;
        }
        if (sectors[s].tagkind == ENTRYKIND && entered(p)) triggerchannel(sectors[s].taglink);
    });
}

// A glow that pulses 0 -> 15 -> 0 every 128 clock units.
void glowteleporters() {
    int32_t v = (gameclock & 127) >> 2;
    // Clock 60 gives 15, clock 64 gives 16 and so 31 - 16 = 15, and clock 127 gives 31 and so 0.
    if (v >= 16) v = 31 - v;
    for (int k = 0; k < teleportcount && k < TELEPORTLIMIT; k++) {
        int s = teleportsectors[k];
        if (!validsector(s)) continue;
        sectors[s].ceildark = sectors[s].floordark = int8_t(v);
        eachwall(s, [v](int w) { walls[w].dark = int8_t(v); });
    }
}

void teleportplayers() {
    forplayers([](int p) {
        int s = plrsector[p];
        if (!validsector(s) || sectors[s].tagkind != TELEPORTKIND || !entered(p)) return;
        int i = playersprite(p);
        if (i < 0) {
            // Without a sprite the player itself goes through.
            findteleportexit(&plrx[p], &plry[p], &plrz[p], &plrangle[p], &plrsector[p]);
            return;
        }
        teleportsprite(i);
        Sprite &sp = sprites[i];
        // The exit height is taken as the player's eye height, so it must be copied before the
        // sprite is lowered by EYEABOVESPRITE below. In the other order the eye would sink as
        // well.
        plrx[p] = sp.worldx, plry[p] = sp.worldy, plrz[p] = sp.worldz;
        plrangle[p] = sp.heading;
        plrsector[p] = sp.sector;
        sp.worldz = int32_t(uint32_t(sp.worldz) + uint32_t(EYEABOVESPRITE));
    });
}

void pandecoration() {
    // One moves a step every 4 clock units and the other steps back every unit; at clock 40 they
    // are 10 and 215. Both wrap at 256.
    uint8_t across = uint8_t((gameclock >> 2) & 255), down = uint8_t(255 - (gameclock & 255));
    for (int k = 0; k < panningsectorcount && k < PANNINGSECTORLIMIT; k++)
        eachwall(panningsectors[k], [across](int w) { walls[w].panx = across; });
    for (int k = 0; k < panningwallcount && k < PANNINGWALLLIMIT; k++)
        if (validwall(panningwalls[k])) walls[panningwalls[k]].pany = down;
    for (int k = 0; k < spinningcount && k < SPINNINGLIMIT; k++) {
        int i = spinningsprites[k];
        // A full turn is 2048 units, so 2040 + 12 wraps to 4.
        if (validsprite(i)) sprites[i].heading = int16_t((sprites[i].heading + SPINSTEP) & 2047);
    }
    for (int k = 0; k < slimesectorcount && k < SLIMESECTORLIMIT; k++) {
        int s = slimesectors[k];
        if (validsector(s)) sectors[s].floorpanx = sectors[s].floorpany = across;
    }
}

}  // namespace

// Moves a player by a horizontal offset. The local player's predicted position gets the same
// offset, or it would part from the simulated one. The sprite is then placed from the player's
// position, below the eye; a player without a sprite is still moved.
void effects::carryplayer(int p, int32_t dx, int32_t dy) {
    plrx[p] = int32_t(uint32_t(plrx[p]) + uint32_t(dx));
    plry[p] = int32_t(uint32_t(plry[p]) + uint32_t(dy));
    if (p == myplayer) {
        predx = int32_t(uint32_t(predx) + uint32_t(dx));
        predy = int32_t(uint32_t(predy) + uint32_t(dy));
    }
    int i = playersprite(p);
    if (i < 0) return;
    placesprite(i, plrx[p], plry[p], int32_t(uint32_t(plrz[p]) + uint32_t(EYEABOVESPRITE)));
    sprites[i].heading = plrangle[p];
}

void runsectoreffects() {
    runtriggers();
    glowteleporters();
    teleportplayers();
    pandecoration();
    effects::rundrift();
    effects::runswingdoors();
    effects::runrotating();
    effects::runtrains();
}
