// Voxel models drawn in place of sprites: the model's columns walked from
// the far side towards the eye's column, each run of voxels filling one
// screen rectangle a voxel column wide; one shade row for the whole model.
#include "bytereader.h"
#include "fixed.h"
#include "inner.h"
#include "masked.h"
#include "surface.h"
#include "tables.h"
#include "tiles.h"

namespace {

// One level of detail. Its tables and slabs were checked against its own
// bytes when the model was loaded; every read here is bounded again all
// the same, so a level that does not fit its data is never read past it.
struct VoxelLevel {
    const uint8_t *data = nullptr;
    int32_t bytes = 0;
    int32_t sizex = 0, sizey = 0, pivotx = 0, pivoty = 0, pivotz = 0;

    bool open(int32_t model, int32_t level) {
        data = voxeldata[model][level];
        bytes = voxelbytes[model][level];
        if (!data || bytes < 24) return false;
        ByteReader in(data, size_t(bytes));
        int32_t unused = 0;
        in.s32(sizex);
        in.s32(sizey);
        in.s32(unused);
        in.s32(pivotx);
        in.s32(pivoty);
        in.s32(pivotz);
        const int64_t tables = 28 + 4 * int64_t(sizex) + 2 * (int64_t(sizey) + 1) * sizex;
        return in.ok() && sizex > 0 && sizey > 0 && sizex < 65536 && sizey < 65536 && tables <= bytes;
    }
    int32_t word(int64_t at) const {
        ByteReader in(data + at, 4);
        int32_t v = 0;
        in.s32(v);
        return v;
    }
    int32_t half(int64_t at) const {
        ByteReader in(data + at, 2);
        int16_t v = 0;
        in.s16(v);
        return v;
    }
    // The slab bytes of column (x, y): [begin, end) inside the level.
    bool column(int32_t x, int32_t y, int64_t &begin, int64_t &end) const {
        const int64_t slice = 24 + int64_t(word(24 + 4 * int64_t(x)));
        const int64_t table = 28 + 4 * int64_t(sizex) + 2 * (int64_t(sizey) + 1) * x + 2 * int64_t(y);
        begin = slice + half(table);
        end = slice + half(table + 2);
        return begin >= 0 && begin < end && end <= bytes;
    }
};

struct Corner {
    int32_t lateral, depth;
};

// The corners of a column's footprint that bound it on screen, seen from
// the side the group lies on: g = sign(y0 - my) + 3 sign(x0 - mx) for the
// group's first column (x0, y0) and the eye's column (mx, my).
void groupcorners(int32_t g, int32_t u, int32_t v, Corner &left, Corner &right) {
    const Corner zero{0, 0}, a{u, v}, b{v, wneg(u)}, c{wadd(u, v), wsub(v, u)};
    switch (g) {
    case 1: left = a; right = zero; break;
    case 4: left = a; right = b; break;
    case 2: left = zero; right = c; break;
    case 3: left = zero; right = b; break;
    case -4: left = b; right = a; break;
    case -1: left = b; right = c; break;
    case -3: left = c; right = a; break;
    case -2: left = c; right = zero; break;
    default: break;  // the eye's own column: the previous group's corners
    }
}

inline bool depthindex(int32_t depth, int32_t &index) {
    index = depth >> 14;
    return index >= 1 && index < INVDEPTHSIZE;
}

struct Model {
    VoxelLevel level;
    int32_t u, v, depth0, lateral0, f;
    const int16_t *top, *bottom;
};

// Draws the voxel runs of one column between screen columns l .. r - 1:
// split where the per-column limits change, so no run leaves the limits of
// any column it covers.
void drawrun(const Model &m, const uint8_t *colours, int32_t height, int32_t t, int32_t o, int32_t l, int32_t r) {
    for (int32_t x = l; x < r;) {
        int32_t e = x + 1;
        while (e < r && m.top[e] == m.top[x] && m.bottom[e] == m.bottom[x]) e++;
        int32_t start = 0, step = 0, rt = t;
        if (height > 1) {
            const int32_t span = o - t;
            if (span > 1023) step = fixdiv16(height, span);
            else if (span > 0) step = int32_t((int64_t(height) * divtable[span]) >> 8);
            if (rt < m.top[x]) {
                start = int32_t(int64_t(step) * (m.top[x] - rt));
                rt = m.top[x];
            }
        } else if (rt < m.top[x]) {
            rt = m.top[x];
        }
        int32_t ro = o < m.bottom[x] ? o : m.bottom[x];
        if (rt < 0) rt = 0;
        if (ro > viewheight) ro = viewheight;
        int32_t count = ro - rt;
        // Rounding must not step the last row past the run's colours.
        if (count > 0 && step > 0) {
            const int64_t room = ((int64_t(height) << 16) - 1 - start) / step + 1;
            if (room < count) count = int32_t(room < 0 ? 0 : room);
        }
        if (count > 0 && start < (height << 16))
            drawvoxelrun(e - x, start, count, step, colours, viewbase + rowoffset[rt] + x);
        x = e;
    }
}

void drawcolumnslabs(const Model &m, int64_t begin, int64_t end, int32_t l, int32_t r, int32_t nearf, int32_t farf,
                     int32_t facebits) {
    const uint8_t *data = m.level.data;
    while (end - begin >= 3) {
        const int32_t slabtop = data[begin], height = data[begin + 1], faces = data[begin + 2];
        if (height < 1 || end - begin < 3 + height) return;
        const int32_t a = int32_t(int64_t(slabtop) * 32768 - m.f - int64_t(m.level.pivotz) * 128);
        const int32_t b = wadd(a, height * 32768);
        int32_t t, o;
        if (a < 0) {
            if (!(faces & (facebits | (b < 0 ? 32 : 0)))) { begin += 3 + height; continue; }
            t = wadd(fixmul32(nearf, a), horizonrow);
            o = wadd(fixmul32(b < 0 ? farf : nearf, b), horizonrow);
        } else {
            if (!(faces & (facebits | 16))) { begin += 3 + height; continue; }
            t = wadd(fixmul32(farf, a), horizonrow);
            o = wadd(fixmul32(nearf, b), horizonrow);
        }
        drawrun(m, data + begin + 3, height, t, o, l, r);
        begin += 3 + height;
    }
}

} // namespace

