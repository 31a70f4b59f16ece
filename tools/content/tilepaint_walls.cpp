// Wall, floor, ceiling and sky pictures. Textures wrap seamlessly; shading
// stays inside one ramp per material so that the shade tables fade them well.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tilepainters.h"

namespace {

uint8_t R(int ramp, int k) { return Palette::ramp(ramp, k); }
uint32_t seedof(const TileParams &p) { return uint32_t(p.get("seed", 1)); }
// Signed variation around zero. For fractal values of 0 to 255 the result runs from -amount to
// just under amount, and small deviations truncate to 0: a value of 200 with amount 3 gives 72 * 3
// / 128 = 1.
int grain(int x, int y, int size, uint32_t seed, int amount) { return (fractal(x, y, size, seed) - 128) * amount / 128; }

// Bevelled rectangle: light top-left edge, dark bottom-right edge.
void bevel(Canvas &c, int x0, int y0, int x1, int y1, int ramp, int base, int depth) {
    // Both corners are inclusive. A negative depth swaps the light and dark edges, which makes the
    // rectangle look sunk in.
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            int k = base;
            if (x == x0 || y == y0) k = base + depth;
            else if (x == x1 || y == y1) k = base - depth;
            c.set(x, y, R(ramp, k));
        }
}

}  // namespace

void paintbricks(Canvas &c, const TileParams &p, const TileContext &) {
    int ramp = p.get("ramp", 1), mortar = p.get("ramp2", 0);
    int bw = p.size("bw", 16, 2, 1024), bh = p.size("bh", 8, 2, 1024);
    uint32_t seed = seedof(p);
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            int row = y / bh;
            // Odd rows shift by half a brick and wrap before the column is worked out, so a brick
            // cut by the right edge keeps one column number, and with it one tone, on both sides.
            // At width 64 and bw 16, x = 60 and x = 4 in row 1 give sx = 4 and 12, both in column
            // 0.
            int sx = (x + (row & 1) * (bw / 2)) % c.width;
            int col = sx / bw;
            int bx = sx % bw, by = y % bh;
            int tone = int(hash3(uint32_t(col), uint32_t(row), seed) % 5) - 2;
            int n = grain(x, y, c.width, seed, 3);
            if (bx == 0 || by == 0) c.set(x, y, R(mortar, 9 + n / 2));
            else if (by == 1 || bx == 1) c.set(x, y, R(ramp, 19 + tone + n));
            else if (by == bh - 1 || bx == bw - 1) c.set(x, y, R(ramp, 9 + tone + n));
            else c.set(x, y, R(ramp, 14 + tone + n));
        }
}

void paintblocks(Canvas &c, const TileParams &p, const TileContext &) {
    int ramp = p.get("ramp", 0);
    uint32_t seed = seedof(p);
    int bw = c.width / 2, bh = c.height / 4;
    // An odd row starts half a block further left, so it takes three blocks to cover the width. At
    // width 64 the third one begins at x = 48 and wraps round to x = 15, repainting what the first
    // one left there, so the block across the edge has a single tone. In even rows the third block
    // repaints the first.
    for (int row = 0; row < 4; row++)
        for (int col = 0; col < 3; col++) {
            int x0 = col * bw - (row & 1) * (bw / 2);
            int tone = int(hash3(uint32_t(col), uint32_t(row), seed) % 5) - 2;
            for (int y = row * bh; y < (row + 1) * bh; y++)
                for (int x = x0; x < x0 + bw; x++) {
                    // The remainder of a negative number is not positive in C++, so the width is
                    // added before a second remainder: -16 becomes 48 at width 64.
                    int wx = ((x % c.width) + c.width) % c.width;
                    int bx = x - x0, by = y - row * bh;
                    int n = grain(wx, y, c.width, seed, 4);
                    int k = 15 + tone + n;
                    if (bx == 0 || by == 0) k = 6;
                    else if (bx == 1 || by == 1) k = 21 + tone;
                    else if (bx == bw - 1 || by == bh - 1) k = 9 + tone;
                    c.set(wx, y, R(ramp, k));
                }
        }
}

