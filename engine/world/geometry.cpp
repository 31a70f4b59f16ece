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

bool polygonholdsorigin(const int32_t *xs, const int32_t *ys, int n)
{
    // The parity of the edges crossing the horizontal line on the -x side
    // collects in the sign bit of k.
    uint32_t k = 0;
    for (int i = 0; i < n; i++) {
        int j = i + 1 == n ? 0 : i + 1;
        int32_t x1 = xs[i], y1 = ys[i], x2 = xs[j], y2 = ys[j];
        if ((y1 ^ y2) >= 0) continue;
        if ((x1 ^ x2) >= 0) k ^= uint32_t(x1);
        else k ^= uint32_t(sub(mul(x1, y2), mul(x2, y1)) ^ y2);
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
        int32_t x1 = sub(walls[w].startx, x), y1 = sub(walls[w].starty, y);
        int32_t x2 = sub(ex, x), y2 = sub(ey, y);
        if ((y1 ^ y2) >= 0) continue;
        if ((x1 ^ x2) >= 0) k ^= uint32_t(x1);
        else k ^= uint32_t(sub(mul(x1, y2), mul(x2, y1)) ^ y2);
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