void drawvoxelsprite(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t xscale, int32_t yscale,
                     int32_t model, int32_t shade, int32_t remap, const int16_t *toprows,
                     const int16_t *bottomrows) {
    if (xscale <= 0 || yscale <= 0) return;
    model &= 255;
    const int32_t ca = sinetable[(angle + 512) & 2047], sa = sinetable[angle & 2047];
    const int32_t ce = eyecos, se = eyesin;
    const int32_t d = absval(fixmuladd6(wsub(x, eyex), ce, wsub(y, eyey), se));
    const uint8_t *table = shadetable(remap & 255);
    if (!table || !drawbase) return;
    voxelrunsetup(rowoffset[1], table + shadelevel(fixmul21(surfmurk, d), shade) * 256);

    const int64_t limit = (int64_t(xscale < yscale ? xscale : yscale) * 1310720) >> 6;
    int32_t lod = 0;
    while (lod < VOXELLEVELS - 1 && !(d < (limit << lod))) lod++;
    Model m;
    if (!m.level.open(model, lod)) return;
    const VoxelLevel &lv = m.level;

    const int32_t xs = xscale << (lod + 8), ys = yscale << (lod + 8);
    const int32_t hv = muldiv(fixmul16(xs, pixelaspectrecip), rowscale, viewwidth << 8);
    const int32_t vv = muldiv(ys, fixmul16(rowscale, viewspreadrecip), viewwidth << 8);
    if (hv <= 0 || vv <= 0) return;
    const int32_t ih = (int32_t(1) << 30) / hv, iv = (int32_t(1) << 30) / vv;
    const int32_t ex = fixmul16(wsub(eyex, x), ih), ey = fixmul16(wsub(eyey, y), ih);
    const int32_t gx = fixmuladd10(ex, ca, ey, sa), gy = fixmuladd10(ey, ca, ex, wneg(sa));
    const int32_t mx = wadd(lv.pivotx, gx) >> 8, my = wadd(lv.pivoty, gy) >> 8;
    const int32_t nx = mx < 0 ? 0 : mx >= lv.sizex ? lv.sizex - 1 : mx;
    const int32_t ny = my < 0 ? 0 : my >= lv.sizey ? lv.sizey - 1 : my;

    const int32_t hx = fixmul14(hv, ca), hy = fixmul14(hv, sa);
    const int32_t px = fixmuladd18(lv.pivotx, hx, lv.pivoty, wneg(hy));
    const int32_t py = fixmuladd18(lv.pivoty, hx, lv.pivotx, hy);
    const int32_t cep = fixmul16(ce, iv), sep = fixmul16(se, iv);
    m.u = fixmuladd10(hy, cep, hx, wneg(sep));
    m.v = fixmuladd10(hx, cep, hy, sep);
    const int32_t ox = wsub(wsub(x, eyex), px), oy = wsub(wsub(y, eyey), py);
    m.depth0 = wadd(wmul(ox, cep), wmul(oy, sep));
    m.lateral0 = wsub(wmul(oy, cep), wmul(ox, sep));
    if ((absval(wsub(eyez, z)) >> 10) >= absval(ys)) return;
    m.f = fixdiv21(wsub(eyez, z), ys);
    m.top = toprows;
    m.bottom = bottomrows;

    beginframe();
    if (!drawbase) {
        endframe();
        return;
    }
    const int32_t spread = absval(m.u) / 2 + absval(m.v) / 2;
    // A range of columns walked towards the eye's column: from .. to by step.
    struct Range {
        int32_t from, to, step;
        bool empty() const { return step > 0 ? from > to : from < to; }
    };
    const Range xup{0, nx - 1, 1}, xdown{lv.sizex - 1, nx + 1, -1}, yup{0, ny - 1, 1}, ydown{lv.sizey - 1, ny + 1, -1};
    const Range groups[8][2] = {{xup, yup},         {xdown, yup},
                                {xup, ydown},       {xdown, ydown},
                                {{0, nx, 1}, {ny, ny, 1}}, {{lv.sizex - 1, nx, -1}, {ny, ny, 1}},
                                {{nx, nx, 1}, {0, ny, 1}}, {{nx, nx, 1}, {lv.sizey - 1, ny, -1}}};
    Corner left{0, 0}, right{0, 0};
    for (const auto &g : groups) {
        const Range gxr = g[0], gyr = g[1];
        if (gxr.empty() || gyr.empty()) continue;
        const int32_t code = signof(gyr.from - my) + 3 * signof(gxr.from - mx);
        groupcorners(code, m.u, m.v, left, right);
        const Corner lp{fixmul16(left.lateral, viewspreadrecip), left.depth};
        const Corner rp{fixmul16(right.lateral, viewspreadrecip), right.depth};
        const int32_t facebits = (gxr.from < mx ? 2 : 1) | (gyr.from < my ? 8 : 4);
        for (int32_t cx = gxr.from;; cx += gxr.step) {
            for (int32_t cy = gyr.from;; cy += gyr.step) {
                const int32_t depth = wsub(wadd(m.depth0, wmul(cx, m.v)), wmul(cy, m.u));
                int64_t begin, end;
                if (depth > nearlimit && depth < farlimit && lv.column(cx, cy, begin, end)) {
                    const int32_t lateral = wadd(wadd(m.lateral0, wmul(cx, m.u)), wmul(cy, m.v));
                    const int32_t sl = fixmul16(lateral, viewspreadrecip);
                    // The nearest and farthest points of the footprint lie
                    // half its extent from its centre, not from the corner
                    // the column's depth is taken at.
                    const int32_t centre = wadd(depth, wsub(m.v, m.u) / 2);
                    int32_t li, ri, ni, fi;
                    // Every reciprocal is looked up inside its table, or the
                    // column is left out.
                    if (depthindex(wadd(depth, lp.depth), li) && depthindex(wadd(depth, rp.depth), ri) &&
                        depthindex(wsub(centre, spread), ni) && depthindex(wadd(centre, spread), fi)) {
                        int32_t l = wadd(fixmul32(wadd(sl, lp.lateral) >> 3, invdepth[li]), viewhalfwidth);
                        int32_t r = wadd(fixmul32(wadd(sl, rp.lateral) >> 3, invdepth[ri]), viewhalfwidth);
                        if (l < 0) l = 0;
                        if (r > viewwidth) r = viewwidth;
                        if (l < r) drawcolumnslabs(m, begin, end, l, r, invdepth[ni], invdepth[fi], facebits);
                    }
                }
                if (cy == gyr.to) break;
            }
            if (cx == gxr.to) break;
        }
    }
    endframe();
}
