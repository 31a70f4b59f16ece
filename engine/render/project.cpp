// Projection of a visible wall onto the view columns: the texture column
// and depth per column, and the rows where a ceiling or floor meets it.
#include "fixed.h"
#include "render.h"
#include "surface.h"

// Works from one entry of scanwalls at a time. wallcolumns leaves texture columns in colu and
// depths in coldepth, indexed by view column. The line functions fill whichever row array the
// caller passes, going through filledgeline, which clips against the view's top and bottom.
// sectorwallline first works out a sloped surface's height at both ends, and flatwallline uses one
// height for both. Columns outside the entry's leftcol..rightcol keep their old contents.
int32_t colu[MAXSCREENCOLUMNS + COLUMNSPARE], coldepth[MAXSCREENCOLUMNS];
int16_t ceilline[MAXSCREENCOLUMNS], floorline[MAXSCREENCOLUMNS];
int16_t nextceilline[MAXSCREENCOLUMNS], nextfloorline[MAXSCREENCOLUMNS];

namespace {

__extension__ typedef __int128 int128;


// Position along the wall seen through a column, 2^18 for the whole wall.
// The numerator and denominator are kept at 64 bits: at large view widths
// their 32-bit forms overflow for walls far from the eye.
inline int32_t wallposition(int64_t top, int64_t bot) {
    // The callers test bot for zero first. Results too large for 32 bits saturate instead of
    // wrapping.
    int128 q = (int128(top) << 12) / bot;
    return q > INT32_MAX ? INT32_MAX : q < INT32_MIN ? INT32_MIN : int32_t(q);
}

} // namespace

uint32_t lengthsquared(int64_t dx, int64_t dy) {
    const uint64_t ax = uint64_t(dx < 0 ? -dx : dx), ay = uint64_t(dy < 0 ? -dy : dy);
    // Beyond 65535 a square alone passes 32 bits, so the result saturates; the sum can too:
    // (65535, 362) still fits, (65535, 363) does not.
    if (ax > 65535 || ay > 65535) return UINT32_MAX;
    const uint64_t sum = ax * ax + ay * ay;
    return sum > UINT32_MAX ? UINT32_MAX : uint32_t(sum);
}

namespace {

struct WallEnd {
    int32_t col, depth, height;
};

// Fills target over the entry's columns with the line of a surface whose
// heights relative to the eye (x 128) are hl and hr at the two ends.
int filledgeline(int16_t *target, const ViewWall &e, int32_t hl, int32_t hr) {
    const int32_t xl = e.leftcol, xr = e.rightcol, dl = e.leftdepth, dr = e.rightdepth;
    if (xl < 0 || xr >= viewwidth || xl > xr) return 0;
    const int32_t topl = fixmul20(topedgeslope, dl), topr = fixmul20(topedgeslope, dr);
    const int32_t botl = fixmul20(bottomedgeslope, dl), botr = fixmul20(bottomedgeslope, dr);
    // Bits 1 and 2 mark the left and right end above the view, 4 and 8 the same ends below it. A
    // line falling from above the top to below the bottom gives 9.
    const int code = (hl < topl) | (hr < topr) << 1 | (botl < hl) << 2 | (botr < hr) << 3;
    auto fill = [&](int32_t from, int32_t to, int16_t value) {
        if (from < xl) from = xl;
        if (to > xr) to = xr;
        for (int32_t x = from; x <= to; x++) target[x] = value;
    };
    if ((code & 3) == 3) {
        fill(xl, xr, 0);
        return code;
    }
    if ((code & 12) == 12) {
        fill(xl, xr, int16_t(viewheight));
        return code;
    }
    WallEnd left{xl, dl, hl}, right{xr, dr, hr};
    auto crossing = [&](int32_t edgel, int32_t edger, int16_t value, bool leftcut) {
        // Exactly one end lies outside this edge, so both differences in the divisor share a sign.
        // Differences of -100 and -300 put the crossing a quarter of the way along the wall.
        const int32_t f = fixdiv30(wsub(hl, edgel), wadd(wsub(edger, hr), wsub(hl, edgel)));
        const int32_t r = fixmul30(wsub(dr, dl), f);
        // Columns are not linear along the wall, so the fraction is weighted by depth: a quarter
        // of the way from depth 100 to 300 has depth 150, and 75 / 150 puts it halfway across the
        // columns.
        const int32_t xc = wadd(muldiv(fixmul30(dr, f), xr - xl, wadd(r, dl)), xl);
        const WallEnd cut{xc, wadd(r, dl), wadd(hl, fixmul30(wsub(hr, hl), f))};
        if (leftcut) {
            fill(xl, xc, value);
            if (xr >= xc) left = cut;
        } else {
            fill(xc + 1, xr, value);
            if (xc >= xl) right = cut;
        }
    };
    // Both cuts start from the original ends, so neither depends on the other; with code 9 the
    // first moves the left end and the second the right.
    if ((code & 3) == 1 || (code & 3) == 2) crossing(topl, topr, 0, code & 1);
    if ((code & 12) == 4 || (code & 12) == 8) crossing(botl, botr, int16_t(viewheight), code & 4);
    if (left.col < xl) left.col = xl;
    if (right.col > xr) right.col = xr;
    if (right.col < left.col) return code;
    const int64_t rowl = muldiv(left.height, rowscale, left.depth);
    const int64_t rowr = muldiv(right.height, rowscale, right.depth);
    const int32_t n = right.col - left.col + 1;
    const int64_t start = rowl * 16 + (int64_t(horizonrow) << 16);
    // Dividing by the column count stops the last column one step short of the right end: rows 0
    // to 10 over ten columns end at row 9.
    const int64_t step = (rowr * 16 - rowl * 16) / n;
    // Every entry is held to the view, not only the two ends: the ends of a
    // line may round just outside it.
    int64_t v = start;
    for (int32_t x = left.col; x <= right.col; x++, v += step) {
        int64_t row = v >> 16;
        target[x] = int16_t(row < 0 ? 0 : row > viewheight ? viewheight : row);
    }
    return code;
}

} // namespace

