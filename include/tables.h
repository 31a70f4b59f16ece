// The engine's shared lookup data: trigonometry, square roots and
// reciprocals, fonts, brightness curves, the base palette with its shade
// and translucency tables, the remap tables and the nearest-colour search.
#pragma once
#include <cstdint>

constexpr int REMAPLIMIT = 256;
constexpr int BLENDTABLESIZE = 65536;

extern int16_t sinetable[2048];      // amplitude 16384
extern int16_t atantable[1280];      // 0..639 from "tables.dat", 1279 - i = -(i)
extern uint8_t bigfont[1024];        // 128 characters x 8 rows
extern uint8_t smallfont[1024];
extern uint8_t brighttable[16][64];  // [level][6-bit component] -> 6-bit output
extern uint16_t sqrttable[4096];
extern uint16_t sqrtshift[4352];
extern int32_t recipvalues[2048];
extern int32_t divtable[1024];       // 0xffffff / i; entry 0 unused (0)

extern uint8_t basepalette[768];     // 256 x (red, green, blue), 0..63
extern int16_t shadecount;           // rows per remap table, 1..256 once loaded
extern uint8_t *remaptables[REMAPLIMIT];  // shadecount rows of 256; null: missing
extern uint8_t *blendtable;          // 256 x 256 translucency, null until loaded
extern int32_t p6enabled;

// Once-only loaders: later calls do nothing until releaseenginetables.
void loadenginetables();
void loadbasepalette();
bool enginetablesloaded();
bool basepaletteloaded();
// Frees the palette's tables and every remap table taken from the general
// allocator, clears the references and the once-flags.
void releaseenginetables();
void filldivtable();

// Table n (1..255) is created if missing and, when build is nonzero, filled
// from table 0 through swap (256 entries) and faded towards the fog colour
// (r, g, b), each 0..63; all zero means no fog. Table 0 (the palette's own)
// and numbers outside 1..255 are left alone; a new table reads all zero
// until it is built.
void makeremap(int32_t n, const uint8_t *swap, int8_t r, int8_t g, int8_t b, uint8_t build);
// The palette index nearest to the 6-bit colour in the weighted distance
// (red 30, green 59, blue 11). Components are limited to 0..63.
int32_t nearestcolour(int32_t r, int32_t g, int32_t b);
// Rebuilds the search grid of nearestcolour for a 768-byte palette.
void buildcoloursearch(const uint8_t *palette);
// Converts the 768-byte palette through brightness curve level (0..15) and
// hands it to the platform.
void setbrightnesslevel(int32_t level, const uint8_t *palette);
