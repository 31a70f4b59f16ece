// The compiled board's invariants, its point test as the engine computes
// it, its heights and its file. The heights follow the engine's slope rule
// but take the exact square root of the base length where the engine reads
// its table's, which may be one off: on a slope the two can differ a little.
#include "boardsource.h"

#include <algorithm>
#include <cmath>

namespace {

// Square root rounded down, found one binary digit at a time from the highest. For v = 10 the
// first bit that fits is 4, leaving v = 6 and r = 4; then bit 1 fits, since 6 >= 5, and r becomes
// 2 + 1 = 3.
uint32_t isqrt(uint64_t v) {
    uint64_t r = 0;
    for (uint64_t bit = uint64_t(1) << 62; bit; bit >>= 2) {
        if (v >= r + bit) { v -= r + bit; r = (r >> 1) + bit; }
        else r >>= 1;
    }
    return uint32_t(r);
}

// The slope hinges on the sector's first wall: height is unchanged along that wall and varies with
// the distance from its line, by slope / 256 per unit. For a wall from (0, 0) to (1024, 0), slope
// 512 and the point (0, 256), d is 1024 * 256 / 8 = 32768 and l is 1024 * 32 = 32768, so 512 is
// added.
int32_t slopedHeight(const CompiledBoard &b, int s, int32_t height, int16_t slope, int32_t x, int32_t y) {
    const Sector &sec = b.sectors[size_t(s)];
    const Wall &w0 = b.walls[size_t(sec.firstwall)];
    const Wall &w1 = b.walls[size_t(w0.loopnext)];
    int64_t dx = w1.startx - w0.startx, dy = w1.starty - w0.starty;
    int64_t l = int64_t(isqrt(uint64_t(dx * dx + dy * dy))) * 32;
    // A first wall without length gives no direction to slope from and would divide by zero.
    if (l == 0) return height;
    int64_t d = (dx * (y - w0.starty) - dy * (x - w0.startx)) >> 3;
    return int32_t(height + slope * d / l);
}
std::string sectorname(const CompiledBoard &b, int s) {
    for (const auto &[name, index] : b.sectornames)
        if (index == s) return name;
    return std::to_string(s);
}

}  // namespace

// Returns 1 inside, 0 outside and -1 for a sector number out of range. It counts the walls crossed
// on the way from the point towards lower x; an odd count means inside. The parity is kept in the
// top bit of k, and the unsigned arithmetic makes wrapping well defined.
int pointinboardsector(const CompiledBoard &b, int32_t x, int32_t y, int s) {
    if (s < 0 || s >= int(b.sectors.size())) return -1;
    const Sector &sec = b.sectors[size_t(s)];
    uint32_t k = 0;
    for (int i = 0; i < sec.nwalls; i++) {
        const Wall &w = b.walls[size_t(sec.firstwall + i)];
        const Wall &n = b.walls[size_t(w.loopnext)];
        uint32_t x1 = uint32_t(w.startx) - uint32_t(x), y1 = uint32_t(w.starty) - uint32_t(y);
        uint32_t x2 = uint32_t(n.startx) - uint32_t(x), y2 = uint32_t(n.starty) - uint32_t(y);
        // Both ends lie on the same side of the point's y, so there is no crossing. An end exactly
        // at y counts as the upper side, which keeps a corner shared by two walls from being
        // counted twice as the line passes through.
        if (((y1 ^ y2) >> 31) == 0) continue;
        // With both ends on one side in x, the sign of x1 settles it. In a square from 0 to 1024
        // and the point (512, 512), the wall at x = 0 gives -512 and flips the top bit, while the
        // one at 1024 gives 512 and does not. Otherwise the sign of the cross product, corrected
        // for the wall's direction by y2, tells where it crosses.
        if (((x1 ^ x2) >> 31) == 0) k ^= x1;
        else k ^= (x1 * y2 - x2 * y1) ^ y2;
    }
    return int(k >> 31);
}

int32_t boardfloorz(const CompiledBoard &b, int s, int32_t x, int32_t y) {
    const Sector &sec = b.sectors[size_t(s)];
    // Bit 2 of the flags switches the slope on; without it a stored slope is ignored.
    return (sec.floorflags & 2) ? slopedHeight(b, s, sec.floorheight, sec.floorslope, x, y) : sec.floorheight;
}

int32_t boardceilz(const CompiledBoard &b, int s, int32_t x, int32_t y) {
    const Sector &sec = b.sectors[size_t(s)];
    return (sec.ceilflags & 2) ? slopedHeight(b, s, sec.ceilheight, sec.ceilslope, x, y) : sec.ceilheight;
}

