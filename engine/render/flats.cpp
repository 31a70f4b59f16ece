// Flat floors and ceilings: per-column open intervals turned into
// horizontal spans with constant texture steps, shaded by row distance.
#include "fixed.h"
#include "inner.h"
#include "render.h"
#include "surface.h"
#include "tables.h"
#include "tiles.h"

namespace {

// Texture coordinates are meant to wrap modulo 2^32. Unsigned arithmetic does that, while signed
// overflow would be undefined.
inline uint32_t u32(int32_t v) { return uint32_t(v); }

int32_t spanstart[MAXSCREENROWS];
// The slope pair is rewritten for each ending span, so that it holds the coordinate terms of that
// span's right-hand column before endrow runs.
int32_t flatustep, flatvstep, flatuslope, flatvslope, flatuorigin, flatvorigin;
const uint8_t *flattable;  // the remap table of the surface being drawn
const uint8_t *flatpixels;
int32_t flatkind;          // flag bits 7 and 8

// The distance of row y; sets the span steps of the row and its shade level.
int32_t rowsetup(int32_t y, int32_t &level) {
    // The distance r scales the column steps into this row's pixel steps. The span loops read them
    // from drawparama and drawparamb, so this must run before the row is drawn.
    const int32_t r = rowdistance[rowtablecentre + y - horizonrow];
    drawparama = int32_t(u32(r) * u32(flatustep));
    drawparamb = int32_t(u32(r) * u32(flatvstep));
    level = shadelevel(fixmul16(r, surfmurk), surfshade);
    return r;
}

void drawflatrow(int32_t xright, int32_t y) {
    const int32_t xleft = spanstart[y];
    if (xright < xleft) return;
    int32_t level;
    const int32_t r = rowsetup(y, level);
    // drawspan works from right to left, so the coordinates and destination are those of xright.
    // The count is one less than the pixels drawn.
    drawspan(xright - xleft, 0, level * 256, u32(r) * u32(flatvslope) + u32(flatvorigin),
             u32(r) * u32(flatuslope) + u32(flatuorigin), viewbase + rowoffset[y] + xright);
}

void drawmaskedflatrow(int32_t xright, int32_t y) {
    const int32_t xleft = spanstart[y];
    if (xright < xleft) return;
    int32_t level;
    const int32_t r = rowsetup(y, level);
    drawshaderow = flattable + level * 256;
    const int32_t n = xright - xleft;
    // The masked loops run from left to right, so the coordinates go back n steps from the right
    // end. Columns 10 to 14 give n = 4, and the loop adds one to draw five pixels.
    const uint32_t u = u32(r) * u32(flatuslope) + u32(flatuorigin) - u32(n) * u32(drawparama);
    const uint32_t v = u32(r) * u32(flatvslope) + u32(flatvorigin) - u32(n) * u32(drawparamb);
    uint8_t *dest = viewbase + rowoffset[y] + xleft;
    if (flatkind & 0x100) drawblendspan(flatpixels, u, n << 16, 0, v, dest);
    else drawmaskedspan(flatpixels, u, n << 16, 0, v, dest);
}

void endrow(int32_t xright, int32_t y) {
    if (flatkind) drawmaskedflatrow(xright, y);
    else drawflatrow(xright, y);
}

// which is 1 for the floor and 0 for the ceiling. The coordinate terms are multiplied by the
// height difference zd here, once per surface, which leaves each row only its distance to multiply
// in.
void drawflat(int32_t x1, int32_t x2, int sector, int which) {
    if (x1 < 0) x1 = 0;
    if (x2 > viewwidth - 1) x2 = viewwidth - 1;
    if (x1 > x2) return;
    const Sector &sec = sectors[sector];
    const int32_t remap = which ? sec.floorremap : sec.ceilremap;
    const uint8_t *table = shadetable(remap);
    if (!table) return;
    // A positive difference puts the eye on the far side of the surface, where nothing is drawn.
    // The subtraction is 64-bit so that extreme heights cannot overflow before the clamp.
    const int64_t zd64 = which ? int64_t(eyez) - sec.floorheight : int64_t(sec.ceilheight) - eyez;
    if (zd64 > 0) return;
    const int32_t zd = zd64 < INT32_MIN ? INT32_MIN : int32_t(zd64);
    const int32_t tile = surfacetile(which ? sec.floortile : sec.ceiltile);
    if (tile < 0) return;
    int32_t xbits, ybits;
    const uint8_t *texels = spantexels(tile, xbits, ybits);
    if (!texels) return;
    // Others select span tables too: ask the span loop which one it holds.
    if (table != currentspanshadetable()) spanshadetable(table);
    flattable = table;
    flatpixels = texels;
    surftile = int16_t(tile);
    surfshade = which ? sec.floordark : sec.ceildark;
    surfmurk = sectormurk(sec, murkflat);
    surfflags = which ? sec.floorflags : sec.ceilflags;

    int32_t ustep = eyesin, vslope = eyesin, uslope = eyecos, vstep = eyecos;
    int32_t uorigin = int32_t(u32(eyex) << 20), vorigin = int32_t(0u - (u32(eyey) << 20));
    const int fw = sec.firstwall;
    // Flag 0x40 aligns the texture with the sector's first wall instead of the world axes. A bad
    // wall index keeps the world axes.
    if ((surfflags & 0x40) && fw >= 0 && fw < wallcount && walls[fw].loopnext >= 0 && walls[fw].loopnext < wallcount) {
        const Wall &w = walls[fw], &w2 = walls[w.loopnext];
        const int32_t dx = int32_t(u32(w2.startx) - u32(w.startx)), dy = int32_t(u32(w2.starty) - u32(w.starty));
        const int32_t d = fastsqrt(lengthsquared(dx, dy));
        // The reciprocal normalises the wall's direction: length 2048 gives 512. A zero length
        // takes 1024 instead of dividing by zero.
        const int32_t k = d ? 1048576 / d : 1024;
        ustep = fixmul10(fixmuladd10(dx, eyesin, wneg(dy), eyecos), k);
        uslope = fixmul10(fixmuladd10(dx, eyecos, dy, eyesin), k);
        vslope = int32_t(0u - u32(ustep));
        vstep = int32_t(0u - u32(uslope));
        const int32_t ox = int32_t((u32(w.startx) - u32(eyex)) << 6), oy = int32_t((u32(w.starty) - u32(eyey)) << 6);
        const int32_t p = fixmuladd14(oy, eyecos, int32_t(0u - u32(ox)), eyesin);
        const int32_t q = fixmuladd14(ox, eyecos, oy, eyesin);
        uorigin = int32_t(u32(ustep) * u32(p) - u32(uslope) * u32(q));
        vorigin = int32_t(u32(vstep) * u32(p) + u32(vslope) * u32(q));
    }
    vslope = fixmul16(vslope, viewspreadrecip);
    uslope = fixmul16(uslope, viewspreadrecip);
    // Before this shift one texel is 2^24 units at any size: 6 bits shift by 2, 8 bits by 0, and
    // the span loop takes the top bits. Flag 0x08 doubles the coordinates, halving the texture's
    // scale.
    int32_t xs = 8 - xbits, ys = 8 - ybits;
    if (surfflags & 0x08) { xs++; ys++; }
    // Swapping the axes also negates both slopes, but not the steps or origins. It comes before
    // the flips, which therefore act on the swapped axes.
    if (surfflags & 0x04) {
        const int32_t o = uorigin; uorigin = vorigin; vorigin = o;
        const int32_t nv = int32_t(0u - u32(uslope)), nu = int32_t(0u - u32(vslope));
        vslope = nv; uslope = nu;
        const int32_t st = ustep; ustep = vstep; vstep = st;
    }
    if (surfflags & 0x10) {
        ustep = int32_t(0u - u32(ustep)); uslope = int32_t(0u - u32(uslope)); uorigin = int32_t(0u - u32(uorigin));
    }
    if (surfflags & 0x20) {
        vslope = int32_t(0u - u32(vslope)); vstep = int32_t(0u - u32(vstep)); vorigin = int32_t(0u - u32(vorigin));
    }
    ustep = shiftby(ustep, xs); uslope = shiftby(uslope, xs); uorigin = shiftby(uorigin, xs);
    vslope = shiftby(vslope, ys); vstep = shiftby(vstep, ys); vorigin = shiftby(vorigin, ys);
    // Panning follows the flips and size shifts, so neither changes it: 64 moves any texture by a
    // quarter of its size.
    uorigin = int32_t(u32(uorigin) + (u32(which ? sec.floorpanx : sec.ceilpanx) << 24));
    vorigin = int32_t(u32(vorigin) + (u32(which ? sec.floorpany : sec.ceilpany) << 24));
    uslope = int32_t((0u - u32(ustep) - u32(uslope)) * u32(viewhalfwidth));
    vslope = int32_t((u32(vslope) - u32(vstep)) * u32(viewhalfwidth));
    spantexture(xbits, ybits, flatpixels);
    // The base lies one column before x1 because the span callback adds x - x1 + 1 steps. With x1
    // = 10, a span ending at 12 takes three steps from column 9.
    uslope = int32_t(u32(uslope) + u32(x1 - 1) * u32(ustep));
    vslope = int32_t(u32(vslope) + u32(x1 - 1) * u32(vstep));
    flatustep = fixmul16(ustep, zd);
    flatvslope = fixmul16(vslope, zd);
    flatuslope = fixmul16(uslope, zd);
    flatvstep = fixmul16(vstep, zd);
    flatuorigin = uorigin;
    flatvorigin = vorigin;
    // zd is zero or negative here, hence the absolute value. rowsetup multiplies in the row
    // distance.
    surfmurk = absval(fixmul10(surfmurk, zd));
    flatkind = surfflags & 0x180;
    // 0x80 alone selects the masked loop. Any value with 0x100 blends, and 0x80 beside it selects
    // the other table order. drawmaskedflatrow tests the same bit, so the sizes must go to the
    // matching setup.
    if (flatkind == 0x80) maskedspansetup(xbits, ybits);
    else if (flatkind) {
        if (flatkind == 0x100) blenddestrow();
        else blendsourcerow();
        blendspansetup(xbits, ybits);
    }

    // A row's span ends at column x with the texture's column steps taken
    // x - x1 + 1 times (wrapping, as repeated sums do).
    const int32_t ubase = flatuslope, vbase = flatvslope;
    columnstospans(
        x1, x2, spanstart, [which](int32_t x, int32_t &t, int32_t &b) { surfacerows(x, which, t, b); },
        [&](int32_t x, int32_t y) {
            const uint32_t n = u32(x - x1 + 1);
            // Each end is computed from the fixed base rather than added to the last one, so
            // several rows may end at the same column.
            flatuslope = int32_t(u32(ubase) + n * u32(flatustep));
            flatvslope = int32_t(u32(vbase) + n * u32(flatvstep));
            endrow(x, y);
        });
    rendertimerhook();
}

} // namespace

void drawflatceiling(int32_t x1, int32_t x2, int sector) { drawflat(x1, x2, sector, 0); }
void drawflatfloor(int32_t x1, int32_t x2, int sector) { drawflat(x1, x2, sector, 1); }
