#include "boardsource.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "sourcetext.h"

namespace {

struct SourceWall {
    int32_t x = 0, y = 0;
    Wall rec{};
    bool autostretch = true;
    int line = 0;
};
struct SourceLoop {
    std::vector<SourceWall> points;
    int line = 0;
    int lastline = 0;
    bool hole = false, closed = false;
};
struct SourceSector {
    std::string name;
    int line = 0;
    Sector rec{};
    bool hasfloor = false, hasceil = false;
    Wall defaults{};
    bool defaultautostretch = true;
    std::vector<SourceLoop> loops;
};
struct SourceSprite {
    Sprite rec{};
    int line = 0;
    bool hasz = false;
    int32_t z = 0, height = 0;
};

struct NamedFlag {
    const char *name;
    int32_t value;
};
const NamedFlag wallflags[] = {{"blocks", 1}, {"lowerfromother", 2}, {"peg", 4}, {"masked", 16},
                               {"oneway", 32}, {"hitscan", 64}, {"translucent", 128},
                               {"flipy", 256}, {"sourceorder", 512}};
const NamedFlag surfaceflags[] = {{"sky", 1}, {"swap", 4}, {"double", 8}, {"flipx", 16}, {"flipy", 32},
                                  {"align", 64}, {"masked", 128}, {"translucent", 256}};
const NamedFlag spriteflags[] = {{"blocks", 1}, {"translucent", 2}, {"flipx", 4}, {"flipy", 8},
                                 {"wall", 16}, {"floor", 32}, {"voxel", 48}, {"onesided", 64},
                                 {"centred", 128}, {"hitscan", 256}, {"invisible", 32768}};

template <size_t N>
bool namedflag(const NamedFlag (&table)[N], const std::string &word, int32_t &flags) {
    for (const NamedFlag &f : table)
        if (word == f.name) { flags |= f.value; return true; }
    return false;
}

// Reads "key value..." options; each handler consumes its values.
class Options {
public:
    Options(const std::string &file, const SourceLine &line, size_t first, std::string &error)
        : file_(file), line_(line), at_(first), error_(error) {}
    bool more() const { return at_ < line_.words.size(); }
    const std::string &key() { return line_.words[at_++]; }
    bool number(int64_t lo, int64_t hi, int32_t &out, const std::string &what) {
        if (at_ >= line_.words.size() || !parseint(line_.words[at_], lo, hi, out))
            return fail(what + " needs a number " + std::to_string(lo) + ".." + std::to_string(hi));
        at_++;
        return true;
    }
    bool fail(const std::string &message) {
        error_ = sourceerror(file_, line_.number, message);
        return false;
    }

private:
    const std::string &file_;
    const SourceLine &line_;
    size_t at_;
    std::string &error_;
};

bool wallOptions(Options &o, Wall &w, bool &autostretch) {
    while (o.more()) {
        std::string k = o.key();
        int32_t a, b, flags = w.flags;
        if (k == "tile") { if (!o.number(0, 9215, a, k)) return false; w.tile = int16_t(a); }
        else if (k == "mask") { if (!o.number(0, 9215, a, k)) return false; w.masktile = int16_t(a); }
        else if (k == "shade") { if (!o.number(-128, 127, a, k)) return false; w.dark = int8_t(a); }
        else if (k == "remap") { if (!o.number(0, 255, a, k)) return false; w.remap = uint8_t(a); }
        else if (k == "stretch") {
            if (!o.number(1, 255, a, k) || !o.number(1, 255, b, k)) return false;
            w.stretchx = uint8_t(a), w.stretchy = uint8_t(b), autostretch = false;
        } else if (k == "ystretch") { if (!o.number(1, 255, a, k)) return false; w.stretchy = uint8_t(a); }
        else if (k == "pan") {
            if (!o.number(0, 255, a, k) || !o.number(0, 255, b, k)) return false;
            w.panx = uint8_t(a), w.pany = uint8_t(b);
        } else if (k == "tag") {
            if (!o.number(-32768, 32767, a, k) || !o.number(-32768, 32767, b, k)) return false;
            w.tagkind = int16_t(a), w.taglink = int16_t(b);
        } else if (k == "gameword") { if (!o.number(-32768, 32767, a, k)) return false; w.gameword = int16_t(a); }
        else if (k == "flags") { if (!o.number(0, 65535, a, k)) return false; w.flags = int16_t(a); }
        else if (namedflag(wallflags, k, flags)) w.flags = int16_t(flags);
        else return o.fail("unknown wall option '" + k + "'");
    }
    return true;
}

// floor|ceil <z> <tile> [options]
bool surfaceOptions(Options &o, int32_t &flags, int16_t &slope, int8_t &dark, uint8_t &remap, uint8_t &panx,
                    uint8_t &pany) {
    while (o.more()) {
        std::string k = o.key();
        int32_t a, b;
        if (k == "shade") { if (!o.number(-128, 127, a, k)) return false; dark = int8_t(a); }
        else if (k == "remap") { if (!o.number(0, 255, a, k)) return false; remap = uint8_t(a); }
        else if (k == "pan") {
            if (!o.number(0, 255, a, k) || !o.number(0, 255, b, k)) return false;
            panx = uint8_t(a), pany = uint8_t(b);
        } else if (k == "slope") {
            if (!o.number(-32768, 32767, a, k)) return false;
            slope = int16_t(a);
            flags = a ? flags | 2 : flags & ~2;
        } else if (k == "flags") { if (!o.number(0, 65535, a, k)) return false; flags = a; }
        else if (!namedflag(surfaceflags, k, flags)) return o.fail("unknown surface option '" + k + "'");
    }
    return true;
}

bool spriteOptions(Options &o, SourceSprite &s) {
    Sprite &r = s.rec;
    while (o.more()) {
        std::string k = o.key();
        int32_t a, b, flags = r.flags;
        if (k == "z") { if (!o.number(-(int64_t(1) << 31), (int64_t(1) << 31) - 1, a, k)) return false; s.hasz = true, s.z = a; }
        else if (k == "height") { if (!o.number(-1000000, 1000000, a, k)) return false; s.height = a; }
        else if (k == "status") { if (!o.number(0, STATUSLIMIT - 1, a, k)) return false; r.status = int16_t(a); }
        else if (k == "stretch") {
            if (!o.number(0, 255, a, k) || !o.number(0, 255, b, k)) return false;
            r.stretchx = uint8_t(a), r.stretchy = uint8_t(b);
        } else if (k == "heading") { if (!o.number(0, 2047, a, k)) return false; r.heading = int16_t(a); }
        else if (k == "shade") { if (!o.number(-128, 127, a, k)) return false; r.dark = int8_t(a); }
        else if (k == "remap") { if (!o.number(0, 255, a, k)) return false; r.remap = uint8_t(a); }
        else if (k == "cliprad") { if (!o.number(0, 255, a, k)) return false; r.cliprad = uint8_t(a); }
        else if (k == "shift") {
            if (!o.number(-128, 127, a, k) || !o.number(-128, 127, b, k)) return false;
            r.shiftx = int8_t(a), r.shifty = int8_t(b);
        } else if (k == "tag") {
            if (!o.number(-32768, 32767, a, k) || !o.number(-32768, 32767, b, k)) return false;
            r.tagkind = int16_t(a), r.taglink = int16_t(b);
        } else if (k == "gameword") { if (!o.number(-32768, 32767, a, k)) return false; r.gameword = int16_t(a); }
        else if (k == "flags") { if (!o.number(0, 65535, a, k)) return false; r.flags = int16_t(a); }
        else if (namedflag(spriteflags, k, flags)) r.flags = int16_t(flags);
        else return o.fail("unknown sprite option '" + k + "'");
    }
    return true;
}

int64_t cross(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return ax * by - ay * bx; }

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
        w.x = end.x, w.y = end.y;
        out[(n - i) % n] = w;
    }
    l.points = out;
}

