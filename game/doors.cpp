// Using sectors and sprites: doors that open and close, lifts, split and
// sliding doors, and the channels that join switches and triggers to them.
#include "doors.h"
#include "effects.h"
#include "game/sectorwalk.h"
#include "geometry.h"
#include "sound.h"
#include "weapons.h"
#include "world.h"

using namespace sectorwalk;

namespace {

constexpr int16_t DOORKIND = 6, LIFTKIND = 7, SPLITDOORKIND = 8, CENTRESLIDEKIND = 9;
constexpr int16_t SWINGKIND = 13, PANELSLIDEKIND = 16;
constexpr int16_t PANELWALLKIND = 6, BOMBTHROWERKIND = 2;
constexpr int32_t HEIGHTDOORSPEED = 6, HEIGHTDOORACCEL = 6, SLIDESPEED = 4;
constexpr int32_t BOMBTHROWERPITCH = 100, BOMBWEAPON = 2;

void heightdoorsound() { playsound("updowndr.wav", (nextrandom() & 255) + 3968, 256); }

// One moving surface of a height door. closed is where using it closes it
// to; open is the nearest neighbouring height beyond the shut position, or
// none when no neighbour lies beyond it (such a door does not open).
void operatesurface(WorldRef surface, int32_t closed, bool shut, int opensector, bool ceiling) {
    bool canopen = validsector(opensector);
    int32_t open = canopen ? (ceiling ? sectors[opensector].ceilheight : sectors[opensector].floorheight) : 0;
    int i = findanimation(surface);
    if (i < 0) {
        if (shut && !canopen) return;
        if (startanimation(surface, shut ? open : closed, HEIGHTDOORSPEED, HEIGHTDOORACCEL) >= 0) heightdoorsound();
        return;
    }
    // Moving: a closing door reopens, an opening one closes, each from rest.
    if (animgoal[i] == closed) {
        if (!canopen) return;
        animgoal[i] = open;
    } else {
        animgoal[i] = closed;
    }
    animspeed[i] = 0;
}

void heightdoor(int s, int16_t kind) {
    int32_t c = sectors[s].ceilheight, f = sectors[s].floorheight;
    int32_t middle = int32_t((int64_t(c) + f) >> 1);
    bool shut = c == f;
    if (kind == DOORKIND || kind == SPLITDOORKIND)
        operatesurface(ceilingref(s), kind == SPLITDOORKIND ? middle : f, shut, neighbourheight(s, f, -1, -1), true);
    if (kind == LIFTKIND || kind == SPLITDOORKIND)
        operatesurface(floorref(s), kind == SPLITDOORKIND ? middle : c, shut, neighbourheight(s, c, 1, 1), false);
}

// The wall before w by index, the sector's last for its first.
int indexbefore(int s, int w) { return w == sectors[s].firstwall ? sectors[s].firstwall + sectors[s].nwalls - 1 : w - 1; }

void slide(WorldRef value, int32_t goal) { startanimation(value, goal, SLIDESPEED, 0); }

// The first and last walls of the sector that pass the test, -1 for none.
template <class Test> void firstandlast(int s, Test test, int *a, int *b) {
    *a = *b = -1;
    eachwall(s, [&](int w) {
        if (!test(w)) return;
        if (*a < 0) *a = w;
        *b = w;
    });
}

// One panel tip of a door of kind 9: shut with its tip at the centre, it
// draws back by the length of the panel's next edge; open, it returns.
void slidetip(int s, int w, int32_t cx, int32_t cy) {
    int p = indexbefore(s, w), n = nextwall(w), nn = nextwall(n);
    if (!validwall(p) || n < 0 || nn < 0) return;
    const Wall &tip = walls[w], &prev = walls[p], &next = walls[n], &after = walls[nn];
    int32_t dx = int32_t((int64_t(prev.startx) + next.startx) >> 1) - tip.startx;
    int32_t dy = int32_t((int64_t(prev.starty) + next.starty) >> 1) - tip.starty;
    bool shut = tip.startx == cx && tip.starty == cy;
    if (dx != 0) {
        int32_t t = after.startx - next.startx;
        slide(wallxref(w), shut ? tip.startx + t : cx);
        slide(wallxref(p), shut ? prev.startx + t : cx + dx);
        slide(wallxref(n), shut ? next.startx + t : cx + dx);
    } else if (dy != 0) {
        int32_t t = after.starty - next.starty;
        slide(wallyref(w), shut ? tip.starty + t : cy);
        slide(wallyref(p), shut ? prev.starty + t : cy + dy);
        slide(wallyref(n), shut ? next.starty + t : cy + dy);
    }
}

void centreslidedoor(int s) {
    int32_t cx, cy;
    if (sectorcentre(s, &cx, &cy)) {
        int a, b;
        firstandlast(s, [&](int w) { return walls[w].startx == cx || walls[w].starty == cy; }, &a, &b);
        if (a >= 0) slidetip(s, a, cx, cy);
        if (b >= 0 && b != a) slidetip(s, b, cx, cy);
    }
    playsound("updowndr.wav", 3840, 256);
    playsound("updowndr.wav", 4352, 256);
}

// One panel of a door of kind 16, found by its edge w (wall tag 6): shut
// when the edge's middle is the centre, it draws back by the panel's length.
void slidepanel(int s, int w, int32_t cx, int32_t cy) {
    int p = indexbefore(s, w), w1 = nextwall(w), w2 = nextwall(w1), w3 = nextwall(w2);
    if (!validwall(p) || w1 < 0 || w2 < 0 || w3 < 0) return;
    const Wall &edge = walls[w], &prev = walls[p], &e1 = walls[w1], &e2 = walls[w2], &e3 = walls[w3];
    int32_t dx = prev.startx - edge.startx, dy = prev.starty - edge.starty;
    bool shut = int32_t((int64_t(edge.startx) + e1.startx) >> 1) == cx &&
                int32_t((int64_t(edge.starty) + e1.starty) >> 1) == cy;
    if (dx != 0) {
        int32_t t = e3.startx - e2.startx;
        slide(wallxref(w), shut ? edge.startx + t : cx);
        slide(wallxref(p), shut ? prev.startx + t : cx + dx);
        slide(wallxref(w1), shut ? e1.startx + t : cx);
        slide(wallxref(w2), shut ? e2.startx + t : cx + dx);
    } else if (dy != 0) {
        int32_t t = e3.starty - e2.starty;
        slide(wallyref(w), shut ? edge.starty + t : cy);
        slide(wallyref(p), shut ? prev.starty + t : cy + dy);
        slide(wallyref(w1), shut ? e1.starty + t : cy);
        slide(wallyref(w2), shut ? e2.starty + t : cy + dy);
    }
}

void panelslidedoor(int s) {
    int32_t cx, cy;
    if (sectorcentre(s, &cx, &cy)) {
        int a, b;
        firstandlast(s, [](int w) { return walls[w].tagkind == PANELWALLKIND; }, &a, &b);
        if (a >= 0) slidepanel(s, a, cx, cy);
        if (b >= 0 && b != a) slidepanel(s, b, cx, cy);
    }
    playsound("updowndr.wav", 4032, 256);
    playsound("updowndr.wav", 4160, 256);
}

}  // namespace

