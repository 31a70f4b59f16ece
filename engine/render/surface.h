// Helpers the renderer's own drawing files share (inline: the per-column
// loops call them): wrapping arithmetic, and a surface's tile, murk and rows.
#pragma once
#include <cstdint>

#include "fixed.h"
#include "render.h"
#include "tiles.h"

// Sums, differences and products of 32-bit values wrap instead of
// overflowing: the edge and texture arithmetic relies on the wrap.
inline int32_t wadd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t wsub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
inline int32_t wmul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
inline int32_t wneg(int32_t a) { return int32_t(0u - uint32_t(a)); }

inline int32_t clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v); }

// A left shift by a count that may be negative or past the word (very tall
// or very small tiles): the value wraps, a right shift stays arithmetic.
inline int32_t shiftby(int32_t v, int32_t n) {
    if (n >= 32 || n <= -32) return n > 0 ? 0 : v >> 31;
    return n >= 0 ? int32_t(uint32_t(v) << n) : v >> -n;
}

// A surface's tile held to the tile range and moved on to its current
// animation frame (held again: a frame offset may leave the range).
inline int32_t animatedtile(int32_t tile) {
    if (tile < 0 || tile >= TILELIMIT) tile = 0;
    if (tileanim[tile] & 0x3f) {
        tile += tileframeoffset(tile);
        if (tile < 0 || tile >= TILELIMIT) tile = 0;
    }
    return tile;
}

// A view-wide murk factor scaled by the sector's own murk (0: none).
inline int32_t sectormurk(const Sector &sec, int32_t murk) {
    return sec.murk ? fixmul4(murk, (sec.murk + 16) & 255) : murk;
}

// The texels the span and slope loops read for a tile, with its size logs;
// none when it cannot be drawn. Those loops address a 2^xbits by 2^ybits
// texture, both at least 1: a tile one pixel wide or high is smaller than
// that and is read from a copy that repeats its one column or row; a tile
// whose logs do not fit its sizes would be read past its end.
const uint8_t *spantexels(int32_t tile, int32_t &xbits, int32_t &ybits);

// The rows a ceiling (which 0) or a floor (1) covers in view column x, held
// to the view; top > bottom when it covers none.
inline void surfacerows(int32_t x, int which, int32_t &top, int32_t &bottom) {
    if (which) {
        top = floorline[x] > coltop[x] ? floorline[x] : coltop[x];
        bottom = colbottom[x] - 1;
    } else {
        top = coltop[x];
        bottom = (ceilline[x] < colbottom[x] ? ceilline[x] : colbottom[x]) - 1;
    }
    if (top < 0) top = 0;
    if (bottom > viewheight - 1) bottom = viewheight - 1;
}

// Turns the rows a surface covers in each view column x1..x2 into horizontal
// spans: rows(x, top, bottom) gives column x's rows (top > bottom: none);
// a span of row y starts at start[y] and endrow(x, y) draws it when the row
// leaves the surface at column x, or at x2.
template <typename Rows, typename EndRow>
inline void columnstospans(int32_t x1, int32_t x2, int32_t *start, Rows rows, EndRow endrow) {
    // The rows covered at the previous column: pt .. pb (empty when pt > pb).
    int32_t pt = 1, pb = 0;
    for (int32_t x = x1; x <= x2; x++) {
        int32_t t, b;
        rows(x, t, b);
        if (t == pt && b == pb) continue;
        if (t > b) {
            for (int32_t y = pt; y <= pb; y++) endrow(x - 1, y);
            pt = 1;
            pb = 0;
        } else if (pt > pb) {
            for (int32_t y = t; y <= b; y++) start[y] = x;
            pt = t;
            pb = b;
        } else if (t <= pb && b >= pt) {
            // Overlapping rows, the common case: each end moves or stays.
            if (t > pt) for (int32_t y = pt; y < t; y++) endrow(x - 1, y);
            else for (int32_t y = t; y < pt; y++) start[y] = x;
            if (b < pb) for (int32_t y = b + 1; y <= pb; y++) endrow(x - 1, y);
            else for (int32_t y = pb + 1; y <= b; y++) start[y] = x;
            pt = t;
            pb = b;
        } else {
            for (int32_t y = pt; y <= pb; y++) endrow(x - 1, y);
            for (int32_t y = t; y <= b; y++) start[y] = x;
            pt = t;
            pb = b;
        }
    }
    for (int32_t y = pt; y <= pb; y++) endrow(x2, y);
}

// The shift that turns a v position into a row of the tile's columns: the
// height's log, one more when the height is not a power of two.
inline int16_t columnrowshift(int32_t tile) {
    const int32_t h = tileheight[tile];
    int32_t k = (tilesizelog[tile] >> 4) & 15;
    if (h > 0 && (int64_t(1) << k) != h) k++;
    return int16_t(32 - k);
}
