// Teleporters: a sector of kind 10 sends what enters it to the next
// teleporter with the same link, arriving at its centre and facing out.
#include "actors.h"
#include "effects.h"
#include "game/sectorwalk.h"
#include "geometry.h"
#include "sound.h"
#include "world.h"

using namespace sectorwalk;

namespace {

constexpr int32_t EYEHEIGHT = 8192;

// The teleporter after the sector's entry in the table with the same link;
// the sector itself when it has no partner or is not in the table.
int partner(int s) {
    int count = teleportcount < 0 ? 0 : (teleportcount > TELEPORTLIMIT ? TELEPORTLIMIT : teleportcount);
    for (int k = 0; k < count; k++) {
        if (teleportsectors[k] != s) continue;
        for (int step = 1; step <= count; step++) {
            int t = teleportsectors[(k + step) % count];
            if (validsector(t) && sectors[t].taglink == sectors[s].taglink) return t;
        }
    }
    return s;
}

}  // namespace

void findteleportexit(int32_t *x, int32_t *y, int32_t *z, int16_t *angle, int16_t *sector) {
    if (!validsector(*sector)) return;
    int s = partner(*sector);
    *sector = int16_t(s);
    // A sector without walls has no centre: what arrives keeps x and y.
    sectorcentre(s, x, y);
    *z = int32_t(uint32_t(sectors[s].floorheight) - uint32_t(EYEHEIGHT));
    int way = -1;
    eachwall(s, [&](int w) {
        if (walls[w].othersector >= 0) way = w;
    });
    int16_t found = int16_t(s);
    tracksector(*x, *y, &found);
    if (found >= 0) *sector = found;
    // With no way out the arrival keeps its facing.
    if (way >= 0 && nextwall(way) >= 0) {
        const Wall &a = walls[way], &b = walls[nextwall(way)];
        int32_t mx = int32_t((int64_t(a.startx) + b.startx) >> 1), my = int32_t((int64_t(a.starty) + b.starty) >> 1);
        *angle = int16_t(vectorangle(int32_t(uint32_t(mx) - uint32_t(*x)), int32_t(uint32_t(my) - uint32_t(*y))));
    }
    playsound("warp.wav", (nextrandom() & 127) + 3008, 192);
    playsound("warp.wav", (nextrandom() & 127) + 4032, 256);
}

void teleportsprite(int i) {
    if (!validsprite(i) || sprites[i].status >= STATUSLIMIT) return;
    Sprite &sp = sprites[i];
    int16_t sector = sp.sector;
    findteleportexit(&sp.worldx, &sp.worldy, &sp.worldz, &sp.heading, &sector);
    spriteoldpos[i] = {sp.worldx, sp.worldy, sp.worldz};
    if (validsector(sector)) setspritesector(i, sector);
    int s = sp.sector;
    uint8_t bit = uint8_t(1 << (i & 7));
    bool seen = validsector(s) && (seensectors[s >> 3] & (1 << (s & 7)));
    seensprites[i >> 3] = uint8_t(seen ? seensprites[i >> 3] | bit : seensprites[i >> 3] & ~bit);
}
