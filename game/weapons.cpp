// Firing: the rapid gun's instant ray and what it strikes, and the four
// weapons that throw a projectile.
#include "actors.h"
#include "counters.h"
#include "game.h"
#include "game/actorsupport.h"
#include "game/weaponsupport.h"
#include "player.h"
#include "tiles.h"
#include "weapons.h"

using namespace actorsupport;

namespace {

constexpr int16_t SLIMETILE = 34, WATERTILE = 166;
constexpr int32_t RAPIDDAMAGE = 10;

struct Projectile {
    int16_t tile, flags;
    uint8_t cliprad, stretch;
    int32_t speedmul, speedshift;  // horizontal speed: (cos x mul) >> shift
    int32_t level, zshift;         // speedz: (level - pitch) << zshift
    const char *sound;
    int32_t volume;
};
// Indexed by weapon - 1. The level is the pitch at which a shot flies flat, so at pitch 90 the
// first weapon gets (100 - 90) * 64 = 640 and the bomb (80 - 90) * 64 = -640, which is upward as z
// grows downward.
constexpr Projectile PROJECTILES[4] = {
    {TILESHOT, 129, 16, 64, 1, 5, 100, 6, "shoot2.wav", 128},
    {TILEBOMB, 128, 12, 16, 5, 8, 80, 6, "shoot3.wav", 192},
    {TILEMISSILE, 129, 16, 32, 1, 4, 100, 7, "shoot3.wav", 192},
    {TILEGRABBER, 129, 16, 64, 1, 5, 100, 6, "shoot4.wav", 128},
};

// What a rapid-gun hit leaves: a fireball (dying things), smoke or a splash.
Sprite hitmark(int sector, int16_t status, int32_t x, int32_t y, int32_t z, int32_t angle, int shooter) {
    // Only fills in a record; the mark exists once spawnsprite takes it. The values suit the
    // fireball, and the callers making a splash or smoke overwrite what differs.
    Sprite s{};
    s.sector = int16_t(sector), s.status = status;
    s.worldx = x, s.worldy = y, s.worldz = z;
    s.dark = -4;
    s.cliprad = 32;
    s.stretchx = s.stretchy = 64;
    s.tile = TILEFIRE;
    s.heading = int16_t(angle);
    s.parent = int16_t(shooter + PLAYERPARENT);
    s.tagkind = 31;
    return s;
}

void strike(int t, int shooter, int sector, int32_t hx, int32_t hy, int32_t hz, int32_t angle) {
    Sprite &target = sprites[t];
    Sprite fireball = hitmark(sector, LISTFIREBALL, hx, hy, addwrap(hz, 8192), angle, shooter);
    switch (target.tile) {
    case TILEMONSTER:
        // A monster's tagkind is its health. From 35 it goes to 25, 15, 5 and -5, dying on the
        // fourth hit, and each of the first three sets flag 2. One already at 0 or below is not
        // lowered further and dies on this hit.
        if (target.tagkind > 0) target.tagkind = int16_t(target.tagkind - RAPIDDAMAGE);
        if (target.tagkind < 1) {
            play("mondie.wav", 127, 4032, 256);
            makecorpse(t);
            spawnsprite(fireball);
        } else {
            play("hurt.wav", 511, 3840, 256);
            if (target.tagkind <= 25) target.flags = int16_t(target.flags | 2);
        }
        break;
    case TILECREATURE:
        play("blowup.wav", 127, 4032, 256);
        burst(t, false);
        spawnsprite(fireball);
        break;
    case PLAYERTILE: {
        // No player's parent number is -1, so nobody is left out of the search.
        int p = playerofsprite(t, -1);
        if (p >= 0) {
            play("ouch.wav", 127, 4032, 256);
            addhealth(p, -RAPIDDAMAGE);
        }
        break;
    }
    default: break;
    }
}

void rapidgun(int shooter, int32_t x, int32_t y, int32_t z, int32_t angle, int32_t pitch, int sector) {
    // Spreads the shot by -16..15 steps of a 2048-step circle. The mask wraps the result: angle 5
    // with -16 becomes 2037.
    int32_t a = (angle + (nextrandom() & 31) - 16) & 2047;
    // The pitch may come from a saved game: the product wraps.
    int32_t vz = int32_t(uint32_t((int64_t(100) - pitch) * 2000));
    vz = addwrap(vz, (nextrandom() - 32768) >> 1);
    int16_t hs, hw, ht;
    int32_t hx, hy, hz;
    traceray(x, y, z, sector, cosine(a), sine(a), vz, &hs, &hw, &ht, &hx, &hy, &hz, RAYMASK);
    // Tested before anything else, so a hit on the target wall leaves no mark and plays only the
    // sound of hittargetwall.
    if (validwall(hw) && walls[hw].tile == TARGETWALLTILE) {
        hittargetwall(hw);
        return;
    }
    // With neither wall nor sprite struck, the ray ended on a floor or ceiling; an end no higher
    // than the start picks the floor.
    bool intowater = hw < 0 && ht < 0 && hz >= z && validsector(hs) &&
                     (sectors[hs].floortile == SLIMETILE || sectors[hs].floortile == WATERTILE);
    if (intowater || (validwall(hw) && walls[hw].tile == SLIMETILE)) {
        play("splash.wav", 511, 3840, 256);
        Sprite splash = hitmark(hs, LISTSPLASH, hx, hy, hz, angle, shooter);
        splash.flags = 2;
        splash.dark = 0;
        splash.tile = TILESPLASH;
        splash.tagkind = 63;
        spawnsprite(splash);
        return;
    }
    play("shoot.wav", 127, 4032, 256);
    // The smoke below is left whatever was struck, so a dying monster gets both it and the
    // fireball.
    if (spriteinuse(ht)) strike(ht, shooter, hs, hx, hy, hz, angle);

    Sprite smoke = hitmark(hs, LISTSMOKE, hx, hy, addwrap(hz, 2048), angle, shooter);
    smoke.flags = 2;
    smoke.stretchx = smoke.stretchy = 16;
    smoke.tagkind = 63;
    // The result is -1 when no sprite could be made, and there is then nothing to move.
    int k = spawnsprite(smoke);
    // Pulled back toward the shooter, off the surface it struck.
    if (k >= 0) moveactor(k, cosine(angle) * -48, sine(angle) * -48, 0, 1024, 1024, RAYMASK);
}

}  // namespace

