// See-through walls: a portal's masked middle texture between the nearer
// of the two sectors' ceilings and floors, cut by nearer walls, drawn with
// holes (index 255) or translucently. Sprites reuse the column loops here.
#include <cstring>

#include "columngroups.h"
#include "fixed.h"
#include "inner.h"
#include "masked.h"
#include "surface.h"
#include "tables.h"
#include "tiles.h"

namespace {

bool validsector(int s) { return s >= 0 && s < sectorcount; }

inline bool windowempty(int32_t x) { return windowbottom[viewleft + x] < windowtop[viewleft + x]; }

// The texture column of a surface column: wrapped into the tile whatever
// the pan or the sprite arithmetic left it at.
inline int32_t texturecolumn(int32_t u, int32_t w) {
    if (uint32_t(u) < uint32_t(w)) return u;  // w > 0
    if ((w & (w - 1)) == 0) return u & (w - 1);
    return ((u % w) + w) % w;
}

typedef int16_t Rows8 __attribute__((vector_size(16)));
typedef uint16_t Words8 __attribute__((vector_size(16)));

// The rows y1 .. y2 - 1 that view column x shows, rowfirst[x] .. rowend[x]
// - 1: between the limits and inside the view window and the view.
int16_t rowfirst[MAXSCREENCOLUMNS], rowend[MAXSCREENCOLUMNS];

// Fills rowfirst and rowend over x1 .. x2 from the limits upper and lower,
// eight columns at a time (the window rows relative to the view fit 16
// bits, as the view tables keep them).
void limitrows(int32_t x1, int32_t x2, const int16_t *upper, const int16_t *lower) {
    const int16_t *wt = windowtop + viewleft, *wb = windowbottom + viewleft;
    const int16_t origin = int16_t(viewtop), height = int16_t(viewheight);
    auto one = [&](int32_t x) {
        int16_t y1 = int16_t(wt[x] - origin), y2 = int16_t(wb[x] - origin);
        if (upper[x] > y1) y1 = upper[x];
        if (lower[x] < y2) y2 = lower[x];
        rowfirst[x] = y1 < 0 ? int16_t(0) : y1;
        rowend[x] = y2 > height ? height : y2;
    };
    const Words8 origins = Words8{} + uint16_t(origin);
    const Rows8 heights = Rows8{} + height, zero = Rows8{};
    int32_t x = x1;
    for (; x + 7 <= x2; x += 8) {
        Words8 wtop, wbottom;
        Rows8 u, l;
        std::memcpy(&wtop, wt + x, sizeof wtop);
        std::memcpy(&wbottom, wb + x, sizeof wbottom);
        std::memcpy(&u, upper + x, sizeof u);
        std::memcpy(&l, lower + x, sizeof l);
        Rows8 t = Rows8(wtop - origins), b = Rows8(wbottom - origins);
        t = u > t ? u : t;
        b = l < b ? l : b;
        t = t < zero ? zero : t;
        b = b > heights ? heights : b;
        std::memcpy(rowfirst + x, &t, sizeof t);
        std::memcpy(rowend + x, &b, sizeof b);
    }
    for (; x <= x2; x++) one(x);
}

// What the columns of the current surface share, read once per wall or
// sprite (the column loops in between may change any global as far as the
// compiler knows). A column's shade row and step follow from its depth
// alone: atdepth sets them for each column, or once for a picture whose
// columns all lie at one depth (a face-on sprite).
struct SurfaceColumns {
    const uint8_t *pixels, *table;
    int32_t w, h, murk, dark, panx, vscale, vorigin, horizon;
    const uint8_t *shade;
    int32_t vstep;

