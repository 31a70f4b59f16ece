// The view's walk through the sectors, front to back: visible walls into
// the scan list, scan entries into runs, the nearest run drawn first.
#include <cstring>

#include "fixed.h"
#include "geometry.h"
#include "render.h"
#include "surface.h"

// Draws a view by collecting the walls and sprites of sectors around the eye, grouping the walls
// into runs and drawing the nearest run first. drawview resets the shared lists, takes the frame
// through beginview and gathers the eye's sector. gathersector works through a stack of sectors,
// and gatherwalls clips each sector's walls into the scan list and links them into runs.
// closestrun, runorder and wallorder then pick which run is drawn next, until no run or open
// column is left. Runs refer to scan entries by index, so the lists must stay in place while a
// view is drawn.
ViewWall scanwalls[MAXSCANWALLS + 1];
int16_t scancount;
// A run is a chain of scan entries from runfirst to runlast, linked by next (-1 ends it), whose
// columns increase from left to right without overlap.
int16_t runfirst[MAXRUNS], runlast[MAXRUNS];
int16_t runcount;
uint8_t visitedsectors[SECTORLIMIT / 8];
// The open rows of each view column: coltop is the first and colbottom is one past the last.
int16_t coltop[MAXSCREENCOLUMNS], colbottom[MAXSCREENCOLUMNS];
int32_t opencolumns;
Sprite viewsprites[MAXVIEWSPRITES];
int32_t viewspritecount;
uint8_t markseen;
uint8_t eyebelowceil, eyeabovefloor;
uint8_t mirrorpass;
int32_t mirrorleft, mirrorright, mirrortop, mirrorbottom;

namespace {

int16_t sectorstack[MAXSECTORSTACK];
int32_t stacksize;
uint8_t runmark[MAXRUNS];


inline bool visited(int s) { return visitedsectors[s >> 3] & (1 << (s & 7)); }
inline void setbit(uint8_t *bits, int n) { bits[n >> 3] = uint8_t(bits[n >> 3] | (1 << (n & 7))); }

bool validwall(int w) { return w >= 0 && w < wallcount; }
bool validsector(int s) { return s >= 0 && s < sectorcount; }

void gathersprites(int s) {
    int guard = 0;
    // The guard ends the walk after SPRITELIMIT steps even if the sector's list loops back on
    // itself.
    for (int i = firstinsector[s]; i >= 0 && i < SPRITELIMIT && guard < SPRITELIMIT; i = nextinsector[i], guard++) {
        const Sprite &sp = sprites[i];
        if ((sp.flags & 0x8000) || sp.stretchx == 0 || sp.stretchy == 0) continue;
        if (viewspritecount >= MAXVIEWSPRITES) continue;
        // The sign tells whether the sprite lies ahead of the eye; those at or behind it are
        // dropped unless a 0x30 flag bit is set.
        const int32_t facing = wadd(wmul(wsub(sp.worldx, eyex), eyecos), wmul(wsub(sp.worldy, eyey), eyesin));
        if (!(sp.flags & 0x30) && facing <= 0) continue;
        viewsprites[viewspritecount] = sp;
        // The entry is a copy, so parent keeps the index of the sprite it came from.
        viewsprites[viewspritecount].parent = int16_t(i);
        viewspritecount++;
    }
}

} // namespace

// Rotates a map point into the eye's frame. Only depth carries the view spread, which puts the
// view's edges at lateral = -depth and lateral = depth, the tests clipviewwall makes.
void viewtransform(int32_t x, int32_t y, int32_t &lateral, int32_t &depth) {
    const int32_t dx = wsub(x, eyex), dy = wsub(y, eyey);
    lateral = fixmuladd6(dy, eyecos, wneg(dx), eyesin);
    depth = fixmuladd6(dx, eyecosspread, dy, eyesinspread);
}