// Crossing-number test with the boundary excluded, for nesting checks.
bool strictlyInside(const SourceLoop &l, double px, double py) {
    bool in = false;
    for (size_t i = 0, n = l.points.size(); i < n; i++) {
        const SourceWall &a = l.points[i], &b = l.points[(i + 1) % n];
        if ((a.y > py) != (b.y > py)) {
            double x = a.x + (py - a.y) * double(b.x - a.x) / double(b.y - a.y);
            if (x > px) in = !in;
        }
    }
    return in;
}

bool onBoundary(const SourceLoop &l, int64_t px, int64_t py) {
    for (size_t i = 0, n = l.points.size(); i < n; i++) {
        const SourceWall &a = l.points[i], &b = l.points[(i + 1) % n];
        if (cross(b.x - a.x, b.y - a.y, px - a.x, py - a.y) == 0 && px >= std::min<int64_t>(a.x, b.x) &&
            px <= std::max<int64_t>(a.x, b.x) && py >= std::min<int64_t>(a.y, b.y) && py <= std::max<int64_t>(a.y, b.y))
            return true;
    }
    return false;
}

uint32_t isqrt(uint64_t v) {
    uint64_t r = 0;
    for (uint64_t bit = uint64_t(1) << 62; bit; bit >>= 2) {
        if (v >= r + bit) { v -= r + bit; r = (r >> 1) + bit; }
        else r >>= 1;
    }
    return uint32_t(r);
}

