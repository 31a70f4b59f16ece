/*
 * Builds small worlds for the render tests directly in the engine's global arrays, with tables and
 * tiles computed by formula so that expected pixels can be worked out by hand. A test calls
 * reset() first, which empties the world and repaints the standard tiles, and then adds sectors
 * and sprites. linkportals() joins sectors by their coordinates, so it has to run after the last
 * sector is added. A Frame supplies the pixels and makes itself the render target when
 * constructed.
 */
#include "scene.h"

#include <cmath>
#include <numbers>
#include <cstring>

#include "inner.h"
#include "tables.h"
#include "tiles.h"

namespace scene {

namespace {

std::vector<uint8_t> remapstore;
// The outer vector never changes size, but refilling a tile can move its texels, so maketile sets
// tilepixels anew each time.
std::vector<std::vector<uint8_t>> tilestore(TILELIMIT);

// Texels are stored column by column: (x, y) is at x * h + y.
void maketile(int t, int w, int h, uint8_t colour, bool pattern, bool holes = false) {
    tilestore[t].assign(size_t(w) * size_t(h), colour);
    if (pattern)
        for (int x = 0; x < w; x++)
            for (int y = 0; y < h; y++) {
                // The pattern stays within 1 to 200, so it never produces 0 or 255 by itself.
                // Texel (40, 20) gives 340 % 200 + 1 = 141.
                uint8_t c = uint8_t((x * 7 + y * 3) % 200 + 1);
                // Every other 4 by 4 block becomes 255, the one value that the remap rows in
                // reset() pass through unchanged at every shade.
                if (holes && ((x / 4 + y / 4) & 1)) c = 255;
                tilestore[t][size_t(x) * size_t(h) + size_t(y)] = c;
            }
    tilewidth[t] = int16_t(w);
    tileheight[t] = int16_t(h);
    tileanim[t] = 0;
    tilesizelog[t] = uint8_t(sizelog(w) | (sizelog(h) << 4));
    tilepixels[t] = tilestore[t].data();
    tilelock[t] = 255;
}

} // namespace

// maketile sets the size and bookkeeping first, then each texel is overwritten. reset() repaints
// just its own tiles, so any other tile painted here lasts into later tests.
void painttile(int16_t t, int w, int h, uint8_t (*colour)(int, int)) {
    maketile(t, w, h, 0, false);
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++) tilestore[size_t(t)][size_t(x) * size_t(h) + size_t(y)] = colour(x, y);
}

void reset(int shades) {
    static bool tables = false;
    if (!tables) {
        loadenginetables();
        // These loops run after loadenginetables() so that the computed values win. A quarter
        // turn, sinetable[512], is 16384, and atantable[800] is the arctangent of 1, 256 angle
        // units times 64, also 16384.
        for (int i = 0; i < 2048; i++) sinetable[i] = int16_t(std::lround(16384.0 * std::sin(i * std::numbers::pi / 1024.0)));
        for (int i = 0; i < 1280; i++)
            atantable[i] = int16_t(std::lround(std::atan((i - 640) / 160.0) * 1024.0 / std::numbers::pi * 64.0));
        tables = true;
    }
    shadecount = int16_t(shades);
    remapstore.assign(size_t(shades) * 256, 0);
    for (int s = 0; s < shades; s++)
        for (int c = 0; c < 256; c++) remapstore[size_t(s) * 256 + size_t(c)] = uint8_t(c == 255 ? 255 : (c + s) % 250);
    for (auto &r : remaptables) r = nullptr;
    remaptables[0] = remapstore.data();
    static std::vector<uint8_t> blend(65536);
    for (int d = 0; d < 256; d++)
        for (int s = 0; s < 256; s++) blend[size_t(d) * 256 + size_t(s)] = uint8_t((d + s) / 2);
    blendtable = blend.data();
    setblendtable(blendtable);
    blenddestrow();
    maketile(WALLTILE, 64, 64, WALLCOLOUR, false);
    maketile(FLOORTILE, 64, 64, FLOORCOLOUR, false);
    maketile(CEILTILE, 64, 64, CEILCOLOUR, false);
    maketile(FRONTTILE, 64, 64, FRONTCOLOUR, false);
    maketile(PATTERNTILE, 64, 64, 0, true);
    maketile(ODDTILE, 48, 40, 0, true);
    maketile(SKYTILE, 128, 64, 0, true);
    maketile(HOLEDTILE, 64, 64, 0, true, true);
    maketile(TALLTILE, 1, 32767, 0, true);
    maketile(TINYTILE, 1, 1, 5, false);
    maketile(COLUMNTILE, 64, 64, 0, false);
    for (int x = 0; x < 64; x++) std::memset(&tilestore[COLUMNTILE][size_t(x) * 64], x + 1, 64);
    maketile(SKYATILE, 256, 128, 50, false);
    maketile(SKYBTILE, 256, 128, 60, false);
    maketile(GRADIENTTILE, 64, 64, 0, false);
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) tilestore[GRADIENTTILE][size_t(x) * 64 + size_t(y)] = uint8_t(y + 1);
    // addsector does not write every field, so flags, slopes and shades rely on this clearing.
    std::memset(sectors, 0, sizeof(Sector) * SECTORLIMIT);
    std::memset(walls, 0, sizeof(Wall) * WALLLIMIT);
    sectorcount = 0;
    wallcount = 0;
    resetspritelists();
    skymode = 2;
    skytilebits = 0;
    skyyscale = 65536;
    skyyoffset = 0;
    for (auto &o : skytileoffset) o = 0;
    murklevel = skymurklevel = 512;
    markseen = 0;
    mirrorpass = 0;
    setdrawvariant(0);
}

