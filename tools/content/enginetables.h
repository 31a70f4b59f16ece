// "tables.dat": the sine and arctangent tables, the two fonts and the
// brightness curves.
#pragma once
#include <cstdint>
#include <string>

#include "bytewriter.h"

void makesinetable(int16_t sine[2048]);
// The stored half of the arctangent table: entry i holds 64 times the angle
// (2048ths of a turn) whose tangent is (i - 639.5) / 160; the engine mirrors
// it into entries 640..1279.
void makeatantable(int16_t atan[640]);
void makebrighttable(uint8_t bright[16][64]);

// A font source: glyph bitmaps of 'X' (set) and '.', laid out as blocks of glyph
// cells (see data/fonts). width is 8 (bit 7 leftmost) or 4 (bits 6..3).
bool parsefont(const std::string &file, const std::string &text, int width, uint8_t font[1024],
               std::string &error);

Bytes writetablesfile(const uint8_t bigfont[1024], const uint8_t smallfont[1024]);
