// Doors, switches and triggers: the running animations and the values
// blended between ticks for drawing.
#pragma once
#include <cstdint>

constexpr int ANIMATIONLIMIT = 512;
constexpr int TRACKEDLIMIT = 1024;

// A reference to one 32-bit coordinate of the world: a sector's ceilheight
// or floorheight, a wall's startx or starty, a sprite's worldx. It is the
// byte offset of the value inside its array, plus the array's base below, so
// tables of references hash, save and restore the same on every machine.
using WorldRef = int32_t;
constexpr WorldRef NOREF = -1;
constexpr WorldRef SECTORREFBASE = 0, WALLREFBASE = 0x100000, SPRITEREFBASE = 0x200000;
WorldRef ceilingref(int sector);
WorldRef floorref(int sector);
WorldRef wallxref(int wall);
WorldRef wallyref(int wall);
WorldRef spritexref(int sprite);
// Whether the reference names one of the values above (of any index in
// its array's range); reads of anything else give 0 and writes do nothing.
bool validref(WorldRef ref);
int32_t refvalue(WorldRef ref);
void setrefvalue(WorldRef ref, int32_t value);

// The animation table: entry i moves animtarget[i] toward animgoal[i] by
// animspeed[i] x 3 per tick, the speed growing by animaccel[i].
extern WorldRef animtarget[ANIMATIONLIMIT];
extern int32_t animgoal[ANIMATIONLIMIT], animspeed[ANIMATIONLIMIT], animaccel[ANIMATIONLIMIT];
extern int32_t animationcount;  // running animations

// The tracked values: trackedold holds each value at the start of the tick.
extern WorldRef trackedref[TRACKEDLIMIT];
extern int32_t trackedold[TRACKEDLIMIT];
extern int32_t trackedcount;    // values blended for drawing
extern int32_t trackedfixed;    // the first this many stay tracked for the whole board

// Operates one sector by its tagkind; every object joined by a channel.
// Channel 0 joins nothing: it is the link of every sector used by hand.
void usesector(int sector);
void triggerchannel(int channel);
// Operates one sprite of status list 0 (a bomb thrower throws).
void usesprite(int sprite);
// 1 when a wall of one sector opens onto the other.
int sectorsadjacent(int a, int b);

// The entry index, or -1 when the table is full or the target invalid.
int startanimation(WorldRef target, int32_t goal, int32_t speed, int32_t accel);
int findanimation(WorldRef target);
void runanimations();

void trackvalue(WorldRef target);
void untrackvalue(WorldRef target);
void snapshottracked();
// Moves every tracked value to its place at blend b (0..65536) between the
// last two ticks for drawing; restoretracked puts the tick's values back.
void blendtracked(int32_t blend);
void restoretracked();
// Registers the tables with the state hash (idempotent).
void registerdoorstate();
