// The game's edits of the gathered view sprites before the masked pass:
// monsters and players shown as voxel models, positions blended with the
// cadence their status list moves at, and shading by the sprite's sector.
#include "actors.h"
#include "bytereader.h"
#include "fixed.h"
#include "game.h"
#include "masked.h"
#include "render.h"
#include "tiles.h"
#include "world.h"

namespace {

constexpr int16_t MONSTERTILE = 110, PLAYERTILE = 120;
constexpr int32_t MONSTERMODEL = 1, PLAYERMODEL = 0;
constexpr int32_t PLAYERMODELHEIGHT = 56;  // the player model's height in its stretch units
constexpr int32_t NEARBLEND = 256;          // distance at which smoke and sparks turn opaque

// The height field of the player model's first level; 0 when unloaded.
int32_t playermodelheight() {
    const uint8_t *data = voxeldata[PLAYERMODEL][0];
    if (!data || voxelbytes[PLAYERMODEL][0] < 12) return 0;
    ByteReader in(data + 8, 4);
    int32_t height = 0;
    in.s32(height);
    return height;
}

uint8_t scaledstretch(uint8_t stretch, int32_t height) {
    const int32_t v = int32_t(stretch) * PLAYERMODELHEIGHT / height;
    return uint8_t(v < 1 ? 1 : v > 255 ? 255 : v);
}

int8_t heldshade(int32_t v) { return int8_t(v < -128 ? -128 : v > 127 ? 127 : v); }

// Coordinate differences and sums wrap as the engine's do.
int32_t difference(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

bool nearsmoke(const Sprite &p, int32_t ex, int32_t ey) {
    const bool list = p.status == 3 || p.status == 4 || p.status == 5 || p.status == 7;
    return list && absval(difference(p.worldx, ex)) < NEARBLEND && absval(difference(p.worldy, ey)) < NEARBLEND;
}

int32_t blendtowards(int32_t from, int32_t to, int32_t fraction) {
    return int32_t(uint32_t(from) + uint32_t(fixmul16(difference(to, from), fraction)));
}

} // namespace

void blendedspriteposition(int sprite, int32_t blend, int32_t *x, int32_t *y, int32_t *z) {
    if (sprite < 0 || sprite >= SPRITELIMIT) return;
    const Sprite &s = sprites[sprite];
    *x = s.worldx;
    *y = s.worldy;
    *z = s.worldz;
    const int32_t mask = oldpositionmask(s.status);
    if (mask < 0) return;
    // A sprite saved every 2^k ticks blends over those 2^k ticks.
    const int32_t k = mask == 0 ? 0 : mask == 1 ? 1 : mask == 3 ? 2 : mask == 7 ? 3 : 4;
    const uint32_t phase = (uint32_t(tickcount) - uint32_t(sprite)) & uint32_t(mask);
    const int32_t fraction = (blend >> k) + int32_t(phase * uint32_t(65536 >> k));
    const SpritePosition &old = spriteoldpos[sprite];
    *x = blendtowards(old.x, s.worldx, fraction);
    *y = blendtowards(old.y, s.worldy, fraction);
    *z = blendtowards(old.z, s.worldz, fraction);
}

void adjustviewsprites(int32_t ex, int32_t ey, int32_t blend) {
    const int32_t height = playermodelheight();
    for (int i = 0; i < viewspritecount && i < MAXVIEWSPRITES; i++) {
        Sprite &p = viewsprites[i];
        if (p.tile == MONSTERTILE) {
            p.flags = int16_t(p.flags | SPRITEVOXEL);
            p.tile = MONSTERMODEL;
        } else if (p.tile == PLAYERTILE && !(p.flags & SPRITETRANSLUCENT)) {
            p.flags = int16_t(p.flags | SPRITEVOXEL);
            p.tile = PLAYERMODEL;
            if (height > 0) {
                p.stretchx = scaledstretch(p.stretchx, height);
                p.stretchy = scaledstretch(p.stretchy, height);
            }
            p.dark = heldshade(p.dark - 6);
        }
        // Only a copy that names its world sprite has an old position.
        if (p.parent >= 0 && p.parent < SPRITELIMIT) blendedspriteposition(p.parent, blend, &p.worldx, &p.worldy, &p.worldz);
        if (nearsmoke(p, ex, ey)) p.flags = int16_t(p.flags & ~SPRITETRANSLUCENT);
        if (p.sector >= 0 && p.sector < sectorcount) {
            const Sector &sec = sectors[p.sector];
            p.dark = heldshade(((sec.ceilflags & 1) ? sec.ceildark : sec.floordark) + p.dark + 6);
        }
    }
}
