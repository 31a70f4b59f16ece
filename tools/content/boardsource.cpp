/*
 * Turns the text of a board into the sector, wall and sprite arrays of a CompiledBoard.
 * compileboard parses the text, turns each loop the right way round, lays the walls out sector
 * after sector, links the walls two sectors share, then places the start and the sprites. The
 * order matters: the wall limit is tested before indices shrink to 16 bits, the coordinate span
 * before the wall and height tests, and those tests read the finished wall array. The first
 * failure ends the work with a message in error, and out may then be partly filled.
 */
#include "boardsource.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "boardparse.h"
#include "sourcetext.h"

namespace {

// The sign tells on which side of vector a vector b lies; zero means they are parallel or one has
// no length.
int64_t cross(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return ax * by - ay * bx; }

// Shoelace sum: twice the signed area, left undivided so that it stays an exact integer. The
// square (0,0), (10,0), (10,10), (0,10) gives 0 + 100 + 100 + 0 = 200, and -200 when walked the
// other way.
int64_t loopArea(const SourceLoop &l) {
    int64_t a = 0;
    for (size_t i = 0; i < l.points.size(); i++) {
        const SourceWall &p = l.points[i], &q = l.points[(i + 1) % l.points.size()];
        a += cross(p.x, p.y, q.x, q.y);
    }
    return a;
}

// Reverses a loop's direction; each wall's options stay with its edge and
// the first wall stays the first (its line, for slopes).
void reverseLoop(SourceLoop &l) {
    size_t n = l.points.size();
    std::vector<SourceWall> out(n);
    for (size_t i = 0; i < n; i++) {
        // Edge i ran p[i] -> p[i+1]; reversed it runs p[i+1] -> p[i].
        SourceWall w = l.points[i];
        const SourceWall &end = l.points[(i + 1) % n];
        // A wall stores just its start point, so the reversed edge starts where the old one ended.
        // The first wall therefore now begins at the old second point.
        w.x = end.x, w.y = end.y;
        // With n = 4, edges 0, 1, 2, 3 land at 0, 3, 2, 1. Without the modulo, edge 0 would land
        // one past the end.
        out[(n - i) % n] = w;
    }
    l.points = out;
}

// Crossing-number test with the boundary excluded, for nesting checks.
bool strictlyInside(const SourceLoop &l, double px, double py) {
    bool in = false;
    for (size_t i = 0, n = l.points.size(); i < n; i++) {
        const SourceWall &a = l.points[i], &b = l.points[(i + 1) % n];
        // The half-open comparison keeps a corner exactly at height py from being counted twice
        // where the outline passes through it. It also skips level edges, so the division below
        // has no zero divisor.
        if ((a.y > py) != (b.y > py)) {
            double x = a.x + (py - a.y) * double(b.x - a.x) / double(b.y - a.y);
            if (x > px) in = !in;
        }
    }
    return in;
}

// A zero cross product puts the point on the edge's endless line; the box test then limits it to
// the stretch between the two ends, ends included. This lets hole points touch the outline.
bool onBoundary(const SourceLoop &l, int64_t px, int64_t py) {
    for (size_t i = 0, n = l.points.size(); i < n; i++) {
        const SourceWall &a = l.points[i], &b = l.points[(i + 1) % n];
        if (cross(b.x - a.x, b.y - a.y, px - a.x, py - a.y) == 0 && px >= std::min<int64_t>(a.x, b.x) &&
            px <= std::max<int64_t>(a.x, b.x) && py >= std::min<int64_t>(a.y, b.y) && py <= std::max<int64_t>(a.y, b.y))
            return true;
    }
    return false;
}

std::string pointtext(int32_t x, int32_t y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// Segments a-b and c-d: do they cross at a point inside both, or run along
// each other for more than a point?
enum class Contact { none, cross, overlap };
Contact contact(const Wall &a, const Wall &a2, const Wall &c, const Wall &c2) {
    int64_t ax = a.startx, ay = a.starty, bx = a2.startx, by = a2.starty;
    int64_t cx = c.startx, cy = c.starty, dx = c2.startx, dy = c2.starty;
    // Disjoint bounding boxes rule out contact before any product is computed, which pays off
    // because compileboard compares walls pair by pair.
    if (std::max(ax, bx) < std::min(cx, dx) || std::max(cx, dx) < std::min(ax, bx) ||
        std::max(ay, by) < std::min(cy, dy) || std::max(cy, dy) < std::min(ay, by))
        return Contact::none;
    // d1 and d2 give the sides of a-b on which c and d lie, d3 and d4 the sides of c-d on which a
    // and b lie.
    int64_t d1 = cross(bx - ax, by - ay, cx - ax, cy - ay), d2 = cross(bx - ax, by - ay, dx - ax, dy - ay);
    int64_t d3 = cross(dx - cx, dy - cy, ax - cx, ay - cy), d4 = cross(dx - cx, dy - cy, bx - cx, by - cy);
    if (d1 == 0 && d2 == 0) {
        // Collinear: project on the longer axis and measure the shared length.
        bool usex = std::llabs(bx - ax) >= std::llabs(by - ay);
        int64_t a0 = usex ? ax : ay, a1 = usex ? bx : by, c0 = usex ? cx : cy, c1 = usex ? dx : dy;
        if (a0 > a1) std::swap(a0, a1);
        if (c0 > c1) std::swap(c0, c1);
        return std::min(a1, c1) - std::max(a0, c0) > 0 ? Contact::overlap : Contact::none;
    }
    auto sign = [](int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
    // Both pairs must lie strictly on opposite sides. An end point on the other wall gives a zero,
    // so walls may meet at corners or in a T.
    if (sign(d1) * sign(d2) < 0 && sign(d3) * sign(d4) < 0) return Contact::cross;
    return Contact::none;
}

// Scans downwards, so the highest-numbered sector holding the point is returned, while count tells
// how many hold it. No match gives -1 and a count of 0.
int findSector(const CompiledBoard &b, int32_t x, int32_t y, int &count) {
    int found = -1;
    count = 0;
    for (int s = int(b.sectors.size()) - 1; s >= 0; s--)
        if (pointinboardsector(b, x, y, s) == 1) {
            if (found < 0) found = s;
            count++;
        }
    return found;
}

// Keeps the extremes of all coordinates with the source line of each, so that an error can name
// both ends. The inverted starting values make the first point set all four bounds.
struct Span {
    int32_t lox = INT32_MAX, hix = INT32_MIN, loy = INT32_MAX, hiy = INT32_MIN;
    int loxline = 0, hixline = 0, loyline = 0, hiyline = 0;
    void extend(int32_t x, int32_t y, int line) {
        if (x < lox) lox = x, loxline = line;
        if (x > hix) hix = x, hixline = line;
        if (y < loy) loy = y, loyline = line;
        if (y > hiy) hiy = y, hiyline = line;
    }
    bool check(const std::string &file, std::string &error) const {
        // Subtracted in 64 bits because the difference of two 32-bit values may not fit in 32. A
        // spread of 32767 passes, 32768 fails.
        if (int64_t(hix) - lox > 32767)
            error = sourceerror(file, hixline, "x " + std::to_string(hix) + " is more than 32767 from x " +
                                                   std::to_string(lox) + " at line " + std::to_string(loxline));
        else if (int64_t(hiy) - loy > 32767)
            error = sourceerror(file, hiyline, "y " + std::to_string(hiy) + " is more than 32767 from y " +
                                                   std::to_string(loy) + " at line " + std::to_string(loyline));
        else
            return true;
        return false;
    }
};

}  // namespace

bool compileboard(const std::string &file, const std::string &text, CompiledBoard &out, std::string &error) {
    out = CompiledBoard();
    BoardSource p;
    if (!parseboardsource(file, text, p, error)) return false;
    auto fail = [&](int line, const std::string &message) {
        error = sourceerror(file, line, message);
        return false;
    };
    if (p.sectors.empty()) { error = file + ": the board has no sectors"; return false; }
    // The list is longer than the limit here, so this index is valid and names the first sector
    // too many.
    if (p.sectors.size() > size_t(SECTORLIMIT)) return fail(p.sectors[SECTORLIMIT].line, "more than 1024 sectors");
    if (p.sprites.size() > size_t(SPRITELIMIT)) return fail(p.sprites[SPRITELIMIT].line, "more than 4096 sprites");
    if (!p.hasstart) { error = file + ": the board has no 'start' line"; return false; }

    // Loops: outer first (as written), each turned so that its interior lies
    // on the inner side of its walls; holes must lie inside the outer loop.
    size_t wallcount = 0;
    for (SourceSector &s : p.sectors) {
        // The outline is written first whatever the source order: the engine
        // takes a sector's first loop as its boundary.
        std::stable_partition(s.loops.begin(), s.loops.end(), [](const SourceLoop &l) { return !l.hole; });
        // After the partition, a hole in front means that the sector has no outline at all.
        if (s.loops.empty() || s.loops.front().hole) return fail(s.line, "sector " + s.name + " has no outline ('loop')");
        if (!s.hasfloor || !s.hasceil) return fail(s.line, "sector " + s.name + " needs both a floor and a ceil line");
        for (SourceLoop &l : s.loops) {
            int64_t area = loopArea(l);
            if (area == 0) return fail(l.line, "the loop encloses no area");
            // Outlines must end up with a positive area, holes with a negative one. An outline of
            // -200 gives false == false and is reversed; a hole of 200 gives true == true and is
            // reversed too.
            if ((area > 0) == l.hole) reverseLoop(l);
            if (l.hole) {
                const SourceLoop &outer = s.loops.front();
                // Just the points are tested here. A hole edge cutting through the outline between
                // its points is left to the pairwise wall test below.
                for (const SourceWall &pt : l.points)
                    if (!strictlyInside(outer, pt.x, pt.y) && !onBoundary(outer, pt.x, pt.y))
                        return fail(pt.line, "hole point " + pointtext(pt.x, pt.y) + " is outside the sector's outer loop");
            }
            wallcount += l.points.size();
        }
    }
    // Must come before the next loop, which narrows wall indices to int16_t.
    if (wallcount > size_t(WALLLIMIT)) { error = file + ": more than 8192 walls"; return false; }

    for (size_t si = 0; si < p.sectors.size(); si++) {
        SourceSector &s = p.sectors[si];
        out.sectornames[s.name] = int(si);
        Sector rec = s.rec;
        rec.firstwall = int16_t(out.walls.size());
        for (const SourceLoop &l : s.loops) {
            int16_t first = int16_t(out.walls.size());
            for (size_t i = 0; i < l.points.size(); i++) {
                const SourceWall &pt = l.points[i];
                const SourceWall &next = l.points[(i + 1) % l.points.size()];
                Wall w = pt.rec;
                w.startx = pt.x, w.starty = pt.y;
                // The wall is not pushed yet, so the array's size is its own index. A loop of four
                // walls starting at 8 gets 9, 10, 11 and then 8 again.
                w.loopnext = int16_t(i + 1 < l.points.size() ? out.walls.size() + 1 : size_t(first));
                w.otherwall = w.othersector = -1;
                if (pt.autostretch) {
                    double dx = double(next.x) - pt.x, dy = double(next.y) - pt.y;
                    // One repeat per 128 units of length, rounded: a wall spanning 300 by 400 is
                    // 500 long, 3.9 becomes 4. The clamp keeps a short wall from getting 0 and a
                    // long one from wrapping in 8 bits.
                    long repeat = std::lround(std::sqrt(dx * dx + dy * dy) / 128.0);
                    w.stretchx = uint8_t(std::clamp(repeat, 1L, 255L));
                }
                out.walls.push_back(w);
                out.wallline.push_back(pt.line);
            }
        }
        rec.nwalls = int16_t(out.walls.size() - size_t(rec.firstwall));
        out.sectors.push_back(rec);
    }
    // Every coordinate within 32767 of every other, so that the engine's
    // 32-bit products of differences cannot overflow (and nor can ours).
    Span span;
    span.extend(p.startx, p.starty, p.startline);
    for (size_t i = 0; i < out.walls.size(); i++) span.extend(out.walls[i].startx, out.walls[i].starty, out.wallline[i]);
    for (const SourceSprite &sp : p.sprites) span.extend(sp.rec.worldx, sp.rec.worldy, sp.line);
    if (!span.check(file, error)) return false;

    std::vector<int> sectorofwall(out.walls.size());
    for (size_t s = 0; s < out.sectors.size(); s++)
        for (int i = 0; i < out.sectors[s].nwalls; i++) sectorofwall[size_t(out.sectors[s].firstwall + i)] = int(s);

    // Shared edges: a wall from a to b meets the wall from b to a.
    std::map<std::array<int32_t, 4>, int> edges;
    for (size_t i = 0; i < out.walls.size(); i++) {
        const Wall &w = out.walls[i], &n = out.walls[size_t(w.loopnext)];
        std::array<int32_t, 4> key{w.startx, w.starty, n.startx, n.starty};
        // The key is directed, and emplace leaves an existing entry alone, so a second wall with
        // the same ends in the same direction is caught and the first one's line reported.
        auto [it, fresh] = edges.emplace(key, int(i));
        if (!fresh)
            return fail(out.wallline[i], "overlapping edge: the wall " + pointtext(w.startx, w.starty) + " to " +
                                              pointtext(n.startx, n.starty) + " is already a wall at line " +
                                              std::to_string(out.wallline[size_t(it->second)]));
    }
    for (size_t i = 0; i < out.walls.size(); i++) {
        Wall &w = out.walls[i];
        const Wall &n = out.walls[size_t(w.loopnext)];
        // Needs the complete map, hence the second pass. The link becomes mutual because the
        // partner finds this wall on its own turn: if wall 3 finds 7, wall 7 finds 3.
        auto it = edges.find({n.startx, n.starty, w.startx, w.starty});
        if (it == edges.end()) continue;
        int j = it->second;
        // Within one sector an edge run both ways is a slit (sliding door
        // panels meeting, a hole filling a pocket): both sides stay solid.
        if (sectorofwall[size_t(j)] == sectorofwall[i]) continue;
        w.otherwall = int16_t(j);
        w.othersector = int16_t(sectorofwall[size_t(j)]);
    }
    // Walls that run along each other without being one shared edge, and
    // walls that cross, make sectors overlap.
    for (size_t i = 0; i < out.walls.size(); i++) {
        const Wall &a = out.walls[i], &a2 = out.walls[size_t(a.loopnext)];
        for (size_t j = i + 1; j < out.walls.size(); j++) {
            const Wall &c = out.walls[j], &c2 = out.walls[size_t(c.loopnext)];
            // An exact reverse is either a linked pair or a slit within one sector, both allowed;
            // contact would call it an overlap.
            if (c.startx == a2.startx && c.starty == a2.starty && c2.startx == a.startx && c2.starty == a.starty) continue;
            Contact k = contact(a, a2, c, c2);
            if (k == Contact::none) continue;
            std::string what = k == Contact::overlap ? "overlapping edge: the wall " : "crossing walls: the wall ";
            return fail(out.wallline[j], what + pointtext(c.startx, c.starty) + " to " + pointtext(c2.startx, c2.starty) +
                                             (k == Contact::overlap ? " runs along part of " : " crosses ") + "the wall " +
                                             pointtext(a.startx, a.starty) + " to " + pointtext(a2.startx, a2.starty) +
                                             " at line " + std::to_string(out.wallline[i]) +
                                             (k == Contact::overlap ? " (split them at the same points)" : ""));
        }
    }

    // Ceilings may meet floors (a shut door) but not pass below them.
    for (size_t s = 0; s < out.sectors.size(); s++) {
        const Sector &sec = out.sectors[s];
        for (int i = 0; i < sec.nwalls; i++) {
            const Wall &w = out.walls[size_t(sec.firstwall + i)];
            // z grows downwards, so a ceiling below the floor has the larger z. Equal heights
            // pass, as a shut door needs.
            if (boardceilz(out, int(s), w.startx, w.starty) > boardfloorz(out, int(s), w.startx, w.starty))
                return fail(p.sectors[s].line, "sector " + p.sectors[s].name + ": the ceiling is below the floor at " +
                                                   pointtext(w.startx, w.starty));
        }
    }

    int count;
    int start = findSector(out, p.startx, p.starty, count);
    // A named sector replaces the one found by position, which settles the choice where several
    // hold the point. Without a name the highest-numbered one is taken.
    if (!p.startsector.empty()) {
        auto it = out.sectornames.find(p.startsector);
        if (it == out.sectornames.end()) return fail(p.startline, "no sector named " + p.startsector);
        if (pointinboardsector(out, p.startx, p.starty, it->second) != 1)
            return fail(p.startline, "the start point " + pointtext(p.startx, p.starty) + " is outside its sector " + p.startsector);
        start = it->second;
    } else if (start < 0) {
        return fail(p.startline, "the start point " + pointtext(p.startx, p.starty) + " is outside every sector");
    }
    out.startx = p.startx, out.starty = p.starty, out.startheading = int16_t(p.startheading);
    out.startsector = int16_t(start);
    // Subtracting raises the start 8192 above the floor, measured at the start point itself
    // because the floor may slope.
    out.startz = boardfloorz(out, start, p.startx, p.starty) - 8192;

    for (const SourceSprite &sp : p.sprites) {
        Sprite r = sp.rec;
        int s = findSector(out, r.worldx, r.worldy, count);
        if (s < 0) return fail(sp.line, "the sprite at " + pointtext(r.worldx, r.worldy) + " is outside every sector");
        // Unlike the start, a sprite has no named sector here to settle the choice, so more than
        // one match is an error.
        if (count > 1) return fail(sp.line, "the sprite at " + pointtext(r.worldx, r.worldy) + " lies in more than one sector: sectors overlap there");
        r.sector = int16_t(s);
        // A given z is absolute; otherwise height is counted up from the floor. With the floor at
        // 0 and a height of 4096, z is -4096.
        r.worldz = sp.hasz ? sp.z : boardfloorz(out, s, r.worldx, r.worldy) - sp.height;
        out.sprites.push_back(r);
    }

    // Runs last because it looks at the finished arrays, start and sprites included. The file name
    // is put in front of its message here.
    if (!checkboard(out, error)) {
        error = file + ": " + error;
        return false;
    }
    return true;
}

