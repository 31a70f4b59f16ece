/*
 * Expands eight three-colour ramps into a 256-colour palette, derives the shade and translucency
 * tables from it and packs all three for the file. The colours must be complete before the tables
 * are built, and the tables before the file is written. Table entries that are not plain copies
 * come from the nearest-colour search.
 */
#include "palettedata.h"

#include "sourcetext.h"

// The memo fills on demand and is not cleared when rgb changes, so the colours must be final
// before the first call. Clamping keeps the 18-bit key within the 64^3 entries.
uint8_t Palette::nearest(int r, int g, int b) const {
    auto clamp = [](int v) { return v < 0 ? 0 : v > 63 ? 63 : v; };
    r = clamp(r), g = clamp(g), b = clamp(b);
    if (memo_.empty()) memo_.assign(64 * 64 * 64, -1);
    int key = (r << 12) | (g << 6) | b;
    if (memo_[size_t(key)] >= 0) return uint8_t(memo_[size_t(key)]);
    int best = 0;
    int64_t bestdistance = INT64_MAX;
    for (int i = 0; i < 255; i++) {
        int dr = rgb[i * 3] - r, dg = rgb[i * 3 + 1] - g, db = rgb[i * 3 + 2] - b;
        int64_t d = 30 * dr * dr + 59 * dg * dg + 11 * db * db;
        if (d < bestdistance) { bestdistance = d; best = i; }
    }
    memo_[size_t(key)] = int16_t(best);
    return uint8_t(best);
}

// Fills out while reading, so a failure can leave it partly written.
bool parsepalette(const std::string &file, const std::string &text, Palette &out, std::string &error) {
    bool seen[RAMPCOUNT] = {};
    for (const SourceLine &line : splitsource(text)) {
        // ramp N name  dark r g b  middle r g b  bright r g b
        if (line.words[0] != "ramp" || line.words.size() != 12) {
            error = sourceerror(file, line.number, "expected: ramp <0..7> <name> <r g b> <r g b> <r g b>");
            return false;
        }
        int32_t n;
        if (!parseint(line.words[1], 0, RAMPCOUNT - 1, n)) {
            error = sourceerror(file, line.number, "ramp number must be 0..7");
            return false;
        }
        if (seen[n]) {
            error = sourceerror(file, line.number, "ramp " + std::to_string(n) + " is defined twice");
            return false;
        }
        seen[n] = true;
        int32_t c[9];
        for (int i = 0; i < 9; i++)
            if (!parseint(line.words[size_t(3 + i)], 0, 63, c[i])) {
                error = sourceerror(file, line.number, "colour components must be 0..63");
                return false;
            }
        // Dark to middle over entries 0..19, middle to bright over 20..31.
        for (int k = 0; k < RAMPSIZE; k++) {
            int from = k < 20 ? 0 : 3, to = k < 20 ? 3 : 6;
            int span = k < 20 ? 20 : 11, step = k < 20 ? k : k - 20;
            for (int j = 0; j < 3; j++) {
                int a = c[from + j], b = c[to + j];
                // Adding half the span rounds a rising component to nearest: from 0 to 63, k = 1
                // gives (63 + 10) / 20 = 3. Entry 20 is exactly the middle colour and entry 31
                // exactly the bright one.
                out.rgb[(n * RAMPSIZE + k) * 3 + j] = uint8_t(a + ((b - a) * step + span / 2) / span);
            }
        }
    }
    for (int n = 0; n < RAMPCOUNT; n++)
        if (!seen[n]) {
            error = file + ": ramp " + std::to_string(n) + " is missing";
            return false;
        }
    // Index 255 is also the last entry of ramp 7, so its bright colour gives way to black;
    // Palette::ramp returns 254 in its place.
    out.rgb[765] = out.rgb[766] = out.rgb[767] = 0;
    return true;
}

void buildpalettetables(Palette &p) {
    p.shades.assign(size_t(SHADELEVELS) * 256, 0);
    for (int s = 0; s < SHADELEVELS; s++)
        for (int c = 0; c < 256; c++) {
            uint8_t v;
            // These skip the search, which could swap an index for a lower one of equal colour and
            // cannot return 255.
            if (s == 0 || c == TRANSPARENT) v = uint8_t(c);
            else {
                int keep = SHADELEVELS - s;
                v = p.nearest(p.rgb[c * 3] * keep / SHADELEVELS, p.rgb[c * 3 + 1] * keep / SHADELEVELS,
                              p.rgb[c * 3 + 2] * keep / SHADELEVELS);
            }
            p.shades[size_t(s) * 256 + size_t(c)] = v;
        }
    p.blend.assign(65536, 0);
    for (int a = 0; a < 256; a++)
        for (int b = 0; b < 256; b++) {
            int mix[3];
            // The + 1 rounds to nearest: 30 over 0 gives 61 / 3 = 20. Index 255 has no exception
            // here and mixes as black.
            for (int j = 0; j < 3; j++) mix[j] = (2 * p.rgb[a * 3 + j] + p.rgb[b * 3 + j] + 1) / 3;
            p.blend[size_t(a) * 256 + size_t(b)] = p.nearest(mix[0], mix[1], mix[2]);
        }
}

Bytes writepalettefile(const Palette &p) {
    Bytes out;
    ByteWriter w(out);
    w.bytes(p.rgb, sizeof p.rgb);
    w.s16(SHADELEVELS);
    w.bytes(p.shades.data(), p.shades.size());
    w.bytes(p.blend.data(), p.blend.size());
    return out;
}
