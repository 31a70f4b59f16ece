// A picture being painted: row-major while drawing, written column-major.
// Colours are palette indices; 255 is transparent.
#pragma once
#include <cstdint>
#include <vector>

#include "palettedata.h"

struct Canvas {
    int width = 0, height = 0;
    std::vector<uint8_t> px;

    Canvas(int w, int h, uint8_t fill = TRANSPARENT) : width(w), height(h), px(size_t(w) * size_t(h), fill) {}

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint8_t get(int x, int y) const { return inside(x, y) ? px[size_t(y) * size_t(width) + size_t(x)] : TRANSPARENT; }
    void set(int x, int y, uint8_t c) { if (inside(x, y)) px[size_t(y) * size_t(width) + size_t(x)] = c; }
    void rect(int x0, int y0, int x1, int y1, uint8_t c) {
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) set(x, y, c);
    }
    std::vector<uint8_t> columnmajor() const {
        std::vector<uint8_t> out(px.size());
        for (int x = 0; x < width; x++)
            for (int y = 0; y < height; y++) out[size_t(x) * size_t(height) + size_t(y)] = get(x, y);
        return out;
    }
};

// Deterministic integer hash noise: the same seed gives the same picture on
// every machine.
inline uint32_t hash3(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}
// 0..255 value noise on a lattice of the given cell size, wrapping at period
// cells so that a texture of period * cell pixels tiles seamlessly.
inline int valuenoise(int x, int y, int cell, int period, uint32_t seed) {
    if (cell < 1) cell = 1;
    if (period < 1) period = 1;
    int cx = x / cell, cy = y / cell;
    int fx = x % cell, fy = y % cell;
    auto at = [&](int i, int j) {
        return int(hash3(uint32_t(((i % period) + period) % period), uint32_t(((j % period) + period) % period), seed) & 255);
    };
    int a = at(cx, cy), b = at(cx + 1, cy), c = at(cx, cy + 1), d = at(cx + 1, cy + 1);
    int top = a * (cell - fx) + b * fx, bottom = c * (cell - fx) + d * fx;
    return (top * (cell - fy) + bottom * fy) / (cell * cell);
}
// Two octaves, 0..255, seamless over a size of period0 * cell0.
inline int fractal(int x, int y, int size, uint32_t seed) {
    int n1 = valuenoise(x, y, size / 4, 4, seed);
    int n2 = valuenoise(x, y, size / 16, 16, seed + 1);
    return (n1 * 2 + n2) / 3;
}