void paintmetal(Canvas &c, const TileParams &p, const TileContext &) {
    int ramp = p.get("ramp", 0);
    uint32_t seed = seedof(p);
    int panel = p.size("panel", 32, 2, 1024);
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            int px = x % panel, py = y % panel;
            int streak = int(hash3(uint32_t(x), 0, seed) % 3) - 1;
            int k = 16 + streak + grain(x, y, c.width, seed, 2) - py / 12;
            if (px == 0 || py == 0) k = 24;
            else if (px == panel - 1 || py == panel - 1) k = 7;
            // Rivets and their shadows come last because they replace the panel's shade. Each
            // shadow lies one pixel down and right of its rivet: with panel 32, rivets sit at 4
            // and 27, shadows at 5 and 28.
            bool rivet = (px == 4 || px == panel - 5) && (py == 4 || py == panel - 5);
            bool rivetshadow = (px == 5 || px == panel - 4) && (py == 5 || py == panel - 4);
            if (rivet) k = 28;
            else if (rivetshadow) k = 8;
            c.set(x, y, R(ramp, k));
        }
}

void paintplanks(Canvas &c, const TileParams &p, const TileContext &) {
    int ramp = p.get("ramp", 4);
    uint32_t seed = seedof(p);
    int pw = p.size("pw", 16, 2, 1024);
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            int plank = x / pw, px = x % pw;
            int shift = int(hash3(uint32_t(plank), 7, seed) % uint32_t(c.height));
            // Three whole waves fit the height, so the grain meets itself where the texture wraps.
            // The px term slants it across the plank.
            double g = std::sin((y + shift) * 6.2831853 * 3 / c.height + px * 0.5) * 2.0;
            int tone = int(hash3(uint32_t(plank), 3, seed) % 4) - 1;
            int k = 14 + tone + int(std::lround(g)) + grain(x, y, c.width, seed, 2);
            if (px == 0) k = 6;
            else if (px == 1) k = 19;
            // One row per plank meets this test and overrides the gap shades: at height 64 and
            // shift 20 it is row 44.
            if (((y + shift) % c.height) == 0) k = 8;
            c.set(x, y, R(ramp, k));
        }
}

void paintchecker(Canvas &c, const TileParams &p, const TileContext &) {
    int a = p.get("ramp", 0), b = p.get("ramp2", 4), cell = p.size("cell", 16, 1, 1024);
    uint32_t seed = seedof(p);
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            int ix = x / cell, iy = y / cell, bx = x % cell, by = y % cell;
            int ramp = ((ix + iy) & 1) ? a : b;
            int k = ((ix + iy) & 1 ? 18 : 12) + grain(x, y, c.width, seed, 2);
            // The joint replaces the ramp as well as the shade, so it looks the same beside either
            // material.
            if (bx == 0 || by == 0) { ramp = 0; k = 5; }
            else if (bx == 1 || by == 1) k += 4;
            c.set(x, y, R(ramp, k));
        }
}

void paintground(Canvas &c, const TileParams &p, const TileContext &) {
    int ramp = p.get("ramp", 2), speck = p.get("ramp2", 4);
    uint32_t seed = seedof(p);
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            int n = fractal(x, y, c.width, seed);
            // One hash serves three choices from separate bits: the low five pick about one pixel
            // in 32 as a speck, bits 8 to 10 give its shade from 12 to 19, and bit 5 roughens the
            // rest by one shade.
            uint32_t h = hash3(uint32_t(x), uint32_t(y), seed + 9);
            int k = 8 + n * 12 / 255;
            if ((h & 31) == 0) c.set(x, y, R(speck, 12 + int(h >> 8 & 7)));
            else c.set(x, y, R(ramp, k + int(h >> 5 & 1)));
        }
}

