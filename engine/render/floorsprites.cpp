// Floor-aligned sprites: a tile lying flat at the sprite's height, turned
// by its heading, clipped to the view as a polygon, cut by nearer walls and
// filled row by row with perspective-correct texture steps.
#include <cstring>
#include <vector>

#include "fixed.h"
#include "inner.h"
#include "masked.h"
#include "surface.h"
#include "tables.h"
#include "tiles.h"

namespace {

__extension__ typedef __int128 int128;

// The rows' texture terms of the sprite being drawn.
int32_t rowux, rowuy, rowvx, rowvy, rowupan, rowvpan;
const uint8_t *rowtexture, *rowshades;
int32_t spanstart[MAXSCREENROWS];

// A tile whose sides are not both powers of two is drawn from a copy whose
// columns and rows are padded with see-through texels to the next power of
// two: the span loops address a 2^xbits by 2^ybits texture and would
// otherwise read the wrong texels, or past the tile when u or v wraps.
std::vector<uint8_t> paddedtexture;
constexpr size_t PADDEDLIMIT = size_t(1) << 24;

struct Vertex {
    int64_t lateral, depth, z;
};

struct Polygon {
    Vertex v[8];
    int n = 0;
};

// Keeps the part of the polygon where value(vertex) passes keep.
template <class Value, class Keep>
bool clipplane(Polygon &p, Value value, Keep keep) {
    Polygon out;
    for (int i = 0; i < p.n; i++) {
        const Vertex &a = p.v[i], &b = p.v[(i + 1) % p.n];
        const int64_t va = value(a), vb = value(b);
        if (keep(va) && out.n < 8) out.v[out.n++] = a;
        if (keep(va) != keep(vb) && out.n < 8) {
            const int128 t = (int128(va) << 30) / (int128(va) - vb);
            auto at = [&](int64_t from, int64_t to) { return from + int64_t((t * (to - from)) >> 30); };
            out.v[out.n++] = {at(a.lateral, b.lateral), at(a.depth, b.depth), at(a.z, b.z)};
        }
    }
    p = out;
    return p.n > 2;
}

// a * b / d (d > 0), truncated to 64 bits. The clipped vertices keep their
// 32-bit range, so the product fits 64 bits and the quick division serves;
// the 128-bit one stays behind it for any product that would not.
inline int64_t project(int64_t a, int64_t b, int64_t d) {
    int64_t p;
    if (!__builtin_mul_overflow(a, b, &p)) return p / d;
    return int64_t(int128(a) * b / d);
}

inline int64_t hold(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }
inline int32_t ceilingcolumn(int64_t x) { return int32_t((x + 65535) >> 16); }

// Fills target over the columns an edge from a to b spans, left to right.
void edgerows(int16_t *target, int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    const int32_t c1 = ceilingcolumn(ax), c2 = ceilingcolumn(bx);
    if (c1 >= c2) return;
    const int32_t slope = fixdiv16(clamp32(by - ay), clamp32(bx - ax));
    const int32_t start = clamp32(ay + fixmul16(clamp32(int64_t(c1) * 65536 - ax), slope));
    filllerp16(target + c1, c2 - c1, start, slope);
}

// Holds masktop and maskbottom over columns x1 .. x2 - 1 to the view
// window, eight columns at a time (16-bit differences wrap alike).
void windowcolumns(int32_t x1, int32_t x2) {
    typedef int16_t Rows __attribute__((vector_size(16)));
    const int16_t top = int16_t(viewtop);
    int32_t x = x1;
    for (; x2 - x >= 8; x += 8) {
        Rows t, b, wt, wb;
        std::memcpy(&t, masktop + x, 16);
        std::memcpy(&b, maskbottom + x, 16);
        std::memcpy(&wt, windowtop + viewleft + x, 16);
        std::memcpy(&wb, windowbottom + viewleft + x, 16);
        wt -= top;
        wb -= top;
        t = t < wt ? wt : t;
        b = b > wb ? wb : b;
        std::memcpy(masktop + x, &t, 16);
        std::memcpy(maskbottom + x, &b, 16);
    }
    for (; x < x2; x++) {
        const int16_t wt = int16_t(windowtop[viewleft + x] - top), wb = int16_t(windowbottom[viewleft + x] - top);
        if (masktop[x] < wt) masktop[x] = wt;
        if (maskbottom[x] > wb) maskbottom[x] = wb;
    }
}

bool validsector(int s) { return s >= 0 && s < sectorcount; }

// Cuts the sprite by every wall whose line lies between it and the eye.
bool occludefloorsprite(const Sprite &p, int32_t h, int32_t x1, int32_t x2) {
    for (int r = occludercount - 1; r >= 0; r--) {
        if (occluderwall[r] < 0 || occluderwall[r] >= MAXSCANWALLS) continue;
        const ViewWall &o = scanwalls[occluderwall[r]];
        if (o.leftcol > x2 || o.rightcol < x1 || !(h > o.leftdepth || h > o.rightdepth)) continue;
        if (o.wall < 0 || o.wall >= wallcount) continue;
        const Wall &w = walls[o.wall];
        const Wall &w2 = walls[w.loopnext >= 0 && w.loopnext < wallcount ? w.loopnext : o.wall];
        int64_t side = (int64_t(w2.startx) - w.startx) * (int64_t(p.worldy) - w.starty) -
                       (int64_t(p.worldx) - w.startx) * (int64_t(w2.starty) - w.starty);
        if (h > o.leftdepth && h > o.rightdepth) side = -1;
        if (!(side < 0 || (side == 0 && w.othersector == p.sector))) continue;
        const int32_t a = o.leftcol > x1 ? o.leftcol : x1, b = o.rightcol < x2 ? o.rightcol : x2;
        if (!applyoccluder(r, a, b, x1, x2)) return false;
    }
    return true;
}

// The texture the span loops read and its size logs: the tile itself when
// both sides are powers of two, else the padded copy.
const uint8_t *floortexture(int32_t tile, int32_t &xbits, int32_t &ybits, bool &wpad, bool &hpad) {
    const int32_t w = tilewidth[tile], h = tileheight[tile];
    xbits = tilesizelog[tile] & 15;
    ybits = (tilesizelog[tile] >> 4) & 15;
    wpad = (int32_t(1) << xbits) != w;
    hpad = (int32_t(1) << ybits) != h;
    if (!wpad && !hpad) return tilepixels[tile];
    const int32_t pw = int32_t(1) << (xbits + wpad), ph = int32_t(1) << (ybits + hpad);
    if (pw < w || ph < h || size_t(pw) * size_t(ph) > PADDEDLIMIT) return nullptr;
    paddedtexture.assign(size_t(pw) * size_t(ph), 255);
    for (int32_t x = 0; x < w; x++)
        copybytes(tilepixels[tile] + size_t(x) * size_t(h), paddedtexture.data() + size_t(x) * size_t(ph), h);
    xbits += wpad;
    ybits += hpad;
    return paddedtexture.data();
}

} // namespace

