// References to single coordinates of the world, kept as offsets so that
// the tables holding them mean the same in every process and saved game.
#include <cstddef>
#include <cstring>
#include "doors.h"
#include "world.h"

namespace {

// The values a reference may name: the offsets inside one record.
constexpr int32_t CEILOFFSET = int32_t(offsetof(Sector, ceilheight));
constexpr int32_t FLOOROFFSET = int32_t(offsetof(Sector, floorheight));
constexpr int32_t STARTXOFFSET = int32_t(offsetof(Wall, startx));
constexpr int32_t STARTYOFFSET = int32_t(offsetof(Wall, starty));
constexpr int32_t WORLDXOFFSET = int32_t(offsetof(Sprite, worldx));

WorldRef makeref(WorldRef base, int index, int limit, int32_t recordsize, int32_t offset) {
    if (index < 0 || index >= limit) return NOREF;
    return base + index * recordsize + offset;
}

// The byte holding the value, or nullptr for anything a reference may not name.
uint8_t *locate(WorldRef ref) {
    if (ref >= SECTORREFBASE && ref < SECTORREFBASE + int32_t(sizeof sectors)) {
        int32_t at = ref - SECTORREFBASE, field = at % int32_t(sizeof(Sector));
        if (field != CEILOFFSET && field != FLOOROFFSET) return nullptr;
        return reinterpret_cast<uint8_t *>(sectors) + at;
    }
    if (ref >= WALLREFBASE && ref < WALLREFBASE + int32_t(sizeof walls)) {
        int32_t at = ref - WALLREFBASE, field = at % int32_t(sizeof(Wall));
        if (field != STARTXOFFSET && field != STARTYOFFSET) return nullptr;
        return reinterpret_cast<uint8_t *>(walls) + at;
    }
    if (ref >= SPRITEREFBASE && ref < SPRITEREFBASE + int32_t(sizeof sprites)) {
        int32_t at = ref - SPRITEREFBASE, field = at % int32_t(sizeof(Sprite));
        if (field != WORLDXOFFSET) return nullptr;
        return reinterpret_cast<uint8_t *>(sprites) + at;
    }
    return nullptr;
}

}  // namespace

WorldRef ceilingref(int s) { return makeref(SECTORREFBASE, s, SECTORLIMIT, sizeof(Sector), CEILOFFSET); }
WorldRef floorref(int s) { return makeref(SECTORREFBASE, s, SECTORLIMIT, sizeof(Sector), FLOOROFFSET); }
WorldRef wallxref(int w) { return makeref(WALLREFBASE, w, WALLLIMIT, sizeof(Wall), STARTXOFFSET); }
WorldRef wallyref(int w) { return makeref(WALLREFBASE, w, WALLLIMIT, sizeof(Wall), STARTYOFFSET); }
WorldRef spritexref(int i) { return makeref(SPRITEREFBASE, i, SPRITELIMIT, sizeof(Sprite), WORLDXOFFSET); }

bool validref(WorldRef ref) { return locate(ref) != nullptr; }

// The records are packed: the values are copied, never read in place.
int32_t refvalue(WorldRef ref) {
    int32_t v = 0;
    if (const uint8_t *p = locate(ref)) std::memcpy(&v, p, sizeof v);
    return v;
}

void setrefvalue(WorldRef ref, int32_t value) {
    if (uint8_t *p = locate(ref)) std::memcpy(p, &value, sizeof value);
}