void paintwater(Canvas &c, const TileParams &p, const TileContext &) {
    int ramp = p.get("ramp", 3), frame = p.get("frame", 0);
    uint32_t seed = seedof(p);
    const double tau = 6.2831853;
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            // A frame is a quarter turn, so frame 4 would equal frame 0 and four frames make a
            // loop.
            double u = double(x) / c.width, v = double(y) / c.height, f = frame * tau / 4;
            // The factors of u and v must stay whole numbers, or the waves no longer meet at the
            // texture's edges. Whole multiples of f keep the loop closed in the same way.
            double w = std::sin(tau * (2 * u + v) + f) + std::sin(tau * (u - 3 * v) - f) * 0.7 +
                       std::sin(tau * (5 * u + 2 * v) + 2 * f) * 0.3;
            int k = 13 + int(std::lround(w * 3.0)) + grain(x, y, c.width, seed, 1);
            if (w > 1.6) k = 26;
            c.set(x, y, R(ramp, k));
        }
}

void paintlava(Canvas &c, const TileParams &p, const TileContext &) {
    int frame = p.get("frame", 0);
    uint32_t seed = seedof(p);
    const double tau = 6.2831853;
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            double u = double(x) / c.width, v = double(y) / c.height, f = frame * tau / 4;
            double w = std::sin(tau * (u + v) * 2 + f) * std::sin(tau * (u - v) * 2 - f);
            int n = fractal(x, y, c.width, seed);
            // With noise of 0 to 255, heat runs from -8 to 23. The offsets below keep each band
            // inside its ramp: shades 2 to 14 in ramp 1, then 13 to 20 and 19 to 29 in ramp 7.
            int heat = int(std::lround(w * 8)) + n / 16;
            if (heat > 12) c.set(x, y, R(7, 18 + heat - 12));
            else if (heat > 4) c.set(x, y, R(7, 8 + heat));
            else c.set(x, y, R(1, 10 + heat));
        }
}

void paintslime(Canvas &c, const TileParams &p, const TileContext &) {
    uint32_t seed = seedof(p);
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            int n = fractal(x, y, c.width, seed);
            c.set(x, y, R(2, 8 + n * 14 / 255 + ((hash3(uint32_t(x), uint32_t(y), seed) & 63) == 0 ? 8 : 0)));
        }
}

void paintrock(Canvas &c, const TileParams &p, const TileContext &) {
    int ramp = p.get("ramp", 4);
    uint32_t seed = seedof(p);
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            int n = fractal(x, y, c.width, seed);
            // A second noise with its own seed, so that the cracks need not follow the light and
            // dark patches. Values from 119 to 125 become a crack, and 126 to 129 a lighter lip
            // along one side of it.
            int m = valuenoise(x, y, c.width / 8, 8, seed + 5);
            int k = 8 + n * 14 / 255;
            if (m > 118 && m < 126) k = 4;  // cracks along a noise contour
            else if (m >= 126 && m < 130) k += 5;
            c.set(x, y, R(ramp, k));
        }
}

void painttech(Canvas &c, const TileParams &p, const TileContext &) {
    int ramp = p.get("ramp", 0), lamp = p.get("ramp2", 6);
    uint32_t seed = seedof(p);
    bevel(c, 0, 0, c.width - 1, c.height - 1, ramp, 12, 6);
    // The negative depth sinks this panel. The lamps lie inside it and so must be painted after
    // it.
    bevel(c, 6, 6, c.width - 7, c.height / 2 - 3, ramp, 8, -3);
    for (int x = 10; x < c.width - 10; x += 8) {
        bool on = hash3(uint32_t(x), 1, seed) & 1;
        c.rect(x, 12, x + 3, 15, R(on ? lamp : 0, on ? 28 : 6));
    }
    for (int y = c.height / 2 + 2; y < c.height - 4; y += 4)
        for (int x = 6; x < c.width - 6; x++) c.set(x, y, R(ramp, 7));
}

