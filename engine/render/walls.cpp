// Wall drawing: a run's ceiling and floor, then each wall's solid part or a
// portal's upper and lower parts, narrowing the open columns, recording
// occluders for the masked pass and gathering the sectors beyond portals.
#include "columngroups.h"
#include "fixed.h"
#include "geometry.h"
#include "inner.h"
#include "render.h"
#include "surface.h"
#include "tables.h"
#include "tiles.h"

// This surface state describes one wall part at a time: setupwall fills it and drawwallcolumns
// reads it, so setupwall has to run before each draw. surftile already holds the animated tile.
int16_t surftile;
int32_t surfflags, surfshade, surfmurk, surfpanx, surfpany, curremapnum;
int16_t wallshift;
int32_t wallvscale, wallvorigin;

// Parallel arrays, one record per index. occluderwall holds an index into scanwalls, not a wall
// number. Type 0 covers its columns completely, 1 carries a copy of the top limits and 2 a copy of
// the bottom limits.
int32_t occluderwall[MAXOCCLUDERS];
uint8_t occludertype[MAXOCCLUDERS];
int32_t occluderstart[MAXOCCLUDERS];
int16_t occluderrows[OCCLUDERROWLIMIT];
int32_t occludercount, occluderrowcount;
int16_t maskedwalls[MAXMASKEDWALLS];
int32_t maskedwallcount;

namespace {


bool validsector(int s) { return s >= 0 && s < sectorcount; }

// Rows are copied from x1 to x2, so the limit for column x sits at occluderstart + x - x1; columns
// 10 to 14 take five entries. Room is tested before anything is written, so a record is either
// stored whole or dropped without notice.
void addoccluder(int entry, int type, const int16_t *rows, int32_t x1, int32_t x2) {
    if (occludercount >= MAXOCCLUDERS) return;
    if (type != 0) {
        const int32_t n = x2 - x1 + 1;
        if (occluderrowcount + n >= OCCLUDERROWLIMIT) return;
        occluderstart[occludercount] = occluderrowcount;
        for (int32_t x = x1; x <= x2; x++) occluderrows[occluderrowcount++] = rows[x];
    } else {
        occluderstart[occludercount] = occluderrowcount;
    }
    occluderwall[occludercount] = entry;
    occludertype[occludercount] = uint8_t(type);
    occludercount++;
}

// Moves the top limit down to a, or to the lower on screen of a and b when b is given. Limits only
// tighten. With limits 20 and 50, a = 30 and b = 60, the top becomes 60 and the column closes.
// Closed columns are skipped first, so opencolumns drops once per column.
void narrowtop(int32_t x1, int32_t x2, const int16_t *a, const int16_t *b) {
    for (int32_t x = x1; x <= x2; x++) {
        if (coltop[x] > colbottom[x]) continue;
        int16_t v = b && b[x] > a[x] ? b[x] : a[x];
        if (v > coltop[x]) {
            coltop[x] = v;
            if (coltop[x] > colbottom[x]) opencolumns--;
        }
    }
}

// The mirror of narrowtop: the smaller of a and b becomes the bottom limit if it lies above the
// present one.
void narrowbottom(int32_t x1, int32_t x2, const int16_t *a, const int16_t *b) {
    for (int32_t x = x1; x <= x2; x++) {
        if (coltop[x] > colbottom[x]) continue;
        int16_t v = b && b[x] < a[x] ? b[x] : a[x];
        if (v < colbottom[x]) {
            colbottom[x] = v;
            if (coltop[x] > colbottom[x]) opencolumns--;
        }
    }
}

// The test is strict, although the narrowing functions still count equal limits as open: with both
// at 40 there is no row to draw, because the bottom row is exclusive.
bool anyopen(int32_t x1, int32_t x2) {
    if (coltop[x2] < colbottom[x2]) return true;
    for (int32_t x = x1; x < x2; x++)
        if (coltop[x] < colbottom[x]) return true;
    return false;
}

// The surface state of a wall part: texture from texwall (and tile), vertical
// scale from stretchy, texture position at the reference height.
void setupwall(const Wall &texwall, int32_t tile, int sector, int32_t refheight, uint8_t stretchy) {
    surfflags = texwall.flags;
    surfpanx = texwall.panx;
    surfpany = texwall.pany;
    surfshade = texwall.dark;
    curremapnum = texwall.remap;
    surfmurk = sectormurk(sectors[sector], murkwall);
    tile = animatedtile(tile);
    surftile = int16_t(tile);
    wallshift = columnrowshift(tile);
    // The scale comes from the stretchy argument, not from texwall, which may be the wall on the
    // other side of a portal.
    wallvscale = shiftby(stretchy, wallshift - 19);
    // Texture positions wrap at 32 bits, so the shifts are done unsigned. Only the low eight bits
    // of the pan survive: 128 adds 0x80000000, half the range.
    wallvorigin = wadd(int32_t(uint32_t(wmul(wsub(eyez, refheight), wallvscale)) << 8),
                       int32_t(uint32_t(surfpany) << 24));
    // Scale and origin must change sign together; every texture position then becomes its exact
    // negative and the texture runs the other way up.
    if (surfflags & 0x100) {
        wallvscale = int32_t(0u - uint32_t(wallvscale));
        wallvorigin = int32_t(0u - uint32_t(wallvorigin));
    }
}

} // namespace

