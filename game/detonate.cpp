// The explosion of a bomb or missile: fire and fragments, damage to the
// players in reach by distance, and death to the monsters and creatures
// in reach.
#include "actors.h"
#include <initializer_list>
#include "controls.h"
#include "counters.h"
#include "game.h"
#include "game/actorsupport.h"
#include "player.h"
#include "weapons.h"

using namespace actorsupport;

namespace {

// Sets off the explosion of one sprite and then removes it. detonate spawns a fireball and
// fragments from a copy of the sprite, then passes players, monsters and creatures through the
// same reach test, which needs both distance and a clear line of sight. Players lose health by
// distance, while monsters and creatures in reach die outright. The local player is also pushed,
// through the control accumulators that readcontrols samples.
constexpr int FRAGMENTS = 12;
constexpr int64_t REACH2 = 4194304;  // 2048 squared

// Fields not set here stay zero, so the caller must still give the sprite its stretch, tag and any
// speed.
Sprite debrisof(const Sprite &b, int16_t status) {
    Sprite s{};
    s.sector = b.sector, s.status = status;
    s.worldx = b.worldx, s.worldy = b.worldy, s.worldz = b.worldz;
    s.dark = -4;
    s.cliprad = 32;
    s.tile = TILEFIRE;
    s.heading = b.heading;
    s.parent = b.parent;
    return s;
}

struct Blast {
    int32_t x, y, z, eye;
    int sector;
};

// The squared distance to a target within reach and in sight, else -1.
int64_t reach(const Blast &blast, int32_t x, int32_t y, int32_t z, int32_t eye, int sector) {
    // Heights count 16 units to one horizontal unit, hence the shift; the 64-bit differences
    // cannot overflow.
    int64_t dx = int64_t(x) - blast.x, dy = int64_t(y) - blast.y, dz = (int64_t(z) - blast.z) >> 4;
    int64_t d2 = square(dx) + square(dy) + square(dz);
    if (d2 >= REACH2) return -1;
    if (lineofsight(blast.x, blast.y, blast.eye, blast.sector, x, y, eye, sector) != 1) return -1;
    return d2;
}

// The blast pushes this machine's own player through its controls; the
// push reaches the game as that player's next input.
void knock(int p, const Blast &blast, int32_t damage) {
    // The push points from the blast to the player and is then turned into the player's own axes.
    // Facing straight away from the blast, damage 51 adds about 51 to controlforward and nothing
    // to controlstrafe. Nothing is clamped here; readcontrols limits what it records.
    int32_t b = vectorangle(addwrap(plrx[p], -blast.x), addwrap(plry[p], -blast.y));
    int32_t kx = (damage * cosine(b)) >> 14, ky = (damage * sine(b)) >> 14;
    int32_t a = plrangle[p];
    controlforward += (kx * cosine(a) + ky * sine(a)) >> 14;
    controlstrafe += (ky * cosine(a) - kx * sine(a)) >> 14;
}

// Falls from 256 at the centre to 51 at distance 1024 and 15 at the edge of reach. The added 4
// keeps the divisor above zero, but the -1 from reach must be turned away first.
int32_t blastdamage(int64_t d2) { return int32_t((32768 / ((d2 >> 16) + 4)) >> 5); }

}  // namespace

void detonate(int i) {
    if (!spriteinuse(i)) return;
    // A copy, because the spawning and killing below change the sprite table.
    const Sprite b = sprites[i];
    Sprite fireball = debrisof(b, LISTFIREBALL);
    fireball.stretchx = fireball.stretchy = 64;
    fireball.tagkind = 31;
    spawnsprite(fireball);
    for (int n = 0; n < FRAGMENTS; n++) {
        Sprite f = debrisof(b, LISTSPARK);
        f.worldz = addwrap(b.worldz, 2048);
        f.flags = 2;
        f.stretchx = f.stretchy = 24;
        f.speedx = int16_t((nextrandom() >> 7) - 256);
        f.speedy = int16_t((nextrandom() >> 7) - 256);
        f.speedz = int16_t((nextrandom() >> 2) - 8192);
        f.tagkind = 96;
        spawnsprite(f);
    }

    const Blast blast{b.worldx, b.worldy, b.worldz, addwrap(b.worldz, -(tileheightof(b.tile) * 128)), b.sector};
    forplayers([&](int p) {
        // A player's z is already at eye level, so it serves for both the distance and the sight
        // line.
        int64_t d2 = reach(blast, plrx[p], plry[p], plrz[p], plrz[p], plrsector[p]);
        if (d2 < 0) return;
        int32_t damage = blastdamage(d2);
        if (p == myplayer) knock(p, blast, damage);
        addhealth(p, -damage);
    });
    auto inreach = [&](int t) {
        const Sprite &s = sprites[t];
        return reach(blast, s.worldx, s.worldy, s.worldz, addwrap(s.worldz, -(tileheightof(s.tile) * 128)),
                     s.sector) >= 0;
    };
    for (int list : {LISTCHASE, LISTWAIT})
        forlist(list, [&](int t) {
            if (inreach(t) && sprites[t].tile == TILEMONSTER) makecorpse(t);
        });
    forlist(LISTCREATURE, [&](int t) {
        if (inreach(t)) burst(t, false);
    });
    play("blowup.wav", 127, 3776, 256);
    // Freed last, so that nothing spawned above can take this slot while it is still being used.
    freesprite(i);
}