// Stops at the first broken rule and describes it in error. The order matters: counts and wall
// ranges come first, then the links, because the later geometry follows those links as indexes
// without checking them again.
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
        // If each next wall stays in the range and no two walls share one, the links are a
        // permutation, so following them from any wall leads back to it. That is what makes the
        // loops closed.
        std::vector<bool> visited(size_t(sec.nwalls), false);
        for (int i = first; i < end; i++) {
            const Wall &w = b.walls[size_t(i)];
            if (w.loopnext < first || w.loopnext >= end) return fail("wall " + std::to_string(i) + ": loop leaves its sector");
            if (visited[size_t(w.loopnext - first)]) return fail("wall " + std::to_string(i) + ": two walls lead to one");
            visited[size_t(w.loopnext - first)] = true;
            if (w.otherwall >= 0) {
                // Both indexes are checked before either is used to reach the wall beyond.
                if (w.otherwall >= nw || w.othersector < 0 || w.othersector >= ns) return fail("wall " + std::to_string(i) + ": portal out of range");
                const Wall &o = b.walls[size_t(w.otherwall)];
                // The wall beyond may belong to a sector not yet checked.
                if (o.loopnext < 0 || o.loopnext >= nw) return fail("wall " + std::to_string(i) + ": the wall beyond has no next wall");
                const Wall &n = b.walls[size_t(w.loopnext)];
                const Wall &on = b.walls[size_t(o.loopnext)];
                // A portal must be mutual and reversed. If this wall runs from (0, 0) to (1024,
                // 0), its partner must start at (1024, 0), lead to (0, 0), and name this wall and
                // sector in return.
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
                // An edge the sector runs both ways has no single inner side to test. A wall of
                // zero length also matches, being its own reverse, so len below is never zero.
                slit = o.startx == n.startx && o.starty == n.starty && on.startx == w.startx && on.starty == w.starty;
            }
            if (slit) continue;
            int64_t dx = int64_t(n.startx) - w.startx, dy = int64_t(n.starty) - w.starty;
            double len = std::sqrt(double(dx * dx + dy * dy));
            // The test point is the middle of the wall moved 2 units along the inner normal (-dy,
            // dx). For a wall from (0, 0) to (1024, 0) that is (512, 2), which fixes the direction
            // in which walls must run.
            double mx = w.startx + dx / 2.0 - dy / len * 2.0, my = w.starty + dy / 2.0 + dx / len * 2.0;
            int32_t px = int32_t(std::lround(mx)), py = int32_t(std::lround(my));
            // Shorter walls are not judged: so near a corner, 2 units and the rounding can already
            // put the point past a neighbouring wall.
            if (len >= 8 && pointinboardsector(b, px, py, s) != 1)
                return fail("sector " + sectorname(b, s) + ": wall " + std::to_string(i) + " faces away from its interior");
        }
    }
    // The box covers the start, the walls and the sprites. With a span of at most 32767, the cross
    // product in the point test stays within 2 * 32767 * 32767 = 2147352578, just below 2^31, so
    // its sign holds for the start point below.
    int64_t lox = b.startx, hix = b.startx, loy = b.starty, hiy = b.starty;
    for (const Wall &w : b.walls) lox = std::min<int64_t>(lox, w.startx), hix = std::max<int64_t>(hix, w.startx),
                                  loy = std::min<int64_t>(loy, w.starty), hiy = std::max<int64_t>(hiy, w.starty);
    for (const Sprite &s : b.sprites) lox = std::min<int64_t>(lox, s.worldx), hix = std::max<int64_t>(hix, s.worldx),
                                      loy = std::min<int64_t>(loy, s.worldy), hiy = std::max<int64_t>(hiy, s.worldy);
    if (hix - lox > 32767 || hiy - loy > 32767) return fail("coordinates more than 32767 apart");
    if (b.startsector < 0 || b.startsector >= ns || pointinboardsector(b, b.startx, b.starty, b.startsector) != 1)
        return fail("the start point is outside its sector");
    // Sprites are checked for valid list numbers, not for standing inside their sector.
    // STATUSLIMIT itself is refused because it numbers the free list.
    for (size_t i = 0; i < b.sprites.size(); i++)
        if (b.sprites[i].sector < 0 || b.sprites[i].sector >= ns || b.sprites[i].status < 0 || b.sprites[i].status >= STATUSLIMIT)
            return fail("sprite " + std::to_string(i) + ": sector or status list out of range");
    return true;
}

// Writes the version and start, then sectors, walls and sprites, each table preceded by its count.
// Nothing is checked here; the 16-bit counts rely on the limits that checkboard enforces.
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
    // The write order is the file format. It puts floortile at byte 24 and murk at byte 32 of a
    // 40-byte sector. Signed bytes go out with their bits unchanged, so a shade of -1 is written
    // as 255.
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