// Each 256 of value adds one level: value 512 with shade 3 gives 5. The result is held to the
// existing rows, and to 0 when shadecount is 0.
int32_t shadelevel(int32_t value, int32_t shade) {
    int32_t level = (value >> 8) + shade;
    const int32_t last = shadecount > 0 ? shadecount - 1 : 0;
    return level < 0 ? 0 : level > last ? last : level;
}

// An unknown or unloaded remap falls back to table 0, which may itself be null, so callers test
// the result.
const uint8_t *shadetable(int32_t remap) {
    if (remap >= 0 && remap < REMAPLIMIT && remaptables[remap]) return remaptables[remap];
    return remaptables[0];
}

// Returns the animated tile number, which callers must use in place of the one they passed, or -1
// when it has no size or still has no pixels after the fetch.
int32_t surfacetile(int32_t tile) {
    tile = animatedtile(tile);
    marktiledrawn(tile);
    if (tilewidth[tile] <= 0 || tileheight[tile] <= 0) return -1;
    if (!tilepixels[tile]) fetchtile(tile);
    return tilepixels[tile] ? tile : -1;
}

void drawwallcolumns(int32_t x1, int32_t x2, const int16_t *toprows, const int16_t *bottomrows,
                     const int32_t *depths, const int32_t *ucols) {
    if (x1 < 0) x1 = 0;
    if (x2 > viewwidth - 1) x2 = viewwidth - 1;
    if (x1 > x2) return;
    const int32_t t = surftile;
    marktiledrawn(t);
    const int32_t w = tilewidth[t], h = tileheight[t];
    if (w <= 0 || h <= 0) return;
    // Only the two end columns are tested here; the columns between are clipped one by one in the
    // job.
    if (toprows[x1] > viewheight && toprows[x2] > viewheight) return;
    if (bottomrows[x1] < 0 && bottomrows[x2] < 0) return;
    if (!tilepixels[t]) fetchtile(t);
    const uint8_t *pixels = tilepixels[t];
    const uint8_t *table = shadetable(curremapnum);
    if (!pixels || !table) return;
    const bool wpow2 = (w & (w - 1)) == 0;
    columnshift(wallshift);
    columnheight(h);

    auto job = [&](int32_t x, ColumnJob &j) {
        // Rows y1 to y2 - 1 are drawn, within the wall part, the open limits and the view.
        j.y1 = toprows[x] > coltop[x] ? toprows[x] : coltop[x];
        j.y2 = bottomrows[x] < colbottom[x] ? bottomrows[x] : colbottom[x];
        if (j.y1 < 0) j.y1 = 0;
        if (j.y2 > viewheight) j.y2 = viewheight;
        if (j.y2 <= j.y1) return false;
        j.shade = table + shadelevel(fixmul16(depths[x], surfmurk), surfshade) * 256;
        int32_t c = wadd(ucols[x], surfpanx);
        // The second modulo step handles negative columns: with w = 48, c = -50 leaves -2, then
        // 46. Powers of two need just the mask: -1 becomes 63 for w = 64.
        if (c < 0 || c >= w) c = wpow2 ? (c & (w - 1)) : ((c % w) + w) % w;
        j.tex = pixels + size_t(c) * size_t(h);
        j.vstep = wmul(depths[x], wallvscale);
        // The position is counted from the horizon row, so clipping the top changes where drawing
        // starts without shifting the texture.
        j.v = wadd(wallvorigin, wmul(j.vstep, j.y1 - horizonrow + 1));
        return true;
    };
    int32_t x = x1;
    while (x <= x2 && coltop[x] > colbottom[x]) x++;
    drawcolumngroups<drawcolumn, drawcolumnquad>(x, x2, job);
    rendertimerhook();
}

