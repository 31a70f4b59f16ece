// The walks over sectors and their walls that the doors and effects share.
// Every index is checked against the board, so a damaged board can neither
// index outside the arrays nor loop.
#pragma once
#include <cstdint>
#include "world.h"

namespace sectorwalk {

inline bool validsector(int s) { return s >= 0 && s < sectorcount && s < SECTORLIMIT; }
inline bool validwall(int w) { return w >= 0 && w < wallcount && w < WALLLIMIT; }
inline bool validsprite(int i) { return i >= 0 && i < SPRITELIMIT; }
// Coordinates from a board may be anything: sums wrap instead of overflowing.
inline int32_t wrapadd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t wrapsub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

// Calls visit(w) for each wall of the sector, in index order.
template <class Visit> void eachwall(int s, Visit visit) {
    if (!validsector(s)) return;
    int first = sectors[s].firstwall, count = sectors[s].nwalls;
    for (int w = first; w < first + count; w++) {
        if (!validwall(w)) return;
        visit(w);
    }
}

// The wall after w in its loop, or -1.
inline int nextwall(int w) { return validwall(w) && validwall(walls[w].loopnext) ? walls[w].loopnext : -1; }

struct Box {
    int32_t x0, y0, x1, y1;
    bool contains(int32_t x, int32_t y) const { return x > x0 && x < x1 && y > y0 && y < y1; }
};

// The box of the sector's wall points; false when it has none.
inline bool sectorbox(int s, Box *box) {
    bool any = false;
    eachwall(s, [&](int w) {
        int32_t x = walls[w].startx, y = walls[w].starty;
        if (!any) *box = {x, y, x, y};
        any = true;
        if (x < box->x0) box->x0 = x;
        if (y < box->y0) box->y0 = y;
        if (x > box->x1) box->x1 = x;
        if (y > box->y1) box->y1 = y;
    });
    return any;
}

// The averages of the sector's wall points, truncated toward zero; false
// (and nothing written) for a sector without walls.
inline bool sectorcentre(int s, int32_t *cx, int32_t *cy) {
    int64_t sx = 0, sy = 0, n = 0;
    eachwall(s, [&](int w) {
        sx += walls[w].startx;
        sy += walls[w].starty;
        n++;
    });
    if (n == 0) return false;
    *cx = int32_t(sx / n);
    *cy = int32_t(sy / n);
    return true;
}

// Calls visit(i) for each sprite of the sector's list (next read first).
template <class Visit> void eachsprite(int s, Visit visit) {
    if (!validsector(s)) return;
    int i = firstinsector[s];
    for (int n = 0; validsprite(i) && n < SPRITELIMIT; n++) {
        int next = nextinsector[i];
        visit(i);
        i = next;
    }
}

}  // namespace sectorwalk