// Fills the entry's columns and end depths, or returns false when nothing shows. A shared corner
// is not drawn twice: with a half width of 160, lateral 512 at depth 1024 gives left column 160 +
// 80 + 1 = 241, but right column 160 + 80 - 1 + 1 = 240.
bool clipviewwall(ViewWall &e) {
    const int32_t l1 = e.lateral1, d1 = e.depth1, l2 = e.lateral2, d2 = e.depth2;
    if (l1 >= wneg(d1)) {
        if (l1 > d1 || d1 == 0) return false;
        int32_t c = viewhalfwidth + muldiv(l1, viewhalfwidth, d1) + (l1 >= 0 ? 1 : 0);
        e.leftcol = c > viewwidth - 1 ? viewwidth - 1 : c;
        e.leftdepth = d1;
    } else {
        if (l2 < wneg(d2)) return false;
        e.leftcol = 0;
        // The wall crosses the left edge, where lateral + depth is 0. From (-2048, 1024) to (0,
        // 3072), d is -4096 and the depth there is 1024 + 2048 * -1024 / -4096 = 1536.
        const int32_t d = wadd(wsub(d1, d2), wsub(l1, l2));
        if (d == 0) return false;
        e.leftdepth = wadd(d1, muldiv(wsub(d2, d1), wadd(l1, d1), d));
    }
    if (e.leftdepth < 256) return false;
    if (l2 <= d2) {
        if (l2 < wneg(d2) || d2 == 0) return false;
        int32_t c = viewhalfwidth + muldiv(l2, viewhalfwidth, d2) - 1 + (l2 >= 0 ? 1 : 0);
        e.rightcol = c > viewwidth - 1 ? viewwidth - 1 : c;
        e.rightdepth = d2;
    } else {
        if (l1 > d1) return false;
        e.rightcol = viewwidth - 1;
        const int32_t d = wadd(wsub(l2, l1), wsub(d1, d2));
        if (d == 0) return false;
        e.rightdepth = wadd(d1, muldiv(wsub(d2, d1), wsub(d1, l1), d));
    }
    return e.rightdepth >= 256 && e.leftcol <= e.rightcol;
}

