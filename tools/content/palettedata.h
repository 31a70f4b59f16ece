// "palette.dat": the base palette of eight 32-colour ramps, its shade table
// (32 levels fading to black) and the translucency table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "bytewriter.h"

constexpr int RAMPSIZE = 32;
constexpr int RAMPCOUNT = 8;
constexpr int SHADELEVELS = 32;
constexpr uint8_t TRANSPARENT = 255;

struct Palette {
    uint8_t rgb[768] = {};            // 6-bit components
    std::vector<uint8_t> shades;      // SHADELEVELS rows of 256
    std::vector<uint8_t> blend;       // 65536: entry a * 256 + b, a weighted 2/3

    // The nearest of colours 0..254 in the weighted distance (30, 59, 11);
    // ties go to the lower index. Entry 255 is reserved for transparency.
    uint8_t nearest(int r, int g, int b) const;
    // Colour k (0 darkest .. 31 brightest) of ramp r.
    static uint8_t ramp(int r, int k) {
        if (k < 0) k = 0;
        if (k > RAMPSIZE - 1) k = RAMPSIZE - 1;
        int c = (r & 7) * RAMPSIZE + k;
        return uint8_t(c == 255 ? 254 : c);
    }

private:
    mutable std::vector<int16_t> memo_;  // 64^3 colours, -1 unknown
};

// The source lists the eight ramps by their dark, middle and bright colours.
bool parsepalette(const std::string &file, const std::string &text, Palette &out, std::string &error);
// Fills the shade and translucency tables from the colours.
void buildpalettetables(Palette &palette);
Bytes writepalettefile(const Palette &palette);
