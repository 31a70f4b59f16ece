// Collecting: a player, or a player's grabber, takes the items of a sector.
// A board item hides and waits to come back; a dropped one is gone.
#include "actors.h"
#include "counters.h"
#include "fixed.h"
#include "game.h"
#include "game/actorsupport.h"
#include "game/weaponsupport.h"
#include "platform.h"
#include "player.h"
#include "weapons.h"

using namespace actorsupport;

namespace {

constexpr int32_t TOUCHHEIGHT = 40;  // in units of 256 z

// The key of weapon k is the digit k + 1, scan code k + 2; pressing it on
// this machine makes the next sample of the controls switch to it.
void selectweapon(int owner, int weapon) {
    if (owner == myplayer) keydown[weapon + 2] = 1;
}

void addflight(int owner, int32_t seconds) {
    int32_t &until = plrflyuntil[owner];
    if (int64_t(until) < int64_t(gameclock)) until = gameclock;
    until = addwrap(until, seconds);
    showflighttime(owner);
}

// Applies the item's effect for the owner (-1: gains dropped) and gives its
// delay before it reappears; false when the sprite is not an item.
bool takeitem(const Sprite &c, int owner, int16_t *delay) {
    int32_t size = c.stretchx + c.stretchy, amount = size >> 1;
    bool has = owner >= 0;
    switch (c.tile) {
    case TILEHEALTH5:
        play("getstuff.wav", 127, 4032, 192);
        if (has) addhealth(owner, 5);
        *delay = 7200;
        return true;
    case TILEHEALTH25:
        play("getstuff.wav", 127, 4032, 256);
        if (has) addhealth(owner, 25);
        *delay = 21600;
        return true;
    case TILEHEALTH15:
        play("getstuff.wav", 127, 4032, 256);
        if (has) addhealth(owner, 15);
        *delay = 14400;
        return true;
    case TILECORPSE: {
        int32_t pitch = ((nextrandom() & 127) | 0x1100) - fixmul4(c.stretchx, c.stretchy);
        playsound("getstuff.wav", pitch, 208);
        int32_t food = fixmul8(c.stretchx, c.stretchy);
        if (has) addhealth(owner, food < 1 ? 1 : food);
        *delay = int16_t(size * 90);
        return true;
    }
    case TILEBOMBS:
        play("getstuff.wav", 127, 3520, 256);
        if (has) addbombs(owner, amount), selectweapon(owner, 2);
        *delay = int16_t(size * 60);
        return true;
    case TILEMISSILES:
        play("getstuff.wav", 127, 3520, 256);
        if (has) addmissiles(owner, amount), selectweapon(owner, 3);
        *delay = int16_t(size * 90);
        return true;
    case TILEGRABBERS:
        play("getstuff.wav", 127, 3520, 256);
        if (has) addgrabbers(owner, amount), selectweapon(owner, 4);
        *delay = int16_t(size * 120);
        return true;
    case TILEFLIGHT:
        play("getstuff.wav", 127, 4032, 256);
        if (has) addflight(owner, size * 60);
        *delay = int16_t(size * 120);
        return true;
    default: return false;
    }
}

bool closeinheight(int32_t z, const Sprite &c) {
    int32_t gap = (z >> 8) + (tileheightof(c.tile) >> 1) - (c.worldz >> 8);
    return gap >= -TOUCHHEIGHT && gap <= TOUCHHEIGHT;
}

// Takes the sector's items for the owner that the toucher reaches.
template <class Touches> void collect(int sector, int owner, Touches touches) {
    if (!validsector(sector)) return;
    forsector(sector, [&](int i) {
        Sprite &c = sprites[i];
        if ((c.flags & FLAGHIDDEN) || !touches(c)) return;
        int16_t delay = 0;
        if (!takeitem(c, owner, &delay)) return;
        if (c.status == LISTGONE) {
            freesprite(i);
            return;
        }
        c.flags = int16_t(c.flags | FLAGHIDDEN);
        c.gameword = delay;
        setspritestatus(i, LISTWAITING);
    });
}

}  // namespace

void touchpickups(int p, int sector) {
    if (p < 0 || p >= MAXPLAYERS) return;
    collect(sector, p, [&](const Sprite &c) {
        return flatdistance(plrx[p], plry[p], c.worldx, c.worldy) <= 511 && closeinheight(plrz[p], c);
    });
}

void grabbertouch(int g, int sector) {
    if (!spriteinuse(g)) return;
    const Sprite &grabber = sprites[g];
    collect(sector, grabberowner(grabber.parent), [&](const Sprite &c) {
        return flatdistance(grabber.worldx, grabber.worldy, c.worldx, c.worldy) < 512 && closeinheight(grabber.worldz, c);
    });
}