int32_t slopedHeight(const CompiledBoard &b, int s, int32_t height, int16_t slope, int32_t x, int32_t y) {
    const Sector &sec = b.sectors[size_t(s)];
    const Wall &w0 = b.walls[size_t(sec.firstwall)];
    const Wall &w1 = b.walls[size_t(w0.loopnext)];
    int64_t dx = w1.startx - w0.startx, dy = w1.starty - w0.starty;
    int64_t l = int64_t(isqrt(uint64_t(dx * dx + dy * dy))) * 32;
    if (l == 0) return height;
    int64_t d = (dx * (y - w0.starty) - dy * (x - w0.startx)) >> 3;
    return int32_t(height + slope * d / l);
}

struct Parser {
    const std::string &file;
    std::string &error;
    std::vector<SourceSector> sectors;
    std::vector<SourceSprite> sprites;
    bool hasstart = false;
    int startline = 0;
    int32_t startx = 0, starty = 0, startheading = 0;
    std::string startsector;
    SourceLoop *loop = nullptr;

    bool fail(int line, const std::string &message) {
        error = sourceerror(file, line, message);
        return false;
    }

    bool endLoop() {
        if (!loop) return true;
        SourceLoop &l = *loop;
        loop = nullptr;
        if (!l.closed) {
            if (l.points.empty()) return fail(l.line, "loop has no points");
            const SourceWall &f = l.points.front(), &e = l.points.back();
            return fail(l.line, "open loop: its last point (" + std::to_string(e.x) + ", " + std::to_string(e.y) +
                                    ") at line " + std::to_string(e.line) + " does not return to its first point (" +
                                    std::to_string(f.x) + ", " + std::to_string(f.y) + ")");
        }
        if (l.points.size() < 3) return fail(l.line, "a loop needs at least three corners");
        return true;
    }