void wallcolumns(int entry, int wall) {
    const ViewWall &e = scanwalls[entry];
    if (e.leftcol < 0 || e.rightcol >= viewwidth || e.leftcol > e.rightcol) return;
    if (wall < 0 || wall >= WALLLIMIT) return;
    // Texture columns across the whole wall: a stretchx of 8 gives 64, so halfway along (2^17) u
    // >> 18 is column 32.
    const int64_t rep = int64_t(walls[wall].stretchx) * 8;
    const int32_t l = e.leftcol - viewhalfwidth;
    // Both steps cover four columns, hence the >> 2 where they are multiplied by the single-column
    // offset l.
    const int64_t topstep = -(int64_t(e.depth1) >> 2);
    const int64_t botstep = (int64_t(e.depth2) - e.depth1) >> 8;
    int64_t top = ((int64_t(e.lateral1) * viewwidth) >> 5) + ((topstep * l) >> 2);
    int64_t bot = (((int64_t(e.lateral1) - e.lateral2) * viewwidth) >> 11) + ((botstep * l) >> 2);
    const int32_t d0 = fixmul19(e.depth1, rowscalerecip);
    // Holds three more bits than d0; fixmul21 with a full position of 2^18 removes them again.
    const int32_t dstep = fixmul16(wsub(e.depth2, e.depth1), rowscalerecip);
    int32_t x = e.leftcol;
    int64_t u = 0;
    int32_t depth = d0;
    auto exact = [&](int64_t tp, int64_t bt) {
        const int32_t t = wallposition(tp, bt);
        depth = wadd(fixmul21(t, dstep), d0);
        u = int64_t(t) * rep;
    };
    // With a zero divisor the previous u and depth stay in use.
    if (bot != 0) exact(top, bot);
    colu[x] = int32_t(u >> 18);
    coldepth[x] = depth;
    while (x + 4 <= e.rightcol) {
        top += topstep;
        bot += botstep;
        const int64_t pu = u;
        if (bot != 0) exact(top, bot);
        // Only every fourth column is divided exactly; the three between are averages. Ends at 10
        // and 18 give 12, 14 and 16. The middle depth must be stored before its neighbours, which
        // read it.
        const int64_t m = (pu + u) >> 1;
        colu[x + 4] = int32_t(u >> 18);
        colu[x + 2] = int32_t(m >> 18);
        colu[x + 1] = int32_t((pu + m) >> 19);
        colu[x + 3] = int32_t((u + m) >> 19);
        coldepth[x + 4] = depth;
        coldepth[x + 2] = int32_t((int64_t(coldepth[x]) + depth) >> 1);
        coldepth[x + 1] = int32_t((int64_t(coldepth[x]) + coldepth[x + 2]) >> 1);
        coldepth[x + 3] = int32_t((int64_t(depth) + coldepth[x + 2]) >> 1);
        x += 4;
    }
    if (x + 2 <= e.rightcol) {
        top += topstep >> 1;
        bot += botstep >> 1;
        const int64_t pu = u;
        if (bot != 0) exact(top, bot);
        colu[x + 2] = int32_t(u >> 18);
        colu[x + 1] = int32_t((u + pu) >> 19);
        coldepth[x + 2] = depth;
        coldepth[x + 1] = int32_t((int64_t(coldepth[x]) + depth) >> 1);
        x += 2;
    }
    if (x + 1 <= e.rightcol) {
        bot += botstep >> 2;
        if (bot != 0) exact(top + (topstep >> 2), bot);
        colu[x + 1] = int32_t(u >> 18);
        coldepth[x + 1] = depth;
    }
    // The interpolation may stray just outside the texture at any column,
    // not only at the ends: hold every entry inside it.
    const int32_t last = rep > 0 ? int32_t(rep - 1) : 0;
    const bool mirrored = walls[wall].flags & 0x08;
    for (x = e.leftcol; x <= e.rightcol; x++) {
        // Mirroring follows the clamp, so last - c also stays within 0..last.
        int32_t c = colu[x] < 0 ? 0 : colu[x] > last ? last : colu[x];
        colu[x] = mirrored ? last - c : c;
    }
}