    SurfaceColumns(const uint8_t *texels, const uint8_t *shades, int32_t width, int32_t tall)
        : pixels(texels), table(shades), w(width), h(tall), murk(surfmurk), dark(surfshade), panx(surfpanx),
          vscale(wallvscale), vorigin(wallvorigin), horizon(horizonrow) {}
    void atdepth(int32_t d) {
        shade = table + shadelevel(fixmul16(d, murk), dark) * 256;
        vstep = wmul(d, vscale);
    }
    const uint8_t *column(int32_t u) const { return pixels + size_t(texturecolumn(wadd(u, panx), w)) * size_t(h); }
    // The position of the first row, y1, at the current depth.
    int32_t vfrom(int32_t y1) const { return wadd(vorigin, wmul(vstep, y1 - horizon + 1)); }
};

// Keeps only the rows of the opening that a nearer wall leaves visible;
// false when a solid wall hides all of it.
bool occludewall(int entry) {
    const ViewWall &e = scanwalls[entry];
    for (int r = occludercount - 1; r >= 0; r--) {
        const int f = occluderwall[r];
        if (f < 0 || f >= MAXSCANWALLS) continue;
        const ViewWall &o = scanwalls[f];
        if (o.leftcol > e.rightcol || o.rightcol < e.leftcol || wallorder(f, entry) != 0) continue;
        const int32_t x1 = o.leftcol > e.leftcol ? o.leftcol : e.leftcol;
        const int32_t x2 = o.rightcol < e.rightcol ? o.rightcol : e.rightcol;
        if (!applyoccluder(r, x1, x2, e.leftcol, e.rightcol)) return false;
    }
    return true;
}

} // namespace

void drawmaskedwall(int index) {
    if (index < 0 || index >= MAXMASKEDWALLS) return;
    const int entry = maskedwalls[index];
    if (entry < 0 || entry >= MAXSCANWALLS) return;
    const ViewWall &e = scanwalls[entry];
    const int wi = e.wall, s = e.sector;
    if (wi < 0 || wi >= wallcount || !validsector(s)) return;
    const Wall &w = walls[wi];
    const int n = w.othersector;
    if (!validsector(n) || e.leftcol < 0 || e.rightcol >= viewwidth || e.leftcol > e.rightcol) return;
    const int32_t x1 = e.leftcol, x2 = e.rightcol;
    sectorwallline(masktop, entry, s, 0);
    sectorwallline(ceilline, entry, n, 0);
    for (int32_t x = x1; x <= x2; x++)
        if (ceilline[x] > masktop[x]) masktop[x] = ceilline[x];
    sectorwallline(maskbottom, entry, s, 1);
    sectorwallline(floorline, entry, n, 1);
    for (int32_t x = x1; x <= x2; x++)
        if (floorline[x] < maskbottom[x]) maskbottom[x] = floorline[x];
    wallcolumns(entry, wi);

    surfflags = w.flags;
    surftile = int16_t(animatedtile(w.masktile));
    surfpanx = w.panx;
    surfpany = w.pany;
    surfshade = w.dark;
    surfmurk = sectormurk(sectors[s], murkwall);
    curremapnum = w.remap;
    wallshift = columnrowshift(surftile);
    wallvscale = shiftby(w.stretchy, wallshift - 19);
    const Sector &near = sectors[s], &far = sectors[n];
    int32_t reference = near.ceilheight > far.ceilheight ? near.ceilheight : far.ceilheight;
    if (w.flags & 0x04) reference = near.floorheight < far.floorheight ? near.floorheight : far.floorheight;
    wallvorigin = wadd(int32_t(uint32_t(wmul(wsub(eyez, reference), wallvscale)) << 8),
                       int32_t(uint32_t(surfpany) << 24));
    if (w.flags & 0x100) {
        wallvscale = wneg(wallvscale);
        wallvorigin = wneg(wallvorigin);
    }
    if (!occludewall(entry)) return;
    if (!(w.flags & 0x80)) {
        drawmaskedwallcolumns(x1, x2, masktop, maskbottom, coldepth, colu);
        return;
    }
    if (w.flags & 0x200) blendsourcerow();
    else blenddestrow();
    drawblendwallcolumns(x1, x2);
}