void painthazard(Canvas &c, const TileParams &p, const TileContext &) {
    int a = p.get("ramp", 4), b = p.get("ramp2", 0);
    uint32_t seed = seedof(p);
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            // The stripes repeat every 16 pixels in x and in y, so both sides must be multiples of
            // 16 for the texture to wrap.
            bool stripe = ((x + y) / 8) & 1;
            int n = grain(x, y, c.width, seed, 2);
            c.set(x, y, stripe ? R(a, 24 + n) : R(b, 5 + n));
        }
}

void paintdoor(Canvas &c, const TileParams &p, const TileContext &) {
    int ramp = p.get("ramp", 0), trim = p.get("ramp2", 4);
    bevel(c, 0, 0, c.width - 1, c.height - 1, ramp, 14, 6);
    int mid = c.width / 2;
    for (int y = 0; y < c.height; y++) c.set(mid, y, R(ramp, 4)), c.set(mid + 1, y, R(ramp, 20));
    // The bounds leave room for the seam and the handles: at width 64 the panels cover columns 6
    // to 27 and 38 to 57, the handles 28 to 30 and 35 to 37, and the seam 32 and 33.
    bevel(c, 6, 6, mid - 5, c.height / 2 - 4, ramp, 11, 3);
    bevel(c, mid + 6, 6, c.width - 7, c.height / 2 - 4, ramp, 11, 3);
    bevel(c, 6, c.height / 2 + 4, mid - 5, c.height - 7, ramp, 11, 3);
    bevel(c, mid + 6, c.height / 2 + 4, c.width - 7, c.height - 7, ramp, 11, 3);
    c.rect(mid - 4, c.height / 2 - 2, mid - 2, c.height / 2 + 2, R(trim, 26));
    c.rect(mid + 3, c.height / 2 - 2, mid + 5, c.height / 2 + 2, R(trim, 26));
}

void paintgrate(Canvas &c, const TileParams &p, const TileContext &) {
    int ramp = p.get("ramp", 0), gap = p.size("gap", 8, 2, 1024);
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            int bx = x % gap, by = y % (gap * 4);
            // Pixels that match neither test are not written and become the holes. A gap of 8
            // gives two pixels of bar and six of hole, with a crossbar every 32 rows.
            if (bx < 2) c.set(x, y, R(ramp, bx == 0 ? 22 : 10));
            else if (by < 2 || y < 3 || y >= c.height - 3) c.set(x, y, R(ramp, by == 0 ? 20 : 9));
        }
}

// A window: a frame with mullions around tinted glass, drawn translucent.
void paintglass(Canvas &c, const TileParams &p, const TileContext &) {
    int ramp = p.get("ramp", 3), frame = p.get("ramp2", 4);
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            bool edge = x < 3 || y < 3 || x >= c.width - 3 || y >= c.height - 3;
            bool mullion = std::abs(x - c.width / 2) < 2 || std::abs(y - c.height / 2) < 2;
            if (edge || mullion) c.set(x, y, R(frame, edge && (x < 1 || y < 1) ? 20 : 12));
            else {
                // Adding the height keeps the sum positive, so the remainder is never negative.
                int streak = ((x + c.height - y) % 24) < 3 ? 8 : 0;
                c.set(x, y, R(ramp, 16 + streak));
            }
        }
}

