// Which sector holds a point, and keeping track of it as the point moves.
#include "geometry.h"
#include "world.h"

namespace {

// Products and differences the simulation defines as wrapping 32-bit.
inline int32_t wrapsub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
inline int32_t wrapmul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }

bool validsector(int s) { return s >= 0 && s < sectorcount; }

} // namespace

int pointinsector(int32_t x, int32_t y, int sector)
{
    if (!validsector(sector)) return -1;
    const Sector &sec = sectors[sector];
    // A board may claim walls it does not have; only walls that exist count.
    int first = sec.firstwall, count = sec.nwalls;
    if (first < 0 || count <= 0 || first >= wallcount || count > wallcount - first) return 0;

    // An odd number of edges crossing the horizontal ray towards -x means inside.
    // The parity collects in the sign bit of k.
    uint32_t k = 0;
    for (int w = first; w < first + count; w++) {
        const Wall &a = walls[w];
        int next = a.loopnext;
        if (next < 0 || next >= wallcount) continue;
        const Wall &b = walls[next];
        int32_t x1 = wrapsub(a.startx, x), y1 = wrapsub(a.starty, y);
        int32_t x2 = wrapsub(b.startx, x), y2 = wrapsub(b.starty, y);
        if ((y1 ^ y2) >= 0) continue;
        if ((x1 ^ x2) >= 0) k ^= uint32_t(x1);
        else k ^= uint32_t(wrapsub(wrapmul(x1, y2), wrapmul(x2, y1)) ^ y2);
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
        const Sector &sec = sectors[s];
        int first = sec.firstwall, count = sec.nwalls;
        if (first >= 0 && count > 0 && first < wallcount && count <= wallcount - first) {
            for (int w = first; w < first + count; w++) {
                int n = walls[w].othersector;
                if (n >= 0 && pointinsector(x, y, n) == 1) { *sector = int16_t(n); return; }
            }
        }
    }
    for (int n = sectorcount - 1; n >= 0; n--)
        if (pointinsector(x, y, n) == 1) { *sector = int16_t(n); return; }
    *sector = -1;
}