int addsector(const Loop &outer, int32_t ceil, int32_t floor, int16_t walltile) {
    const int s = sectorcount++;
    Sector &sec = sectors[s];
    sec.firstwall = wallcount;
    sec.nwalls = int16_t(outer.size());
    sec.ceilheight = ceil;
    sec.floorheight = floor;
    sec.ceiltile = CEILTILE;
    sec.floortile = FLOORTILE;
    for (size_t i = 0; i < outer.size(); i++) {
        Wall &w = walls[wallcount + int(i)];
        w.startx = outer[i].first;
        w.starty = outer[i].second;
        // The modulo closes the loop: with wallcount at 8, the fourth wall of a square points back
        // to wall 8. wallcount may only advance after the loop, since each index is counted from
        // it.
        w.loopnext = int16_t(wallcount + int((i + 1) % outer.size()));
        // Zero is a valid wall and sector number, so a solid wall needs an explicit -1.
        w.otherwall = -1;
        w.othersector = -1;
        w.tile = walltile;
        w.masktile = HOLEDTILE;
        w.stretchx = 8;
        w.stretchy = 8;
    }
    wallcount = int16_t(wallcount + int(outer.size()));
    return s;
}

int wallat(int s, int32_t x, int32_t y) {
    for (int i = sectors[s].firstwall; i < sectors[s].firstwall + sectors[s].nwalls; i++)
        if (walls[i].startx == x && walls[i].starty == y) return i;
    return -1;
}

void linkportals() {
    for (int s = 0; s < sectorcount; s++)
        for (int i = sectors[s].firstwall; i < sectors[s].firstwall + sectors[s].nwalls; i++)
            for (int t = 0; t < sectorcount; t++) {
                if (t == s) continue;
                const Wall &a = walls[i], &a2 = walls[a.loopnext];
                int j = wallat(t, a2.startx, a2.starty);
                // Two walls are joined when they share both end points in opposite directions, as
                // (1024, -512) to (1024, 512) against its reverse. Coordinates must match exactly,
                // so a partial overlap stays solid.
                if (j >= 0 && walls[walls[j].loopnext].startx == a.startx && walls[walls[j].loopnext].starty == a.starty) {
                    walls[i].othersector = int16_t(t);
                    walls[i].otherwall = int16_t(j);
                }
            }
}

int addsprite(int sector, int32_t x, int32_t y, int32_t z, int16_t tile, int16_t flags, int status) {
    const int i = allocsprite(sector, status);
    Sprite &p = sprites[i];
    // Clearing the record removes leftovers from earlier use, but also the sector and status,
    // which are therefore written back below to match the lists the sprite was allocated into.
    p = Sprite{};
    p.worldx = x;
    p.worldy = y;
    p.worldz = z;
    p.tile = tile;
    p.flags = flags;
    p.stretchx = p.stretchy = 64;
    p.sector = int16_t(sector);
    p.status = int16_t(status);
    return i;
}

// The buffer covers the full pitch, so stray writes beyond the width can be seen too. The engine
// keeps a pointer to it, so the Frame must outlive all drawing, and a newer Frame takes over as
// target.
Frame::Frame(int32_t w, int32_t h, int32_t p) : width(w), height(h), pitch(p), bytes(size_t(h) * size_t(p), SENTINEL) {
    setrendertarget(bytes.data(), w, h, p);
}

} // namespace scene
