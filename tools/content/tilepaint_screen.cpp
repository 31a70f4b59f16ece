// Screen pictures: the font sheet, the status bar pieces, the border, the
// title and death banners, the loading indicator and the weapon in hand.
#include <cmath>
#include <cstdlib>

#include "tilepainters.h"

namespace {

uint8_t R(int ramp, int k) { return Palette::ramp(ramp, k); }

void panel(Canvas &c, int x0, int width) {
    for (int y = 0; y < c.height; y++)
        for (int x = x0; x < x0 + width; x++) {
            int k = 13 - std::abs(y - 10) / 4 + int(hash3(uint32_t(x), uint32_t(y), 87) & 1);
            if (y == 0) k = 24;
            else if (y == 1) k = 19;
            else if (y == c.height - 1) k = 5;
            c.set(x, y, R(0, k));
        }
}

// A recessed slot for text: dark inside, shadowed top-left, lit bottom-right.
void slot(Canvas &c, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            int k = 3;
            if (x == x0 || y == y0) k = 6;
            else if (x == x1 || y == y1) k = 20;
            c.set(x, y, R(0, k));
        }
}

}  // namespace

// Glyph c at column c AND 15, row c >> 4, eight pixels a side; the blank
// cell at (64, 0) is the background every character is drawn on.
void paintfont(Canvas &c, const TileParams &p, const TileContext &ctx) {
    int ramp = p.get("ramp", 4);
    for (int ch = 0; ch < 128; ch++) {
        int x0 = (ch & 15) * 8, y0 = (ch >> 4) * 8;
        for (int row = 0; row < 8; row++)
            for (int col = 0; col < 8; col++) {
                if (!(ctx.bigfont[ch * 8 + row] & (0x80 >> col))) continue;
                c.set(x0 + col, y0 + row, R(ramp, 30 - row));
                bool shadowfree = col < 7 && row < 7 && !(ctx.bigfont[ch * 8 + row + 1] & (0x80 >> (col + 1)));
                if (shadowfree && c.get(x0 + col + 1, y0 + row + 1) == TRANSPARENT)
                    c.set(x0 + col + 1, y0 + row + 1, R(0, 1));
            }
    }
    c.rect(64, 0, 71, 7, R(0, 3));
}

// The bar is drawn at the bottom 32 rows; the counters' text lands in the
// slots: left column at x 8 (rows 4, 12, 20), centre at rows 8 and 16,
// flight time at 56 pixels from the right edge (row 12).
void paintstatusbar(Canvas &c, const TileParams &, const TileContext &) {
    panel(c, 0, c.width);
    if (c.width < 320) return;
    slot(c, 5, 3, 54, 29);
    slot(c, 96, 6, 223, 25);
    slot(c, 262, 10, 314, 21);
    for (int x = 64; x < 88; x += 6) slot(c, x, 8, x + 3, 23);
    for (int x = 232; x < 256; x += 6) slot(c, x, 8, x + 3, 23);
}

void paintborder(Canvas &c, const TileParams &, const TileContext &) {
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            int dx = std::abs((x % 16) - 8), dy = std::abs((y % 16) - 8);
            int k = dx + dy < 7 ? 10 : dx + dy == 7 ? 16 : 6;
            c.set(x, y, R(0, k + int(hash3(uint32_t(x), uint32_t(y), 37) & 1)));
        }
}

// Text in the big font, scaled, with a vertical gradient and an outline.
void paintbanner(Canvas &c, const TileParams &p, const TileContext &ctx) {
    int ramp = p.get("ramp", 4), scale = p.size("scale", 3, 1, 16);
    std::string text = p.text.empty() ? "?" : p.text;
    int width = int(text.size()) * 8 * scale;
    int x0 = (c.width - width) / 2, y0 = (c.height - 8 * scale) / 2;
    drawglyphs(c, ctx.bigfont, x0, y0, text, scale, R(ramp, 20));
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++)
            if (c.get(x, y) != TRANSPARENT) c.set(x, y, R(ramp, 31 - (y - y0) * 14 / (8 * scale)));
    outline(c);
    outline(c);
}

void painthourglass(Canvas &c, const TileParams &, const TileContext &) {
    int w = c.width, h = c.height;
    for (int y = 2; y < h - 2; y++) {
        int half = std::abs(y - h / 2) * (w / 2 - 3) / (h / 2) + 1;
        for (int x = w / 2 - half; x <= w / 2 + half; x++) {
            bool sand = (y > h / 2 && y > h - 2 - (h / 4)) || (y < h / 2 && y > h / 4);
            c.set(x, y, sand ? R(4, 26) : R(3, 20));
        }
    }
    c.rect(3, 0, w - 4, 2, R(4, 14));
    c.rect(3, h - 3, w - 4, h - 1, R(4, 14));
    outline(c);
}

void paintweapon(Canvas &c, const TileParams &, const TileContext &) {
    int w = c.width, h = c.height;
    for (int y = 0; y < h; y++) {
        int half = 4 + y / 6;
        for (int x = w / 2 - half; x <= w / 2 + half; x++) {
            double u = double(x - w / 2) / half;
            c.set(x, y, R(0, 8 + int(std::lround(14 * (1 - u * u))) + (y < 4 ? 6 : 0)));
        }
    }
    c.rect(w / 2 - 2, 0, w / 2 + 1, 2, R(0, 1));
    shadedellipse(c, w / 2, h - 6, w / 4, 8, 7, 10, 24);  // the hand
    outline(c);
}

void paintsplat(Canvas &c, const TileParams &p, const TileContext &ctx) {
    int w = c.width, h = c.height;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            double a = std::atan2(double(y - h / 2), double(x - w / 2));
            double r = std::sqrt(double((x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2)));
            double edge = w * (0.32 + 0.08 * std::sin(a * 7) + 0.05 * std::sin(a * 13 + 1));
            if (r < edge) c.set(x, y, R(1, 10 + int((edge - r) / 6) % 8));
        }
    drawglyphs(c, ctx.bigfont, (w - int(p.text.size()) * 16) / 2, h / 2 - 8, p.text, 2, R(0, 31));
    outline(c);
}