namespace {

void gatherwalls(int s) {
    const Sector &sec = sectors[s];
    if (sec.firstwall < 0 || sec.nwalls <= 0 || sec.firstwall + sec.nwalls > wallcount) return;
    const int firstnew = scancount;
    int loopstart = scancount;
    int32_t lat2 = 0, dep2 = 0;
    for (int i = sec.firstwall; i < sec.firstwall + sec.nwalls; i++) {
        const Wall &w = walls[i];
        const int nw = w.loopnext;
        if (!validwall(nw)) continue;
        const Wall &w2 = walls[nw];
        const int n = w.othersector;
        if (validsector(n) && !(w.flags & 0x20) && !visited(n)) {
            const int32_t dx1 = wsub(w.startx, eyex), dy1 = wsub(w.starty, eyey);
            const int32_t dx2 = wsub(w2.startx, eyex), dy2 = wsub(w2.starty, eyey);
            const int32_t t = wsub(wmul(dx1, dy2), wmul(dx2, dy1));
            // One unsigned compare tests -262144 <= t < 262144. The cross product t over the
            // wall's length is the eye's distance from the wall's line, so the next test passes
            // when that distance squared is at most about 32; the neighbour is then gathered as
            // well, whichever way the wall faces.
            if (uint32_t(t) + 262144u < 524288u) {
                const int64_t wx = int64_t(w2.startx) - w.startx, wy = int64_t(w2.starty) - w.starty;
                if (((int64_t(t) * t) >> 5) <= int64_t(lengthsquared(wx, wy)) && stacksize < MAXSECTORSTACK)
                    sectorstack[stacksize++] = int16_t(n);
            }
        }
        int32_t lat1, dep1;
        // The previous wall ended where this one starts, so its transformed end is reused.
        if (i != sec.firstwall && walls[i - 1].loopnext == i) {
            lat1 = lat2;
            dep1 = dep2;
        } else {
            viewtransform(w.startx, w.starty, lat1, dep1);
        }
        viewtransform(w2.startx, w2.starty, lat2, dep2);
        // Keeps a wall with at least one end at depth 256 or more and its first end to the left of
        // its second as seen from the eye; walls facing away fail the sign test.
        bool keep = !(dep1 < 256 && dep2 < 256) && fixmuladd32(lat1, dep2, wneg(lat2), dep1) < 0;
        if (keep && scancount < MAXSCANWALLS) {
            ViewWall &e = scanwalls[scancount];
            e.lateral1 = lat1;
            e.depth1 = dep1;
            e.lateral2 = lat2;
            e.depth2 = dep2;
            if (clipviewwall(e)) {
                e.wall = int16_t(i);
                e.sector = int16_t(s);
                e.next = int16_t(scancount + 1);
                scancount++;
            }
        }
        // A link backwards closes a wall loop, so its last kept entry is joined to its first,
        // making a ring that is cut into runs below.
        if (nw < i && scancount > loopstart) {
            scanwalls[scancount - 1].next = int16_t(loopstart);
            loopstart = scancount;
        }
    }
    // A loop that never closed leaves its last entry pointing past the list.
    if (scancount > firstnew && scanwalls[scancount - 1].next >= scancount) scanwalls[scancount - 1].next = -1;
    const int firstrun = runcount;
    for (int e = firstnew; e < scancount; e++) {
        ViewWall &v = scanwalls[e];
        const int n = v.next;
        if (n < firstnew || n >= scancount) {
            v.next = -1;
            continue;
        }
        // Cuts the chain where the next entry is not the adjoining wall or does not lie further
        // right; that next entry starts a run. Columns cannot increase all the way round a ring,
        // so each ring is cut at least once, even a single entry linked to itself.
        if (walls[v.wall].loopnext != scanwalls[n].wall || v.rightcol >= scanwalls[n].leftcol) {
            if (runcount < MAXRUNS) runfirst[runcount++] = int16_t(n);
            v.next = -1;
        }
    }
    for (int r = firstrun; r < runcount; r++) {
        int e = runfirst[r], steps = 0;
        while (scanwalls[e].next >= 0 && steps++ < MAXSCANWALLS) e = scanwalls[e].next;
        if (scanwalls[e].next >= 0) scanwalls[e].next = -1;  // a cycle: cut it
        runlast[r] = int16_t(e);
    }
}

// The sign tells on which side of the line through a and a2 the point lies; 0 means on the line.
int32_t side(int32_t px, int32_t py, const Wall &a, const Wall &a2) {
    const int32_t dx = wsub(a2.startx, a.startx), dy = wsub(a2.starty, a.starty);
    return fixmuladd2(wsub(px, a.startx), dy, wneg(dx), wsub(py, a.starty));
}

// The range 1..0 marks a closed column, and the test keeps one already closed from being counted
// twice.
void closecolumn(int x) {
    if (coltop[x] <= colbottom[x]) opencolumns--;
    coltop[x] = 1;
    colbottom[x] = 0;
}

// The last run moves into the gap, so run indices held from before the call may no longer fit.
void removerun(int r) {
    runcount--;
    runfirst[r] = runfirst[runcount];
    runlast[r] = runlast[runcount];
}

void markrunseen(int r) {
    int steps = 0;
    for (int e = runfirst[r]; e >= 0 && steps++ <= MAXSCANWALLS; e = scanwalls[e].next)
        setbit(seenwalls, scanwalls[e].wall);
}

// The mirror's reflection is drawn only inside the mirror's columns; false
// when the reflected view holds no mirror at all.
bool preparemirror() {
    mirrorleft = viewwidth;
    mirrorright = -1;
    for (int e = 0; e < scancount; e++) {
        if (walls[scanwalls[e].wall].othersector < 0) continue;
        if (scanwalls[e].leftcol < mirrorleft) mirrorleft = scanwalls[e].leftcol;
        if (scanwalls[e].rightcol > mirrorright) mirrorright = scanwalls[e].rightcol;
    }
    if (runcount == 0 || mirrorright < mirrorleft) {
        mirrorleft = mirrortop = mirrorbottom = 0;
        mirrorright = -1;
        return false;
    }
    // Columns beside the mirror are closed before anything is drawn, so run 0, drawn next without
    // an order test, meets them already shut.
    for (int x = 0; x < mirrorleft; x++) closecolumn(x);
    for (int x = mirrorright + 1; x < viewwidth; x++) closecolumn(x);
    drawrun(0);
    removerun(0);
    mirrortop = coltop[mirrorleft] < coltop[mirrorright] ? coltop[mirrorleft] : coltop[mirrorright];
    mirrorbottom = colbottom[mirrorleft] > colbottom[mirrorright] ? colbottom[mirrorleft] : colbottom[mirrorright];
    return true;
}

// The run nearest the eye: one pass over all runs, then passes over the
// runs not yet ordered against the current choice until none is nearer.
int closestrun() {
    std::memset(runmark, 0, size_t(runcount));
    runmark[0] = 1;
    int closest = 0;
    // True when run i turns out nearer than the current choice.
    auto nearer = [&](int i) {
        // 0 means run i is nearer; a negative result leaves i unmarked, to be tried again against
        // a later choice.
        const int j = runorder(i, closest);
        if (j < 0) return false;
        runmark[i] = 1;
        if (j != 0) return false;
        runmark[closest] = 1;
        closest = i;
        return true;
    };
    for (int i = 1; i < runcount; i++) nearer(i);
    // A new choice restarts the scan. If run 1 shares no columns with run 0 but run 2 is nearer
    // than run 0, run 1 must still be compared with run 2. Each restart marks another run, so the
    // loop ends.
    for (int i = 0; i < runcount; i++)
        if (!runmark[i] && nearer(i)) i = 0;
    return closest;
}

} // namespace

void gathersector(int32_t start) {
    if (!validsector(start)) return;
    if (markseen) setbit(seensectors, start);
    if (stacksize < MAXSECTORSTACK) sectorstack[stacksize++] = int16_t(start);
    while (stacksize > 0) {
        const int s = sectorstack[--stacksize];
        // Two nearby portals may push one sector twice; gather it once.
        if (visited(s)) continue;
        gathersprites(s);
        // Marked before its walls are gathered, so a neighbour's portal cannot push this sector
        // again.
        setbit(visitedsectors, s);
        gatherwalls(s);
    }
}

