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

struct HealthItem {
    int16_t tile;
    int32_t gain, volume;
    int16_t delay;
};
constexpr HealthItem HEALTHITEMS[] = {{TILEHEALTH5, 5, 192, 7200}, {TILEHEALTH25, 25, 256, 21600}, {TILEHEALTH15, 15, 256, 14400}};

struct AmmoItem {
    int16_t tile;
    void (*add)(int, int32_t);
    int weapon;
    int32_t delayper;  // the delay is (stretchx + stretchy) times this
};
constexpr AmmoItem AMMOITEMS[] = {
    {TILEBOMBS, addbombs, 2, 60}, {TILEMISSILES, addmissiles, 3, 90}, {TILEGRABBERS, addgrabbers, 4, 120}};

// Applies the item's effect for the owner (-1: gains dropped) and gives its
// delay before it reappears; false when the sprite is not an item.
bool takeitem(const Sprite &c, int owner, int16_t *delay) {
    int32_t size = c.stretchx + c.stretchy;
    bool has = owner >= 0;
    for (const HealthItem &item : HEALTHITEMS) {
        if (c.tile != item.tile) continue;
        play("getstuff.wav", 127, 4032, item.volume);
        if (has) addhealth(owner, item.gain);
        *delay = item.delay;
        return true;
    }
    for (const AmmoItem &item : AMMOITEMS) {
        if (c.tile != item.tile) continue;
        play("getstuff.wav", 127, 3520, 256);
        if (has) item.add(owner, size >> 1), selectweapon(owner, item.weapon);
        *delay = int16_t(size * item.delayper);
        return true;
    }
    if (c.tile == TILECORPSE) {
        int32_t pitch = ((nextrandom() & 127) | 0x1100) - fixmul4(c.stretchx, c.stretchy);
        playsound("getstuff.wav", pitch, 208);
        int32_t food = fixmul8(c.stretchx, c.stretchy);
        if (has) addhealth(owner, food < 1 ? 1 : food);
        *delay = int16_t(size * 90);
        return true;
    }
    if (c.tile == TILEFLIGHT) {
        play("getstuff.wav", 127, 4032, 256);
        if (has) addflight(owner, size * 60);
        *delay = int16_t(size * 120);
        return true;
    }
    return false;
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
