// Text in the two built-in bitmap fonts, drawn straight into the frame.
#pragma once
#include <cstdint>

constexpr int32_t FONTBIG = 0;    // 8 x 8 pixels per character
constexpr int32_t FONTSMALL = 1;  // 4 x 8 pixels per character

// Draws a NUL-terminated string with its top-left at (x, y). A negative
// background leaves the glyph's unset pixels unchanged. Locks the frame.
void printscreentext(int32_t x, int32_t y, int32_t colour, int16_t background, const char *text,
                     int32_t fontsize);
