// Screen pictures: a tile mapped onto a rotated, scaled rectangle of the
// screen. The quadrilateral is clipped as a polygon, its edges give each
// column's first and last row, and each pixel takes the texel its screen
// position maps back to.
#include "screenpicture.h"

#include "fixed.h"
#include "inner.h"
#include "render.h"
#include "surface.h"
#include "tables.h"
#include "tiles.h"

namespace {

__extension__ typedef __int128 int128;

int16_t columntop[MAXSCREENCOLUMNS], columnbottom[MAXSCREENCOLUMNS];

struct Point {
    int64_t x, y;
};
// Four corners, and at most two more per clip pass.
constexpr int MAXPOINTS = 12;

struct Polygon {
    Point p[MAXPOINTS];
    int n = 0;
};

// Keeps the part of the polygon where the coordinate (0: x, 1: y) is at
// least lo (upper false) or at most hi (upper true).
Polygon clipside(const Polygon &in, int axis, int64_t edge, bool upper) {
    auto coord = [axis](const Point &q) { return axis ? q.y : q.x; };
    auto inside = [&](const Point &q) { return upper ? coord(q) <= edge : coord(q) >= edge; };
    Polygon out;
    for (int k = 0; k < in.n; k++) {
        const Point &a = in.p[k], &b = in.p[(k + 1) % in.n];
        if (inside(a) && out.n < MAXPOINTS) out.p[out.n++] = a;
        if (inside(a) != inside(b) && out.n < MAXPOINTS) {
            const int64_t ca = coord(a), cb = coord(b);
            const int64_t oa = axis ? a.x : a.y, ob = axis ? b.x : b.y;
            const int64_t other = oa + int64_t(int128(ob - oa) * (edge - ca) / (cb - ca));
            out.p[out.n++] = axis ? Point{other, edge} : Point{edge, other};
        }
    }
    return out;
}

// One edge's rows into the column table it bounds: edges running right are
// the picture's top, edges running left its bottom.
void rasteriseedge(const Point &a, const Point &b, int32_t firstcol, int32_t endcol) {
    const int32_t xa = int32_t(a.x), ya = int32_t(a.y), xb = int32_t(b.x), yb = int32_t(b.y);
    const int32_t ca = xa >> 16, cb = xb >> 16;
    if (ca == cb) return;
    const int32_t slope = fixdiv16(wsub(yb, ya), wsub(xb, xa));
    int16_t *table = cb > ca ? columntop : columnbottom;
    int32_t from = cb > ca ? ca : cb, to = cb > ca ? cb : ca;
    const Point &start = cb > ca ? a : b;
    int32_t y = wadd(int32_t(start.y), fixmul16(wsub(wadd(from << 16, 65535), int32_t(start.x)), slope));
    // The columns outside the drawn range stay untouched.
    if (from < firstcol) {
        y = wadd(y, wmul(firstcol - from, slope));
        from = firstcol;
    }
    if (to > endcol) to = endcol;
    if (to > from) filllerp16(table + from, to - from, y, slope);
}

struct Mapping {
    int32_t ustep, vstep;        // per column to the right (Q, P)
    int32_t urowstep, vrowstep;  // per row down (A, B)
    int32_t ustart, vstart;      // at the first column, row 0
};

const uint8_t *pictureshaderow(uint8_t remap, int8_t shade) {
    const uint8_t *table = shadetable(remap);
    if (!table) return nullptr;
    int32_t level = shade < 0 ? 0 : shade;
    if (level > shadecount - 1) level = shadecount - 1;
    return table + 256 * level;
}

// Upright and at most 256 rows: v is held in the top byte so the column
// loops take the row modulo 256 (and modulo the height beyond it).
void drawuprightcolumns(const Mapping &m, int32_t x0, int32_t x1, const uint8_t *pixels, int32_t w,
                        int32_t h, const uint8_t *shaderow, bool opaque) {
    if (opaque) columnshift(24);
    else maskedcolumnshift(24);
    columnheight(h);
    const int32_t vstep = wmul(m.vrowstep, 256);
    for (int32_t x = x0; x < x1; x++) {
        const int32_t top = columntop[x], bottom = columnbottom[x];
        if (top >= bottom) continue;
        const int32_t u = wadd(m.ustart, wadd(wmul(x - x0 + 1, m.ustep), wmul(top, m.urowstep)));
        const int32_t v = wadd(m.vstart, wadd(wmul(x - x0 + 1, m.vstep), wmul(top, m.vrowstep)));
        int32_t col = u >> 16;
        col = col < 0 ? 0 : col >= w ? w - 1 : col;
        uint8_t *dest = drawbase + rowoffset[top] + x;
        if (opaque) drawcolumn(vstep, shaderow, bottom - top - 1, wmul(v, 256), pixels + intptr_t(col) * h, dest);
        else drawmaskedcolumn(vstep, shaderow, bottom - top - 1, wmul(v, 256), pixels + intptr_t(col) * h, dest);
        if (((x - x0) & 31) == 31) rendertimerhook();
    }
}

// Any angle, any height, translucent or not: every pixel maps its own
// texel, held inside the tile where rounding at the edges would leave it.
void drawmappedcolumns(const Mapping &m, int32_t x0, int32_t x1, const uint8_t *pixels, int32_t w,
                       int32_t h, const uint8_t *shaderow, bool opaque, bool translucent) {
    for (int32_t x = x0; x < x1; x++) {
        const int32_t top = columntop[x], bottom = columnbottom[x];
        if (top >= bottom) continue;
        uint32_t u = uint32_t(wadd(m.ustart, wadd(wmul(x - x0 + 1, m.ustep), wmul(top, m.urowstep))));
        uint32_t v = uint32_t(wadd(m.vstart, wadd(wmul(x - x0 + 1, m.vstep), wmul(top, m.vrowstep))));
        uint8_t *dest = drawbase + rowoffset[top] + x;
        for (int32_t y = top; y < bottom; y++, dest += drawpitch, u += uint32_t(m.urowstep), v += uint32_t(m.vrowstep)) {
            int32_t col = int32_t(u) >> 16, row = int32_t(v) >> 16;
            col = col < 0 ? 0 : col >= w ? w - 1 : col;
            row = row < 0 ? 0 : row >= h ? h - 1 : row;
            const uint8_t texel = pixels[intptr_t(col) * h + row];
            if (texel == 255 && !opaque) continue;
            *dest = translucent ? blendpixel(shaderow[texel], *dest) : shaderow[texel];
        }
        if (translucent || ((x - x0) & 31) == 31) rendertimerhook();
    }
}

}  // namespace

