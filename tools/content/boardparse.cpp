/*
 * Reads the board source line by line into sectors, loops and sprites, and stops at the first
 * error with a message that names the line. A line that starts with a number is a point of the
 * open loop; any other first word closes that loop and is handled as a keyword. Options after the
 * fixed words pass through one small cursor shared by walls, surfaces and sprites. Sector lines
 * apply to the sector defined last, and wall defaults are copied into each point as it is read, so
 * the order of lines matters.
 */
#include "boardparse.h"

#include <cstdlib>

#include "sourcetext.h"
#include "tiles.h"

namespace {

// Map coordinates and heights are held well inside 32 bits, so that the
// compiler's own products and the eye height below a floor cannot overflow;
// the span check then keeps a board inside 32767 units.
constexpr int64_t COORDLIMIT = int64_t(1) << 24;
constexpr int64_t HEIGHTLIMIT = int64_t(1) << 30;

// A flag word and the bits it sets; the words of one line are combined with OR.
struct NamedFlag {
    const char *name;
    int32_t value;
};
const NamedFlag wallflags[] = {{"blocks", 1}, {"lowerfromother", 2}, {"peg", 4}, {"masked", 16},
                               {"oneway", 32}, {"hitscan", 64}, {"translucent", 128},
                               {"flipy", 256}, {"sourceorder", 512}};
// Bit 2 has no word here because the slope option sets and clears it.
const NamedFlag surfaceflags[] = {{"sky", 1}, {"swap", 4}, {"double", 8}, {"flipx", 16}, {"flipy", 32},
                                  {"align", 64}, {"masked", 128}, {"translucent", 256}};
// The value of voxel is wall and floor together, 16 + 32, so writing both words gives the same
// result. The value of invisible is the top bit, which makes the stored 16-bit field negative.
const NamedFlag spriteflags[] = {{"blocks", 1}, {"translucent", 2}, {"flipx", 4}, {"flipy", 8},
                                 {"wall", 16}, {"floor", 32}, {"voxel", 48}, {"onesided", 64},
                                 {"centred", 128}, {"hitscan", 256}, {"invisible", 32768}};

// Adds the word's bits to flags, or returns false and leaves flags alone so that the caller can
// report an unknown option.
template <size_t N>
bool namedflag(const NamedFlag (&table)[N], const std::string &word, int32_t &flags) {
    for (const NamedFlag &f : table)
        if (word == f.name) { flags |= f.value; return true; }
    return false;
}

// Reads "key value..." options; each handler consumes its values.
class Options {
public:
    // Keeps references to the line and the error text, so it must not outlive the handling of that
    // line. The argument first is the index of the first word after the fixed ones.
    Options(const std::string &file, const SourceLine &line, size_t first, std::string &error)
        : file_(file), line_(line), at_(first), error_(error) {}
    bool more() const { return at_ < line_.words.size(); }
    // Call this only after more() has returned true; it steps past the word without checking.
    const std::string &key() { return line_.words[at_++]; }
    // A missing word and a bad one give the same message: "shade 200" reports that shade needs a
    // number -128..127. The cursor moves on only after success.
    bool number(int64_t lo, int64_t hi, int32_t &out, const std::string &what) {
        if (at_ >= line_.words.size() || !parseint(line_.words[at_], lo, hi, out))
            return fail(what + " needs a number " + std::to_string(lo) + ".." + std::to_string(hi));
        at_++;
        return true;
    }
    // Returns false so that a caller can report and give up in one statement.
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

// Changes just the fields that are named, so w must already hold the defaults. Options apply from
// left to right: "flags 16 blocks" gives 17, while "blocks flags 16" gives 16, because flags
// replaces the whole value.
bool wallOptions(Options &o, Wall &w, bool &autostretch) {
    while (o.more()) {
        std::string k = o.key();
        // Taken afresh in each round, so named flags add up. A negative 16-bit value is
        // sign-extended here, but its low 16 bits survive the cast back.
        int32_t a, b, flags = w.flags;
        // The ranges passed to number match the field's type, so the casts lose nothing. For flags
        // the bits are kept instead: 40000 is stored as -25536.
        if (k == "tile") { if (!o.number(0, TILELIMIT - 1, a, k)) return false; w.tile = int16_t(a); }
        else if (k == "mask") { if (!o.number(0, TILELIMIT - 1, a, k)) return false; w.masktile = int16_t(a); }
        else if (k == "shade") { if (!o.number(-128, 127, a, k)) return false; w.dark = int8_t(a); }
        else if (k == "remap") { if (!o.number(0, 255, a, k)) return false; w.remap = uint8_t(a); }
        else if (k == "stretch") {
            if (!o.number(1, 255, a, k) || !o.number(1, 255, b, k)) return false;
            // Giving both stretches turns autostretch off; ystretch alone leaves it on.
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
            // The flag follows the value, so a slope of 0 makes the surface flat again. "slope 512
            // sky" gives 2 + 1 = 3. A later flags option replaces this bit as well.
            flags = a ? flags | 2 : flags & ~2;
        } else if (k == "flags") { if (!o.number(0, 65535, a, k)) return false; flags = a; }
        else if (!namedflag(surfaceflags, k, flags)) return o.fail("unknown surface option '" + k + "'");
    }
    return true;
}

// Works like wallOptions on a record that already has its defaults, but z and height go into the
// source sprite beside the record.
bool spriteOptions(Options &o, SourceSprite &s) {
    Sprite &r = s.rec;
    while (o.more()) {
        std::string k = o.key();
        int32_t a, b, flags = r.flags;
        // Since 0 is a valid z, hasz is what tells a given z from none.
        if (k == "z") { if (!o.number(-HEIGHTLIMIT, HEIGHTLIMIT, a, k)) return false; s.hasz = true, s.z = a; }
        else if (k == "height") { if (!o.number(-1000000, 1000000, a, k)) return false; s.height = a; }
        else if (k == "status") { if (!o.number(0, STATUSLIMIT - 1, a, k)) return false; r.status = int16_t(a); }
        else if (k == "stretch") {
            // Unlike a wall, a sprite may have a stretch of 0.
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

// Holds the state between lines. The members below out are references into it, and they are
// initialised in declaration order, so out has to stay above them.
struct Parser {
    const std::string &file;
    std::string &error;
    BoardSource &out;
    std::vector<SourceSector> &sectors = out.sectors;
    std::vector<SourceSprite> &sprites = out.sprites;
    bool &hasstart = out.hasstart;
    int &startline = out.startline;
    int32_t &startx = out.startx, &starty = out.starty, &startheading = out.startheading;
    std::string &startsector = out.startsector;
    // The loop now taking points, or null. It points into a sector's vector and would dangle if
    // that vector or the list of sectors grew, so line() clears it through endLoop before either
    // can happen.
    SourceLoop *loop = nullptr;

    bool fail(int line, const std::string &message) {
        error = sourceerror(file, line, message);
        return false;
    }

    // Runs before each keyword line and once at the end of the text. Having no open loop counts as
    // success. The pointer is cleared first, so a loop is judged once.
    bool endLoop() {
        if (!loop) return true;
        SourceLoop &l = *loop;
        loop = nullptr;
        if (!l.closed) {
            // This must come before the message below, which reads the first and last points.
            if (l.points.empty()) return fail(l.line, "loop has no points");
            const SourceWall &f = l.points.front(), &e = l.points.back();
            return fail(l.line, "open loop: its last point (" + std::to_string(e.x) + ", " + std::to_string(e.y) +
                                    ") at line " + std::to_string(e.line) + " does not return to its first point (" +
                                    std::to_string(f.x) + ", " + std::to_string(f.y) + ")");
        }
        // The closing point is not stored, so a triangle has three entries here. A loop that goes
        // out to one point and straight back has two and is refused.
        if (l.points.size() < 3) return fail(l.line, "a loop needs at least three corners");
        return true;
    }

    // Handles one source line, which must have at least one word. Returns false once error is set.
    bool line(const SourceLine &ln) {
        const auto &w = ln.words;
        const std::string &k = w[0];
        int32_t a, b;
        // The whole 32-bit range is accepted here, so that a coordinate such as 20000000 reaches
        // point() and is reported as too large, not as an unknown keyword.
        bool numeric = parseint(k, -(int64_t(1) << 31), (int64_t(1) << 31) - 1, a);
        if (numeric) return point(ln);
        if (!endLoop()) return false;
        SourceSector *sec = sectors.empty() ? nullptr : &sectors.back();
        // A start or sprite line needs no sector and does not end one: a floor line after it still
        // belongs to the sector defined last. It does end an open loop.
        if (k == "start") {
            if (hasstart) return fail(ln.number, "the start is given twice");
            if (w.size() < 4 || w.size() > 5 || !parseint(w[1], -COORDLIMIT, COORDLIMIT, startx) ||
                !parseint(w[2], -COORDLIMIT, COORDLIMIT, starty) || !parseint(w[3], 0, 2047, startheading))
                return fail(ln.number, "expected: start <x> <y> <heading 0..2047> [sector], x and y within 16777216 of 0");
            // The name is stored without a lookup, so the sector may be defined further down.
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
            // The value -1 means no wall and no sector beyond, which is what checkboard expects of
            // a solid wall.
            s.defaults.otherwall = s.defaults.othersector = -1;
            s.defaults.stretchx = s.defaults.stretchy = 8;
            sectors.push_back(s);
            return true;
        }
        if (k == "sprite") {
            SourceSprite s;
            s.line = ln.number;
            int32_t tile;
            if (w.size() < 4 || !parseint(w[1], -COORDLIMIT, COORDLIMIT, a) || !parseint(w[2], -COORDLIMIT, COORDLIMIT, b) ||
                !parseint(w[3], 0, TILELIMIT - 1, tile))
                return fail(ln.number, "expected: sprite <x> <y> <tile> [options], x and y within 16777216 of 0");
            s.rec.worldx = a, s.rec.worldy = b, s.rec.tile = int16_t(tile);
            // Defaults go in before the options are read, so that an option can replace them.
            s.rec.stretchx = s.rec.stretchy = 64;
            s.rec.cliprad = 32;
            s.rec.parent = -1;
            // The options start at word 4, after the keyword, x, y and tile.
            Options o(file, ln, 4, error);
            if (!spriteOptions(o, s)) return false;
            sprites.push_back(s);
            return true;
        }
        // All keywords below change the current sector, so sec is not null from here on.
        if (!sec) return fail(ln.number, "'" + k + "' outside a sector");
        if (k == "floor" || k == "ceil") {
            if (w.size() < 3 || !parseint(w[1], -HEIGHTLIMIT, HEIGHTLIMIT, a) || !parseint(w[2], 0, TILELIMIT - 1, b))
                return fail(ln.number, "expected: " + k + " <z within 2^30 of 0> <tile> [options]");
            Sector &r = sec->rec;
            bool floor = k == "floor";
            // Flags start at zero on each floor or ceil line, so a repeated line drops the flags
            // of the earlier one. They are stored once all options have been read.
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
            // The range depends on the keyword, because murk is kept in an unsigned byte and
            // gameword in a signed 16-bit field.
            if (w.size() != 2 || !parseint(w[1], k == "murk" ? 0 : -32768, k == "murk" ? 255 : 32767, a))
                return fail(ln.number, "expected: " + k + " <number>");
            if (k == "murk") sec->rec.murk = uint8_t(a);
            else sec->rec.gameword = int16_t(a);
            return true;
        }
        if (k == "walls") {
            // This affects the points that follow; those already read have their own copy of the
            // earlier defaults.
            Options o(file, ln, 1, error);
            return wallOptions(o, sec->defaults, sec->defaultautostretch);
        }
        if (k == "loop" || k == "hole") {
            if (w.size() != 1) return fail(ln.number, "'" + k + "' stands alone; its points follow, one per line");
            // Holes are passed over here, so they may be given before the outline as well as after
            // it.
            if (k == "loop")
                for (const SourceLoop &other : sec->loops)
                    if (!other.hole)
                        return fail(ln.number, "a sector has one outline (line " + std::to_string(other.line) +
                                                   "); use 'hole' for the others");
            SourceLoop l;
            l.line = ln.number, l.hole = k == "hole";
            sec->loops.push_back(l);
            // Taken after push_back, which may move the loops to new storage.
            loop = &sec->loops.back();
            return true;
        }
        return fail(ln.number, "unknown line '" + k + "'");
    }

    // Each point starts a wall that runs to the next point, with the options on its own line.
    // Repeating the first point closes the loop and adds no wall.
    bool point(const SourceLine &ln) {
        if (!loop) return fail(ln.number, "a point outside any loop");
        SourceWall p;
        p.line = ln.number;
        if (ln.words.size() < 2 || !parseint(ln.words[0], -(int64_t(1) << 31), (int64_t(1) << 31) - 1, p.x) ||
            !parseint(ln.words[1], -(int64_t(1) << 31), (int64_t(1) << 31) - 1, p.y))
            return fail(ln.number, "expected: <x> <y> [wall options]");
        // Widened to 64 bits first, because the absolute value of -2^31 does not fit in 32.
        if (std::abs(int64_t(p.x)) > COORDLIMIT || std::abs(int64_t(p.y)) > COORDLIMIT)
            return fail(ln.number, "coordinates must lie within 16777216 of 0");
        // A closed loop stays current until the next keyword line, which is how points after it
        // are noticed.
        if (loop->closed) return fail(ln.number, "a point after the loop has closed");
        // The points (0, 0), (1024, 0), (1024, 1024) and again (0, 0) store three walls and close
        // the loop. Closing too early is let through here and caught by the corner count in
        // endLoop.
        if (!loop->points.empty() && p.x == loop->points.front().x && p.y == loop->points.front().y) {
            if (ln.words.size() > 2) return fail(ln.number, "the closing point starts no wall; give its options to the first point");
            loop->closed = true;
            loop->lastline = ln.number;
            return true;
        }
        if (!loop->points.empty() && p.x == loop->points.back().x && p.y == loop->points.back().y)
            return fail(ln.number, "the same point twice in a row (a wall of zero length)");
        SourceSector &sec = sectors.back();
        // The point gets its own copy, so its options change this one wall and not the sector's
        // defaults.
        p.rec = sec.defaults;
        p.autostretch = sec.defaultautostretch;
        Options o(file, ln, 2, error);
        if (!wallOptions(o, p.rec, p.autostretch)) return false;
        loop->points.push_back(p);
        return true;
    }
};

}  // namespace

// Clears out before the parser binds references to its members. After a failure, out still holds
// what was read up to the bad line.
bool parseboardsource(const std::string &file, const std::string &text, BoardSource &out, std::string &error) {
    out = BoardSource();
    Parser p{file, error, out};
    for (const SourceLine &ln : splitsource(text))
        if (!p.line(ln)) return false;
    // No keyword line follows the last loop, so it has to be checked here.
    return p.endLoop();
}
