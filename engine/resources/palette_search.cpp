// The nearest-colour search: a grid of 8 x 8 x 8 colour cells with a
// list of palette indices per cell, so that a query looks at a handful of
// candidates in the 27 cells around its own instead of all 256 colours.
#include <cstring>

#include "tables.h"

namespace {

constexpr int GRIDCELLS = 1000;
constexpr int WEIGHTRED = 30, WEIGHTGREEN = 59, WEIGHTBLUE = 11;

// Entry 64 + d is weight * d * d.
int32_t redsquare[129], greensquare[129], bluesquare[129];
uint8_t cellhead[GRIDCELLS];
uint8_t cellfilled[(GRIDCELLS + 7) / 8];
int32_t nextincell[256];
int32_t neighbours[27];
uint8_t searchpalette[768];
bool searchready = false;

int32_t cellof(int32_t r, int32_t g, int32_t b) { return (r >> 3) * 64 + (g >> 3) * 8 + (b >> 3) + 73; }
bool filled(int32_t cell) { return cellfilled[cell >> 3] & (1 << (cell & 7)); }

int32_t clampcomponent(int32_t v) { return v < 0 ? 0 : v > 63 ? 63 : v; }

// Adds the three terms, green first, giving up once limit is reached.
// Returns the distance, or limit when p cannot beat it.
int32_t distancebelow(int32_t p, int32_t r, int32_t g, int32_t b, int32_t limit) {
    const uint8_t *rgb = &searchpalette[p * 3];
    int32_t d = greensquare[64 + g - rgb[1]];
    if (d >= limit) return limit;
    d += redsquare[64 + r - rgb[0]];
    if (d >= limit) return limit;
    d += bluesquare[64 + b - rgb[2]];
    return d < limit ? d : limit;
}

} // namespace

void buildcoloursearch(const uint8_t *palette) {
    for (int d = -64; d <= 64; d++) {
        redsquare[64 + d] = WEIGHTRED * d * d;
        greensquare[64 + d] = WEIGHTGREEN * d * d;
        bluesquare[64 + d] = WEIGHTBLUE * d * d;
    }
    // Components above 63 would leave the grid; the palette loader refuses
    // them, and the limit here keeps a caller's palette inside it too.
    for (int i = 0; i < 768; i++) searchpalette[i] = uint8_t(clampcomponent(palette[i]));
    std::memset(cellhead, 0, sizeof cellhead);
    std::memset(cellfilled, 0, sizeof cellfilled);
    // Pushed from 255 down, so each list runs in ascending index order.
    for (int32_t p = 255; p >= 0; p--) {
        int32_t cell = cellof(searchpalette[p * 3], searchpalette[p * 3 + 1], searchpalette[p * 3 + 2]);
        nextincell[p] = filled(cell) ? cellhead[cell] : -1;
        cellhead[cell] = uint8_t(p);
        cellfilled[cell >> 3] = uint8_t(cellfilled[cell >> 3] | (1 << (cell & 7)));
    }
    int k = 0;
    for (int i = -1; i <= 1; i++)
        for (int j = -1; j <= 1; j++)
            for (int l = -1; l <= 1; l++) neighbours[k++] = i * 64 + j * 8 + l;
    // The walk runs from the last entry down: the colour's own cell first.
    neighbours[13] = neighbours[26];
    neighbours[26] = 0;
    searchready = true;
}

int32_t nearestcolour(int32_t r, int32_t g, int32_t b) {
    if (!searchready) return 0;
    r = clampcomponent(r);
    g = clampcomponent(g);
    b = clampcomponent(b);
    static constexpr int32_t edge[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    int32_t bound = redsquare[64 + 8 + edge[r & 7]];
    if (greensquare[64 + 8 + edge[g & 7]] < bound) bound = greensquare[64 + 8 + edge[g & 7]];
    if (bluesquare[64 + 8 + edge[b & 7]] < bound) bound = bluesquare[64 + 8 + edge[b & 7]];

    int32_t best = -1, limit = bound + 1;
    int32_t home = cellof(r, g, b);
    for (int k = 26; k >= 0; k--) {
        int32_t cell = home + neighbours[k];
        if (!filled(cell)) continue;
        for (int32_t p = cellhead[cell]; p >= 0; p = nextincell[p]) {
            int32_t d = distancebelow(p, r, g, b, limit);
            if (d < limit) { limit = d; best = p; }
        }
    }
    if (best >= 0) return best;

    limit = 0x7fffffff;
    for (int32_t p = 255; p >= 0; p--) {
        int32_t d = distancebelow(p, r, g, b, limit);
        if (d < limit) { limit = d; best = p; }
    }
    return best;
}