    bool line(const SourceLine &ln) {
        const auto &w = ln.words;
        const std::string &k = w[0];
        int32_t a, b;
        bool numeric = parseint(k, -(int64_t(1) << 31), (int64_t(1) << 31) - 1, a);
        if (numeric) return point(ln);
        if (!endLoop()) return false;
        SourceSector *sec = sectors.empty() ? nullptr : &sectors.back();
        if (k == "start") {
            if (hasstart) return fail(ln.number, "the start is given twice");
            if (w.size() < 4 || w.size() > 5 || !parseint(w[1], -(int64_t(1) << 31), (int64_t(1) << 31) - 1, startx) ||
                !parseint(w[2], -(int64_t(1) << 31), (int64_t(1) << 31) - 1, starty) || !parseint(w[3], 0, 2047, startheading))
                return fail(ln.number, "expected: start <x> <y> <heading 0..2047> [sector]");
            if (w.size() == 5) startsector = w[4];
            hasstart = true, startline = ln.number;
            return true;
        }
        if (k == "sector") {
            if (w.size() != 2) return fail(ln.number, "expected: sector <name>");
            for (const SourceSector &s : sectors)
                if (s.name == w[1]) return fail(ln.number, "sector " + w[1] + " is already defined at line " + std::to_string(s.line));
            SourceSector s;
            s.name = w[1], s.line = ln.number;
            s.defaults.otherwall = s.defaults.othersector = -1;
            s.defaults.stretchx = s.defaults.stretchy = 8;
            sectors.push_back(s);
            return true;
        }
        if (k == "sprite") {
            SourceSprite s;
            s.line = ln.number;
            if (w.size() < 4 || !parseint(w[1], -(int64_t(1) << 31), (int64_t(1) << 31) - 1, a) ||
                !parseint(w[2], -(int64_t(1) << 31), (int64_t(1) << 31) - 1, b) || !parseint(w[3], 0, 9215, s.z))
                return fail(ln.number, "expected: sprite <x> <y> <tile> [options]");
            s.rec.worldx = a, s.rec.worldy = b, s.rec.tile = int16_t(s.z), s.z = 0;
            s.rec.stretchx = s.rec.stretchy = 64;
            s.rec.cliprad = 32;
            s.rec.parent = -1;
            Options o(file, ln, 4, error);
            if (!spriteOptions(o, s)) return false;
            sprites.push_back(s);
            return true;
        }
        if (!sec) return fail(ln.number, "'" + k + "' outside a sector");
        if (k == "floor" || k == "ceil") {
            if (w.size() < 3 || !parseint(w[1], -(int64_t(1) << 31), (int64_t(1) << 31) - 1, a) || !parseint(w[2], 0, 9215, b))
                return fail(ln.number, "expected: " + k + " <z> <tile> [options]");
            Sector &r = sec->rec;
            bool floor = k == "floor";
            int32_t flags = 0;
            Options o(file, ln, 3, error);
            if (floor) {
                r.floorheight = a, r.floortile = int16_t(b), sec->hasfloor = true;
                if (!surfaceOptions(o, flags, r.floorslope, r.floordark, r.floorremap, r.floorpanx, r.floorpany)) return false;
                r.floorflags = int16_t(flags);
            } else {
                r.ceilheight = a, r.ceiltile = int16_t(b), sec->hasceil = true;
                if (!surfaceOptions(o, flags, r.ceilslope, r.ceildark, r.ceilremap, r.ceilpanx, r.ceilpany)) return false;
                r.ceilflags = int16_t(flags);
            }
            return true;
        }
        if (k == "tag") {
            if (w.size() != 3 || !parseint(w[1], -32768, 32767, a) || !parseint(w[2], -32768, 32767, b))
                return fail(ln.number, "expected: tag <kind> <link>");
            sec->rec.tagkind = int16_t(a), sec->rec.taglink = int16_t(b);
            return true;
        }
        if (k == "murk" || k == "gameword") {
            if (w.size() != 2 || !parseint(w[1], k == "murk" ? 0 : -32768, k == "murk" ? 255 : 32767, a))
                return fail(ln.number, "expected: " + k + " <number>");
            if (k == "murk") sec->rec.murk = uint8_t(a);
            else sec->rec.gameword = int16_t(a);
            return true;
        }
        if (k == "walls") {
            Options o(file, ln, 1, error);
            return wallOptions(o, sec->defaults, sec->defaultautostretch);
        }
        if (k == "loop" || k == "hole") {
            if (w.size() != 1) return fail(ln.number, "'" + k + "' stands alone; its points follow, one per line");
            if (k == "loop" && !sec->loops.empty()) return fail(ln.number, "a sector has one outer loop; use 'hole' for the others");
            if (k == "hole" && sec->loops.empty()) return fail(ln.number, "a hole before the sector's outer loop");
            SourceLoop l;
            l.line = ln.number, l.hole = k == "hole";
            sec->loops.push_back(l);
            loop = &sec->loops.back();
            return true;
        }
        return fail(ln.number, "unknown line '" + k + "'");
    }

