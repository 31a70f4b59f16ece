// Brightness: the palette through one of the sixteen curves to the platform.
#include "platform.h"
#include "tables.h"

void setbrightnesslevel(int32_t level, const uint8_t *palette) {
    if (!palette) return;
    level &= 0xff;
    if (level > 15) level = 15;
    uint8_t entries[256 * 4];
    // Curves come from a data file; a value above 63 is held at 63.
    auto curve = [level](uint8_t c) { uint8_t v = brighttable[level][c > 63 ? 63 : c]; return uint8_t(v > 63 ? 63 : v); };
    for (int i = 0; i < 256; i++) {
        entries[i * 4 + 0] = curve(palette[i * 3 + 2]);
        entries[i * 4 + 1] = curve(palette[i * 3 + 1]);
        entries[i * 4 + 2] = curve(palette[i * 3 + 0]);
        entries[i * 4 + 3] = 0;
    }
    applypalette(0, 256, entries);
}