// Returns 0 when a is nearer, 1 when b is, -1 when no order can be told and -2 when each wall
// straddles the other's line. If b lies wholly on one side of a's line, b is nearer when the eye
// is on that side too; otherwise a is tested against b's line.
int wallorder(int a, int b) {
    const Wall &wa = walls[scanwalls[a].wall], &wb = walls[scanwalls[b].wall];
    if (!validwall(wa.loopnext) || !validwall(wb.loopnext)) return -1;
    const Wall &wa2 = walls[wa.loopnext], &wb2 = walls[wb.loopnext];
    int32_t s1 = side(wb.startx, wb.starty, wa, wa2), s2 = side(wb2.startx, wb2.starty, wa, wa2);
    // An end touching the line takes the other end's sign, so walls that meet at a corner still
    // get an order.
    if (s1 == 0) s1 = s2;
    if (s1 == 0) return -1;
    if (s2 == 0) s2 = s1;
    if ((s1 > 0) == (s2 > 0)) {
        const bool eyepositive = side(eyex, eyey, wa, wa2) >= 0;
        return eyepositive == (s1 > 0) ? 1 : 0;
    }
    int32_t t1 = side(wa.startx, wa.starty, wb, wb2), t2 = side(wa2.startx, wa2.starty, wb, wb2);
    if (t1 == 0) t1 = t2;
    if (t1 == 0) return -1;
    if (t2 == 0) t2 = t1;
    if ((t1 > 0) != (t2 > 0)) return -2;
    const bool eyepositive = side(eyex, eyey, wb, wb2) >= 0;
    return eyepositive != (t1 > 0) ? 1 : 0;
}

int runorder(int a, int b) {
    const int fa = runfirst[a], fb = runfirst[b], la = runlast[a], lb = runlast[b];
    // Runs that share no column cannot hide each other and have no order.
    if (scanwalls[fa].leftcol >= scanwalls[lb].rightcol + 1 || scanwalls[fb].leftcol >= scanwalls[la].rightcol + 1)
        return -1;
    int steps = 0;
    if (scanwalls[fa].leftcol >= scanwalls[fb].leftcol) {
        int e = fb;
        // Steps to the wall under the other run's left column: if that is 150 and the walls cover
        // 0..99 and 100..199, the second is compared.
        while (scanwalls[e].rightcol < scanwalls[fa].leftcol && scanwalls[e].next >= 0 && steps++ < MAXSCANWALLS)
            e = scanwalls[e].next;
        return wallorder(fa, e);
    }
    int e = fa;
    while (scanwalls[e].rightcol < scanwalls[fb].leftcol && scanwalls[e].next >= 0 && steps++ < MAXSCANWALLS)
        e = scanwalls[e].next;
    return wallorder(e, fb);
}

void drawview(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon, int32_t sector) {
    scancount = 0;
    runcount = 0;
    viewspritecount = 0;
    maskedwallcount = 0;
    occludercount = 0;
    occluderrowcount = 0;
    stacksize = 0;
    const bool mirror = mirrorpass;
    // Cleared before the early returns, so a mirror request lasts for one call only.
    mirrorpass = 0;
    if (screenstate != SCREENREADY) return;
    int s;
    // A sector offset by SECTORLIMIT is taken as given: SECTORLIMIT + 5 means sector 5, with no
    // search by position.
    if (sector >= SECTORLIMIT) {
        s = sector - SECTORLIMIT;
    } else {
        int16_t found = int16_t(sector);
        tracksector(x, y, &found);
        s = found >= 0 ? found : sector;
    }
    // An eye in no sector sees nothing.
    if (!validsector(s)) return;
    if (beginview(x, y, z, angle, horizon, s)) {
        std::memset(visitedsectors, 0, sizeof visitedsectors);
        for (int c = 0; c < viewwidth; c++) {
            // Window rows become view rows: a window of 20 to 220 with viewtop 20 gives 0 to 200,
            // row 200 excluded.
            coltop[c] = int16_t(windowtop[viewleft + c] - viewtop);
            colbottom[c] = int16_t(windowbottom[viewleft + c] - viewtop);
        }
        opencolumns = viewwidth;
        int32_t ceil, floor;
        heightsat(s, eyex, eyey, &ceil, &floor);
        // Heights grow downwards, so a larger z is a lower eye.
        eyebelowceil = eyez >= ceil;
        eyeabovefloor = eyez <= floor;
        gathersector(s);
        if (!mirror || preparemirror()) {
            while (runcount > 0 && opencolumns > 0) {
                const int closest = closestrun();
                drawrun(closest);
                // Must come before removerun, which puts another run at this index.
                if (markseen) markrunseen(closest);
                removerun(closest);
            }
        }
    }
    // beginview takes the frame even when it returns false, so it is released on both paths.
    endframe();
}
