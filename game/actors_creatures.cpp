// Creatures: they grow, wander, split and mutate, shoot at what they see,
// and burst when blocked.
#include "actors.h"
#include "effects.h"
#include "fixed.h"
#include "game/actorsteps.h"
#include "game/actorsupport.h"
#include "player.h"

using namespace actorsupport;

namespace {

// Steps the creatures, from growth to bursting. creaturestep is the entry: a small creature only
// grows, and a full-sized one goes to act, where it may split, shoot, walk, turn and burst. Its
// behaviour lives in the bits of tagkind that the masks below test, so a change made by mutate
// lasts. act makes one random draw and reuses it for most of its choices, which ties their chances
// together.
constexpr uint8_t NEWBORN = 38, GROWN = 64;
constexpr int16_t SPLITS = 32, SPLITSUNSEEN = 64, SHOOTSLESS = 128, RESTLESS = 16, BURSTS = 8, BACKWARDS = 4;
constexpr uint32_t WALKMASK = 65537;

int32_t headingtoward(int i, int t) {
    return vectorangle(addwrap(plrx[t], -sprites[i].worldx), addwrap(plry[t], -sprites[i].worldy));
}

// The clone copies tagkind before act mutates the parent, so it keeps the old behaviour. It starts
// at size 38 and needs 26 growing ticks to reach 64 and act.
void split(int i) {
    const Sprite &sp = sprites[i];
    Sprite clone{};
    clone.sector = sp.sector, clone.status = LISTCREATURE;
    clone.worldx = sp.worldx, clone.worldy = sp.worldy, clone.worldz = sp.worldz;
    clone.flags = sp.flags, clone.dark = sp.dark, clone.remap = sp.remap, clone.cliprad = sp.cliprad;
    clone.shiftx = sp.shiftx, clone.shifty = sp.shifty, clone.tile = sp.tile;
    clone.tagkind = sp.tagkind, clone.taglink = sp.taglink, clone.gameword = sp.gameword;
    clone.stretchx = clone.stretchy = NEWBORN;
    clone.heading = int16_t(nextrandom() & 2047);
    clone.parent = int16_t(i);
    spawnsprite(clone);
}

// Draws 9 to 31 change nothing, so 23 of 32 calls leave the creature as it was. Cases 5 to 7 flip
// one of the low eight bits; case 8 replaces them all.
void mutate(Sprite &sp) {
    switch (nextrandom() & 31) {
    case 0: sp.flags = int16_t(sp.flags ^ 2); break;
    case 1: sp.flags = int16_t(sp.flags ^ 512); break;
    case 2: sp.dark = int8_t(sp.dark + 1); break;
    case 3: sp.dark = int8_t(sp.dark - 1); break;
    case 4: sp.remap = uint8_t(sp.remap ^ 16); break;
    case 5:
    case 6:
    case 7: sp.tagkind = int16_t(sp.tagkind ^ (1 << (nextrandom() & 7))); break;
    case 8: sp.tagkind = int16_t(nextrandom() & 255); break;
    default: break;
    }
}

void shootat(int i, int t) {
    play("zipguns.wav", 127, 5080, 256);
    const Sprite &sp = sprites[i];
    if (!validsector(sp.sector)) return;
    Sprite shot{};
    shot.sector = sp.sector, shot.status = LISTPROJECTILE;
    shot.worldx = sp.worldx, shot.worldy = sp.worldy;
    shot.worldz = addwrap(sectors[sp.sector].floorheight, -6144);
    shot.cliprad = 16;
    shot.stretchx = shot.stretchy = 32;
    shot.tile = TILESHOT;
    shot.heading = int16_t((headingtoward(i, t) + (nextrandom() & 15) - 8) & 2047);
    shot.speedx = int16_t(cosine(shot.heading) >> 6);
    shot.speedy = int16_t(sine(shot.heading) >> 6);
    int64_t dx = int64_t(plrx[t]) - shot.worldx, dy = int64_t(plry[t]) - shot.worldy;
    int64_t rise = (int64_t(plrz[t]) + 2048 - shot.worldz) * 256;
    // The + 1 keeps the divisor above zero when the target is on the same spot. With a drop of
    // 4096 and a root of 1023, speedz is 4096 * 256 / 1024 = 1024.
    shot.speedz = int16_t(rise / (int64_t(fastsqrt(sqrtarg(square(dx) + square(dy)))) + 1));
    shot.parent = int16_t(i);
    spawnsprite(shot);
}

// A grown creature's turn, every 16th tick.
void act(int i) {
    int t = nearestplayer(i);
    int32_t r = nextrandom() & 255;
    Sprite &sp = sprites[i];
    // Splitting needs r below 48 and shooting at least 208, so one turn never does both.
    if ((sp.tagkind & SPLITS) && r < 48 && (((sp.tagkind & SPLITSUNSEEN) && r < 2) || seesplayer(i, t))) {
        split(i);
        mutate(sp);
    }
    if (r >= ((sp.tagkind & SHOOTSLESS) ? 240 : 208) && seesplayer(i, t)) shootat(i, t);

    // The low two bits give a speed of 512 to 1280: bits of 3 make (3 + 2) * 256.
    int32_t v = ((sp.tagkind & 3) + 2) * 256;
    if (sp.tagkind & BACKWARDS) v = -v;
    int16_t oldsector = sp.sector;
    int32_t h = moveactor(i, cosine(sp.heading) * v, sine(sp.heading) * v, 0, -2048, -2048, WALKMASK);
    sp.worldz = rangefloorz;
    // Only entering a teleport sector counts, so a creature already standing in one is not sent
    // again every turn.
    if (sp.sector != oldsector && validsector(sp.sector) && sectors[sp.sector].tagkind == TELEPORTKIND) {
        teleportsprite(i);
        h = 0;
    }
    if (sp.tagkind & RESTLESS) {
        if ((r & 124) >= 120 && seesplayer(i, t))
            sp.heading = int16_t(headingtoward(i, t));
        else
            sp.heading = int16_t(nextrandom() & 2047);
    }
    if (h == 0) return;
    if ((r & 2) && seesplayer(i, t))
        sp.heading = int16_t(headingtoward(i, t));
    else
        sp.heading = int16_t(nextrandom() & 2047);
    // Each test on its own: one step may burst more than once.
    int other = h & HITINDEXMASK;
    // r & 31 is 30 or 31 in one draw of 16.
    if (hitissprite(h) && other < SPRITELIMIT && sprites[other].tile == TILECREATURE && (r & 31) >= 30)
        burst(i, true);
    if ((sp.tagkind & BURSTS) && (r & 31) >= 30) burst(i, true);
    if (h == HITNOSECTOR) burst(i, true);
}

}  // namespace

void creaturestep(int i) {
    Sprite &sp = sprites[i];
    if (sp.stretchy < NEWBORN) return;
    if (sp.stretchy < GROWN) {
        sp.stretchx = uint8_t(sp.stretchx + 1);
        sp.stretchy = uint8_t(sp.stretchy + 1);
        return;
    }
    if (oncadence(i, 15)) act(i);
}
