// What every actor shares: making sprites, the clipped move with its
// floor and ceiling check, sight, the nearest player, bursting and dying.
#include "actors.h"
#include "game.h"
#include "game/actorsupport.h"
#include "player.h"

using namespace actorsupport;

// Gives the actor steps their common operations on sprites. moveactor leaves the heights it found
// in these four globals, and its callers read them straight after the call, before another move
// overwrites them. burst and makecorpse keep the sprite's slot and move it to another status list,
// whose step then takes over.
int32_t rangeceilz, rangeceilhit, rangefloorz, rangefloorhit;

void registeractorstate() {
    registerstateblock(&rangeceilz, sizeof rangeceilz);
    registerstateblock(&rangeceilhit, sizeof rangeceilhit);
    registerstateblock(&rangefloorz, sizeof rangefloorz);
    registerstateblock(&rangefloorhit, sizeof rangefloorhit);
}

int spawnsprite(const Sprite &fields) {
    // A sector number past the board would still be a valid list.
    if (!validsector(fields.sector)) return -1;
    int k = allocsprite(fields.sector, fields.status);
    if (k < 0) return -1;
    // The copy also overwrites sector and status, which is harmless because allocsprite was given
    // the same two values. applyspawnrule must follow, as it reads the position and sector.
    sprites[k] = fields;
    applyspawnrule(k);
    return k;
}

int32_t moveactor(int i, int32_t stepx, int32_t stepy, int32_t zchange, int32_t ceildist, int32_t floordist,
                  uint32_t mask) {
    if (!spriteinuse(i)) return HITNOSECTOR;
    Sprite &sp = sprites[i];
    // Without FLAGMIDDLE z is the sprite's bottom, so the test point is lifted by half its height:
    // tile height 64 at stretch 64 gives -8192.
    int32_t zoff = (sp.flags & FLAGMIDDLE) ? 0 : -(tileheightof(sp.tile) * sp.stretchy * 2);
    int16_t s = sp.sector;
    int32_t h = movewithclipping(&sp.worldx, &sp.worldy, addwrap(sp.worldz, zoff), &s, stepx, stepy,
                                 sp.cliprad * 4, ceildist, floordist, mask);
    int32_t result = s < 0 ? HITNOSECTOR : (h & 0xFFFF);
    // The sector must be updated first, since the range check below starts from sp.sector.
    if (s >= 0 && s != sp.sector) setspritesector(i, s);

    int16_t flags = sp.flags;
    // With its blocking bits off, the sprite is not found as its own floor or ceiling.
    sp.flags = int16_t(sp.flags & ~FLAGBLOCKS);
    floorceilingrange(sp.worldx, sp.worldy, addwrap(sp.worldz, -1), sp.sector, &rangeceilz, &rangeceilhit,
                      &rangefloorz, &rangefloorhit, sp.cliprad * 4, mask);
    sp.flags = flags;

    int64_t goal = int64_t(sp.worldz) + zoff + zchange;
    // Only the change of z is refused here; the step in x and y stands.
    if (rangeceilz >= goal || rangefloorz < goal) return result != 0 ? result : HITSECTOR + s;
    sp.worldz = int32_t(goal - zoff);
    return result;
}

bool seesplayer(int i, int p) {
    if (!spriteinuse(i) || p < 0 || p >= MAXPLAYERS) return false;
    const Sprite &sp = sprites[i];
    int32_t eye = addwrap(sp.worldz, -(tileheightof(sp.tile) * 128));
    return lineofsight(sp.worldx, sp.worldy, eye, sp.sector, plrx[p], plry[p], plrz[p], plrsector[p]) == 1;
}

int nearestplayer(int i) {
    // With no chain at all, player 0's entry still exists to be aimed at.
    int best = 0;
    int64_t bestsum = -1;
    const Sprite &sp = sprites[i & (SPRITELIMIT - 1)];
    forplayers([&](int p) {
        int64_t sum = flatdistance(plrx[p], plry[p], sp.worldx, sp.worldy);
        // The strict comparison keeps the first player visited on a tie.
        if (bestsum < 0 || sum < bestsum) best = p, bestsum = sum;
    });
    return best;
}

void burst(int i, bool withsound) {
    if (!spriteinuse(i)) return;
    if (withsound) play("blowup.wav", 127, 5080, 256);
    Sprite &sp = sprites[i];
    sp.tile = TILEDEBRIS;
    sp.flags = 0;
    sp.speedx = int16_t((nextrandom() & 255) - 128);
    sp.speedy = int16_t((nextrandom() & 255) - 128);
    sp.speedz = int16_t((nextrandom() & 4095) - 3072);
    // tagkind is left alone and becomes the debris' life and size: 96 starts at size 24 and runs
    // out on the 33rd step.
    setspritestatus(i, LISTDEBRIS);
}

void makecorpse(int i) {
    if (!spriteinuse(i)) return;
    Sprite &sp = sprites[i];
    // Undoes the half-height lift that chase gives a living monster.
    sp.worldz = addwrap(sp.worldz, tileheightof(TILEMONSTER) * sp.stretchy * 2);
    sp.tile = TILECORPSE;
    sp.flags = int16_t(sp.flags & KEEPWHENDEAD);
    setspritestatus(i, LISTGONE);
}
