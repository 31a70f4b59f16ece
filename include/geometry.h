// Geometry queries, clipped movement and hit queries shared by the game and
// the renderer. All of it is integer arithmetic and bit-exact on every
// machine: the simulation of a network game runs these on each of them.
#pragma once
#include <cstdint>

struct Sprite;

// What movement and the range and hit queries report having met.
constexpr int32_t HITSECTOR = 16384;  // + sector
constexpr int32_t HITWALL = 32768;    // + wall
constexpr int32_t HITSPRITE = 49152;  // + sprite
constexpr int32_t HITKINDMASK = 49152;
constexpr int32_t HITINDEXMASK = 16383;

// State of nextrandom; the game seeds it, hashes it and saves it.
extern int32_t randstate;

// 1 inside, 0 outside, -1 for a sector number out of range.
int pointinsector(int32_t x, int32_t y, int sector);
// Updates *sector to the sector holding the point, -1 if none.
void tracksector(int32_t x, int32_t y, int16_t *sector);

// Heights at a point, following the slope of a sloped surface.
int32_t ceilingzat(int sector, int32_t x, int32_t y);
int32_t floorzat(int sector, int32_t x, int32_t y);
void heightsat(int sector, int32_t x, int32_t y, int32_t *ceil, int32_t *floor);
// Sets the slope so that the surface passes through height z at (x, y).
void tiltceiling(int sector, int32_t x, int32_t y, int32_t z);
void tiltfloor(int sector, int32_t x, int32_t y, int32_t z);
// The neighbour whose floor (which 1) or ceiling (otherwise) is nearest
// beyond height: below it for direction 1, above it otherwise; -1 if none.
int neighbourheight(int sector, int32_t height, int which, int direction);

// The four corners of a sprite lying flat: 0 to 1 runs along its width,
// 0 to 3 along its height.
void flatspritecorners(const Sprite &sp, int32_t xs[4], int32_t ys[4]);
// Angle 0..2047 of a vector.
int32_t vectorangle(int32_t dx, int32_t dy);
// Whether a wall or segment touches the square of the given half-size around
// (x, y): 0 not, 1 with the centre in front, 2 with the centre behind.
int wallnearbox(int32_t x, int32_t y, int wall, int32_t halfsize);
int segmentnearbox(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t halfsize);
// 1 and the crossing point when the unbounded ray from (x, y, z) along
// (vx, vy, vz) crosses the segment, else 0.
int rayhitsline(int32_t x, int32_t y, int32_t z, int32_t vx, int32_t vy, int32_t vz, int32_t x1, int32_t y1,
                int32_t x2, int32_t y2, int32_t *hx, int32_t *hy, int32_t *hz);
// 1 and the crossing point when segment 1-2 crosses segment 3-4 before its end.
int segmentscross(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2, int32_t x3, int32_t y3,
                  int32_t x4, int32_t y4, int32_t *hx, int32_t *hy, int32_t *hz);
// 1 when nothing blocks the straight line between the two points.
int lineofsight(int32_t x1, int32_t y1, int32_t z1, int sector1, int32_t x2, int32_t y2, int32_t z2, int sector2);
// (x, y) rotated about (px, py) by angle.
void rotateabout(int32_t px, int32_t py, int32_t x, int32_t y, int32_t angle, int32_t *ox, int32_t *oy);

// Pseudo-random 0..65535; the only randomness inside the simulation.
int32_t nextrandom();

// Moves a sprite and its sector list; -1 (position kept) when in no sector.
int placesprite(int sprite, int32_t x, int32_t y, int32_t z);
// Moves a wall's first point and every wall point joined to it.
void movevertex(int wall, int32_t x, int32_t y);
// The wall whose loopnext is this wall (the wall itself when none is found).
int previouswall(int wall);

// Moves (x, y) by the velocity (units of 1/16384), keeping walldist from
// walls and blocking sprites and refusing steps it cannot take; slides along
// what it meets. The mask's low half selects blocking wall flags, its high
// half sprite flags. Returns 0 or what was met first as a signed 16-bit
// HITWALL / HITSPRITE value (test bits 14-15, index in the low bits).
int32_t movewithclipping(int32_t *x, int32_t *y, int32_t z, int16_t *sector, int32_t velx, int32_t vely,
                         int32_t walldist, int32_t ceildist, int32_t flordist, uint32_t mask);
// Pushes a point that ended too close to a wall back out: 0 when clear,
// -1 when it gave up or the sector was invalid.
int pushclear(int32_t *x, int32_t *y, int32_t z, int16_t *sector, int32_t walldist, int32_t ceildist,
              int32_t flordist, uint32_t mask);
// The nearest ceiling above and floor below the point within walldist,
// counting neighbours in reach and sprites; hits are HITSECTOR + sector or
// HITSPRITE + sprite, -1 for none.
void floorceilingrange(int32_t x, int32_t y, int32_t z, int sector, int32_t *ceil, int32_t *ceilhit,
                       int32_t *floor, int32_t *floorhit, int32_t walldist, uint32_t mask);

// The first ceiling, floor, wall or sprite struck by the ray. 0, or -1 for
// a sector out of range (which strikes nothing). Numbers are -1 when not
// applicable; with nothing struck the point is (536870911, 536870911, z).
int traceray(int32_t x, int32_t y, int32_t z, int sector, int32_t vx, int32_t vy, int32_t vz,
             int16_t *hitsector, int16_t *hitwall, int16_t *hitsprite, int32_t *hitx, int32_t *hity,
             int32_t *hitz, uint32_t mask);
// The nearest tagged sector, wall and sprite within range along angle.
// selector: 1 tagkind, 2 taglink, 3 either. Always 0.
int findnearesttagged(int32_t x, int32_t y, int32_t z, int sector, int32_t angle, int16_t *tagsector,
                      int16_t *tagwall, int16_t *tagsprite, int32_t *distance, int32_t range, int selector);