// A wall plate with a lever; state 0 is up (off), 1 down (on), style picks
// the light colours.
void paintswitch(Canvas &c, const TileParams &p, const TileContext &ctx) {
    int ramp = p.get("ramp", 0), state = p.get("state", 0), style = p.get("style", 0);
    // The background reads ramp, seed and panel from the same parameters, and has to go on before
    // the plate.
    paintmetal(c, p, ctx);
    int cx = c.width / 2, cy = c.height / 2;
    bevel(c, cx - 12, cy - 20, cx + 12, cy + 20, ramp, 9, 4);
    int lamp = state ? (style == 2 ? 6 : 2) : 1;
    c.rect(cx - 3, cy - 17, cx + 3, cy - 13, R(lamp, 28));
    // The lever turns at cy + 4. Its tip is above that when off and below it when on, so the loop
    // orders the two ends with min and max: rows cy - 6 to cy + 4, or cy + 4 to cy + 14.
    int tip = state ? cy + 14 : cy - 6;
    for (int y = std::min(cy + 4, tip); y <= std::max(cy + 4, tip); y++) c.rect(cx - 2, y, cx + 1, y, R(0, 24));
    shadedellipse(c, cx, tip, 4, 4, style == 1 ? 4 : 1, 10, 28);
    c.rect(cx - 6, cy + 3, cx + 5, cy + 5, R(0, 6));
}

void paintfountain(Canvas &c, const TileParams &p, const TileContext &ctx) {
    int state = p.get("state", 0);
    paintblocks(c, p, ctx);
    int cx = c.width / 2;
    // the spout and the basin
    c.rect(cx - 4, 10, cx + 4, 16, R(0, 22));
    c.rect(cx - 2, 16, cx + 2, 19, R(0, 12));
    for (int y = c.height - 18; y < c.height - 4; y++)
        for (int x = 8; x < c.width - 8; x++) c.set(x, y, R(0, y == c.height - 18 ? 26 : 14));
    for (int x = 10; x < c.width - 10; x++) c.set(x, c.height - 17, R(3, 20));
    // The jet runs from the spout's last row down to the basin's rim and is painted over both: at
    // height 64 it covers rows 19 to 46, and the water line is row 47.
    if (state)
        for (int y = 19; y < c.height - 17; y++)
            for (int x = cx - 2; x <= cx + 2; x++) c.set(x, y, R(3, 18 + ((x + y) & 3) * 3));
}

void painttarget(Canvas &c, const TileParams &p, const TileContext &ctx) {
    paintbricks(c, p, ctx);
    int cx = c.width / 2, cy = c.height / 2;
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            // Rings are five pixels wide: distances 0 to 4 take ramp 1, 5 to 9 ramp 0, and so on
            // until 22. Beyond that the bricks show.
            int d = int(std::lround(std::sqrt(double((x - cx) * (x - cx) + (y - cy) * (y - cy)))));
            if (d > 22) continue;
            c.set(x, y, (d / 5) & 1 ? R(0, 28) : R(1, 20));
        }
}

void paintmirror(Canvas &c, const TileParams &p, const TileContext &) {
    int ramp = p.get("ramp", 0);
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            int k = 18 + ((x + y) % 32 < 4 ? 8 : 0) - y / 16;
            c.set(x, y, R(ramp, k));
        }
}

// Sky: gradient above distant hills, clouds in the upper half; the horizon
// sits at the middle row, which the renderer puts on the view's horizon.
// The texture wraps vertically, so the bottom quarter fades back to the
// colour of the top: looking far up never shows ground.
void paintsky(Canvas &c, const TileParams &p, const TileContext &) {
    uint32_t seed = seedof(p);
    int horizon = c.height / 2, groundend = c.height * 3 / 4;
    for (int x = 0; x < c.width; x++) {
        double u = double(x) / c.width * 6.2831853;
        // Whole multiples of u make the hills meet at the left and right edges. The sines add up
        // to at most 10, so the ridge stays between horizon - 16 and horizon + 4.
        int hill = horizon - 6 - int(std::lround(5 * std::sin(u * 3) + 3 * std::sin(u * 7 + 1) + 2 * std::sin(u * 13)));
        for (int y = 0; y < c.height; y++) {
            uint8_t colour;
            // Shade 8 is what the gradient gives at y = 0, so the two must change together.
            if (y >= groundend) colour = R(3, 8);
            else if (y >= hill) colour = R(2, 4 + (y - hill) / 8 + int(hash3(uint32_t(x), uint32_t(y), seed) & 1));
            else {
                // The gradient climbs from 8 at the top to 26 at the horizon: at height 128, row
                // 32 gives 8 + 32 * 18 / 64 = 17.
                int k = 8 + y * 18 / horizon;
                colour = R(3, k);
                // Doubling y squeezes the noise vertically, which flattens the clouds.
                int cloud = fractal(x, y * 2, c.width, seed);
                if (y < horizon - 10 && cloud > 150) colour = R(0, 20 + (cloud - 150) / 10);
            }
            c.set(x, y, colour);
        }
    }
}