// Ceiling and floor are drawn before the walls, because the wall loop narrows the same column
// limits and closes columns behind solid walls.
void drawrun(int run) {
    if (run < 0 || run >= runcount) return;
    const int first = runfirst[run], last = runlast[run];
    const int s = scanwalls[first].sector;
    if (!validsector(s)) return;
    const Sector &sec = sectors[s];
    // Each wall's code is ANDed in, so a bit survives only if every wall of the run sets it; codes
    // 3 and 1 leave 1, and the ceiling is drawn.
    int ceilcode = 15, floorcode = 15;
    int steps = 0;
    // The step count ends the walk even if the next links form a loop.
    for (int e = first; e >= 0 && steps++ <= MAXSCANWALLS; e = scanwalls[e].next) {
        ceilcode &= sectorwallline(ceilline, e, s, 0);
        floorcode &= sectorwallline(floorline, e, s, 1);
    }
    const int32_t rx1 = scanwalls[first].leftcol, rx2 = scanwalls[last].rightcol;
    if ((ceilcode & 3) != 3) {
        // Flags of 3 in the low two bits draw sky, not a slope.
        if ((sec.ceilflags & 3) == 2) drawslopedsurface(rx1, rx2, s, 0);
        else if (sec.ceilflags & 1) drawsky(rx1, rx2, s, 0, run);
        else drawflatceiling(rx1, rx2, s);
    }
    if ((floorcode & 12) != 12) {
        if ((sec.floorflags & 3) == 2) drawslopedsurface(rx1, rx2, s, 1);
        else if (sec.floorflags & 1) drawsky(rx1, rx2, s, 1, run);
        else drawflatfloor(rx1, rx2, s);
    }
    steps = 0;
    for (int e = first; e >= 0 && steps++ <= MAXSCANWALLS; e = scanwalls[e].next) {
        const int32_t x1 = scanwalls[e].leftcol, x2 = scanwalls[e].rightcol;
        const int wi = scanwalls[e].wall;
        const Wall &w = walls[wi];
        if (!anyopen(x1, x2)) {
            addoccluder(e, 0, nullptr, x1, x2);
            continue;
        }
        // Kept so that the records added for this portal can be withdrawn below.
        const int32_t keptoccluders = occludercount, keptrows = occluderrowcount;
        const int n = w.othersector;
        const Wall &w2 = walls[w.loopnext >= 0 && w.loopnext < wallcount ? w.loopnext : wi];
        wallcolumns(e, wi);
        if (validsector(n) && !(w.flags & 0x20)) {
            const Sector &ns = sectors[n];
            int32_t c0, f0, c1, f1, c2, f2, c3, f3, c4, f4;
            // Suffixes 0 and 1 are this sector at the wall's start and end, 2 and 3 the neighbour
            // at the same points, 4 the neighbour at the eye. Larger heights are lower down.
            heightsat(s, w.startx, w.starty, &c0, &f0);
            heightsat(n, w.startx, w.starty, &c2, &f2);
            heightsat(s, w2.startx, w2.starty, &c1, &f1);
            heightsat(n, w2.startx, w2.starty, &c3, &f3);
            heightsat(n, eyex, eyey, &c4, &f4);
            if ((w.flags & 0x30) == 0x10 && maskedwallcount < MAXMASKEDWALLS) maskedwalls[maskedwallcount++] = int16_t(e);
            // Between two skies no upper part is drawn and the top limits stay as they are.
            if (!((sec.ceilflags & 1) && (ns.ceilflags & 1))) {
                if (c0 < c2 || c1 < c3) {
                    sectorwallline(nextceilline, e, n, 0);
                    if (f0 < c2 || f1 < c3)
                        for (int32_t x = x1; x <= x2; x++)
                            if (nextceilline[x] > floorline[x]) nextceilline[x] = floorline[x];
                    setupwall(w, w.tile, s, (w.flags & 4) ? sec.ceilheight : ns.ceilheight, w.stretchy);
                    drawwallcolumns(x1, x2, ceilline, nextceilline, coldepth, colu);
                    // If the two ceilings cross along the wall, neither line bounds the opening
                    // alone, so the lower one is taken per column.
                    if (c2 >= c0 && c3 >= c1) narrowtop(x1, x2, nextceilline, nullptr);
                    else narrowtop(x1, x2, ceilline, nextceilline);
                } else if (eyebelowceil) {
                    narrowtop(x1, x2, ceilline, nullptr);
                }
                if (c0 > c2 || c1 > c3 || eyez < c4) addoccluder(e, 1, coltop, x1, x2);
            }
            if (!((sec.floorflags & 1) && (ns.floorflags & 1))) {
                if (f2 < f0 || f3 < f1) {
                    sectorwallline(nextfloorline, e, n, 1);
                    if (f2 < c0 || f3 < c1)
                        for (int32_t x = x1; x <= x2; x++)
                            if (nextfloorline[x] < ceilline[x]) nextfloorline[x] = ceilline[x];
                    // Flag 2 borrows tile, pans, shade and flags from the wall on the other side,
                    // while the stretch stays this wall's own.
                    const bool other = (w.flags & 2) && w.otherwall >= 0 && w.otherwall < wallcount;
                    const Wall &tw = other ? walls[w.otherwall] : w;
                    setupwall(tw, tw.tile, s, (tw.flags & 4) ? sec.ceilheight : ns.floorheight, w.stretchy);
                    drawwallcolumns(x1, x2, nextfloorline, floorline, coldepth, colu);
                    if (f0 < f2 || f1 < f3) narrowbottom(x1, x2, floorline, nextfloorline);
                    else narrowbottom(x1, x2, nextfloorline, nullptr);
                } else if (eyeabovefloor) {
                    narrowbottom(x1, x2, floorline, nullptr);
                }
                if (f0 < f2 || f1 < f3 || f4 < eyez) addoccluder(e, 2, colbottom, x1, x2);
            }
            if (opencolumns < 0) return;
            // One bit per sector: sector 10 is bit 2 of byte 1.
            if (!(visitedsectors[n >> 3] & (1 << (n & 7)))) {
                if (anyopen(x1, x2)) {
                    gathersector(n);
                } else {
                    // Nothing shows through the portal, so its partial records give way to a
                    // single full one.
                    occludercount = keptoccluders;
                    occluderrowcount = keptrows;
                    addoccluder(e, 0, nullptr, x1, x2);
                }
            }
        } else {
            const bool oneway = validsector(n);
            int32_t ref;
            if (oneway) ref = (w.flags & 4) ? sec.ceilheight : sectors[n].ceilheight;
            else ref = (w.flags & 4) ? sec.floorheight : sec.ceilheight;
            setupwall(w, oneway ? w.masktile : w.tile, s, ref, w.stretchy);
            drawwallcolumns(x1, x2, ceilline, floorline, coldepth, colu);
            for (int32_t x = x1; x <= x2; x++) {
                // Columns closed earlier were already counted, so this must be tested before the
                // limits are overwritten. Top 1 and bottom 0 mark a column closed.
                if (coltop[x] <= colbottom[x]) opencolumns--;
                coltop[x] = 1;
                colbottom[x] = 0;
            }
            addoccluder(e, 0, nullptr, x1, x2);
        }
    }
}
