// Text in the built-in fonts, drawn into the frame the renderer holds.
#include "render.h"
#include "tables.h"
#include "text.h"

void printscreentext(int32_t x, int32_t y, int32_t colour, int16_t background, const char *text,
                     int32_t fontsize) {
    beginframe();
    if (text && drawbase && screenwidth > 0 && screenheight > 0) {
        const bool small = fontsize != FONTBIG;
        const uint8_t *font = small ? smallfont : bigfont;
        const int32_t cellwidth = small ? 4 : 8;
        const int32_t firstbit = small ? 6 : 7;
        const int32_t leftshift = small ? -1 : 0;
        // The pen runs wide: a position near the ends of the int range must
        // clip like any other, not overflow as it advances.
        int64_t pen = x;
        for (const char *p = text; *p && pen + leftshift < screenwidth; p++, pen += cellwidth) {
            uint8_t c = uint8_t(*p);
            // The fonts hold 128 glyphs; higher codes draw an empty cell
            // rather than reading past the font.
            const uint8_t *glyph = c < 128 ? font + 8 * c : nullptr;
            for (int32_t j = 0; j < 8; j++) {
                int64_t row = int64_t(y) + j;
                if (row < 0 || row >= screenheight) continue;
                uint8_t bits = glyph ? glyph[j] : 0;
                uint8_t *line = drawbase + int64_t(row) * drawpitch;
                for (int32_t k = 0; k < cellwidth; k++) {
                    int64_t column = pen + leftshift + k;
                    // Clipped to the frame: a caller's stray position must
                    // not write outside it.
                    if (column < 0 || column >= screenwidth) continue;
                    if (bits >> (firstbit - k) & 1) line[column] = uint8_t(colour);
                    else if (background >= 0) line[column] = uint8_t(background);
                }
            }
        }
    }
    endframe();
}