bool drawfloorsprite(const Sprite &p, int32_t tile, int32_t h, int32_t xoff, int32_t yoff) {
    const bool xflip = p.flags & SPRITEXFLIP, yflip = p.flags & SPRITEYFLIP;
    if ((p.flags & SPRITEONESIDED) && yflip != (p.worldz < eyez)) return false;
    const int32_t W = tilewidth[tile], H = tileheight[tile];
    const int32_t sx = p.stretchx, sy = p.stretchy;
    const int32_t dx = wsub(p.worldx, eyex), dy = wsub(p.worldy, eyey);
    int32_t depth[4], lateral[4];
    depth[0] = fixmuladd10(eyecos, dx, eyesin, dy);
    lateral[0] = fixmuladd10(eyecos, dy, wneg(eyesin), dx);
    const int32_t d = (p.heading - eyeangle) & 2047;
    const int32_t sn = sinetable[d], cs = sinetable[(d + 512) & 2047];
    const int32_t bx = ((xflip ? -xoff : xoff) + (W >> 1)) * sx;
    const int32_t by = ((yflip ? -yoff : yoff) + (H >> 1)) * sy;
    depth[0] = wadd(depth[0], fixmuladd12(sn, bx, cs, by));
    lateral[0] = wadd(lateral[0], fixmuladd12(sn, by, wneg(cs), bx));
    depth[1] = wsub(depth[0], fixmul12(sn, W * sx));
    lateral[1] = wadd(lateral[0], fixmul12(cs, W * sx));
    const int32_t ey = fixmul12(cs, H * sy), ex = fixmul12(sn, H * sy);
    depth[2] = wsub(depth[1], ey);
    lateral[2] = wsub(lateral[1], ex);
    depth[3] = wsub(depth[0], ey);
    lateral[3] = wsub(lateral[0], ex);
    const int32_t zrel = muldiv(wsub(p.worldz, eyez), pixelaspect, 81920);
    if (zrel == 0) return false;

    const int w = xflip ? 1 : 0;
    auto gradient = [](int32_t dd, int32_t ll, int32_t &gd, int32_t &gl) {
        const int32_t a = fixmuladd8(dd, dd, ll, ll);
        if (!((absval(dd) >> 13) < a && (absval(ll) >> 13) < a)) return false;
        gd = fixdiv18(dd, a);
        gl = fixdiv18(ll, a);
        return true;
    };
    int32_t ux, uy, vx, vy;
    if (!gradient(wsub(depth[1 - w], depth[w]), wsub(lateral[1 - w], lateral[w]), ux, uy)) return false;
    if (!gradient(wsub(depth[3 - w], depth[w]), wsub(lateral[3 - w], lateral[w]), vx, vy)) return false;
    // The texture origin at full width: a sprite far to the side carries
    // its distance past 32 bits once shifted.
    const int64_t panlateral = int64_t(lateral[w]) << 12, pandepth = int64_t(depth[w]) << 12;

    Polygon poly;
    poly.n = 4;
    for (int i = 0; i < 4; i++) poly.v[i] = {lateral[i], fixmul16(depth[i], viewspread), zrel};
    if (zrel < 0) swapvalues(&poly.v[1], &poly.v[3]);
    const int64_t hw = viewhalfwidth, hr = horizonrow, vh = viewheight;
    if (!clipplane(poly, [](const Vertex &v) { return v.lateral + v.depth; }, [](int64_t a) { return a >= 0; }) ||
        !clipplane(poly, [](const Vertex &v) { return v.lateral - v.depth; }, [](int64_t a) { return a < 1; }) ||
        !clipplane(poly, [&](const Vertex &v) { return v.z * hw + v.depth * hr; }, [](int64_t a) { return a >= 0; }) ||
        !clipplane(poly, [&](const Vertex &v) { return v.z * hw + (hr - vh) * v.depth; },
                   [](int64_t a) { return a <= 0; }))
        return false;

    int64_t px[8], py[8];
    int left = 0, right = 0;
    for (int i = 0; i < poly.n; i++) {
        // The clipping leaves a vertex at depth 0 only at the eye itself.
        const int64_t dep = poly.v[i].depth > 0 ? poly.v[i].depth : 1;
        px[i] = hold(project(poly.v[i].lateral, int64_t(viewwidth) << 15, dep) + int64_t(viewwidth) * 32768, 0,
                     int64_t(viewwidth) << 16);
        py[i] = hold(project(poly.v[i].z, int64_t(viewwidth) << 15, dep) + (int64_t(horizonrow) << 16), 0,
                     int64_t(viewheight) << 16);
        if (px[i] < px[left]) left = i;
        if (px[i] > px[right]) right = i;
    }
    const int32_t x1 = ceilingcolumn(px[left]), x2 = ceilingcolumn(px[right]);
    if (x1 >= x2) return false;
    for (int i = left; i != right; i = (i + 1) % poly.n) {
        const int j = (i + 1) % poly.n;
        edgerows(masktop, px[i], py[i], px[j], py[j]);
    }
    for (int i = right; i != left; i = (i + 1) % poly.n) {
        const int j = (i + 1) % poly.n;
        edgerows(maskbottom, px[j], py[j], px[i], py[i]);
    }
    // Columns x1 .. x2 - 1 are filled; x2 itself may lie past the view.
    windowcolumns(x1, x2);
    if (!occludefloorsprite(p, h, x1, x2 - 1)) return false;

    surfflags = p.flags;
    surftile = int16_t(tile);
    marktiledrawn(tile);
    if (!tilepixels[tile]) fetchtile(tile);
    rowshades = tilepixels[tile] ? shadetable(curremapnum) : nullptr;
    if (!rowshades) return false;
    int32_t xbits, ybits;
    bool wpad, hpad;
    rowtexture = floortexture(tile, xbits, ybits, wpad, hpad);
    if (!rowtexture) return false;
    const int32_t murk = fixmul16(murksprite, viewspread);
    surfmurk = validsector(p.sector) ? sectormurk(sectors[p.sector], murk) : murk;
    if (wpad) {
        ux = fixmulvar(ux, W, xbits);
        uy = fixmulvar(uy, W, xbits);
    }
    if (hpad) {
        vx = fixmulvar(vx, H, ybits);
        vy = fixmulvar(vy, H, ybits);
    }
    rowupan = int32_t(0u - uint32_t(int64_t((int128(ux) * pandepth + int128(uy) * panlateral) >> 6)));
    rowvpan = int32_t(0u - uint32_t(int64_t((int128(vx) * pandepth + int128(vy) * panlateral) >> 6)));
    surfpanx = rowupan;
    surfpany = rowvpan;
    rowuy = fixmul16(uy, viewspread);
    rowvy = fixmul16(vy, viewspread);
    wallvorigin = clamp32(int64_t((int128(zrel) * 4096 * viewspreadrecip) >> 16));
    rowux = wmul(wsub(ux, rowuy), viewhalfwidth);
    rowvx = wmul(wsub(vx, rowvy), viewhalfwidth);
    if (p.flags & SPRITETRANSLUCENT) blendspansetup(xbits, ybits);
    else maskedspansetup(xbits, ybits);
    drawfloorspritespans(x1, x2 - 1);
    return true;
}

