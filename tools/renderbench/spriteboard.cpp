/*
 * Builds the scene in the engine's global arrays: picture tiles, a voxel cube, one hall and a fan
 * of sprites. The synthetic board comes first for its wall and flat tiles; its sectors and walls
 * are then replaced by the hall, and the sprites go in last because they need the hall's sector
 * number. Pixels and voxels live in namespace-level vectors, since the engine arrays keep bare
 * pointers into them.
 */
#include "spriteboard.h"

#include <cstring>
#include <vector>

#include "masked.h"
#include "tiles.h"
#include "world.h"

namespace {

constexpr int SPRITECOUNT = 1020;
constexpr int32_t MODEL = 2;
constexpr int32_t CUBE = 8;

std::vector<uint8_t> picturestore[3];
std::vector<uint8_t> cubestore;

// Pictures with see-through holes, so the masked loops do real work.
void makepicture(int t, int w, int h, int seed) {
    std::vector<uint8_t> &p = picturestore[t - 5];
    p.assign(size_t(w) * size_t(h), 255);
    // The test is an ellipse, (dx/w)^2 + (dy/h)^2 < 1/4, multiplied out to stay in integers.
    // Pixels lie column by column, and the highest colour is 64 + 64 + 15 = 143, so no solid pixel
    // takes the 255 of the holes.
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++)
            if ((x - w / 2) * (x - w / 2) * h * h + (y - h / 2) * (y - h / 2) * w * w < w * w * h * h / 4)
                p[size_t(x) * size_t(h) + size_t(y)] = uint8_t(64 + seed * 32 + ((x + y) & 15));
    tilewidth[t] = int16_t(w);
    tileheight[t] = int16_t(h);
    tileanim[t] = 0;
    tilesizelog[t] = uint8_t(sizelog(w) | (sizelog(h) << 4));
    tilepixels[t] = p.data();
    tilelock[t] = 255;
}

// A cube of CUBE^3 voxels, one slab per column, its pivot at the centre.
void makecube() {
    const int32_t n = CUBE, tables = 28 + 4 * n + 2 * (n + 1) * n, column = 3 + n, slice = n * column;
    // For n = 8 the tables end at 28 + 32 + 144 = 204, a column takes 11 bytes and a slice 88, 908
    // bytes in all.
    cubestore.assign(size_t(tables + n * slice), 0);
    auto put32 = [](size_t at, int32_t v) { std::memcpy(&cubestore[at], &v, 4); };
    auto put16 = [](size_t at, int16_t v) { std::memcpy(&cubestore[at], &v, 2); };
    const int32_t header[6] = {n, n, n, n * 128, n * 128, n * 128};
    for (int i = 0; i < 6; i++) put32(size_t(4 * i), header[i]);
    // Slice offsets count from byte 24, where this table begins: slice 0 gets 180, and 24 + 180 =
    // 204. The extra entry at x = n marks the end of the last slice.
    for (int32_t x = 0; x <= n; x++) put32(size_t(24 + 4 * x), tables - 24 + x * slice);
    for (int32_t x = 0; x < n; x++)
        for (int32_t y = 0; y <= n; y++) put16(size_t(28 + 4 * n + 2 * (n + 1) * x + 2 * y), int16_t(y * column));
    for (int32_t x = 0; x < n; x++)
        for (int32_t y = 0; y < n; y++) {
            uint8_t *s = &cubestore[size_t(tables + x * slice + y * column)];
            s[0] = 0;
            s[1] = uint8_t(n);
            s[2] = 63;
            std::memset(s + 3, 100 + (x + y) % 8, size_t(n));
        }
    voxeldata[MODEL][0] = cubestore.data();
    voxelbytes[MODEL][0] = int32_t(cubestore.size());
}

// One square hall 32768 across, its walls and flats in the synthetic
// board's tiles; the camera looks along +x from near the west wall.
int addhall() {
    // Setting the counts outright drops the synthetic board's rooms; only its tiles are still
    // used.
    sectorcount = 1;
    wallcount = 4;
    resetspritelists();
    Sector &sec = sectors[0];
    std::memset(&sec, 0, sizeof sec);
    sec.firstwall = 0;
    sec.nwalls = 4;
    sec.ceilheight = -3 * 16384;
    sec.floorheight = 2 * 16384;
    sec.ceiltile = 2;
    sec.floortile = 3;
    const int32_t corner[4][2] = {{0, 0}, {32768, 0}, {32768, 32768}, {0, 32768}};
    for (int i = 0; i < 4; i++) {
        Wall &w = walls[i];
        std::memset(&w, 0, sizeof w);
        w.startx = corner[i][0];
        w.starty = corner[i][1];
        w.loopnext = int16_t((i + 1) % 4);
        w.otherwall = w.othersector = -1;
        w.tile = 1;
        w.stretchx = w.stretchy = 8;
    }
    return 0;
}

} // namespace

BenchStart buildspriteboard() {
    buildsyntheticboard();  // its tiles
    makepicture(5, 64, 64, 0);
    makepicture(6, 32, 64, 1);
    makepicture(7, 64, 32, 2);
    makecube();
    const int hall = addhall();
    BenchStart start{1024, 16384, 0, 0, int16_t(hall)};
    start.steady = true;
    // Rows across a wedge of 2 x 35 degrees ahead of the camera's path, so
    // every one stays in view; all of them fit the view's sprite list.
    int placed = 0;
    for (int row = 0; placed < SPRITECOUNT; row++) {
        const int32_t x = 3072 + row * 160;
        // 7/10 stands for the tangent of 35 degrees. Row 0 spreads 2048 * 7 / 10 = 1433 to each
        // side and holds 15 sprites; rows 0 to 30 hold exactly 1020, the last at x = 7872, well
        // short of the east wall.
        const int32_t spread = (x - start.x) * 7 / 10;
        for (int32_t y = start.y - spread; y <= start.y + spread && placed < SPRITECOUNT; y += 192) {
            const int i = allocsprite(hall, 1);
            if (i < 0) return start;
            Sprite &p = sprites[i];
            // This also clears sector and status, so both are set again below to the values
            // allocsprite was given.
            std::memset(&p, 0, sizeof p);
            p.worldx = x;
            p.worldy = y;
            p.worldz = 2 * 16384;
            p.sector = int16_t(hall);
            p.status = 1;
            p.stretchx = p.stretchy = 24;
            // Of every ten sprites five face the viewer, two stand as walls, two lie flat and one
            // is a voxel model. The three pictures cycle out of step with the ten, so each flat
            // kind gets all of them.
            const int kind = placed % 10;
            p.tile = int16_t(5 + placed % 3);
            if (kind < 5) p.flags = SPRITEFACEON;
            else if (kind < 7) p.flags = SPRITEWALL, p.heading = int16_t((placed * 97) & 2047);
            else if (kind < 9) p.flags = SPRITEFLOOR, p.heading = int16_t((placed * 53) & 2047), p.worldz -= 64;
            else p.flags = SPRITEVOXEL | SPRITECENTRED, p.tile = MODEL, p.worldz -= 2048, p.heading = int16_t(placed * 31);
            // Must follow the assignments above, which overwrite flags. Every fourth sprite is
            // hit, at 1, 5, 9, 13 and so on, which reaches all four kinds.
            if (placed % 4 == 1) p.flags = int16_t(p.flags | SPRITETRANSLUCENT);
            placed++;
        }
    }
    return start;
}
