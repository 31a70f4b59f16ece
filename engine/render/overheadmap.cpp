// The textured overhead map: every seen sector's floor seen from straight
// above, turned and scaled around a centre, with the sprites that lie flat
// on floors. Each polygon is filled row by row; every pixel takes the texel
// its screen position maps back to, through one plane per polygon (the
// texel coordinates are linear in the screen position).
#include <algorithm>
#include <vector>

#include "fixed.h"
#include "geometry.h"
#include "inner.h"
#include "overheadmap.h"
#include "render.h"
#include "surface.h"
#include "tables.h"
#include "tiles.h"

namespace {

__extension__ typedef __int128 int128;

// The map's transform: world to 20.12 screen (relative to the screen's
// centre) and back.
struct Transform {
    int64_t u, m, v, w;  // screen x = (dx u - dy m) >> 16, screen y = (dy v + dx w) >> 16
    int128 det;
    int32_t cx, cy;      // the world point at the screen's centre
};

struct ScreenPoint {
    int64_t x, y;  // 20.12, absolute in the frame
};

ScreenPoint toscreen(const Transform &t, int32_t px, int32_t py) {
    const int64_t dx = int64_t(px) - t.cx, dy = int64_t(py) - t.cy;
    return {((dx * t.u - dy * t.m) >> 16) + int64_t(screenwidth) * 2048,
            ((dy * t.v + dx * t.w) >> 16) + int64_t(screenheight) * 2048};
}

// The world point (16.16) under the centre of pixel (col, row).
void toworld(const Transform &t, int64_t col, int64_t row, int128 &wx, int128 &wy) {
    const int128 x = col * 4096 + 2048 - int64_t(screenwidth) * 2048;
    const int128 y = row * 4096 + 2048 - int64_t(screenheight) * 2048;
    wx = (int128(t.cx) << 16) + ((x * t.v + y * t.m) << 32) / t.det;
    wy = (int128(t.cy) << 16) + ((y * t.u - x * t.w) << 32) / t.det;
}

// Texel coordinates (16.16) at pixel (col, row) = base + col * dcol + row * drow.
struct Plane {
    int64_t u0, ucol, urow, v0, vcol, vrow;
};

// A plane through the texel coordinates that texel() gives at three pixels.
template <typename TexelAt>
Plane planeof(const Transform &t, TexelAt texel) {
    int128 wx, wy;
    int64_t u[3], v[3];
    const int64_t at[3][2] = {{0, 0}, {1024, 0}, {0, 1024}};
    for (int k = 0; k < 3; k++) {
        toworld(t, at[k][0], at[k][1], wx, wy);
        texel(wx, wy, u[k], v[k]);
    }
    return {u[0], (u[1] - u[0]) / 1024, (u[2] - u[0]) / 1024, v[0], (v[1] - v[0]) / 1024, (v[2] - v[0]) / 1024};
}

struct Edge {
    ScreenPoint a, b;
};

// Calls run(row, first, last) for every run of pixels whose centres lie
// inside the edges (even-odd: holes stay empty), within the view window.
template <typename Run>
void fillpolygon(const std::vector<Edge> &edges, Run run) {
    if (edges.empty()) return;
    int64_t top = edges[0].a.y, bottom = top;
    for (const Edge &e : edges) {
        top = std::min({top, e.a.y, e.b.y});
        bottom = std::max({bottom, e.a.y, e.b.y});
    }
    const int64_t firstrow = std::max<int64_t>(viewtop, (top - 2048 + 4095) >> 12);
    const int64_t lastrow = std::min<int64_t>(viewbottom, (bottom - 2048) >> 12);
    static std::vector<int64_t> crossings;
    for (int64_t row = firstrow; row <= lastrow; row++) {
        const int64_t y = row * 4096 + 2048;
        crossings.clear();
        for (const Edge &e : edges) {
            const bool down = e.a.y <= y && y < e.b.y, up = e.b.y <= y && y < e.a.y;
            if (!down && !up) continue;
            crossings.push_back(e.a.x + int64_t(int128(e.b.x - e.a.x) * (y - e.a.y) / (e.b.y - e.a.y)));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            int64_t first = (crossings[k] - 2048 + 4095) >> 12, last = ((crossings[k + 1] - 2048 + 4095) >> 12) - 1;
            first = std::max<int64_t>(first, viewleft);
            last = std::min<int64_t>(last, viewright);
            if (first <= last) run(int32_t(row), int32_t(first), int32_t(last));
        }
        if ((row & 31) == 0) rendertimerhook();
    }
}

bool onscreen(const std::vector<Edge> &edges) {
    bool left = true, right = true, above = true, below = true;
    for (const Edge &e : edges) {
        left = left && e.a.x < (int64_t(viewleft) << 12);
        right = right && e.a.x >= (int64_t(viewright + 1) << 12);
        above = above && e.a.y < (int64_t(viewtop) << 12);
        below = below && e.a.y >= (int64_t(viewbottom + 1) << 12);
    }
    return !edges.empty() && !left && !right && !above && !below;
}

// The largest power of two not above n (1 at least): floors repeat their
// tile's power-of-two part, as they do in the 3D view.
int32_t repeatsize(int32_t n) {
    int32_t p = 1;
    while (p * 2 <= n) p *= 2;
    return p;
}

struct Painter {
    const uint8_t *pixels;
    int32_t w, h, umask, vmask;  // umask < 0: not repeating, texels outside are skipped
    const uint8_t *shade;
    bool masked, translucent;