    bool point(const SourceLine &ln) {
        if (!loop) return fail(ln.number, "a point outside any loop");
        SourceWall p;
        p.line = ln.number;
        if (ln.words.size() < 2 || !parseint(ln.words[0], -(int64_t(1) << 31), (int64_t(1) << 31) - 1, p.x) ||
            !parseint(ln.words[1], -(int64_t(1) << 31), (int64_t(1) << 31) - 1, p.y))
            return fail(ln.number, "expected: <x> <y> [wall options]");
        if (loop->closed) return fail(ln.number, "a point after the loop has closed");
        if (!loop->points.empty() && p.x == loop->points.front().x && p.y == loop->points.front().y) {
            if (ln.words.size() > 2) return fail(ln.number, "the closing point starts no wall; give its options to the first point");
            loop->closed = true;
            loop->lastline = ln.number;
            return true;
        }
        if (!loop->points.empty() && p.x == loop->points.back().x && p.y == loop->points.back().y)
            return fail(ln.number, "the same point twice in a row (a wall of zero length)");
        SourceSector &sec = sectors.back();
        p.rec = sec.defaults;
        p.autostretch = sec.defaultautostretch;
        Options o(file, ln, 2, error);
        if (!wallOptions(o, p.rec, p.autostretch)) return false;
        loop->points.push_back(p);
        return true;
    }
};

std::string pointtext(int32_t x, int32_t y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// Segments a-b and c-d: do they cross at a point inside both, or run along
// each other for more than a point?
enum class Contact { none, cross, overlap };
Contact contact(const Wall &a, const Wall &a2, const Wall &c, const Wall &c2) {
    int64_t ax = a.startx, ay = a.starty, bx = a2.startx, by = a2.starty;
    int64_t cx = c.startx, cy = c.starty, dx = c2.startx, dy = c2.starty;
    if (std::max(ax, bx) < std::min(cx, dx) || std::max(cx, dx) < std::min(ax, bx) ||
        std::max(ay, by) < std::min(cy, dy) || std::max(cy, dy) < std::min(ay, by))
        return Contact::none;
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
    if (sign(d1) * sign(d2) < 0 && sign(d3) * sign(d4) < 0) return Contact::cross;
    return Contact::none;
}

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

std::string sectorname(const CompiledBoard &b, int s) {
    for (const auto &[name, index] : b.sectornames)
        if (index == s) return name;
    return std::to_string(s);
}

}  // namespace

int pointinboardsector(const CompiledBoard &b, int32_t x, int32_t y, int s) {
    if (s < 0 || s >= int(b.sectors.size())) return -1;
    const Sector &sec = b.sectors[size_t(s)];
    uint32_t k = 0;
    for (int i = 0; i < sec.nwalls; i++) {
        const Wall &w = b.walls[size_t(sec.firstwall + i)];
        const Wall &n = b.walls[size_t(w.loopnext)];
        uint32_t x1 = uint32_t(w.startx) - uint32_t(x), y1 = uint32_t(w.starty) - uint32_t(y);
        uint32_t x2 = uint32_t(n.startx) - uint32_t(x), y2 = uint32_t(n.starty) - uint32_t(y);
        if (((y1 ^ y2) >> 31) == 0) continue;
        if (((x1 ^ x2) >> 31) == 0) k ^= x1;
        else k ^= (x1 * y2 - x2 * y1) ^ y2;
    }
    return int(k >> 31);
}

int32_t boardfloorz(const CompiledBoard &b, int s, int32_t x, int32_t y) {
    const Sector &sec = b.sectors[size_t(s)];
    return (sec.floorflags & 2) ? slopedHeight(b, s, sec.floorheight, sec.floorslope, x, y) : sec.floorheight;
}

int32_t boardceilz(const CompiledBoard &b, int s, int32_t x, int32_t y) {
    const Sector &sec = b.sectors[size_t(s)];
    return (sec.ceilflags & 2) ? slopedHeight(b, s, sec.ceilheight, sec.ceilslope, x, y) : sec.ceilheight;
}