int flatwallline(int16_t *target, int entry, int32_t height) {
    const int32_t a = clamp32(int64_t(height) * 128);
    return filledgeline(target, scanwalls[entry], a, a);
}

int sectorwallline(int16_t *target, int entry, int sector, int which) {
    const Sector &sec = sectors[sector];
    const int32_t flags = which ? sec.floorflags : sec.ceilflags;
    const int32_t height = which ? sec.floorheight : sec.ceilheight;
    const ViewWall &e = scanwalls[entry];
    const int fw = sec.firstwall;
    // Along the sector's first wall a slope does not change the height, so that wall takes the
    // flat path too.
    if (!(flags & 2) || e.wall == fw || fw < 0 || fw >= wallcount || walls[fw].loopnext < 0 ||
        walls[fw].loopnext >= wallcount)
        return flatwallline(target, entry, wsub(height, eyez));
    const Wall &w = walls[e.wall];
    if (w.loopnext < 0 || w.loopnext >= wallcount) return flatwallline(target, entry, wsub(height, eyez));
    const Wall &w2 = walls[w.loopnext];
    const int64_t fx = walls[fw].startx, fy = walls[fw].starty;
    const int64_t fdx = int64_t(walls[walls[fw].loopnext].startx) - fx;
    const int64_t fdy = int64_t(walls[walls[fw].loopnext].starty) - fy;
    const int32_t s = fixmul15(which ? sec.floorslope : sec.ceilslope, fastrecip(fastsqrt(lengthsquared(fdx, fdy))));
    const int64_t wx = w.startx, wy = w.starty;
    const int64_t wdx = int64_t(w2.startx) - wx, wdy = int64_t(w2.starty) - wy;
    const int32_t base = clamp32((int64_t(height) - eyez) * 128);
    // Products of differences of any two coordinates reach past 64 bits.
    auto endheight = [&](int64_t rx, int64_t ry) {
        const int128 q = int128(ry) * wdx - int128(rx) * wdy;
        int128 p = int128(rx) * (wy - eyey) - int128(ry) * (wx - eyex);
        const int128 p3 = p >> 3;
        // p / q is the position along the wall where the ray meets it, 2^28 for the full length.
        // The test admits only ratios that fit 32 bits at that scale, and also rules out q = 0.
        if ((p3 < 0 ? -p3 : p3) < (q < 0 ? -q : q)) p = (p << 28) / q;
        const int32_t pc = p > INT32_MAX ? INT32_MAX : p < INT32_MIN ? INT32_MIN : int32_t(p);
        const int32_t px = clamp32(int64_t(fixmul20(clamp32(wdx), pc)) + (wx - fx) * 256);
        const int32_t py = clamp32(int64_t(fixmul20(clamp32(wdy), pc)) + (wy - fy) * 256);
        // The cross product measures the distance from the first wall's line; s already contains
        // the division by that wall's length.
        const int128 hs = (int128(fdx) * s * py - int128(fdy) * s * px) >> 24;
        const int128 h = hs + base;
        return h > INT32_MAX ? INT32_MAX : h < INT32_MIN ? INT32_MIN : int32_t(h);
    };
    int32_t hl, hr;
    // At the view's outermost column the wall may continue out of sight, so the height is taken
    // where the view's edge ray meets it, not at the wall's own end.
    if (e.leftcol != 0) hl = endheight(wx - eyex, wy - eyey);
    else hl = endheight(int64_t(eyecos) + eyesinspread, int64_t(eyesin) - eyecosspread);
    if (e.rightcol != viewwidth - 1) hr = endheight(int64_t(w2.startx) - eyex, int64_t(w2.starty) - eyey);
    else hr = endheight(int64_t(eyecos) - eyesinspread, int64_t(eyesin) + eyecosspread);
    return filledgeline(target, e, hl, hr);
}