int playerofsprite(int sprite, int16_t exceptparent) {
    int found = -1;
    forplayers([&](int p) {
        // The walk over the players is not cut short, so the test on found is what keeps the first
        // match. Player 2's shots carry parent 4098; passing that number skips player 2.
        if (found < 0 && plrsprite[p] == sprite && exceptparent != p + PLAYERPARENT) found = p;
    });
    return found;
}

void hittargetwall(int w) {
    // A width of 0 means the picture was not made, and the wall keeps its tile and goes on
    // counting as the target. Once the tile is switched, rapidgun treats it as an ordinary wall.
    if (tilewidth[COMPOSITETILE] > 0) walls[w].tile = COMPOSITETILE;
    play("hello.wav", 127, 4032, 256);
}

void fireweapon(int shooter, int32_t x, int32_t y, int32_t z, int32_t angle, int32_t pitch, int sector,
                int weapon) {
    // Weapon 0 settles its hit within this call. Weapons 1 to 4 only put a sprite on the
    // projectile list, and other numbers do nothing.
    if (weapon == 0) {
        rapidgun(shooter, x, y, z, angle, pitch, sector);
        return;
    }
    if (weapon < 1 || weapon > 4) return;
    const Projectile &kind = PROJECTILES[weapon - 1];
    Sprite s{};
    s.sector = int16_t(sector), s.status = LISTPROJECTILE;
    s.worldx = x, s.worldy = y, s.worldz = z;
    s.flags = kind.flags;
    s.cliprad = kind.cliprad;
    s.stretchx = s.stretchy = kind.stretch;
    s.tile = kind.tile;
    s.heading = int16_t(angle);
    s.speedx = int16_t((cosine(angle) * kind.speedmul) >> kind.speedshift);
    s.speedy = int16_t((sine(angle) * kind.speedmul) >> kind.speedshift);
    // The difference can be negative, so it is multiplied by a power of two instead of being
    // shifted left. The 64-bit level keeps the subtraction from overflowing for an extreme pitch.
    s.speedz = int16_t((int64_t(kind.level) - pitch) * (1 << kind.zshift));
    s.parent = int16_t(shooter + PLAYERPARENT);
    spawnsprite(s);
    play(kind.sound, 127, 4032, kind.volume);
}