bool compileboard(const std::string &file, const std::string &text, CompiledBoard &out, std::string &error) {
    out = CompiledBoard();
    Parser p{file, error, {}, {}, false, 0, 0, 0, 0, {}, nullptr};
    for (const SourceLine &ln : splitsource(text))
        if (!p.line(ln)) return false;
    if (!p.endLoop()) return false;
    auto fail = [&](int line, const std::string &message) {
        error = sourceerror(file, line, message);
        return false;
    };
    if (p.sectors.empty()) { error = file + ": the board has no sectors"; return false; }
    if (p.sectors.size() > size_t(SECTORLIMIT)) return fail(p.sectors[SECTORLIMIT].line, "more than 1024 sectors");
    if (p.sprites.size() > size_t(SPRITELIMIT)) return fail(p.sprites[SPRITELIMIT].line, "more than 4096 sprites");
    if (!p.hasstart) { error = file + ": the board has no 'start' line"; return false; }

    // Loops: outer first (as written), each turned so that its interior lies
    // on the inner side of its walls; holes must lie inside the outer loop.
    size_t wallcount = 0;
    for (SourceSector &s : p.sectors) {
        if (s.loops.empty()) return fail(s.line, "sector " + s.name + " has no loop");
        if (!s.hasfloor || !s.hasceil) return fail(s.line, "sector " + s.name + " needs both a floor and a ceil line");
        for (SourceLoop &l : s.loops) {
            int64_t area = loopArea(l);
            if (area == 0) return fail(l.line, "the loop encloses no area");
            if ((area > 0) == l.hole) reverseLoop(l);
            if (l.hole) {
                const SourceLoop &outer = s.loops.front();
                for (const SourceWall &pt : l.points)
                    if (!strictlyInside(outer, pt.x, pt.y) && !onBoundary(outer, pt.x, pt.y))
                        return fail(pt.line, "hole point " + pointtext(pt.x, pt.y) + " is outside the sector's outer loop");
            }
            wallcount += l.points.size();
        }
    }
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
                w.loopnext = int16_t(i + 1 < l.points.size() ? out.walls.size() + 1 : size_t(first));
                w.otherwall = w.othersector = -1;
                if (pt.autostretch) {
                    double dx = double(next.x) - pt.x, dy = double(next.y) - pt.y;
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
    std::vector<int> sectorofwall(out.walls.size());
    for (size_t s = 0; s < out.sectors.size(); s++)
        for (int i = 0; i < out.sectors[s].nwalls; i++) sectorofwall[size_t(out.sectors[s].firstwall + i)] = int(s);

    // Shared edges: a wall from a to b meets the wall from b to a.
    std::map<std::array<int32_t, 4>, int> edges;
    for (size_t i = 0; i < out.walls.size(); i++) {
        const Wall &w = out.walls[i], &n = out.walls[size_t(w.loopnext)];
        std::array<int32_t, 4> key{w.startx, w.starty, n.startx, n.starty};
        auto [it, fresh] = edges.emplace(key, int(i));
        if (!fresh)
            return fail(out.wallline[i], "overlapping edge: the wall " + pointtext(w.startx, w.starty) + " to " +
                                              pointtext(n.startx, n.starty) + " is already a wall at line " +
                                              std::to_string(out.wallline[size_t(it->second)]));
    }
    for (size_t i = 0; i < out.walls.size(); i++) {
        Wall &w = out.walls[i];
        const Wall &n = out.walls[size_t(w.loopnext)];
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
            if (boardceilz(out, int(s), w.startx, w.starty) > boardfloorz(out, int(s), w.startx, w.starty))
                return fail(p.sectors[s].line, "sector " + p.sectors[s].name + ": the ceiling is below the floor at " +
                                                   pointtext(w.startx, w.starty));
        }
    }

    int count;
    int start = findSector(out, p.startx, p.starty, count);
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
    out.startz = boardfloorz(out, start, p.startx, p.starty) - 8192;

    for (const SourceSprite &sp : p.sprites) {
        Sprite r = sp.rec;
        int s = findSector(out, r.worldx, r.worldy, count);
        if (s < 0) return fail(sp.line, "the sprite at " + pointtext(r.worldx, r.worldy) + " is outside every sector");
        if (count > 1) return fail(sp.line, "the sprite at " + pointtext(r.worldx, r.worldy) + " lies in more than one sector: sectors overlap there");
        r.sector = int16_t(s);
        r.worldz = sp.hasz ? sp.z : boardfloorz(out, s, r.worldx, r.worldy) - sp.height;
        out.sprites.push_back(r);
    }

    // Every coordinate within 32767 of every other, so that the engine's
    // 32-bit products of differences cannot overflow.
    int32_t lox = out.startx, hix = out.startx, loy = out.starty, hiy = out.starty;
    int loxline = p.startline, hixline = p.startline, loyline = p.startline, hiyline = p.startline;
    auto extend = [&](int32_t x, int32_t y, int line) {
        if (x < lox) lox = x, loxline = line;
        if (x > hix) hix = x, hixline = line;
        if (y < loy) loy = y, loyline = line;
        if (y > hiy) hiy = y, hiyline = line;
    };
    for (size_t i = 0; i < out.walls.size(); i++) extend(out.walls[i].startx, out.walls[i].starty, out.wallline[i]);
    for (size_t i = 0; i < out.sprites.size(); i++) extend(out.sprites[i].worldx, out.sprites[i].worldy, p.sprites[i].line);
    if (int64_t(hix) - lox > 32767)
        return fail(hixline, "x " + std::to_string(hix) + " is more than 32767 from x " + std::to_string(lox) + " at line " + std::to_string(loxline));
    if (int64_t(hiy) - loy > 32767)
        return fail(hiyline, "y " + std::to_string(hiy) + " is more than 32767 from y " + std::to_string(loy) + " at line " + std::to_string(loyline));

    if (!checkboard(out, error)) {
        error = file + ": " + error;
        return false;
    }
    return true;
}

