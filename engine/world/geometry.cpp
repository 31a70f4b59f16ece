// Which sector holds a point, and keeping track of it as the point moves.
#include "geometry.h"
#include "geometry_internal.h"

namespace geom {

WallRange sectorwalls(int s)
{
    const Sector &sec = sectors[s];
    int first = sec.firstwall, count = sec.nwalls, limit = wallsinuse();
    if (first < 0 || count <= 0 || first >= limit || count > limit - first) return {0, 0};
    return {first, first + count};
}

namespace {

// One edge's part of the crossing parity, for an edge given relative to the
// point: the parity of the edges crossing the horizontal line on the -x side
// collects in the sign bit of the xor of these.
uint32_t crossingterm(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if ((y1 ^ y2) >= 0) return 0;
    if ((x1 ^ x2) >= 0) return uint32_t(x1);
    return uint32_t(sub(mul(x1, y2), mul(x2, y1)) ^ y2);
}

} // namespace

bool polygonholdsorigin(const int32_t *xs, const int32_t *ys, int n)
{
    uint32_t k = 0;
    for (int i = 0; i < n; i++) {
        int j = i + 1 == n ? 0 : i + 1;
        k ^= crossingterm(xs[i], ys[i], xs[j], ys[j]);
    }
    return (k >> 31) != 0;
}

void ScanList::restart(int first)
{
    if (++stamp_ == 0) {
        // After four billion calls the stamps start over from a clean slate.
        for (uint32_t &m : mark_) m = 0;
        stamp_ = 1;
    }
    count_ = 0;
    add(first);
}

bool ScanList::add(int s)
{
    if (!validsector(s) || mark_[s] == stamp_) return false;
    mark_[s] = stamp_;
    // Every sector is listed at most once, so the list cannot overflow.
    list_[count_++] = int16_t(s);
    return true;
}

ScanList scanlist;

} // namespace geom

using namespace geom;

int pointinsector(int32_t x, int32_t y, int sector)
{
    if (!validsector(sector)) return -1;
    WallRange r = sectorwalls(sector);
    uint32_t k = 0;
    for (int w = r.first; w < r.end; w++) {
        int32_t ex, ey;
        if (!wallend(w, ex, ey)) continue;
        k ^= crossingterm(sub(walls[w].startx, x), sub(walls[w].starty, y), sub(ex, x), sub(ey, y));
    }
    return int(k >> 31);
}

void tracksector(int32_t x, int32_t y, int16_t *sector)
{
    if (!sector) return;
    int s = *sector;
    if (pointinsector(x, y, s) == 1) return;
    if (validsector(s)) {
        // A point that moved usually crossed just one wall: try the neighbours first.
        WallRange r = sectorwalls(s);
        for (int w = r.first; w < r.end; w++) {
            int n = neighbourof(w);
            if (n >= 0 && pointinsector(x, y, n) == 1) { *sector = int16_t(n); return; }
        }
    }
    for (int n = sectorsinuse() - 1; n >= 0; n--)
        if (pointinsector(x, y, n) == 1) { *sector = int16_t(n); return; }
    *sector = -1;
}