void drawfloorspritespans(int32_t x1, int32_t x2) {
    if (x1 < 0) x1 = 0;
    if (x2 > viewwidth - 1) x2 = viewwidth - 1;
    columnstospans(
        x1, x2, spanstart,
        [](int32_t x, int32_t &t, int32_t &b) {
            t = masktop[x] < 0 ? 0 : masktop[x];
            b = maskbottom[x] - 1 > viewheight - 1 ? viewheight - 1 : maskbottom[x] - 1;
        },
        drawfloorspriterow);
    rendertimerhook();
}

void drawfloorspriterow(int32_t xr, int32_t y) {
    if (y < 0 || y >= viewheight || xr > viewwidth - 1) return;
    const int32_t xl = spanstart[y];
    if (xr < xl || xl < 0) return;
    const int32_t r = fixmul20(wallvorigin, rowdepth[rowtablecentre + y - horizonrow]);
    const uint32_t u = uint32_t(fixmul14(wadd(wmul(xl, rowuy), rowux), r)) + uint32_t(rowupan);
    const uint32_t v = uint32_t(fixmul14(wadd(wmul(xl, rowvy), rowvx), r)) + uint32_t(rowvpan);
    drawparama = fixmul14(rowuy, r);
    drawparamb = fixmul14(rowvy, r);
    drawshaderow = rowshades + shadelevel(fixmul28(absval(r), surfmurk), surfshade) * 256;
    if (surfflags & SPRITETRANSLUCENT)
        drawblendspan(rowtexture, u, (xr - xl) << 16, 0, v, viewbase + rowoffset[y] + xl);
    else
        drawmaskedspan(rowtexture, u, (xr - xl) << 16, 0, v, viewbase + rowoffset[y] + xl);
}