bool checkboard(const CompiledBoard &b, std::string &error) {
    auto fail = [&](const std::string &message) {
        error = message;
        return false;
    };
    int nw = int(b.walls.size()), ns = int(b.sectors.size());
    if (ns < 1 || ns > SECTORLIMIT || nw > WALLLIMIT || b.sprites.size() > size_t(SPRITELIMIT)) return fail("counts beyond the limits");
    for (int s = 0; s < ns; s++) {
        const Sector &sec = b.sectors[size_t(s)];
        int first = sec.firstwall, end = sec.firstwall + sec.nwalls;
        if (sec.nwalls < 3 || first < 0 || end > nw) return fail("sector " + sectorname(b, s) + ": wall range outside the walls");
        std::vector<bool> visited(size_t(sec.nwalls), false);
        for (int i = first; i < end; i++) {
            const Wall &w = b.walls[size_t(i)];
            if (w.loopnext < first || w.loopnext >= end) return fail("wall " + std::to_string(i) + ": loop leaves its sector");
            if (visited[size_t(w.loopnext - first)]) return fail("wall " + std::to_string(i) + ": two walls lead to one");
            visited[size_t(w.loopnext - first)] = true;
            if (w.otherwall >= 0) {
                if (w.otherwall >= nw || w.othersector < 0 || w.othersector >= ns) return fail("wall " + std::to_string(i) + ": portal out of range");
                const Wall &o = b.walls[size_t(w.otherwall)];
                const Wall &n = b.walls[size_t(w.loopnext)];
                const Wall &on = b.walls[size_t(o.loopnext)];
                if (o.otherwall != i || o.othersector != s || o.startx != n.startx || o.starty != n.starty ||
                    on.startx != w.startx || on.starty != w.starty)
                    return fail("wall " + std::to_string(i) + ": its portal is not the same edge run back");
            } else if (w.othersector != -1) {
                return fail("wall " + std::to_string(i) + ": a sector beyond without a wall beyond");
            }
        }
        // The interior is on the inner side of every wall: test a point just
        // inside the middle of each wall.
        for (int i = first; i < end; i++) {
            const Wall &w = b.walls[size_t(i)], &n = b.walls[size_t(w.loopnext)];
            bool slit = false;
            for (int j = first; j < end && !slit; j++) {
                const Wall &o = b.walls[size_t(j)], &on = b.walls[size_t(o.loopnext)];
                slit = o.startx == n.startx && o.starty == n.starty && on.startx == w.startx && on.starty == w.starty;
            }
            if (slit) continue;
            int64_t dx = int64_t(n.startx) - w.startx, dy = int64_t(n.starty) - w.starty;
            double len = std::sqrt(double(dx * dx + dy * dy));
            double mx = w.startx + dx / 2.0 - dy / len * 2.0, my = w.starty + dy / 2.0 + dx / len * 2.0;
            int32_t px = int32_t(std::lround(mx)), py = int32_t(std::lround(my));
            if (len >= 8 && pointinboardsector(b, px, py, s) != 1)
                return fail("sector " + sectorname(b, s) + ": wall " + std::to_string(i) + " faces away from its interior");
        }
    }
    if (b.startsector < 0 || b.startsector >= ns || pointinboardsector(b, b.startx, b.starty, b.startsector) != 1)
        return fail("the start point is outside its sector");
    for (size_t i = 0; i < b.sprites.size(); i++)
        if (b.sprites[i].sector < 0 || b.sprites[i].sector >= ns || b.sprites[i].status < 0 || b.sprites[i].status >= STATUSLIMIT)
            return fail("sprite " + std::to_string(i) + ": sector or status list out of range");
    return true;
}