namespace {

// The masked columns, each at its own depth depths[x], or with OneDepth
// all at depths[0].
template <bool OneDepth>
void maskedcolumns(int32_t x1, int32_t x2, const int16_t *toprows, const int16_t *bottomrows, const int32_t *depths,
                   const int32_t *ucols) {
    if (x1 < 0) x1 = 0;
    if (x2 > viewwidth - 1) x2 = viewwidth - 1;
    if (x1 > x2) return;
    const int32_t t = surftile >= 0 && surftile < TILELIMIT ? surftile : 0;
    marktiledrawn(t);
    const int32_t w = tilewidth[t], h = tileheight[t];
    if (w <= 0 || h <= 0) return;
    if (toprows[x1] > viewheight && toprows[x2] > viewheight) return;
    if (bottomrows[x1] < 0 && bottomrows[x2] < 0) return;
    if (!tilepixels[t]) fetchtile(t);
    const uint8_t *pixels = tilepixels[t];
    const uint8_t *table = shadetable(curremapnum);
    if (!pixels || !table) return;
    maskedcolumnshift(wallshift);
    columnheight(h);

    SurfaceColumns s(pixels, table, w, h);
    if (OneDepth) s.atdepth(depths[0]);
    auto job = [&s, depths, ucols](int32_t x, ColumnJob &j) {
        j.y1 = rowfirst[x];
        j.y2 = rowend[x];
        if (j.y2 <= j.y1) return false;
        if (!OneDepth) s.atdepth(depths[x]);
        j.shade = s.shade;
        j.tex = s.column(ucols[x]);
        j.vstep = s.vstep;
        j.v = s.vfrom(j.y1);
        return true;
    };
    int32_t x = x1;
    while (x <= x2 && windowempty(x)) x++;
    limitrows(x, x2, toprows, bottomrows);
    drawcolumngroups<drawmaskedcolumn, drawmaskedcolumnquad>(x, x2, job);
    rendertimerhook();
}

} // namespace

void drawmaskedwallcolumns(int32_t x1, int32_t x2, const int16_t *toprows, const int16_t *bottomrows,
                           const int32_t *depths, const int32_t *ucols) {
    maskedcolumns<false>(x1, x2, toprows, bottomrows, depths, ucols);
}

