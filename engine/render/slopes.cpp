// Sloped floors and ceilings: vertical columns whose texture position is
// linear in the reciprocal of depth, with a cache of shade rows indexed by
// screen row plus a per-column offset.
#include "fixed.h"
#include "geometry.h"
#include "inner.h"
#include "render.h"
#include "surface.h"
#include "tables.h"
#include "tiles.h"

namespace {

inline uint32_t u32(int32_t v) { return uint32_t(v); }

const uint8_t *slopeshade[SLOPESHADESIZE];

} // namespace

void drawslopedsurface(int32_t x1, int32_t x2, int sector, int which) {
    if (x1 < 0) x1 = 0;
    if (x2 > viewwidth - 1) x2 = viewwidth - 1;
    if (x1 > x2) return;
    const Sector &sec = sectors[sector];
    if (which ? eyez >= floorzat(sector, eyex, eyey) : eyez <= ceilingzat(sector, eyex, eyey)) return;
    const int fw = sec.firstwall;
    if (fw < 0 || fw >= wallcount || walls[fw].loopnext < 0 || walls[fw].loopnext >= wallcount) return;
    const int32_t flags = which ? sec.floorflags : sec.ceilflags;
    const int32_t tile = surfacetile(which ? sec.floortile : sec.ceiltile);
    if (tile < 0) return;
    int32_t xbits, ybits;
    const uint8_t *texels = spantexels(tile, xbits, ybits);
    if (!texels) return;
    // A missing remap table falls back to the default one, never to nothing.
    const uint8_t *table = shadetable(which ? sec.floorremap : sec.ceilremap);
    if (!table) return;
    surftile = int16_t(tile);
    surfflags = flags;
    surfshade = which ? sec.floordark : sec.ceildark;
    const int32_t h = which ? sec.floorheight : sec.ceilheight;
    const int32_t f = which ? sec.floorslope : sec.ceilslope;
    const Wall &w = walls[fw], &w2 = walls[w.loopnext];
    const int32_t fx = w.startx, fy = w.starty;
    const int32_t fdx = wsub(w2.startx, fx), fdy = wsub(w2.starty, fy);
    const int32_t lenrecip = fastrecip(fastsqrt(lengthsquared(fdx, fdy)));
    const int32_t t = fixmul21(f, lenrecip);

    int32_t cxs = wneg(fixmul19(eyesin, viewwidthrecip));
    int32_t cys = fixmul19(eyecos, viewwidthrecip);
    int32_t su = int32_t(u32(eyex) << 8);
    int32_t sv = wneg(int32_t(u32(eyey) << 8));
    const int32_t j = wmul(x1 - viewhalfwidth, viewwidthrecip);
    int32_t cx = wsub(fixmul16(int32_t(u32(eyecos) << 4), viewspreadrecip), fixmul27(eyesin, j));
    int32_t cy = wadd(fixmul16(int32_t(u32(eyesin) << 4), viewspreadrecip), fixmul27(eyecos, j));
    const int32_t zd = int32_t(u32(rowscalerecip) << 9);
    const int32_t ft = wmul(fdx, t), gt = wmul(fdy, t);
    int32_t slopez = wsub(fixmul10(1 - horizonrow, zd), fixmuladd17(ft, cy, wneg(gt), cx));
    const int32_t slopezstep = wneg(fixmuladd25(ft, cys, wneg(gt), cxs));

    if (flags & 0x40) {
        const int32_t a = fixmul14(fdx, lenrecip), b = fixmul14(fdy, lenrecip);
        const int32_t g = fastsqrt(uint32_t(f * f) + 16777216u);
        auto turn = [&](int32_t &x, int32_t &y) {
            const int32_t nx = fixmuladd16(x, a, y, b);
            y = fixmul12(fixmuladd16(wneg(y), a, x, b), g);
            x = nx;
        };
        turn(cxs, cys);
        turn(cx, cy);
        const int32_t ex = int32_t(u32(wsub(eyex, fx)) << 8), ey = int32_t(u32(wsub(eyey, fy)) << 8);
        su = fixmuladd16(ex, a, ey, b);
        sv = fixmul12(fixmuladd16(ey, a, wneg(ex), b), g);
    }
    if (flags & 0x04) {
        const int32_t nxs = wneg(cys), nys = wneg(cxs);
        cxs = nxs; cys = nys;
        const int32_t o = su; su = sv; sv = o;
        const int32_t nx = wneg(cy), ny = wneg(cx);
        cx = nx; cy = ny;
    }
    if (flags & 0x10) { su = wneg(su); cx = wneg(cx); cxs = wneg(cxs); }
    if (flags & 0x20) { sv = wneg(sv); cy = wneg(cy); cys = wneg(cys); }
    const int32_t e = wadd(fixmuladd9(ft, wsub(eyey, fy), wneg(gt), wsub(eyex, fx)), int32_t(u32(wsub(h, eyez)) << 8));
    cx = fixmul20(cx, e);
    cxs = fixmul28(cxs, e);
    cy = fixmul20(cy, wneg(e));
    cys = fixmul28(cys, wneg(e));
    const int32_t big = (flags & 0x08) ? 1 : 0;
    const int32_t xs = 8 + big - xbits, ys = 8 + big - ybits;
    su = shiftby(su, xs + 12); cx = shiftby(cx, xs); cxs = shiftby(cxs, xs);
    sv = shiftby(sv, ys + 12); cy = shiftby(cy, ys); cys = shiftby(cys, ys);
    su = wadd(su, int32_t(u32(which ? sec.floorpanx : sec.ceilpanx) << 24));
    sv = wadd(sv, int32_t(u32(which ? sec.floorpany : sec.ceilpany) << 24));

    drawparama = wneg(zd >> 13);
    surfmurk = sectormurk(sec, murkwall);
    surfmurk = fixmul16(fixmul19(surfmurk, e), rowscalerecip);
    slopesetup(xbits + 256 * ybits, texels, -rowoffset[1]);

    const int32_t k = fixmul16(slopezstep, rowscale);
    const int32_t restart = k < 1 ? (16380 - viewheight) << 15 : 131072;
    int32_t o = restart;
    const int32_t zrow = zd >> 16;
    int32_t zl = 0, zh = 0, up = 0, down = 0;
    bool started = false;
    // The row's depth numerator carries six bits more than a flat's row
    // distance; shifting them out with the product keeps a slope on the
    // flats' shading scale, so a level slope darkens like the floor beside
    // it. Far rows may pass the 32 bits: they take the darkest level.
    auto shaderow = [&](int32_t z) {
        return table + shadelevel(clamp32((int64_t(fastrecip(z)) * surfmurk) >> 18), surfshade) * 256;
    };
    for (int32_t x = x1; x <= x2; x++) {
        int32_t top, bottom;
        surfacerows(x, which, top, bottom);
        int32_t off = o >> 15;
        // The cache index of every row drawn must lie in the cache: when the
        // offset has run it out, the cache starts afresh at this column.
        const bool outside = top + off < 0 || bottom + off >= SLOPESHADESIZE;
        if (!started || (bottom >= top && outside)) {
            if (outside) {
                o = restart;
                off = o >> 15;
            }
            const int32_t d = top;
            zl = wadd(wadd(fixmul16(d, zd), slopez >> 6), zd < 1 ? wneg(zrow) : zrow);
            zh = wadd(zl, zrow);
            up = d + off;
            down = d + 1 + off;
            started = true;
        }
        if (bottom >= top) {
            for (; up >= top + off; up--, zl = wsub(zl, zrow)) slopeshade[up] = shaderow(zl);
            for (; down <= bottom + off; down++, zh = wadd(zh, zrow)) slopeshade[down] = shaderow(zh);
            slopeustep = cx >> 10;
            slopevstep = cy >> 10;
            drawparamc = wadd(fixmul16(bottom, zd), slopez >> 6);
            drawslopecolumn(viewbase + rowoffset[bottom] + x, fastrecip(drawparamc >> 3), &slopeshade[bottom + off],
                            bottom - top + 1, u32(su), u32(sv));
        }
        if ((x & 15) == 0) rendertimerhook();
        cx = wadd(cx, cxs);
        cy = wadd(cy, cys);
        slopez = wadd(slopez, slopezstep);
        o = wadd(o, k);
    }
}