    void draw(const Plane &p, int32_t row, int32_t first, int32_t last) const {
        int64_t u = p.u0 + first * p.ucol + row * p.urow, v = p.v0 + first * p.vcol + row * p.vrow;
        uint8_t *dest = drawbase + rowoffset[row];
        for (int32_t x = first; x <= last; x++, u += p.ucol, v += p.vcol) {
            int64_t c = u >> 16, r = v >> 16;
            if (umask >= 0) {
                c &= umask;
                r &= vmask;
            } else if (c < 0 || c >= w || r < 0 || r >= h) {
                continue;
            }
            const uint8_t t = pixels[c * h + r];
            if (masked && t == 255) continue;
            dest[x] = translucent ? blendpixel(shade[t], dest[x]) : shade[t];
        }
    }
};

int32_t shadeclamp(int32_t level) { return level < 0 ? 0 : level > shadecount - 1 ? shadecount - 1 : level; }

std::vector<Edge> sectoredges(const Transform &t, const Sector &sec) {
    std::vector<Edge> edges;
    const int32_t first = sec.firstwall, count = sec.nwalls;
    if (first < 0 || count <= 0 || first + count > wallcount) return edges;
    for (int32_t i = first; i < first + count; i++) {
        const int32_t next = walls[i].loopnext;
        if (next < 0 || next >= wallcount) return {};
        edges.push_back({toscreen(t, walls[i].startx, walls[i].starty), toscreen(t, walls[next].startx, walls[next].starty)});
    }
    return edges;
}

void drawsectorfloor(const Transform &t, int sector, const std::vector<Edge> &edges) {
    const Sector &sec = sectors[sector];
    const int32_t tile = surfacetile(sec.floortile);
    if (tile < 0) return;
    const int32_t w = tilewidth[tile], h = tileheight[tile];
    const uint8_t *shade = shadetable(sec.floorremap);
    if (!shade) return;
    const int32_t flags = sec.floorflags;
    const int shift = flags & 0x08 ? 3 : 4;  // world units per texel: 16, or 8 when doubled
    int64_t ox = 0, oy = 0, ax = 65536, ay = 0, len = 1;
    if ((flags & 0x40) && walls[sec.firstwall].loopnext >= 0) {
        const Wall &a = walls[sec.firstwall], &b = walls[a.loopnext];
        ox = a.startx, oy = a.starty;
        ax = int64_t(b.startx) - a.startx, ay = int64_t(b.starty) - a.starty;
        len = fastsqrt(lengthsquared(ax, ay));
        if (len == 0) ax = 65536, ay = 0, len = 1;
        else ax <<= 16, ay <<= 16;
    }
    const int32_t rw = repeatsize(w), rh = repeatsize(h);
    const int64_t panu = int64_t(uint8_t(sec.floorpanx)) * rw * 256, panv = int64_t(uint8_t(sec.floorpany)) * rh * 256;
    const Plane plane = planeof(t, [&](int128 wx, int128 wy, int64_t &u, int64_t &v) {
        const int128 dx = wx - (int128(ox) << 16), dy = wy - (int128(oy) << 16);
        // Along the axes (or the first wall) and across, as the 3D view's
        // floors run: the texture's rows go against the world's y.
        int128 along = (dx * ax + dy * ay) / (int128(len) << 16), across = (dx * ay - dy * ax) / (int128(len) << 16);
        if (flags & 0x04) std::swap(along, across);
        if (flags & 0x10) along = -along;
        if (flags & 0x20) across = -across;
        u = int64_t(along >> shift) + panu;
        v = int64_t(across >> shift) + panv;
    });
    const Painter painter{tilepixels[tile], w, h, rw - 1, rh - 1, shade + 256 * shadeclamp(sec.floordark), false, false};
    fillpolygon(edges, [&](int32_t row, int32_t first, int32_t last) { painter.draw(plane, row, first, last); });
}

void drawflatsprite(const Transform &t, const Sprite &sp) {
    if (sp.sector < 0 || sp.sector >= sectorcount || sp.tile < 0 || sp.tile >= TILELIMIT) return;
    int32_t xs[4], ys[4];
    flatspritecorners(sp, xs, ys);
    std::vector<Edge> edges;
    for (int k = 0; k < 4; k++) edges.push_back({toscreen(t, xs[k], ys[k]), toscreen(t, xs[(k + 1) & 3], ys[(k + 1) & 3])});
    if (!onscreen(edges)) return;
    const int32_t tile = surfacetile(sp.tile);
    if (tile < 0) return;
    const int32_t w = tilewidth[tile], h = tileheight[tile];
    const uint8_t *shade = shadetable(sp.remap);
    if (!shade) return;
    const Sector &sec = sectors[sp.sector];
    const int32_t level = shadeclamp(((sec.ceilflags & 1) ? sec.ceildark : sec.floordark) + sp.dark + 6);
    // Corner 0 is texel (0, 0); 0 to 1 spans the width, 0 to 3 the height.
    const int128 ex = int64_t(xs[1]) - xs[0], ey = int64_t(ys[1]) - ys[0];
    const int128 fx = int64_t(xs[3]) - xs[0], fy = int64_t(ys[3]) - ys[0];
    const int128 area = ex * fy - ey * fx;
    if (area == 0) return;
    const bool mirrored = sp.flags & 4;
    const Plane plane = planeof(t, [&](int128 wx, int128 wy, int64_t &u, int64_t &v) {
        const int128 dx = wx - (int128(xs[0]) << 16), dy = wy - (int128(ys[0]) << 16);
        u = int64_t((dx * fy - dy * fx) * w / area);
        v = int64_t((ex * dy - ey * dx) * h / area);
        if (mirrored) u = (int64_t(w) << 16) - 1 - u;
    });
    const Painter painter{tilepixels[tile], w, h, -1, -1, shade + 256 * level, true, (sp.flags & 2) != 0};
    fillpolygon(edges, [&](int32_t row, int32_t first, int32_t last) { painter.draw(plane, row, first, last); });
}

} // namespace