void usesector(int s) {
    if (!validsector(s)) return;
    int16_t kind = sectors[s].tagkind;
    switch (kind) {
    case DOORKIND:
    case LIFTKIND:
    case SPLITDOORKIND: heightdoor(s, kind); break;
    case CENTRESLIDEKIND: centreslidedoor(s); break;
    case SWINGKIND: useswingdoors(s); break;
    case PANELSLIDEKIND: panelslidedoor(s); break;
    default: break;
    }
}

void usesprite(int i) {
    if (!validsprite(i) || sprites[i].status >= STATUSLIMIT) return;
    const Sprite &sp = sprites[i];
    if (sp.tagkind == BOMBTHROWERKIND)
        fireweapon(i, sp.worldx, sp.worldy, sp.worldz, sp.heading, BOMBTHROWERPITCH, sp.sector, BOMBWEAPON);
}

void triggerchannel(int channel) {
    if (channel == 0) return;
    for (int s = 0; s < sectorcount && s < SECTORLIMIT; s++)
        if (sectors[s].taglink == channel) usesector(s);
    int i = firstinstatus[0];
    for (int n = 0; validsprite(i) && n < SPRITELIMIT; n++) {
        int next = nextinstatus[i];
        if (sprites[i].taglink == channel) usesprite(i);
        i = next;
    }
}

int sectorsadjacent(int a, int b) {
    bool joined = false;
    eachwall(a, [&](int w) { joined = joined || walls[w].othersector == b; });
    eachwall(b, [&](int w) { joined = joined || walls[w].othersector == a; });
    return joined && validsector(a) && validsector(b) ? 1 : 0;
}
