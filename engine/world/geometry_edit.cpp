// The engine's random numbers and the small world-editing helpers.
#include "geometry.h"
#include "geometry_internal.h"

using namespace geom;

int32_t randstate = 0;

int32_t nextrandom()
{
    uint32_t s = uint32_t(randstate) * 27584621u + 1u;
    randstate = int32_t(s);
    return int32_t(s >> 16);
}

int placesprite(int sprite, int32_t x, int32_t y, int32_t z)
{
    if (sprite < 0 || sprite >= SPRITELIMIT) return -1;
    Sprite &sp = sprites[sprite];
    sp.worldx = x;
    sp.worldy = y;
    sp.worldz = z;
    int16_t s = sp.sector;
    tracksector(x, y, &s);
    if (s < 0) return -1;
    if (s != sp.sector) setspritesector(sprite, s);
    return 0;
}

namespace {
constexpr int LOOPBUDGET = 8192;

// The wall joined to w across its edge, -1 for none or a damaged link.
int acrossfrom(int w)
{
    int o = walls[w].otherwall;
    return validwall(o) ? o : -1;
}
} // namespace

int previouswall(int wall)
{
    if (!validwall(wall)) return wall;
    if (wall > 0 && walls[wall - 1].loopnext == wall) return wall - 1;
    int w = wall;
    for (int steps = 0; steps < LOOPBUDGET; steps++) {
        int next = walls[w].loopnext;
        if (!validwall(next)) break;
        if (next == wall) return w;
        w = next;
    }
    return wall;
}

void movevertex(int wall, int32_t x, int32_t y)
{
    if (!validwall(wall)) return;
    walls[wall].startx = x;
    walls[wall].starty = y;
    int budget = LOOPBUDGET;
    // Around the vertex one way: across each edge and on to the wall that
    // leaves the shared point.
    int w = wall;
    while (budget-- > 0) {
        int o = acrossfrom(w);
        if (o < 0) break;
        w = walls[o].loopnext;
        if (!validwall(w) || w == wall) return;
        walls[w].startx = x;
        walls[w].starty = y;
    }
    // An open fan: walk back the other way from the start.
    w = wall;
    while (budget-- > 0) {
        int o = acrossfrom(previouswall(w));
        if (o < 0 || o == wall) return;
        w = o;
        walls[w].startx = x;
        walls[w].starty = y;
    }
}
