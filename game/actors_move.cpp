// What every actor shares: making sprites, the clipped move with its
// floor and ceiling check, teleporters, sight and the nearest player.
#include "actors.h"
#include "effects.h"
#include "game.h"
#include "game/actorsupport.h"
#include "player.h"

using namespace actorsupport;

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
    sprites[k] = fields;
    applyspawnrule(k);
    return k;
}

int32_t moveactor(int i, int32_t stepx, int32_t stepy, int32_t zchange, int32_t ceildist, int32_t floordist,
                  uint32_t mask) {
    if (!spriteinuse(i)) return HITNOSECTOR;
    Sprite &sp = sprites[i];
    int32_t zoff = (sp.flags & FLAGMIDDLE) ? 0 : -(tileheightof(sp.tile) * sp.stretchy * 2);
    int16_t s = sp.sector;
    int32_t h = movewithclipping(&sp.worldx, &sp.worldy, addwrap(sp.worldz, zoff), &s, stepx, stepy,
                                 sp.cliprad * 4, ceildist, floordist, mask);
    int32_t result = s < 0 ? HITNOSECTOR : (h & 0xFFFF);
    if (s >= 0 && s != sp.sector) setspritesector(i, s);

    int16_t flags = sp.flags;
    sp.flags = int16_t(sp.flags & ~FLAGBLOCKS);
    floorceilingrange(sp.worldx, sp.worldy, addwrap(sp.worldz, -1), sp.sector, &rangeceilz, &rangeceilhit,
                      &rangefloorz, &rangefloorhit, sp.cliprad * 4, mask);
    sp.flags = flags;

    int64_t goal = int64_t(sp.worldz) + zoff + zchange;
    if (rangeceilz >= goal || rangefloorz < goal) return result != 0 ? result : HITSECTOR + s;
    sp.worldz = int32_t(goal - zoff);
    return result;
}

namespace {

// The teleporter after the one at k, cyclically, that shares its link; the
// teleporter itself when no other does.
int partnerof(int k, int count) {
    int16_t link = sectors[teleportsectors[k]].taglink;
    for (int step = 1; step <= count; step++) {
        int j = (k + step) % count;
        int s = teleportsectors[j];
        if (validsector(s) && sectors[s].taglink == link) return s;
    }
    return teleportsectors[k];
}

// The partner of a teleporter sector; any other sector stays as it is.
int teleportpartner(int s) {
    int count = teleportcount < 0 ? 0 : teleportcount > TELEPORTLIMIT ? TELEPORTLIMIT : teleportcount;
    for (int k = 0; k < count; k++)
        if (teleportsectors[k] == s) return partnerof(k, count);
    return s;
}

}  // namespace

void findteleportexit(int32_t *x, int32_t *y, int32_t *z, int16_t *angle, int16_t *sector) {
    int s = teleportpartner(*sector);
    if (!validsector(s)) return;
    const Sector &sec = sectors[s];
    int first = sec.firstwall, count = sec.nwalls;
    if (count > 0 && first >= 0 && first + count <= wallcount) {
        int64_t sumx = 0, sumy = 0;
        for (int w = first; w < first + count; w++) sumx += walls[w].startx, sumy += walls[w].starty;
        *x = int32_t(sumx / count);
        *y = int32_t(sumy / count);
    }
    *z = addwrap(sec.floorheight, -8192);
    *sector = int16_t(s);
    tracksector(*x, *y, sector);
    // The way out is looked for in the sector arrived in; a centre outside
    // every sector leaves the partner's walls to face.
    int facing = validsector(*sector) ? *sector : s;
    first = sectors[facing].firstwall, count = sectors[facing].nwalls;
    for (int w = first + count - 1; w >= first; w--) {
        if (!validwall(w) || walls[w].othersector < 0 || !validwall(walls[w].loopnext)) continue;
        const Wall &a = walls[w], &b = walls[a.loopnext];
        int32_t mx = int32_t((int64_t(a.startx) + b.startx) >> 1), my = int32_t((int64_t(a.starty) + b.starty) >> 1);
        *angle = int16_t(vectorangle(addwrap(mx, -*x), addwrap(my, -*y)));
        break;
    }
    play("warp.wav", 127, 3008, 192);
    play("warp.wav", 127, 4032, 256);
}

void teleportsprite(int i) {
    if (!spriteinuse(i)) return;
    Sprite &sp = sprites[i];
    int16_t sector = sp.sector;
    findteleportexit(&sp.worldx, &sp.worldy, &sp.worldz, &sp.heading, &sector);
    if (validsector(sector)) setspritesector(i, sector);
    // No blend across the jump, and seen on the map as its new sector is.
    applyspawnrule(i);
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
    setspritestatus(i, LISTDEBRIS);
}

void makecorpse(int i) {
    if (!spriteinuse(i)) return;
    Sprite &sp = sprites[i];
    sp.worldz = addwrap(sp.worldz, tileheightof(TILEMONSTER) * sp.stretchy * 2);
    sp.tile = TILECORPSE;
    sp.flags = int16_t(sp.flags & KEEPWHENDEAD);
    setspritestatus(i, LISTGONE);
}
