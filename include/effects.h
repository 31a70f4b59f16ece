// Sector effects: the tables board preparation fills from the board's tags,
// the per-tick step that runs them, and the teleporters.
#pragma once
#include <cstdint>

constexpr int SLIMESECTORLIMIT = 64, TELEPORTLIMIT = 16, PANNINGSECTORLIMIT = 16, PANNINGWALLLIMIT = 64;
constexpr int SPINNINGLIMIT = 16, DRIFTLIMIT = 16, SWINGDOORLIMIT = 32, ROTATINGLIMIT = 4, TRAINLIMIT = 4;
constexpr int ROTATINGWALLLIMIT = 16, TRAINSECTORLIMIT = 128, TRAINSTOPLIMIT = 8;

extern int16_t slimesectors[SLIMESECTORLIMIT], slimesectorcount;
extern int16_t teleportsectors[TELEPORTLIMIT], teleportcount;
extern int16_t panningsectors[PANNINGSECTORLIMIT], panningsectorcount;
extern int16_t panningwalls[PANNINGWALLLIMIT], panningwallcount;
extern int16_t spinningsprites[SPINNINGLIMIT], spinningcount;

// The larger effects. Packed, so that the state hash sees no padding.
#pragma pack(push, 1)
struct DriftPlatform {
    int16_t sector, stepx, stepy;
    int32_t minx, miny, maxx, maxy;  // the range of the sector's first wall point
    int32_t basefloor;
};
struct SwingDoor {
    int16_t sector;
    int16_t walls[5];  // [0] the hinge, [1..3] swing, [4] blocks too (-1 for a four-wall slab)
    int32_t pointsx[8], pointsy[8];  // [0] the hinge, [1..3] closed; 4..7 unused
    int16_t openangle, closedangle, direction, angle, speed;
};
struct RotatingSector {
    int16_t sector, angle;
    int32_t centrex, centrey;
    int32_t pointsx[ROTATINGWALLLIMIT], pointsy[ROTATINGWALLLIMIT];
};
struct Train {
    int16_t sectors[TRAINSECTORLIMIT];  // [0] the train's own sector, then those it carries
    int16_t sectorcount;
    int32_t stops[TRAINSTOPLIMIT];      // x positions, ascending
    int32_t stopcount;
    int32_t minx, miny, maxx, maxy;     // the box of the train's own sector
    int32_t trainx, currentstop, velocity, wait;
};
#pragma pack(pop)

extern DriftPlatform driftplatforms[DRIFTLIMIT];
extern SwingDoor swingdoors[SWINGDOORLIMIT];
extern RotatingSector rotatingsectors[ROTATINGLIMIT];
extern Train trains[TRAINLIMIT];
extern int16_t driftcount, swingdoorcount, rotatingcount, traincount;

// Empties every table.
void cleareffecttables();
// Adds sector s to the table of its tagkind, setting the moving effects up;
// a full table refuses more with a console line naming it.
void addsectoreffect(int sector);
void addpanningwall(int wall);
void addspinningsprite(int sprite);

// One tick of every effect, in their fixed order.
void runsectoreffects();
// Starts or turns back the swinging doors of a sector (its use).
void useswingdoors(int sector);

// The teleporter partner of a teleporter sector (the one after it in the
// table with the same taglink) and the arrival there: its centre at eye
// height, facing out of its last way out. Plays the warp sounds.
void findteleportexit(int32_t *x, int32_t *y, int32_t *z, int16_t *angle, int16_t *sector);
// Moves a sprite through the teleporter sector it stands in.
void teleportsprite(int sprite);
