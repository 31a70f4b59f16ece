// The texture a flat or sloped surface is drawn from.
#include <cstring>

#include "surface.h"

namespace {

// One side of 2 texels, the other at most 2^14 (tile sizes are below 2^15).
uint8_t widened[2 << 14];

bool fits(int32_t bits, int32_t size) { return bits >= 1 && bits <= 14 && (1 << bits) <= size; }

} // namespace

const uint8_t *spantexels(int32_t tile, int32_t &xbits, int32_t &ybits) {
    xbits = tilesizelog[tile] & 15;
    ybits = (tilesizelog[tile] >> 4) & 15;
    const int32_t w = tilewidth[tile], h = tileheight[tile];
    const uint8_t *pixels = tilepixels[tile];
    if (!pixels) return nullptr;
    const bool narrow = w == 1 && xbits == 1, low = h == 1 && ybits == 1;
    if (!(fits(xbits, w) || narrow) || !(fits(ybits, h) || low)) return nullptr;
    if (!narrow && !low) return pixels;
    const int32_t rows = 1 << ybits;
    for (int32_t c = 0; c < 1 << xbits; c++)
        for (int32_t r = 0; r < rows; r++) widened[(c << ybits) + r] = pixels[(c % w) * h + r % h];
    return widened;
}
