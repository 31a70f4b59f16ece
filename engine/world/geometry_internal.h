// Pieces shared by the geometry, movement and hit-query files of the world
// module. Not part of the engine's interface.
#pragma once
#include <cstdint>
#include "world.h"

namespace geom {

// The simulation defines these as wrapping 32-bit operations.
inline int32_t add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
inline int32_t mul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
inline int32_t neg(int32_t a) { return int32_t(0u - uint32_t(a)); }
inline int32_t shl(int32_t a, int n) { return int32_t(uint32_t(a) << n); }
inline int64_t abs64(int64_t a) { return a < 0 ? -a : a; }
// Exact square of a 32-bit value; sums of two never overflow.
inline uint64_t squared(int32_t a) { uint64_t m = uint64_t(abs64(a)); return m * m; }

// Counts clamped to the arrays, whatever a damaged board claims.
inline int sectorsinuse() { return sectorcount < 0 ? 0 : sectorcount > SECTORLIMIT ? SECTORLIMIT : sectorcount; }
inline int wallsinuse() { return wallcount < 0 ? 0 : wallcount > WALLLIMIT ? WALLLIMIT : wallcount; }
inline bool validsector(int s) { return s >= 0 && s < sectorsinuse(); }
inline bool validwall(int w) { return w >= 0 && w < wallsinuse(); }

// The walls [first, end) of sector s; an empty range when the record points
// outside the walls in use.
struct WallRange { int first, end; };
WallRange sectorwalls(int s);

// The neighbour beyond wall w, or -1 for a solid wall or a damaged index.
inline int neighbourof(int w) {
    int n = walls[w].othersector;
    return validsector(n) ? n : -1;
}

// The second point of wall w; false when its loop link is damaged.
inline bool wallend(int w, int32_t &x2, int32_t &y2) {
    int n = walls[w].loopnext;
    if (!validwall(n)) return false;
    x2 = walls[n].startx;
    y2 = walls[n].starty;
    return true;
}

// The line a slope is measured from: the sector's first wall. Not ok when
// the sector has no walls or the first one's loop link is damaged.
struct SlopeBase {
    int32_t x0, y0, dx, dy;
    bool ok;
};
SlopeBase slopebase(int s);
// The base line's length, unscaled.
int32_t baseroot(const SlopeBase &b);

// Odd-crossing test of a polygon given relative to the point, with the sign
// conventions of the sector test.
bool polygonholdsorigin(const int32_t *xs, const int32_t *ys, int n);

// Sectors in the order found, each at most once. The "already listed" test
// is a per-call stamp so that it costs nothing however long the list grows.
class ScanList {
public:
    void restart(int first);
    bool add(int s);  // false when already listed or not a sector
    int count() const { return count_; }
    int operator[](int i) const { return list_[i]; }
    bool contains(int s) const { return validsector(s) && mark_[s] == stamp_; }

private:
    int16_t list_[SECTORLIMIT];
    uint32_t mark_[SECTORLIMIT] = {};
    uint32_t stamp_ = 0;
    int count_ = 0;
};

// Shared by movement and the hit queries; each call rebuilds it.
extern ScanList scanlist;

// Tile facts a sprite needs, zero for a tile number outside the tile arrays.
struct TileFacts { int32_t width, height, xoffset, yoffset; };
TileFacts tilefacts(int tile);

// Visits the sprites of a sector's list from its head. The walk stops at a
// damaged link and never takes more steps than there are sprites.
template <typename F> void forsprites(int s, F &&visit) {
    int i = firstinsector[s];
    for (int steps = 0; i >= 0 && i < SPRITELIMIT && steps < SPRITELIMIT; steps++) {
        int next = nextinsector[i];
        visit(i);
        i = next;
    }
}

// Whether a ray passing the sprite's centre at offset (px, py) misses its
// picture, which counts as a disc of the picture's width.
inline bool passesbeside(const Sprite &sp, int32_t px, int32_t py) {
    return squared(px) + squared(py) > squared(tilefacts(sp.tile).width * sp.stretchx) >> 7;
}

// A ray from (x, y, z) along (vx, vy, vz).
struct Ray {
    int32_t x, y, z, vx, vy, vz;
};
// Where the ray strikes a facing sprite's picture ahead of it; false when
// it passes beside, above or below.
bool facingspritehit(const Ray &r, const Sprite &sp, int32_t &cx, int32_t &cy, int32_t &cz);

// Vertical extent of a sprite's picture: bottom and height (z grows down).
struct SpriteSpan { int32_t bottom, height; };
SpriteSpan spritespan(const Sprite &sp);

// The two end points of a wall sprite.
void wallspriteends(const Sprite &sp, int32_t &x1, int32_t &y1, int32_t &x2, int32_t &y2);
// The four corners of a floor sprite, in order 0..3.
void floorspritecorners(const Sprite &sp, int32_t xs[4], int32_t ys[4]);

constexpr int SPRITEKIND_FACING = 0, SPRITEKIND_WALL = 16, SPRITEKIND_FLOOR = 32;

} // namespace geom
