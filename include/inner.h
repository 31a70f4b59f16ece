// The renderer's inner loops: vertical runs (columns) and horizontal runs
// (spans) of textured pixels into the 8-bit frame. The loops trust their
// arguments; the drawing code that calls them keeps every address inside
// the frame and every texel index inside the tile.
//
// A set-up routine stores values that the matching loop reads on every later
// call, so the loops take only what changes per run. All of this is shared
// state: no loop may be re-entered.
#pragma once
#include <cstdint>

// ---- Shared parameter words ----------------------------------------------

// A: span u step; pair routine: right column's step in, final left v out;
//    slope loop: z step per 8 pixels before slopesetup.
// B: span v step; pair routine: final right v out; slope loop: the z step
//    as the bits of a 32-bit float.
// C: slope loop: z of the first pixel.
// D: slope loop: pixels still to draw.
extern int32_t drawparama, drawparamb, drawparamc, drawparamd;
// The address roles of words B and C (pointers do not fit in 32 bits here):
// the masked and translucent spans' shade row, the pair routine's end.
extern const uint8_t *drawshaderow;
extern const uint8_t *drawpairend;

extern const uint8_t *quadtexture[4];
extern const uint8_t *quadshade[4];
extern int32_t quadstep[4];
extern int32_t quadpos[4];

extern int32_t slopeustep, slopevstep;

// 0: the first variants; 1: the second ones, picked by selectdrawvariants.
// Both draw the same pixels.
extern int32_t drawvariant;

// ---- Row pitch and variants ------------------------------------------------

void setrowpitch(int32_t pitch);
int32_t currentrowpitch();
void selectdrawvariants();
// Forces a variant (0 or 1); used to compare the two.
void setdrawvariant(int32_t variant);

// ---- Columns -----------------------------------------------------------------

// Rows of every texture column the column loops read: a row index past it
// (a height that is not a power of two) wraps modulo the height instead of
// reading the next column. 0 means "as many as the shift allows". Every
// shift set-up (columnshift, maskedcolumnshift, blendcolumnshift,
// blendpairsetup) resets it to 0, so a caller names it after the shift.
void columnheight(int32_t height);

void columnshift(int32_t shift);
int32_t drawcolumn(int32_t vstep, const uint8_t *shaderow, int32_t countless1, int32_t v,
                   const uint8_t *texcolumn, uint8_t *dest);
void drawcolumnquad(int32_t count, uint8_t *dest);

void maskedcolumnshift(int32_t shift);
int32_t drawmaskedcolumn(int32_t vstep, const uint8_t *shaderow, int32_t countless1, int32_t v,
                         const uint8_t *texcolumn, uint8_t *dest);
void drawmaskedcolumnquad(int32_t count, uint8_t *dest);

void setblendtable(const uint8_t *table);
// The table set last (null: translucent pixels are drawn plain).
const uint8_t *currentblendtable();
void blenddestrow();
void blendsourcerow();
// 0 in the destination order, 1 in the source order.
int32_t blendorder();
// src (a shaded texel) blended over dst in the current order.
uint8_t blendpixel(uint8_t src, uint8_t dst);
void blendcolumnshift(int32_t shift);
int32_t drawblendcolumn(int32_t vstep, const uint8_t *shaderow, int32_t countless1, int32_t v,
                        const uint8_t *texcolumn, uint8_t *dest);
void blendpairsetup(int32_t shift, const uint8_t *shadeleft, const uint8_t *shaderight);
void drawblendcolumnpair(int32_t vright, int32_t stepleft, const uint8_t *texleft,
                         const uint8_t *texright, int32_t vleft, uint8_t *dest);

void voxelrunsetup(int32_t pitch, const uint8_t *shaderow);
void drawvoxelrun(int32_t width, int32_t v, int32_t count, int32_t vstep, const uint8_t *column,
                  uint8_t *dest);

void walkcolumnsetup(const uint8_t *shaderow, int32_t colstepbytes, int32_t colfrac,
                     int32_t colbytes, int32_t rowstep, int32_t ignored);
void drawwalkcolumn(int32_t zero, uint32_t rowacc, int32_t count, uint32_t colacc,
                    const uint8_t *texptr, uint8_t *dest);
void maskedwalkcolumnsetup(const uint8_t *shaderow, int32_t colstepbytes, int32_t colfrac,
                           int32_t colbytes, int32_t rowstep, int32_t ignored);
void drawmaskedwalkcolumn(int32_t zero, uint32_t rowacc, int32_t count, uint32_t colacc,
                          const uint8_t *texptr, uint8_t *dest);
void blendwalkcolumnsetup(const uint8_t *shaderow, int32_t colstepbytes, int32_t colfrac,
                          int32_t colbytes, int32_t rowstep, int32_t ignored);
void drawblendwalkcolumn(int32_t zero, uint32_t rowacc, int32_t count, uint32_t colacc,
                         const uint8_t *texptr, uint8_t *dest);

// ---- Spans -------------------------------------------------------------------

constexpr int32_t SPANPRELOADED = int32_t(0x80000000u);

void spantexture(int32_t xbits, int32_t ybits, const uint8_t *texture);
void spanshadetable(const uint8_t *table);
const uint8_t *currentspanshadetable();
void spansteps(int32_t ustep, int32_t vstep);
// Right to left from dest: count = countless1 + 1 pixels.
void drawspan(int32_t countless1, int32_t preloaded, int32_t shadeoffset, uint32_t v, uint32_t u,
              uint8_t *dest);

void maskedspansetup(int32_t xbits, int32_t ybits);
// Left to right from dest: count = (countshifted >> 16) + 1 pixels.
void drawmaskedspan(const uint8_t *texture, uint32_t u, int32_t countshifted, int32_t ignored,
                    uint32_t v, uint8_t *dest);
void blendspansetup(int32_t xbits, int32_t ybits);
void drawblendspan(const uint8_t *texture, uint32_t u, int32_t countshifted, int32_t ignored,
                   uint32_t v, uint8_t *dest);

// sizes = xbits + 256 * ybits; rowstep in bytes (minus the pitch: upwards).
void slopesetup(int32_t sizes, const uint8_t *texture, int32_t rowstep);
void drawslopecolumn(uint8_t *dest, int32_t firstrecip, const uint8_t *const *shadeptr,
                     int32_t count, uint32_t u, uint32_t v);
// The reciprocal of the sloped loop: 2^33 / z to table precision for z from
// 8 to 2^35, from the float's bits.
int32_t sloperecip(float z);

void walkrowsetup(uint32_t colfrac, uint32_t rowfrac, int32_t intstep, const uint8_t *shaderow,
                  int32_t colbytes);
void drawwalkrow(int32_t count, const uint8_t *texptr, int32_t zero, uint32_t colacc,
                 uint32_t rowacc, uint8_t *destend);
void maskedwalkrowsetup(uint32_t colfrac, uint32_t rowfrac, int32_t intstep,
                        const uint8_t *shaderow, int32_t colbytes);
void drawmaskedwalkrow(int32_t count, const uint8_t *texptr, int32_t zero, uint32_t colacc,
                       uint32_t rowacc, uint8_t *destend);
void straightwalkrowsetup(int32_t ignored, uint32_t rowfrac, int32_t intstep,
                          const uint8_t *shaderow);
void drawstraightwalkrow(int32_t count, const uint8_t *texptr, int32_t zero1, int32_t zero2,
                         uint32_t rowacc, uint8_t *destend);