namespace {

// One translucent column's rows (bottom inclusive), shade, texture and
// position.
struct BlendColumn {
    int32_t top, bottom;
    const uint8_t *shade, *tex;
    int32_t vstep, v;
};

// The surface of the translucent columns: the tile in surftile, which must
// be resident already; false when it cannot be drawn.
bool blendsurface(const uint8_t *&pixels, const uint8_t *&table, int32_t &w, int32_t &h) {
    const int32_t t = surftile >= 0 && surftile < TILELIMIT ? surftile : 0;
    w = tilewidth[t];
    h = tileheight[t];
    pixels = tilepixels[t];
    table = shadetable(curremapnum);
    return w > 0 && h > 0 && pixels && table;
}

// Column x of the surface, false when it shows nothing. Inlined: it runs
// twice for every pair of columns.
template <bool OneDepth>
[[gnu::always_inline]] inline bool blendcolumn(SurfaceColumns &s, int32_t x, BlendColumn &c) {
    c.top = rowfirst[x];
    c.bottom = rowend[x] - 1;
    if (c.bottom < c.top) return false;
    if (!OneDepth) s.atdepth(coldepth[x]);
    c.shade = s.shade;
    c.tex = s.column(colu[x]);
    c.vstep = s.vstep;
    c.v = s.vfrom(c.top);
    return true;
}

void drawblendsingle(int32_t x, const BlendColumn &c) {
    drawblendcolumn(c.vstep, c.shade, c.bottom - c.top, c.v, c.tex, viewbase + rowoffset[c.top] + x);
}

// The shade rows the pair loop was last set up with. The single and the
// pair loops keep their set-ups until the next one, so across the columns
// of one surface the pair set-up is repeated only where a shade changes;
// the single loop's is made once, before the first column.
struct PairShades {
    const uint8_t *left = nullptr, *right = nullptr;
};

// Columns x and x + 1, both inside the view.
template <bool OneDepth> void blendpair(SurfaceColumns &s, int32_t x, PairShades &set) {
    BlendColumn a, b;
    const bool hasa = blendcolumn<OneDepth>(s, x, a), hasb = blendcolumn<OneDepth>(s, x + 1, b);
    if (!hasa || !hasb) {
        if (hasa) drawblendsingle(x, a);
        if (hasb) drawblendsingle(x + 1, b);
        return;
    }
    const int32_t top = a.top > b.top ? a.top : b.top, bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
    if (top > bottom) {
        drawblendsingle(x, a);
        drawblendsingle(x + 1, b);
        return;
    }
    if (a.top < top) a.v = drawblendcolumn(a.vstep, a.shade, top - a.top - 1, a.v, a.tex, viewbase + rowoffset[a.top] + x);
    if (b.top < top) b.v = drawblendcolumn(b.vstep, b.shade, top - b.top - 1, b.v, b.tex, viewbase + rowoffset[b.top] + x + 1);
    if (a.shade != set.left || b.shade != set.right) {
        blendpairsetup(wallshift, a.shade, b.shade);
        columnheight(s.h);
        set.left = a.shade;
        set.right = b.shade;
    }
    drawparama = b.vstep;
    drawpairend = viewbase + rowoffset[bottom] + x + 1;
    drawblendcolumnpair(b.v, a.vstep, a.tex, b.tex, a.v, viewbase + rowoffset[top] + x);
    a.v = drawparama;
    b.v = drawparamb;
    if (a.bottom > bottom)
        drawblendcolumn(a.vstep, a.shade, a.bottom - bottom - 1, a.v, a.tex, viewbase + rowoffset[bottom + 1] + x);
    if (b.bottom > bottom)
        drawblendcolumn(b.vstep, b.shade, b.bottom - bottom - 1, b.v, b.tex, viewbase + rowoffset[bottom + 1] + x + 1);
    rendertimerhook();
}

// The translucent columns, each at its own depth coldepth[x], or with
// OneDepth all at depth.
template <bool OneDepth> void blendcolumns(int32_t x1, int32_t x2, int32_t depth) {
    if (surftile < 0 || surftile >= TILELIMIT) surftile = 0;
    const int32_t t = surftile;
    marktiledrawn(t);
    if (tilewidth[t] <= 0 || tileheight[t] <= 0) return;
    if (!tilepixels[t]) fetchtile(t);
    const uint8_t *pixels, *table;
    int32_t w, h;
    if (!blendsurface(pixels, table, w, h)) return;
    if (x1 < 0) x1 = 0;
    if (x2 > viewwidth - 1) x2 = viewwidth - 1;
    blendcolumnshift(wallshift);
    columnheight(h);
    SurfaceColumns s(pixels, table, w, h);
    if (OneDepth) s.atdepth(depth);
    PairShades set;
    auto single = [&s](int32_t x) {
        BlendColumn c;
        if (blendcolumn<OneDepth>(s, x, c)) drawblendsingle(x, c);
    };
    int32_t x = x1;
    while (x <= x2 && windowempty(x)) x++;
    limitrows(x, x2, masktop, maskbottom);
    if (x <= x2 && (x & 1)) single(x++);
    for (; x < x2; x += 2) blendpair<OneDepth>(s, x, set);
    if (x == x2) single(x);
    rendertimerhook();
}

} // namespace

void drawblendwallcolumns(int32_t x1, int32_t x2) { blendcolumns<false>(x1, x2, 0); }

void drawpicturecolumns(int32_t x1, int32_t x2, int32_t depth, bool translucent) {
    if (translucent) blendcolumns<true>(x1, x2, depth);
    else maskedcolumns<true>(x1, x2, masktop, maskbottom, &depth, colu);
}

void drawblendwallcolumn(int32_t x) {
    const uint8_t *pixels, *table;
    int32_t w, h;
    if (x < 0 || x >= viewwidth || !blendsurface(pixels, table, w, h)) return;
    SurfaceColumns s(pixels, table, w, h);
    BlendColumn c;
    limitrows(x, x, masktop, maskbottom);
    if (!blendcolumn<false>(s, x, c)) return;
    blendcolumnshift(wallshift);
    columnheight(h);
    drawblendsingle(x, c);
}

void drawblendwallpair(int32_t x) {
    if (x < 0 || x >= viewwidth) return;
    if (x == viewwidth - 1) {
        drawblendwallcolumn(x);
        return;
    }
    const uint8_t *pixels, *table;
    int32_t w, h;
    if (!blendsurface(pixels, table, w, h)) return;
    blendcolumnshift(wallshift);
    columnheight(h);
    SurfaceColumns s(pixels, table, w, h);
    PairShades set;
    limitrows(x, x + 1, masktop, maskbottom);
    blendpair<false>(s, x, set);
}
