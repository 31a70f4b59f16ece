// World records, the global world arrays and the sprite lists.
#pragma once
#include <cstdint>

constexpr int SECTORLIMIT = 1024;
constexpr int WALLLIMIT = 8192;
constexpr int SPRITELIMIT = 4096;
constexpr int STATUSLIMIT = 1024;
constexpr int BOARDVERSION = 7;

#pragma pack(push, 1)
struct Sector {
    int16_t firstwall, nwalls;
    int32_t ceilheight, floorheight;
    int16_t ceilflags, floorflags;
    int16_t ceiltile, ceilslope;
    int8_t ceildark;
    uint8_t ceilremap, ceilpanx, ceilpany;
    int16_t floortile, floorslope;
    int8_t floordark;
    uint8_t floorremap, floorpanx, floorpany;
    uint8_t murk, spare;
    int16_t tagkind, taglink, gameword;
};

struct Wall {
    int32_t startx, starty;
    int16_t loopnext, otherwall, othersector, flags;
    int16_t tile, masktile;
    int8_t dark;
    uint8_t remap, stretchx, stretchy, panx, pany;
    int16_t tagkind, taglink, gameword;
};

struct Sprite {
    int32_t worldx, worldy, worldz;
    int16_t flags, tile;
    int8_t dark;
    uint8_t remap, cliprad, spare, stretchx, stretchy;
    int8_t shiftx, shifty;
    int16_t sector, status, heading, parent;
    int16_t speedx, speedy, speedz;
    int16_t tagkind, taglink, gameword;
};
#pragma pack(pop)

static_assert(sizeof(Sector) == 40, "Sector is stored as 40 bytes");
static_assert(sizeof(Wall) == 32, "Wall is stored as 32 bytes");
static_assert(sizeof(Sprite) == 44, "Sprite is stored as 44 bytes");

extern Sector sectors[SECTORLIMIT];
extern Wall walls[WALLLIMIT];
extern Sprite sprites[SPRITELIMIT];
extern int16_t sectorcount, wallcount;
extern int32_t boardversion;

// Sprite lists: entry SECTORLIMIT / STATUSLIMIT heads the free list.
extern int16_t firstinsector[SECTORLIMIT + 1], previnsector[SPRITELIMIT], nextinsector[SPRITELIMIT];
extern int16_t firstinstatus[STATUSLIMIT + 1], previnstatus[SPRITELIMIT], nextinstatus[SPRITELIMIT];

// Overhead-map visibility bits: bit n lives in byte n >> 3 as 1 << (n & 7).
extern uint8_t seensectors[SECTORLIMIT / 8], seenwalls[WALLLIMIT / 8], seensprites[SPRITELIMIT / 8];

// List operations return -1 and change nothing for a list number outside
// 0..1023, an exhausted free list or a sprite that is not in use.
void resetspritelists();
int16_t allocsprite(int sector, int status);
int freesprite(int sprite);
int setspritesector(int sprite, int sector);
int setspritestatus(int sprite, int status);
int linkinsector(int sector);
int linkinstatus(int status);
int unlinkfromsector(int sprite);
int unlinkfromstatus(int sprite);

// Why records from outside are not a world the engine can follow, or
// nullptr: sector wall ranges, closed loops, neighbours; and the sprite
// lists (each sprite on one list of each kind, links and back links
// consistent, no loops, the free lists alike, sectors below sectorcount).
const char *checkgeometry(const Sector *sectors, int sectorcount, const Wall *walls, int wallcount);
const char *checkspritelists(const Sprite *sprites, const int16_t *firstinsector, const int16_t *previnsector,
                             const int16_t *nextinsector, const int16_t *firstinstatus, const int16_t *previnstatus,
                             const int16_t *nextinstatus, int sectorcount);

// A board name whose last byte is 255 is looked up in the first archive only.
// A damaged board is refused whole (-1, with a console message) and the
// world is left as it was; writeboard replaces the file only once the new
// one is completely written.
int readboard(const char *name, int32_t *x, int32_t *y, int32_t *z, int16_t *heading, int16_t *sector);
int writeboard(const char *name, int32_t x, int32_t y, int32_t z, int16_t heading, int16_t sector);