void drawscreenpicture(int32_t sx, int32_t sy, int32_t scale, int16_t angle, int16_t tile, int8_t shade,
                       uint8_t remap, uint8_t flags, int32_t cx1, int32_t cy1, int32_t cx2, int32_t cy2) {
    if (cx2 < cx1 || cy2 < cy1 || scale <= 16) return;
    if (tile < 0 || tile >= TILELIMIT) return;
    const int32_t t = animatedtile(tile);
    const int32_t w = tilewidth[t], h = tileheight[t];
    if (w <= 0 || h <= 0 || screenwidth <= 0 || screenheight <= 0) return;

    const bool virtualscreen = flags & PICVIRTUAL, unclipped = flags & PICUNCLIPPED;
    const bool flipy = flags & PICFLIPY;

    // The origin: the top-left corner, or the centre moved by the tile's offsets.
    int32_t ox = 0, oy = 0;
    if (!(flags & PICTOPLEFT)) {
        ox = int8_t(tileanim[t] >> 8) + (w >> 1);
        oy = int8_t(tileanim[t] >> 16) + (h >> 1);
    }
    if (flipy) oy = h - oy;

    // A view wider than 4:3 (a square-pixel mode: viewspread above 1) sees
    // further to the sides, not larger: the virtual screen stays on its
    // centred 4:3 part, drawn there as a 4:3 screen of that width would.
    const bool widened = virtualscreen && viewspread > 65536;
    if (virtualscreen) {
        int32_t f;
        if (!unclipped) {
            const int32_t across = widened ? muldiv(viewwidth, 65536, viewspread) : viewwidth;
            f = widened ? muldiv(across, pixelaspect, 320) : rowscale;
            sx = wadd(int32_t(uint32_t(cx1 + cx2 + 2) << 15), muldiv(wsub(sx, 160 * 65536), across, 320));
            sy = wadd(int32_t(uint32_t(cy1 + cy2 + 2) << 15), fixmul16(wsub(sy, 100 * 65536), f));
        } else {
            const int32_t across = widened ? muldiv(screenwidth, 65536, viewspread) : screenwidth;
            f = muldiv(across, pixelaspect, 320);
            sx = wadd(int32_t(uint32_t(screenwidth) << 15) + 32768, muldiv(wsub(sx, 160 * 65536), across, 320));
            sy = wadd(int32_t(uint32_t(screenheight) << 15) + 32768, fixmul16(wsub(sy, 100 * 65536), f));
        }
        scale = fixmul16(scale, f);
        if (scale <= 16) return;
    }

    const int32_t co = sinetable[(angle + 512) & 2047], si = sinetable[angle & 2047];
    const int64_t xv = fixmul14(co, scale), yv = fixmul14(si, scale);
    const bool spread = virtualscreen || !unclipped;
    const int64_t xvs = spread && !widened ? fixmul16(int32_t(xv), viewspread) : xv;
    const int64_t yvs = spread && !widened ? fixmul16(int32_t(yv), viewspread) : yv;

    // Corner 1 is texel (0, 0), corner 2 the end of the first row, corner 4
    // the end of the first column. Wide arithmetic: a large scale may put
    // corners far outside the screen.
    Polygon quad;
    quad.n = 4;
    quad.p[0] = {int64_t(sx) - (xvs * ox - yvs * oy), int64_t(sy) - (yv * ox + xv * oy)};
    quad.p[1] = {quad.p[0].x + xvs * w, quad.p[0].y + yv * w};
    quad.p[3] = {quad.p[0].x - yvs * h, quad.p[0].y + xv * h};
    quad.p[2] = {quad.p[1].x + quad.p[3].x - quad.p[0].x, quad.p[1].y + quad.p[3].y - quad.p[0].y};
    const Point corner1 = quad.p[0];

    // The caller's rectangle, held to the frame (and to the view's columns).
    if (cx1 < 0) cx1 = 0;
    if (cy1 < 0) cy1 = 0;
    if (cx2 > screenwidth - 1) cx2 = screenwidth - 1;
    if (cy2 > screenheight - 1) cy2 = screenheight - 1;
    if (!unclipped) {
        if (cx1 < viewleft) cx1 = viewleft;
        if (cx2 > viewright) cx2 = viewright;
    }
    if (cx2 < cx1 || cy2 < cy1) return;

    bool above = true, below = true, left = true, right = true;
    for (int k = 0; k < 4; k++) {
        above = above && quad.p[k].y < int64_t(cy1) * 65536;
        below = below && quad.p[k].y > int64_t(cy2) * 65536;
        left = left && quad.p[k].x < int64_t(cx1) * 65536;
        right = right && quad.p[k].x > int64_t(cx2) * 65536;
    }
    if (above || below || left || right) return;

    Polygon clipped = clipside(quad, 0, int64_t(cx1) * 65536, false);
    clipped = clipside(clipped, 0, int64_t(cx2 + 1) * 65536, true);
    clipped = clipside(clipped, 1, int64_t(cy1) * 65536, false);
    clipped = clipside(clipped, 1, int64_t(cy2 + 1) * 65536, true);
    if (clipped.n < 3) return;

    int64_t minx = clipped.p[0].x, maxx = clipped.p[0].x;
    for (int k = 1; k < clipped.n; k++) {
        if (clipped.p[k].x < minx) minx = clipped.p[k].x;
        if (clipped.p[k].x > maxx) maxx = clipped.p[k].x;
    }
    const int32_t x0 = int32_t(minx >> 16);
    const int32_t x1 = int32_t(maxx >> 16) > cx2 + 1 ? cx2 + 1 : int32_t(maxx >> 16);
    if (x1 <= x0) return;
    for (int32_t x = x0; x < x1; x++) columntop[x] = int16_t(cy2 + 1), columnbottom[x] = int16_t(cy1);
    for (int k = 0; k < clipped.n; k++) rasteriseedge(clipped.p[k], clipped.p[(k + 1) % clipped.n], x0, x1);
    for (int32_t x = x0; x < x1; x++) {
        int32_t top = columntop[x], bottom = columnbottom[x];
        const int32_t lo = unclipped ? cy1 : (windowtop[x] > cy1 ? windowtop[x] : cy1);
        const int32_t hi = unclipped ? cy2 + 1 : (windowbottom[x] < cy2 + 1 ? windowbottom[x] : cy2 + 1);
        columntop[x] = int16_t(top < lo ? lo : top);
        columnbottom[x] = int16_t(bottom > hi ? hi : bottom);
    }

    if (!tilepixels[t]) fetchtile(t);
    marktiledrawn(t);
    const uint8_t *pixels = tilepixels[t];
    const uint8_t *shaderow = pictureshaderow(remap, shade);
    if (!pixels || !shaderow) return;

    const int32_t inverse = fixdiv32(1, scale);
    const int32_t a = fixmul14(si, inverse), b = fixmul14(co, inverse);
    Mapping m;
    m.urowstep = a;
    m.vrowstep = b;
    m.vstep = spread ? fixmul16(wneg(a), pixelaspect) : wneg(a);
    m.ustep = spread ? fixmul16(b, pixelaspect) : b;
    // Both start positions wrap at 32 bits like every later step: the
    // pixels inside the picture come out exact whatever the corner's size.
    const int64_t dx = (int64_t(x0) << 16) - 1 - corner1.x, dy = 65535 - corner1.y;
    m.ustart = int32_t(uint32_t(uint64_t((int128(dx) * m.ustep + int128(dy) * m.urowstep) >> 16)));
    m.vstart = int32_t(uint32_t(uint64_t((int128(dx) * m.vstep + int128(dy) * m.vrowstep) >> 16)));
    if (flipy) {
        m.vrowstep = wneg(m.vrowstep);
        m.vstep = wneg(m.vstep);
        m.vstart = wsub(wsub(int32_t(uint32_t(h) << 16), 1), m.vstart);
    }

    const bool opaque = flags & PICOPAQUE, translucent = flags & PICTRANSLUCENT;
    beginframe();
    if (drawbase) {
        const int32_t keptorder = blendorder();
        if (translucent) {
            if (flags & PICSOURCEBLEND) blendsourcerow();
            else blenddestrow();
        }
        if (!translucent && (angle & 1023) == 0 && h <= 256) drawuprightcolumns(m, x0, x1, pixels, w, h, shaderow, opaque);
        else drawmappedcolumns(m, x0, x1, pixels, w, h, shaderow, opaque, translucent);
        // The 3D view keeps its own order between frames.
        if (keptorder) blendsourcerow();
        else blenddestrow();
    }
    endframe();
}
