// The view drawn into a tile: the tile's pixels become the frame, its
// columns the screen's rows.
#include "redirect.h"

#include <cstdio>

#include "render.h"
#include "tiles.h"

namespace {

// Whether each open redirection really switched the target, so that
// renderback undoes only what rendertotile did.
constexpr int REDIRECTDEPTH = 8;
bool switched[REDIRECTDEPTH];
int depth;

// A tile's pixel block holds what it held when first seen here; a later,
// smaller size must not make it look too small for a larger one again.
struct Capacity {
    int16_t tile;
    const uint8_t *pixels;
    int64_t bytes;
};
constexpr int KNOWNTILES = 16;
Capacity known[KNOWNTILES];
int knowncount;

int64_t capacityof(int16_t tile) {
    for (int i = 0; i < knowncount; i++)
        if (known[i].tile == tile) {
            if (known[i].pixels != tilepixels[tile]) {
                known[i].pixels = tilepixels[tile];
                known[i].bytes = int64_t(tilewidth[tile]) * tileheight[tile];
            }
            return known[i].bytes;
        }
    const int64_t bytes = int64_t(tilewidth[tile]) * tileheight[tile];
    if (knowncount < KNOWNTILES) known[knowncount++] = {tile, tilepixels[tile], bytes};
    return bytes;
}

bool redirect(int16_t tile, int32_t width, int32_t height) {
    if (tile < 0 || tile >= TILELIMIT || width < 1 || height < 1) return false;
    // Only a block the cache never evicts: the view fetches tiles while it
    // draws, and an evictable target could be handed to one of them.
    if (!tilepixels[tile] || tilelock[tile] < 200) {
        std::printf("rendertotile(): tile %d is not a permanent tile\n", tile);
        return false;
    }
    if (int64_t(width) * height > capacityof(tile) || width > 32767 || height > 32767) {
        std::printf("rendertotile(): %d x %d does not fit in tile %d\n", width, height, tile);
        return false;
    }
    if (!pushrendertarget(tilepixels[tile], height, width, height)) return false;
    tilewidth[tile] = int16_t(width);
    tileheight[tile] = int16_t(height);
    tilesizelog[tile] = uint8_t(sizelog(width) | sizelog(height) << 4);
    setviewaspect(65536, 65536);
    return true;
}

} // namespace

void rendertotile(int16_t tile, int32_t width, int32_t height) {
    const bool ok = redirect(tile, width, height);
    if (depth < REDIRECTDEPTH) switched[depth++] = ok;
    else if (ok) poprendertarget();
}

void renderback() {
    if (depth == 0) return;
    if (switched[--depth]) poprendertarget();
}

bool renderingtotile() {
    for (int i = 0; i < depth; i++)
        if (switched[i]) return true;
    return false;
}
