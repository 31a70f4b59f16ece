// One tick of the actors: the status lists in their fixed order, and the
// monsters that wait, wake, chase and shoot.
#include "actors.h"
#include "effects.h"
#include "fixed.h"
#include "game.h"
#include "game/actorsupport.h"
#include "game/actorsteps.h"
#include "player.h"
#include "weapons.h"

using namespace actorsupport;

namespace {

constexpr int32_t MONSTERDROP = 12288;      // a monster will not walk over a deeper drop
constexpr int32_t MONSTERTURN = 32;
constexpr int16_t AIMSTEP = 2048;           // gameword bits 11-12: the aim mode
constexpr int16_t AIMKEEP = int16_t(0xF800);
constexpr int32_t LEADDIVISOR = 1572864;
constexpr uint32_t WALKMASK = 65537;

// The walk vector the target's input gives it this tick.
void inputlead(int t, int32_t *vx, int32_t *vy) {
    const PlayerInput &in = tickinput[t];
    int32_t m = (in.buttons & BUTTONRUN) ? 6 : 3;
    int32_t a = plrangle[t];
    *vx = *vy = 0;
    if (in.forward != 0) {
        *vx += (in.forward * m * cosine(a)) >> 3;
        *vy += (in.forward * m * sine(a)) >> 3;
    }
    if (in.strafe != 0) {
        *vx += (in.strafe * m * sine(a)) >> 3;
        *vy += (in.strafe * m * sine(a + 1536)) >> 3;
    }
}

void monstershoot(int i, int t) {
    play("monshoot.wav", 127, 5080, 256);
    Sprite &sp = sprites[i];
    int32_t vx, vy;
    inputlead(t, &vx, &vy);
    int32_t dx = addwrap(plrx[t], -sp.worldx), dy = addwrap(plry[t], -sp.worldy);
    int32_t d = fastsqrt(sqrtarg(square(dx) + square(dy)));
    switch ((sp.gameword >> 11) & 3) {
    case 1: d = -(d >> 1); break;
    case 3: d = 0; break;
    default: break;
    }
    sp.gameword = int16_t(sp.gameword + AIMSTEP);
    vx = muldiv(vx, d, LEADDIVISOR);
    vy = muldiv(vy, d, LEADDIVISOR);

    // Where the target's input would carry it, clipped as its own move would be.
    int32_t ax = plrx[t], ay = plry[t];
    int16_t asector = plrsector[t];
    movewithclipping(&ax, &ay, plrz[t], &asector, int32_t(uint32_t(vx) << 14), int32_t(uint32_t(vy) << 14),
                     PLAYERWALLDIST, PLAYERCEILDIST, PLAYERFLOORDIST, WALKMASK);
    ax = addwrap(ax, -sp.worldx), ay = addwrap(ay, -sp.worldy);
    int32_t angle = (vectorangle(ax, ay) + (nextrandom() & 7) - 4) & 2047;

    Sprite shot{};
    shot.sector = sp.sector, shot.status = LISTPROJECTILE;
    shot.worldx = sp.worldx, shot.worldy = sp.worldy, shot.worldz = sp.worldz;
    shot.flags = FLAGMIDDLE;
    shot.cliprad = 16;
    shot.stretchx = sp.stretchx, shot.stretchy = sp.stretchy;
    shot.tile = TILESHOT;
    shot.heading = int16_t(angle);
    shot.speedx = int16_t(cosine(angle) >> 6);
    shot.speedy = int16_t(sine(angle) >> 6);
    int32_t rise = addwrap(addwrap(plrz[t], 2048), -sp.worldz);
    shot.speedz = int16_t(ax != 0 ? muldiv(shot.speedx, rise, ax) : ay != 0 ? muldiv(shot.speedy, rise, ay) : 0);
    shot.parent = int16_t(i);
    spawnsprite(shot);
    sp.gameword = int16_t(sp.gameword & AIMKEEP);
}

// Turns 32 units toward the target heading, snapping to it when it would
// pass it; a monster already on it first picks a new one near the target.
void monsterturn(int i, int t) {
    Sprite &sp = sprites[i];
    if (sp.heading == (sp.gameword & 2047)) {
        int32_t toward = vectorangle(addwrap(plrx[t], -sp.worldx), addwrap(plry[t], -sp.worldy)) & 2047;
        int32_t g = (toward + (nextrandom() & 1023) - 512) & 2047;
        sp.gameword = int16_t((sp.gameword & AIMKEEP) | g);
    }
    auto behind = [&] { return ((sp.gameword - sp.heading) & 1024) != 0; };
    if (behind()) {
        sp.heading = int16_t((sp.heading - MONSTERTURN) & 2047);
        if (!behind()) sp.heading = int16_t(sp.gameword & 2047);
    } else {
        sp.heading = int16_t((sp.heading + MONSTERTURN) & 2047);
        if (behind()) sp.heading = int16_t(sp.gameword & 2047);
    }
}

void chase(int i) {
    int32_t r = nextrandom();
    int t = nearestplayer(i);
    if ((r & 63) == 23) {
        if (seesplayer(i, t))
            monstershoot(i, t);
        else if ((r & 0x0F00) == 0x0B00)
            setspritestatus(i, LISTWAIT);
    }
    Sprite &sp = sprites[i];
    int32_t oldx = sp.worldx, oldy = sp.worldy;
    int16_t oldsector = sp.sector;
    int32_t v = fixmul7(sp.stretchx, sp.stretchy);
    if (v <= 4) v = 4;
    int32_t h = moveactor(i, cosine(sp.heading) * v, sine(sp.heading) * v, 0, 1024, 1024, WALKMASK);
    if (int64_t(rangefloorz) > int64_t(sp.worldz) + MONSTERDROP) {
        // Back where it stood, and listed in the sector it stands in again.
        sp.worldx = oldx, sp.worldy = oldy;
        if (sp.sector != oldsector) setspritesector(i, oldsector);
        h = 1;
    } else {
        sp.worldz = addwrap(rangefloorz, -(tileheightof(sp.tile) * sp.stretchy * 2));
    }
    if (sp.sector != oldsector && validsector(sp.sector) && sectors[sp.sector].tagkind == TELEPORTKIND) {
        teleportsprite(i);
        h = 0;
    }
    if (h != 0 || (r & 63) == 1) monsterturn(i, t);
}

// A waiting monster wakes for every player in front of it that it sees.
void wait(int i) {
    forplayers([&](int p) {
        const Sprite &sp = sprites[i];
        int64_t ahead = int64_t(cosine(sp.heading)) * (int64_t(plrx[p]) - sp.worldx) +
                        int64_t(sine(sp.heading)) * (int64_t(plry[p]) - sp.worldy);
        if (ahead >= 0 && seesplayer(i, p)) {
            setspritestatus(i, LISTCHASE);
            play("iseeyou.wav", 127, 4032, 256);
        }
    });
}

}  // namespace

bool oncadence(int i, uint32_t mask) { return ((uint32_t(tickcount) - uint32_t(i)) & mask) == 0; }

void runactors() {
    forlist(LISTCHASE, chase);
    forlist(LISTCREATURE, creaturestep);
    forlist(LISTPROJECTILE, projectilestep);
    forlist(LISTWAIT, [](int i) {
        if (oncadence(i, 15)) wait(i);
    });
    forlist(LISTSMOKE, smokestep);
    forlist(LISTSPLASH, splashstep);
    forlist(LISTFIREBALL, fireballstep);
    forlist(LISTSPARK, sparkstep);
    forlist(LISTDEBRIS, debrisstep);
    forlist(LISTWAITING, waitingstep);
}