void paintarrows(Canvas &c, const TileParams &p, const TileContext &) {
    int ramp = p.get("ramp", 0), arrow = p.get("ramp2", 4);
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            int ax = x % 32, ay = y % 32;
            // The chevron follows the distance from the middle column to within 2 pixels and
            // points up: column 16 is filled from row 6 to 10, column 20 from row 10 to 14.
            bool chevron = std::abs(ax - 16) < 10 && std::abs((ay - 8) - (std::abs(ax - 16))) < 3;
            c.set(x, y, chevron ? R(arrow, 26) : R(ramp, 8 + ((y / 4) & 1)));
        }
}

// A ceiling plate with a lamp in its middle: the glow falls off outwards.
void paintlight(Canvas &c, const TileParams &p, const TileContext &) {
    int ramp = p.get("ramp", 0);
    bevel(c, 0, 0, c.width - 1, c.height - 1, ramp, 10, 4);
    int cx = c.width / 2, cy = c.height / 2, r = std::max(2, c.width / 5);
    for (int y = cy - r; y < cy + r; y++)
        for (int x = cx - r; x < cx + r; x++) {
            // Taking the larger of the two distances makes the lamp square. At width 64, r is 12:
            // the shade falls from 31 in the middle to 26 at d = 10, and from d = 11 on comes the
            // dark rim.
            int d = std::max(std::abs(x - cx), std::abs(y - cy));
            c.set(x, y, d >= r - 1 ? R(ramp, 4) : R(4, 31 - d * 6 / r));
        }
}

// A floor decal: a ring of runes on a transparent ground.
void paintrune(Canvas &c, const TileParams &p, const TileContext &) {
    int ramp = p.get("ramp", 5);
    int cx = c.width / 2, cy = c.height / 2, r = c.width / 2 - 2;
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            double d = std::sqrt(double((x - cx) * (x - cx) + (y - cy) * (y - cy)));
            double a = std::atan2(double(y - cy), double(x - cx));
            bool ring = std::fabs(d - r) < 1.5 || std::fabs(d - r * 0.7) < 1.0;
            // sin(a * 5) passes zero ten times in a turn, which gives ten spokes inside the inner
            // ring; sin(a * 24) has 24 peaks, which become the marks between the rings.
            bool spoke = d < r * 0.7 && std::fabs(std::sin(a * 5)) < 0.08;
            bool glyph = d > r * 0.72 && d < r * 0.95 && std::sin(a * 24) > 0.6;
            if (ring || spoke || glyph) c.set(x, y, R(ramp, 24 + (glyph ? 4 : 0)));
        }
}

// A wall poster: a framed picture of a moon over hills.
void paintposter(Canvas &c, const TileParams &p, const TileContext &) {
    int frame = p.get("ramp", 4);
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            if (x < 2 || y < 2 || x >= c.width - 2 || y >= c.height - 2) { c.set(x, y, R(frame, 12)); continue; }
            int hill = c.height * 2 / 3 + int(std::lround(4 * std::sin(x * 0.2)));
            c.set(x, y, y > hill ? R(2, 8) : R(5, 6 + y * 10 / c.height));
        }
    // Goes over the finished sky, and takes both radii from the width so that the moon is round
    // whatever the poster's shape.
    shadedellipse(c, c.width * 2 / 3, c.height / 3, c.width / 8, c.width / 8, 4, 20, 31);
}