void drawtexturedmap(int32_t x, int32_t y, int32_t zoom, int16_t angle) {
    std::fill(std::begin(visitedsectors), std::end(visitedsectors), uint8_t(0));
    if (screenstate != SCREENREADY) return;
    const int32_t sn = sinetable[(-angle) & 2047], cs = sinetable[(-angle - 512) & 2047];
    const int64_t z = int64_t(zoom & 0xffffff);
    Transform t;
    t.u = sn * z;
    t.m = cs * z;
    t.v = int64_t(int128(t.u) * pixelaspect >> 16);
    t.w = int64_t(int128(t.m) * pixelaspect >> 16);
    t.det = int128(t.u) * t.v + int128(t.m) * t.w;
    t.cx = x;
    t.cy = y;
    if (t.det == 0) return;

    std::vector<int16_t> flatsprites;
    beginframe();
    if (drawbase) {
        const int32_t count = std::clamp<int32_t>(sectorcount, 0, SECTORLIMIT);
        for (int s = 0; s < count; s++) {
            if (!(seensectors[s >> 3] & (1 << (s & 7)))) continue;
            const std::vector<Edge> edges = sectoredges(t, sectors[s]);
            if (!onscreen(edges)) continue;
            visitedsectors[s >> 3] = uint8_t(visitedsectors[s >> 3] | (1 << (s & 7)));
            int steps = 0;
            for (int i = firstinsector[s]; i >= 0 && i < SPRITELIMIT && steps++ < SPRITELIMIT; i = nextinsector[i]) {
                const int16_t f = sprites[i].flags;
                if ((f & 0x30) == 0x20 && !((f & 0x40) && (f & 0x08))) flatsprites.push_back(int16_t(i));
            }
            if (sectors[s].floorflags & 1) continue;
            drawsectorfloor(t, s, edges);
        }
        // Lowest first would be covered; draw from the largest z (lowest) up.
        std::stable_sort(flatsprites.begin(), flatsprites.end(),
                         [](int16_t a, int16_t b) { return sprites[a].worldz < sprites[b].worldz; });
        for (auto i = flatsprites.rbegin(); i != flatsprites.rend(); ++i) drawflatsprite(t, sprites[*i]);
    }
    endframe();
}
