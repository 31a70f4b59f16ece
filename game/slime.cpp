// The slime picture (tile 34): ripples spread as rings from random points,
// then the picture is smoothed. It changes only when it was on screen.
#include <cstring>
#include "fixed.h"
#include "frame.h"
#include "tiles.h"

namespace {

// Keeps up to 32 ripples and paints them straight into the tile's own pixels. prepareslimetables
// must run first: it sorts offsets into rings by distance, and slimestep takes a ripple's age as
// its ring's radius. Each step adds ripples, draws and ages them, then blurs the picture the next
// step starts from.
constexpr int16_t SLIMETILE = 34;
constexpr int SIZE = 128, MAXRIPPLES = 32, RADII = 32, RINGLIMIT = 96, OLDEST = 10;
constexpr uint8_t FLOOR = 192, BASE = 194;

struct Offset {
    int8_t i, j;
};
Offset rings[RADII][RINGLIMIT];
int ringsize[RADII];
int32_t strength[OLDEST + 2];

struct Ripple {
    uint8_t x, y, age;
};
Ripple ripples[MAXRIPPLES];
int ripplecount;
uint32_t localseed = 0x2545F491u;  // the picture's own, never the simulation's

// The low bits of such a generator repeat in short cycles, so the high half is returned.
uint32_t localrandom() {
    localseed = localseed * 1103515245u + 12345u;
    return localseed >> 16;
}

}  // namespace

void prepareslimetables() {
    std::memset(ringsize, 0, sizeof ringsize);
    for (int i = -16; i <= 16; i++)
        for (int j = -16; j <= 16; j++) {
            const int32_t r = fastsqrt(uint32_t(i * i + j * j));
            if (r < 0 || r >= RADII || ringsize[r] >= RINGLIMIT) continue;
            rings[r][ringsize[r]++] = {int8_t(i), int8_t(j)};
        }
    for (int a = 0; a <= OLDEST + 1; a++) strength[a] = 8 / (fastsqrt(uint32_t(a)) + 1);
    ripplecount = 0;
}

void slimestep() {
    uint8_t *pixels = tilepixels[SLIMETILE];
    if (!pixels || tilewidth[SLIMETILE] != SIZE || tileheight[SLIMETILE] != SIZE) return;
    // The loop includes n, so up to four are added: 31 ripples give n = 0 and one more, 32 give -1
    // and none.
    int n = MAXRIPPLES - 1 - ripplecount;
    if (n > 3) n = 3;
    for (int k = 0; k <= n && ripplecount < MAXRIPPLES; k++)
        ripples[ripplecount++] = {uint8_t(localrandom() & 127), uint8_t(localrandom() & 127), 1};
    // Runs backwards so that the ripple moved into an expired one's place has already been drawn
    // in this step.
    for (int i = ripplecount - 1; i >= 0; i--) {
        Ripple &r = ripples[i];
        const int32_t s = strength[r.age];
        for (int k = 0; k < ringsize[r.age]; k++) {
            const Offset o = rings[r.age][k];
            uint8_t &p = pixels[((r.x + o.i) & 127) * SIZE + ((r.y + o.j) & 127)];
            uint8_t v = uint8_t((i & 1) ? p + s : p - s);
            p = v < FLOOR ? FLOOR : v;
        }
        if (++r.age > OLDEST) ripples[i] = ripples[--ripplecount];
    }
    // Smoothed over a copy with a border wrapped from the opposite edges.
    static uint8_t work[SIZE + 2][SIZE + 2];
    for (int x = 0; x < SIZE + 2; x++)
        for (int y = 0; y < SIZE + 2; y++) work[x][y] = pixels[((x - 1) & 127) * SIZE + ((y - 1) & 127)] & 31;
    for (int x = 1; x <= SIZE; x++)
        for (int y = 1; y <= SIZE; y++) {
            const int sum = work[x - 1][y - 1] + work[x][y - 1] + work[x + 1][y - 1] + work[x - 1][y] + work[x + 1][y] +
                            work[x - 1][y + 1] + work[x][y + 1];
            // Seven neighbours over eight damp the surface and BASE adds 2 above 192: a flat 24
            // sinks to 21 + 2 = 23, a flat 16 stays.
            pixels[(x - 1) * SIZE + (y - 1)] = uint8_t(BASE + sum / 8);
        }
}
