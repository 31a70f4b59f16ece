// Screen capture: the frame as an 8-bit colour-mapped TGA picture with the
// hardware palette as its colour map.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform.h"
#include "render.h"

int16_t capturecount;

namespace {

void put16(uint8_t *p, int32_t v) {
    p[0] = uint8_t(v & 255);
    p[1] = uint8_t((v >> 8) & 255);
}

} // namespace

int capturescreen(const char *pattern, uint8_t) {
    if (!pattern || screenstate != SCREENREADY) return -1;
    // Captures go where the game writes its files (an installed copy's
    // folder may not be writable).
    const std::string placed = userfilepath(pattern);
    const char *name = placed.c_str();
    char path[256];
    const size_t len = std::strlen(name);
    const char *dot = std::strrchr(name, '.');
    // The counter's four digits go just before the last dot; a name with no
    // room for them is refused rather than guessed at.
    if (len >= sizeof path || !dot || dot - name < 4) return -1;
    std::memcpy(path, name, len + 1);
    char *digits = path + (dot - name) - 4;
    const uint16_t number = uint16_t(capturecount);
    digits[0] = char('0' + (number / 1000) % 10);
    digits[1] = char('0' + (number / 100) % 10);
    digits[2] = char('0' + (number / 10) % 10);
    digits[3] = char('0' + number % 10);

    beginframe();
    if (!drawbase) {
        endframe();
        return -1;
    }
    std::vector<uint8_t> out(18 + 768 + size_t(screenwidth) * size_t(screenheight));
    uint8_t *h = out.data();
    h[1] = 1;
    h[2] = 1;
    put16(h + 5, 256);
    h[7] = 24;
    put16(h + 12, screenwidth);
    put16(h + 14, screenheight);
    h[16] = 8;
    uint8_t palette[256 * 4] = {};
    readpalette(0, 256, palette);
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++) h[18 + i * 3 + c] = uint8_t(palette[i * 4 + c] << 2);
    uint8_t *row = h + 18 + 768;
    for (int32_t y = screenheight - 1; y >= 0; y--, row += screenwidth)
        std::memcpy(row, drawbase + rowoffset[y], size_t(screenwidth));
    endframe();

    std::FILE *file = std::fopen(path, "wb");
    if (!file) return -1;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // A short write or a failed close is a failed capture, not a numbered file.
    if (std::fclose(file) != 0 || !written) {
        std::remove(path);
        return -1;
    }
    capturecount++;
    return 0;
}
