// Dying and coming back: the fall of a dying player, the choice of a
// respawn sector, and the respawn with its burst of sparks.
#include "actors.h"
#include "controls.h"
#include "fixed.h"
#include "geometry.h"
#include "platform.h"
#include "player.h"
#include "playermotion.h"
#include "sound.h"
#include "world.h"

namespace {

constexpr int32_t RESPAWNHEADROOM = 2048;   // the ceiling must be more than this above the floor
constexpr int32_t RESPAWNEXTENT = 256;      // the sector must be wider than this both ways
constexpr int32_t RESPAWNHEIGHT = 256;      // the eye starts this far above the floor
constexpr int32_t DYINGFLOORGAP = 1024;
constexpr int SPARKCOUNT = 16, SPARKLIST = 7;
constexpr int16_t SPARKTILE = 105;
constexpr int KEYWEAPON1 = 3;               // the digit 2: the shot

// Whether a sector drawn at random may take a respawning player at all.
bool suitablesector(int s) {
    const Sector &sec = sectors[s];
    return int64_t(sec.floorheight) - int64_t(sec.ceilheight) > RESPAWNHEADROOM && sec.tagkind == 0 &&
           sec.taglink == 0 && !(sec.floorflags & 1);
}

// The centre of the sector's wall points, when the sector is roomy enough
// and the centre lies inside it.
bool sectorcentre(int s, int32_t *cx, int32_t *cy) {
    const Sector &sec = sectors[s];
    if (sec.nwalls <= 0 || sec.firstwall < 0 || int32_t(sec.firstwall) + sec.nwalls > wallcount) return false;
    int32_t minx = INT32_MAX, maxx = INT32_MIN, miny = INT32_MAX, maxy = INT32_MIN;
    int64_t sumx = 0, sumy = 0;
    for (int w = sec.firstwall; w < sec.firstwall + sec.nwalls; w++) {
        int32_t x = walls[w].startx, y = walls[w].starty;
        minx = x < minx ? x : minx, maxx = x > maxx ? x : maxx;
        miny = y < miny ? y : miny, maxy = y > maxy ? y : maxy;
        sumx += x, sumy += y;
    }
    if (int64_t(maxx) - minx <= RESPAWNEXTENT || int64_t(maxy) - miny <= RESPAWNEXTENT) return false;
    *cx = int32_t(sumx / sec.nwalls);
    *cy = int32_t(sumy / sec.nwalls);
    return pointinsector(*cx, *cy, s) == 1;
}

void makesparks(int sprite) {
    const Sprite from = sprites[sprite];
    for (int i = 0; i < SPARKCOUNT; i++) {
        int k = allocsprite(from.sector, SPARKLIST);
        if (k < 0) return;
        Sprite &s = sprites[k];
        s.worldx = from.worldx, s.worldy = from.worldy, s.worldz = addwrap(from.worldz, 2048);
        s.flags = 2;
        s.dark = -4;
        s.remap = 0;
        s.cliprad = 32;
        s.stretchx = s.stretchy = 24;
        s.shiftx = s.shifty = 0;
        s.tile = SPARKTILE;
        s.heading = from.heading;
        s.parent = from.parent;
        s.speedx = int16_t((nextrandom() & 511) - 256);
        s.speedy = int16_t((nextrandom() & 511) - 256);
        s.speedz = int16_t((nextrandom() & 16384) - 8192);
        s.tagkind = 96;
        s.taglink = 0;
        s.gameword = 0;
        applyspawnrule(k);
    }
}

}  // namespace

void pickrespawnspot(int32_t *x, int32_t *y, int16_t *sector) {
    // A board without any suitable sector would keep the draws going for
    // ever; it is found without drawing, and the player stays put.
    bool any = false;
    for (int s = 0; s < sectorcount && !any; s++) any = suitablesector(s);
    if (!any) return;
    int draws = 0;
    for (int attempt = 0; attempt < RESPAWNATTEMPTS; attempt++) {
        int s = -1;
        while (s < 0) {
            if (draws++ >= RESPAWNDRAWS) return;
            int candidate = fixmul16(nextrandom(), sectorcount);
            if (candidate >= 0 && candidate < sectorcount && suitablesector(candidate)) s = candidate;
        }
        int32_t cx, cy;
        if (!sectorcentre(s, &cx, &cy)) continue;
        int16_t at = int16_t(s);
        int32_t z = addwrap(sectors[s].floorheight, -8192);
        if (pushclear(&cx, &cy, z, &at, PLAYERWALLDIST, PLAYERCEILDIST, PLAYERFLOORDIST, PLAYERCLIPMASK) != 0 ||
            at < 0)
            continue;
        *x = cx, *y = cy, *sector = at;
        return;
    }
}

void dyingstep(int p, const Surroundings &around) {
    int sprite = playersprite(p);
    if (sprite >= 0) {
        int32_t stretch = (plrhealth[p] + 128) >> 1;
        sprites[sprite].stretchx = sprites[sprite].stretchy = uint8_t(stretch < 0 ? 0 : stretch);
    }
    plrzspeed[p] = addwrap(plrzspeed[p], 12);
    // The pitch may come from a saved game: the steps are taken in 64 bits.
    int64_t lower = int64_t(plrpitch[p]) - 4;
    plrpitch[p] = lower < 0 ? 0 : int32_t(lower);
    plrz[p] = addwrap(plrz[p], plrzspeed[p]);
    if (int64_t(plrz[p]) > int64_t(around.floor) - DYINGFLOORGAP) {
        plrz[p] = int32_t(int64_t(around.floor) - DYINGFLOORGAP);
        int64_t raise = int64_t(plrpitch[p]) + 5;
        plrpitch[p] = raise > PITCHMAX ? PITCHMAX : int32_t(raise);
        plrzspeed[p] = 0;
    }
}

void respawnplayer(int p) {
    plrzspeed[p] = 0;
    if (p == myplayer) {
        clearcontrolaccumulators();
        keydown[KEYWEAPON1] = 1;
    }
    plrdeaths[p] = int16_t(plrdeaths[p] + 1);
    plrhealth[p] = 100;
    plrbombs[p] = plrgrabbers[p] = plrmissiles[p] = 0;
    plrflyuntil[p] = 0;
    pickrespawnspot(&plrx[p], &plry[p], &plrsector[p]);
    // A player who died outside every sector and found no spot keeps its height.
    if (plrsector[p] >= 0 && plrsector[p] < sectorcount)
        plrz[p] = addwrap(floorzat(plrsector[p], plrx[p], plry[p]), -RESPAWNHEIGHT);
    plrpitch[p] = PITCHLEVEL;
    plrangle[p] = int16_t(nextrandom() & 2047);

    int sprite = playersprite(p);
    if (sprite >= 0) {
        Sprite &s = sprites[sprite];
        s.worldx = plrx[p], s.worldy = plry[p], s.worldz = addwrap(plrz[p], EYEABOVESPRITE);
        s.tile = PLAYERTILE;
        s.heading = plrangle[p];
        s.stretchx = s.stretchy = 64;
        if (plrsector[p] >= 0 && plrsector[p] < sectorcount) setspritesector(sprite, plrsector[p]);
    }
    showstatus(p);
    playsound("zipguns.wav", (nextrandom() & 127) + 4032, 256);
    if (sprite >= 0) makesparks(sprite);
}
