// The flight of projectiles: the move, grabbers homing in, bombs rolling
// and bouncing, and the bounces off floors, ceilings, bouncy walls and
// reflectors. What a projectile does to what it strikes is in the impact
// file.
#include "actors.h"
#include "effects.h"
#include <initializer_list>
#include "fixed.h"
#include "game.h"
#include "game/actorsteps.h"
#include "game/actorsupport.h"
#include "game/weaponsupport.h"
#include "player.h"
#include "weapons.h"

using namespace actorsupport;

namespace {

constexpr int32_t FLIGHTSTEP = 12288;  // two ticks' flight at 3 x 4096 per speed unit
constexpr int16_t BOUNCYWALL = 8;
constexpr int64_t BOMBSTOPS = 512, BOMBSLOWS = 4096;

int64_t flatspeed2(const Sprite &sp) { return square(sp.speedx) + square(sp.speedy); }

int32_t wallangle(int w) {
    int n = walls[w].loopnext;
    if (!validwall(n)) return 0;
    return vectorangle(addwrap(walls[n].startx, -walls[w].startx), addwrap(walls[n].starty, -walls[w].starty));
}

int32_t firstwallangle(int s) { return validwall(sectors[s].firstwall) ? wallangle(sectors[s].firstwall) : 0; }

// The nearest target a grabber sees: the other players at their eyes, then
// the monsters; the first found wins a tie.
void steer(int i) {
    Sprite &g = sprites[i];
    int owner = g.parent & 4095;
    int64_t best = -1;
    int32_t bx = 0, by = 0, bz = 0;
    auto consider = [&](int32_t x, int32_t y, int32_t z, int sector) {
        if (!lineofsight(g.worldx, g.worldy, g.worldz, g.sector, x, y, z, sector)) return;
        int32_t dx = addwrap(x, -g.worldx), dy = addwrap(y, -g.worldy), dz = addwrap(z, -g.worldz);
        int64_t dist = fastsqrt(sqrtarg(square(dx) + square(dy) + (square(dz) >> 8)));
        if (best < 0 || dist < best) best = dist, bx = dx, by = dy, bz = dz;
    };
    forplayers([&](int p) {
        if (p != owner) consider(plrx[p], plry[p], plrz[p], plrsector[p]);
    });
    for (int list : {LISTCHASE, LISTWAIT})
        forlist(list, [&](int t) { consider(sprites[t].worldx, sprites[t].worldy, sprites[t].worldz, sprites[t].sector); });
    // A target at the grabber's own point gives no direction to turn to.
    if (best <= 0) return;
    int32_t dist = int32_t(best);
    g.speedx = int16_t(g.speedx + fixdiv7(bx, dist));
    g.speedy = int16_t(g.speedy + fixdiv7(by, dist));
    g.speedz = int16_t(g.speedz + fixdiv7(bz, dist));
    int32_t len = fastsqrt(sqrtarg(square(g.speedx) + square(g.speedy) + (square(g.speedz) >> 8)));
    if (len > 0) {
        g.speedx = int16_t(fixdiv9(g.speedx, len));
        g.speedy = int16_t(fixdiv9(g.speedy, len));
        g.speedz = int16_t(fixdiv9(g.speedz, len));
    }
    g.heading = int16_t(vectorangle(g.speedx, g.speedy));
}

void roll(Sprite &b) {
    if (!validsector(b.sector)) return;
    const Sector &sec = sectors[b.sector];
    if (!(sec.floorflags & 2) || int64_t(b.worldz) <= int64_t(rangefloorz) - 2048) return;
    int32_t a = firstwallangle(b.sector);
    b.speedx = int16_t(b.speedx + fixmul22(sine(a + 1024), sec.floorslope));
    b.speedy = int16_t(b.speedy + fixmul22(cosine(a), sec.floorslope));
}

// The bomb's own fall and bounce between floor and ceiling, its swelling
// when slow and its friction. false when it has come to rest and exploded.
bool bombfall(int i) {
    Sprite &b = sprites[i];
    b.worldz = addwrap(b.worldz, b.speedz);
    b.speedz = int16_t(b.speedz + 384);
    int32_t e = tileheightof(TILEBOMB) * 64;
    if (int64_t(b.worldz) < int64_t(rangeceilz) + e) {
        b.worldz = addwrap(rangeceilz, e);
        b.speedz = int16_t(-(b.speedz >> 1));
    }
    if (int64_t(b.worldz) > int64_t(rangefloorz) - e) {
        b.worldz = addwrap(rangefloorz, -e);
        b.speedz = int16_t(-(b.speedz >> 1));
    }
    int64_t v2 = flatspeed2(b);
    if (v2 < BOMBSTOPS) {
        detonate(i);
        return false;
    }
    if (v2 < BOMBSLOWS) {
        b.stretchx = b.stretchy = uint8_t(98304 / (v2 + 2048));
        b.shiftx = int8_t((nextrandom() & 15) - 8);
        b.shifty = int8_t((nextrandom() & 15) - 8);
    }
    // Rolling friction, likelier the slower it rolls.
    if (((int64_t(nextrandom()) * v2) >> 30) == 0) {
        b.speedx = int16_t(b.speedx - signof(b.speedx));
        b.speedy = int16_t(b.speedy - signof(b.speedy));
    }
    return true;
}

void reflect(Sprite &sp, int32_t a) {
    int32_t q = fixmul13(cosine(a), sine(a)), r = sine(2 * a + 512);
    int32_t vx = -sp.speedx, vy = -sp.speedy;
    sp.speedx = int16_t(fixmuladd14(vy, q, vx, r));
    sp.speedy = int16_t(fixmuladd14(vx, q, -vy, r));
}

// The loudness of a reflection by how much it changed the speed.
int32_t reflectvolume(int16_t oldx, int16_t oldy, const Sprite &sp) {
    int64_t change = (square(oldx - sp.speedx) + square(oldy - sp.speedy)) >> 8;
    return change > 256 ? 256 : int32_t(change);
}

// The speed's part along the surface's normal taken away twice.
void bounceoffsurface(Sprite &sp, int s) {
    int32_t a = firstwallangle(s);
    int32_t ceil, floor;
    heightsat(s, sp.worldx, sp.worldy, &ceil, &floor);
    int32_t slope = int64_t(sp.worldz) < ((int64_t(ceil) + floor) >> 1) ? sectors[s].ceilslope : sectors[s].floorslope;
    int64_t nx = fixmul14(slope, sine(a)), ny = fixmul14(slope, sine(a + 1536)), nz = 4096;
    int64_t dot = sp.speedx * nx + sp.speedy * ny + fixmul4(sp.speedz, int32_t(nz));
    int64_t n2 = nx * nx + ny * ny + nz * nz;
    if ((std::abs(dot) >> 14) >= n2) return;
    int32_t k = int32_t((dot * 131072) / n2);
    sp.speedx = int16_t(sp.speedx - fixmul16(int32_t(nx), k));
    sp.speedy = int16_t(sp.speedy - fixmul16(int32_t(ny), k));
    sp.speedz = int16_t(sp.speedz - fixmul12(int32_t(nz), k));
}

// A bounce off what stopped the move; true when there was one.
bool bounce(int i, int32_t h) {
    Sprite &sp = sprites[i];
    bool bomb = sp.tile == TILEBOMB;
    int16_t oldx = sp.speedx, oldy = sp.speedy;
    int32_t volume;
    if (hitissector(h) && validsector(h & 1023)) {
        bounceoffsurface(sp, h & 1023);
        volume = 255;
    } else if (hitiswall(h) && validwall(h & HITINDEXMASK)) {
        int w = h & HITINDEXMASK;
        if (walls[w].tagkind != BOUNCYWALL || (bomb && flatspeed2(sp) < BOMBSTOPS)) return false;
        reflect(sp, wallangle(w) + 512);
        if (bomb) {
            sp.speedx = int16_t(sp.speedx - (sp.speedx >> 3));
            sp.speedy = int16_t(sp.speedy - (sp.speedy >> 3));
            sp.speedz = int16_t(sp.speedz - (sp.speedz >> 3));
        }
        volume = reflectvolume(oldx, oldy, sp);
    } else if (hitissprite(h) && (h & HITINDEXMASK) < SPRITELIMIT && sprites[h & HITINDEXMASK].tile == TILEREFLECTOR) {
        const Sprite &mirror = sprites[h & HITINDEXMASK];
        switch (mirror.flags & 0x30) {
        case 0:
            sp.speedx = int16_t(-sp.speedx), sp.speedy = int16_t(-sp.speedy), sp.speedz = int16_t(-sp.speedz);
            volume = 255;
            break;
        case 16:
            reflect(sp, mirror.heading);
            volume = reflectvolume(oldx, oldy, sp);
            break;
        default: volume = 128; break;  // lying flat: it lets the projectile pass as it was
        }
    } else {
        return false;
    }
    // From now on it can strike its maker.
    sp.parent = -1;
    play("bouncy.wav", 127, 4032, volume);
    return true;
}

}  // namespace

void projectilestep(int i) {
    if (!oncadence(i, 1)) return;
    Sprite &sp = sprites[i];
    int16_t tile = sp.tile;
    if (tile != TILESHOT && tile != TILEGRABBER && tile != TILEMISSILE && tile != TILEBOMB) return;
    bool bomb = tile == TILEBOMB;
    int16_t oldsector = sp.sector;
    int32_t h = moveactor(i, sp.speedx * FLIGHTSTEP, sp.speedy * FLIGHTSTEP, bomb ? 0 : (sp.speedz * 3) >> 2, 1024,
                          1024, RAYMASK);
    if (sp.sector != oldsector && validsector(sp.sector) && sectors[sp.sector].tagkind == TELEPORTKIND) {
        teleportsprite(i);
        h = 0;
    }
    if (tile == TILEGRABBER) {
        grabbertouch(i, sp.sector);
        steer(i);
    }
    if (bomb) {
        roll(sp);
        if (!bombfall(i)) return;
    }
    if (h != 0 && bounce(i, h)) h = 0;
    if (h != 0) impact(i, h);
}
