// What a projectile does to what it strikes: explosions, prize targets,
// hurting players and monsters (a grabber draining them for its owner),
// bursting and waking creatures.
#include "actors.h"
#include "counters.h"
#include "fixed.h"
#include "game.h"
#include "game/actorsupport.h"
#include "game/weaponsupport.h"
#include "player.h"
#include "weapons.h"

using namespace actorsupport;

namespace {

constexpr uint8_t WAKESTRETCH = 38;

// The prize a grabber turns into, by k = random AND 63; 0 for none.
int16_t prizeof(int32_t k) {
    // Rows hold rising upper bounds and the first match wins, so their order matters: 0 to 9 takes
    // the first row, 10 to 16 the second. Draws of 32 to 63, half of them, give nothing.
    static const struct { int32_t below; int16_t tile; } table[] = {
        {10, TILEHEALTH5}, {17, TILEHEALTH15}, {20, TILEHEALTH25}, {24, TILECORPSE},
        {26, TILEGRABBERS}, {28, TILEMISSILES}, {31, TILEBOMBS}, {32, TILEFLIGHT},
    };
    for (const auto &row : table)
        if (k < row.below) return row.tile;
    return 0;
}

void becomeprize(int i) {
    play("niceshot.wav", 127, 3776, 256);
    int16_t tile = prizeof(nextrandom() & 63);
    if (tile == 0) {
        freesprite(i);
        return;
    }
    Sprite &sp = sprites[i];
    // The grabber's own sprite is reused as the prize: it gets the new picture, is stopped, keeps
    // only the flags in KEEPWHENDEAD and changes list.
    sp.tile = tile;
    sp.speedx = sp.speedy = sp.speedz = 0;
    sp.flags = int16_t(sp.flags & KEEPWHENDEAD);
    setspritestatus(i, LISTGONE);
}

// A grabber's drain: (stretchx x stretchy x 3) >> 9.
int32_t drainof(const Sprite &g) { return (g.stretchx * g.stretchy * 3) >> 9; }
int32_t shotdamage(const Sprite &s) { return fixmul8(s.stretchx, s.stretchy); }

void givetoowner(const Sprite &g, int32_t amount) {
    int owner = grabberowner(g.parent);
    if (owner >= 0) addhealth(owner, amount);
}

void hurtmonster(int i, int t) {
    const Sprite &sp = sprites[i];
    Sprite &m = sprites[t];
    // tagkind serves as the monster's health. A monster already at 0 or below takes no damage and
    // goes straight to the death part.
    if (m.tagkind > 0) {
        if (sp.tile == TILEGRABBER) {
            // A 64 by 64 grabber drains (64 x 64 x 3) >> 9 = 24 for its owner. It then also does
            // the ordinary shot damage below, which the owner does not receive.
            int32_t drain = drainof(sp);
            m.tagkind = int16_t(m.tagkind - drain);
            givetoowner(sp, drain);
        }
        m.tagkind = int16_t(m.tagkind - shotdamage(sp));
    }
    if (m.tagkind > 0) {
        if (m.tagkind <= 25) m.flags = int16_t(m.flags | 2);
        play("hurt.wav", 511, 3840, 256);
        return;
    }
    play("mondie.wav", 127, 4032, 256);
    makecorpse(t);
    Sprite fireball{};
    fireball.sector = m.sector, fireball.status = LISTFIREBALL;
    fireball.worldx = m.worldx, fireball.worldy = m.worldy, fireball.worldz = m.worldz;
    fireball.dark = -4;
    fireball.cliprad = 32;
    fireball.stretchx = fireball.stretchy = 64;
    fireball.tile = TILEFIRE;
    fireball.heading = m.heading;
    // The fireball names the dead monster's sprite as its parent and takes its place and heading
    // through m, after makecorpse() has run.
    fireball.parent = int16_t(t);
    fireball.tagkind = 31;
    spawnsprite(fireball);
}

void wakedormant(int t) {
    play("blowup.wav", 127, 5080, 256);
    Sprite &c = sprites[t];
    c.stretchx = uint8_t(c.stretchx + 2);
    c.stretchy = uint8_t(c.stretchy + 2);
    // Each hit adds 2 to the stretch, so a creature at 30 wakes on the fourth hit, at 38.
    if (c.stretchy >= WAKESTRETCH) {
        c.tile = TILECREATURE;
        setspritestatus(t, LISTCREATURE);
    }
}

// A shot or grabber against sprite t; false when it stays where it was
// stopped (its maker is in the way) and tries again next step.
bool strikesprite(int i, int t) {
    const Sprite &sp = sprites[i];
    bool grabber = sp.tile == TILEGRABBER;
    // This test comes before those for players and the maker, so a grabber touching a prize target
    // always turns into a prize itself.
    if (grabber && sprites[t].tagkind == PRIZEKIND) {
        becomeprize(i);
        return true;
    }
    if (sprites[t].tile == PLAYERTILE) {
        // A negative answer means no player is to be hurt; control then falls through to the maker
        // test and the switch below.
        int p = playerofsprite(t, sp.parent);
        if (p >= 0) {
            play("ouch.wav", 127, 4032, 256);
            if (grabber) {
                int32_t drain = drainof(sp);
                addhealth(p, -drain);
                givetoowner(sp, drain);
            } else {
                addhealth(p, -shotdamage(sp));
            }
            freesprite(i);
            return true;
        }
    }
    // Returning before freesprite() is what keeps the projectile alive here; past this point it is
    // used up, whatever it struck.
    if (sp.parent == t) return false;
    switch (sprites[t].tile) {
    case TILEMONSTER: hurtmonster(i, t); break;
    case TILECREATURE: burst(t, true); break;
    case TILEDORMANT: wakedormant(t); break;
    default: play("bullseye.wav", 127, 4032, 256); break;
    }
    freesprite(i);
    return true;
}

}  // namespace

int grabberowner(int16_t parent) {
    int owner = parent - PLAYERPARENT;
    return owner >= 0 && owner < MAXPLAYERS ? owner : -1;
}

void impact(int i, int32_t h) {
    Sprite &sp = sprites[i];
    int t = hitissprite(h) ? (h & HITINDEXMASK) : -1;
    if (t >= SPRITELIMIT) t = -1;
    // Missiles and bombs explode on anything but a prize target, which only swallows them. They
    // never reach the wall and sprite cases below.
    if (sp.tile == TILEMISSILE || sp.tile == TILEBOMB) {
        if (t >= 0 && sprites[t].tagkind == PRIZEKIND) {
            play("niceshot.wav", 127, 3776, 256);
            freesprite(i);
        } else {
            detonate(i);
        }
        return;
    }
    if (hitiswall(h) && validwall(h & HITINDEXMASK)) {
        int w = h & HITINDEXMASK;
        if (walls[w].tile == TARGETWALLTILE)
            hittargetwall(w);
        else
            play("bullseye.wav", 127, 4032, 256);
        freesprite(i);
        return;
    }
    if (t >= 0) {
        // The answer can be ignored: a false one means the projectile must stay, and returning
        // here keeps it from the freesprite() at the end.
        strikesprite(i, t);
        return;
    }
    // Out of every sector, or stopped by nothing it can name: it is gone.
    freesprite(i);
}
