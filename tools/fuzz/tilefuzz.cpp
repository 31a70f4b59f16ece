// Tile files: the directory, every tile's pixels fetched, animation
// offsets, copies between tiles, and the demo board drawn with its
// surfaces given the file's tiles.
#include <cstddef>
#include <cstdint>

#include "fuzzsupport.h"
#include "tiles.h"
#include "world.h"

namespace {

int16_t boardtiles[SECTORLIMIT * 2 + WALLLIMIT * 2 + SPRITELIMIT];

// Keeps the board's own tile numbers so each input retiles the same board.
void rememberboard() {
    int32_t x, y, z;
    int16_t heading, sector;
    readboard("nukeland.map", &x, &y, &z, &heading, &sector);
    int n = 0;
    for (int s = 0; s < SECTORLIMIT; s++) boardtiles[n++] = sectors[s].floortile, boardtiles[n++] = sectors[s].ceiltile;
    for (int w = 0; w < WALLLIMIT; w++) boardtiles[n++] = walls[w].tile, boardtiles[n++] = walls[w].masktile;
    for (int i = 0; i < SPRITELIMIT; i++) boardtiles[n++] = sprites[i].tile;
}

// Surfaces take the file's tiles in turn (first..last), so every tile it
// holds gets drawn on walls, floors and sprites.
void retileboard(int32_t first, int32_t count) {
    int n = 0;
    auto pick = [&](int16_t &tile) {
        int16_t own = boardtiles[n++];
        tile = count > 0 ? int16_t(first + (own + n) % count) : own;
    };
    for (int s = 0; s < SECTORLIMIT; s++) pick(sectors[s].floortile), pick(sectors[s].ceiltile);
    for (int w = 0; w < WALLLIMIT; w++) pick(walls[w].tile), pick(walls[w].masktile);
    for (int i = 0; i < SPRITELIMIT; i++) pick(sprites[i].tile);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = false;
    if (!ready) {
        fuzzing::enterscratch({"tables.dat", "palette.dat", "nukeland.map"});
        fuzzing::startengine();
        rememberboard();
        ready = true;
    }
    fuzzing::writescratch("tiles000.art", data, size);
    if (loadpics("tiles000.art", 65536) != 0) return 0;
    int32_t first = -1, last = -1;
    for (int32_t t = 0; t < TILELIMIT; t++) {
        if (tilewidth[t] <= 0 || tileheight[t] <= 0) continue;
        if (first < 0) first = t;
        last = t;
        fetchtile(t);
        tileframeoffset(t);
    }
    if (first >= 0) {
        uint8_t *made = makepermanenttile(9215, 64, 64);
        if (made) {
            blittile(first, 3, 5, 70, 40, 9215, -8, 30);
            blittile(last, 0, 0, 64, 64, 9215, 0, 0);
        }
    }
    frameclock += 37;
    retileboard(first, first >= 0 ? last - first + 1 : 0);
    fuzzing::drawfromsectors(4);
    return 0;
}
