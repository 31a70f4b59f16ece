// The short-lived sprites (smoke, splashes, fireballs, sparks, debris) and
// the items waiting to come back.
#include "actors.h"
#include "game/actorsteps.h"
#include "game/actorsupport.h"

using namespace actorsupport;

namespace {

// Counts the life down; true when it has run out and the sprite is gone.
bool expire(Sprite &sp, int i, int16_t step) {
    sp.tagkind = int16_t(sp.tagkind - step);
    if (sp.tagkind >= 0) return false;
    freesprite(i);
    return true;
}

// Bounces between the flat heights of the sprite's own sector: the heights
// pulled in by margin, and what a bounce does to the speeds.
template <class Bounce> void keepinside(Sprite &sp, int32_t margin, Bounce bounce) {
    if (!validsector(sp.sector)) return;
    const Sector &sec = sectors[sp.sector];
    int32_t top = addwrap(sec.ceilheight, margin), bottom = addwrap(sec.floorheight, -margin);
    if (sp.worldz < top) {
        sp.worldz = top;
        bounce(sp);
    }
    if (sp.worldz > bottom) {
        sp.worldz = bottom;
        bounce(sp);
    }
}

int16_t lessspeed(int16_t v) { return int16_t(v - (v >> 2)); }

}  // namespace

void smokestep(int i) {
    Sprite &sp = sprites[i];
    sp.worldz = addwrap(sp.worldz, -192);
    expire(sp, i, 3);
}

void splashstep(int i) {
    Sprite &sp = sprites[i];
    sp.tagkind = int16_t(sp.tagkind - 3);
    sp.tile = int16_t(TILESPLASH + ((63 - sp.tagkind) >> 4));
    if (sp.tagkind < 0) freesprite(i);
}

void fireballstep(int i) { expire(sprites[i], i, 3); }

void sparkstep(int i) {
    Sprite &sp = sprites[i];
    sp.stretchx = sp.stretchy = uint8_t(sp.tagkind >> 2);
    if (expire(sp, i, 12) || !oncadence(i, 3)) return;
    sp.worldx = addwrap(sp.worldx, (sp.speedx * 3) >> 2);
    sp.worldy = addwrap(sp.worldy, (sp.speedy * 3) >> 2);
    sp.worldz = addwrap(sp.worldz, (sp.speedz * 3) >> 2);
    sp.speedz = int16_t(sp.speedz + 1536);
    keepinside(sp, 1024, [](Sprite &s) { s.speedz = int16_t(-(s.speedz >> 1)); });
}

void debrisstep(int i) {
    Sprite &sp = sprites[i];
    sp.stretchx = sp.stretchy = uint8_t(sp.tagkind >> 2);
    if (expire(sp, i, 3) || !oncadence(i, 3)) return;
    sp.worldx = addwrap(sp.worldx, sp.speedx * 3);
    sp.worldy = addwrap(sp.worldy, sp.speedy * 3);
    sp.worldz = addwrap(sp.worldz, sp.speedz * 3);
    sp.speedz = int16_t(sp.speedz + 768);
    keepinside(sp, 0, [](Sprite &s) {
        s.speedx = lessspeed(s.speedx);
        s.speedy = lessspeed(s.speedy);
        s.speedz = int16_t(-(s.speedz >> 1));
    });
}

void waitingstep(int i) {
    Sprite &sp = sprites[i];
    sp.gameword = int16_t(sp.gameword - 3);
    if (sp.gameword >= 0) return;
    play("warp.wav", 127, 6080, 128);
    sp.flags = int16_t(sp.flags & ~FLAGHIDDEN);
    sp.gameword = -1;
    setspritestatus(i, LISTSTILL);
}