Bytes writeboardfile(const CompiledBoard &b) {
    Bytes out;
    ByteWriter w(out);
    w.s32(BOARDVERSION);
    w.s32(b.startx);
    w.s32(b.starty);
    w.s32(b.startz);
    w.s16(b.startheading);
    w.s16(b.startsector);
    // Field by field in record order, so the bytes are little-endian and
    // carry no padding whatever the host.
    w.s16(int32_t(b.sectors.size()));
    for (const Sector &s : b.sectors) {
        w.s16(s.firstwall); w.s16(s.nwalls); w.s32(s.ceilheight); w.s32(s.floorheight);
        w.s16(s.ceilflags); w.s16(s.floorflags); w.s16(s.ceiltile); w.s16(s.ceilslope);
        w.u8(uint8_t(s.ceildark)); w.u8(s.ceilremap); w.u8(s.ceilpanx); w.u8(s.ceilpany);
        w.s16(s.floortile); w.s16(s.floorslope);
        w.u8(uint8_t(s.floordark)); w.u8(s.floorremap); w.u8(s.floorpanx); w.u8(s.floorpany);
        w.u8(s.murk); w.u8(s.spare); w.s16(s.tagkind); w.s16(s.taglink); w.s16(s.gameword);
    }
    w.s16(int32_t(b.walls.size()));
    for (const Wall &x : b.walls) {
        w.s32(x.startx); w.s32(x.starty); w.s16(x.loopnext); w.s16(x.otherwall); w.s16(x.othersector);
        w.s16(x.flags); w.s16(x.tile); w.s16(x.masktile); w.u8(uint8_t(x.dark)); w.u8(x.remap);
        w.u8(x.stretchx); w.u8(x.stretchy); w.u8(x.panx); w.u8(x.pany);
        w.s16(x.tagkind); w.s16(x.taglink); w.s16(x.gameword);
    }
    w.s16(int32_t(b.sprites.size()));
    for (const Sprite &s : b.sprites) {
        w.s32(s.worldx); w.s32(s.worldy); w.s32(s.worldz); w.s16(s.flags); w.s16(s.tile);
        w.u8(uint8_t(s.dark)); w.u8(s.remap); w.u8(s.cliprad); w.u8(s.spare); w.u8(s.stretchx); w.u8(s.stretchy);
        w.u8(uint8_t(s.shiftx)); w.u8(uint8_t(s.shifty)); w.s16(s.sector); w.s16(s.status); w.s16(s.heading);
        w.s16(s.parent); w.s16(s.speedx); w.s16(s.speedy); w.s16(s.speedz);
        w.s16(s.tagkind); w.s16(s.taglink); w.s16(s.gameword);
    }
    return out;
}
