// Figures, projectiles, effects and pick-ups: shaded shapes on a transparent
// ground, each with an outline so that they read against any wall.
#include <algorithm>
#include <cmath>

#include "tilepainters.h"

namespace {

uint8_t R(int ramp, int k) { return Palette::ramp(ramp, k); }
// Shades 8 to 28 serve the parts of figures; shapes that need another range call shadedellipse
// directly.
void E(Canvas &c, int cx, int cy, int rx, int ry, int ramp) { shadedellipse(c, cx, cy, rx, ry, ramp, 8, 28); }
// Steps one pixel at a time along the longer axis, so that the line has no gaps. From (1,1) to
// (4,2) there are three steps, with x = 1, 2, 3, 4 and y = 1, 1, 1, 2. Equal end points give zero
// steps, where the division is skipped and a single stamp remains.
void line(Canvas &c, int x0, int y0, int x1, int y1, uint8_t colour, int thick = 1) {
    int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; i++) {
        int x = x0 + (steps ? (x1 - x0) * i / steps : 0), y = y0 + (steps ? (y1 - y0) * i / steps : 0);
        c.rect(x - thick / 2, y - thick / 2, x + (thick - 1) / 2, y + (thick - 1) / 2, colour);
    }
}
// gap is the distance from cx to the centre of each eye, not the space between them. The pupils go
// on after the light blocks, which would otherwise cover them.
void eyes(Canvas &c, int cx, int cy, int gap, int ramp) {
    c.rect(cx - gap - 1, cy - 1, cx - gap + 1, cy + 1, R(ramp, 30));
    c.rect(cx + gap - 1, cy - 1, cx + gap + 1, cy + 1, R(ramp, 30));
    c.set(cx - gap, cy, R(0, 0));
    c.set(cx + gap, cy, R(0, 0));
}
// A small box with a symbol, for ammunition pick-ups.
void box(Canvas &c, int ramp) {
    int w = c.width, h = c.height;
    // The quarter above the box stays empty: on a 32 by 32 canvas the box fills rows 8 to 31 and
    // columns 1 to 30.
    for (int y = h / 4; y < h; y++)
        for (int x = 1; x < w - 1; x++) {
            int k = 14;
            if (y == h / 4 || x == 1) k = 22;
            else if (y == h - 1 || x == w - 2) k = 7;
            else if ((x - 1) % 8 == 0) k = 10;
            c.set(x, y, R(ramp, k));
        }
}

}  // namespace

// Builds the figure from back to front: the body goes over the inner sides of the limbs and the
// head over the body. Positions and radii are fractions of the canvas, so other sizes keep the
// proportions; at 64 by 64 the body is centred on (32, 36) with radii of 16.
void paintmonster(Canvas &c, const TileParams &, const TileContext &) {
    int w = c.width, h = c.height, cx = w / 2;
    E(c, cx - w / 8, h - h / 8, w / 10, h / 7, 5);       // legs
    E(c, cx + w / 8, h - h / 8, w / 10, h / 7, 5);
    E(c, cx - w / 3, h / 2, w / 10, h / 5, 5);           // arms
    E(c, cx + w / 3, h / 2, w / 10, h / 5, 5);
    E(c, cx, h / 2 + h / 16, w / 4, h / 4, 5);           // body
    E(c, cx, h / 4, w / 6, h / 7, 5);                    // head
    line(c, cx - w / 10, h / 6, cx - w / 5, 2, R(4, 26), 3);  // horns
    line(c, cx + w / 10, h / 6, cx + w / 5, 2, R(4, 26), 3);
    eyes(c, cx, h / 4 - 1, w / 14, 7);
    c.rect(cx - w / 12, h / 4 + h / 14, cx + w / 12, h / 4 + h / 14 + 1, R(1, 4));
    E(c, cx - w / 3, h / 2 + h / 5, w / 16, w / 16, 7);  // claws
    E(c, cx + w / 3, h / 2 + h / 5, w / 16, w / 16, 7);
    // The outline comes after the last part so that it can follow the whole figure; a part added
    // later would lie on top of it.
    outline(c);
}

// Clothing in ramp 6 (colours 192..223), which the player colours move.
void paintplayer(Canvas &c, const TileParams &, const TileContext &) {
    int w = c.width, h = c.height, cx = w / 2;
    // Only the limbs and the body use ramp 6. Skin, hair, belt and boots use other ramps, so a
    // change of player colour leaves them alone.
    E(c, cx - w / 10, h - h / 6, w / 12, h / 6, 6);      // legs
    E(c, cx + w / 10, h - h / 6, w / 12, h / 6, 6);
    c.rect(cx - w / 6, h - 5, cx - w / 30, h - 1, R(0, 8));  // boots
    c.rect(cx + w / 30, h - 5, cx + w / 6, h - 1, R(0, 8));
    E(c, cx - w / 4, h / 2 - h / 16, w / 14, h / 5, 6);  // arms
    E(c, cx + w / 4, h / 2 - h / 16, w / 14, h / 5, 6);
    E(c, cx, h / 2 - h / 16, w / 5, h / 4, 6);           // body
    c.rect(cx - w / 5 + 2, h / 2 + h / 8, cx + w / 5 - 2, h / 2 + h / 8 + 2, R(4, 10));  // belt
    E(c, cx, h / 6, w / 9, h / 9, 7);                    // head
    c.rect(cx - w / 9, h / 6 - h / 9, cx + w / 9, h / 6 - h / 20, R(4, 8));  // hair
    eyes(c, cx, h / 6 + 1, w / 22, 0);
    E(c, cx - w / 4, h / 2 + h / 7, w / 20, w / 20, 7);  // hands
    E(c, cx + w / 4, h / 2 + h / 7, w / 20, w / 20, 7);
    outline(c);
}

void paintdeadplayer(Canvas &c, const TileParams &, const TileContext &) {
    int w = c.width, h = c.height;
    // A pixel belongs to the pool when its offsets, each divided by a radius and squared, sum to
    // less than 1. At height 64 the centre is at 51.2 and the radius is 16, so the pool begins at
    // row 36 and the bottom edge cuts it off. The shade term mottles it between 8 and 12 without
    // needing a seed.
    for (int y = h / 2; y < h; y++)
        for (int x = 2; x < w - 2; x++)
            if (std::pow((x - w / 2.0) / (w / 2.2), 2) + std::pow((y - h * 0.8) / (h * 0.25), 2) < 1.0)
                c.set(x, y, R(1, 8 + (x * 7 + y * 3) % 5));
    E(c, w / 2, h - h / 3, w / 3, h / 6, 6);
    E(c, w / 5, h - h / 3, w / 10, h / 7, 7);
    outline(c);
}

void paintpod(Canvas &c, const TileParams &, const TileContext &) {
    int w = c.width, h = c.height;
    shadedellipse(c, w / 2, h / 2 + 2, w / 2 - 3, h / 2 - 3, 4, 6, 24);
    // The lines fan out from one point at the top: at width 64 they end at x = 16, 26, 37 and 48.
    for (int i = 0; i < 4; i++) line(c, w / 2, 4, w / 4 + i * w / 6, h - 4, R(2, 12));
    outline(c);
}

void paintcreature(Canvas &c, const TileParams &, const TileContext &) {
    int w = c.width, h = c.height;
    shadedellipse(c, w / 2, h / 2 + 3, w / 2 - 2, h / 2 - 5, 2, 8, 28);
    eyes(c, w / 2, h / 2 - 1, w / 6, 7);
    c.rect(w / 4, h / 2 + 5, w - w / 4, h / 2 + 7, R(0, 2));
    // The teeth lie in the top row of the mouth, so the mouth has to be painted first.
    for (int x = w / 4 + 1; x < w - w / 4; x += 3) c.set(x, h / 2 + 5, R(0, 30));
    outline(c);
}

void paintball(Canvas &c, const TileParams &p, const TileContext &) {
    int ramp = p.get("ramp", 7);
    shadedellipse(c, c.width / 2, c.height / 2, c.width / 2 - 1, c.height / 2 - 1, ramp, 16, 31);
    c.rect(c.width / 2 - 1, c.height / 2 - 1, c.width / 2, c.height / 2, R(0, 31));
}

void paintbomb(Canvas &c, const TileParams &, const TileContext &) {
    int w = c.width, h = c.height;
    shadedellipse(c, w / 2, h / 2 + 1, w / 2 - 2, h / 2 - 2, 0, 2, 14);
    line(c, w / 2, 3, w / 2 + 3, 0, R(4, 20));
    // The spark replaces the last pixel of the fuse and so must follow the line.
    c.set(w / 2 + 3, 0, R(7, 31));
    outline(c);
}

// Smoke, fireballs and sparks share this: a bright core in grey billows.
void paintpuff(Canvas &c, const TileParams &, const TileContext &) {
    int w = c.width, h = c.height;
    // Offsets and radii are laid out for a 32 by 32 canvas and then scaled: at 64 by 64, {-5, -4,
    // 7} becomes centre (22, 24) and radius 14.
    const int spots[6][3] = {{-5, -4, 7}, {5, -3, 7}, {0, 5, 8}, {-6, 4, 6}, {6, 5, 6}, {0, -6, 6}};
    for (const auto &s : spots) shadedellipse(c, w / 2 + s[0] * w / 32, h / 2 + s[1] * h / 32, s[2] * w / 32, s[2] * h / 32, 0, 8, 24);
    shadedellipse(c, w / 2, h / 2, w / 5, h / 5, 7, 20, 31);
}

void paintsplash(Canvas &c, const TileParams &p, const TileContext &) {
    int frame = p.get("frame", 0), w = c.width, h = c.height;
    // Each frame throws the drops wider and the middle one higher, while the outer ones lag
    // further behind it. At height 32 the outermost drop is 4 pixels out in row 19 for frame 0,
    // and 13 pixels out in row 21 for frame 2.
    int spread = 3 + frame * 3, rise = h / 2 - frame * 2;
    for (int i = -3; i <= 3; i++) {
        int x = w / 2 + i * spread / 2, y = rise + std::abs(i) * (frame + 1);
        shadedellipse(c, x, y, 2, 3, 3, 18, 30);
    }
    for (int x = w / 2 - spread * 2; x <= w / 2 + spread * 2; x++) c.set(x, h - 2, R(3, 20));
}

void paintgrabber(Canvas &c, const TileParams &, const TileContext &) {
    int w = c.width, h = c.height;
    shadedellipse(c, w / 2, h / 2, w / 4, h / 4, 2, 12, 30);
    line(c, w / 2, h / 2, 1, 1, R(2, 24), 2);
    line(c, w / 2, h / 2, w - 2, 1, R(2, 24), 2);
    line(c, w / 2, h / 2, w / 2, h - 1, R(2, 24), 2);
}

void paintmissile(Canvas &c, const TileParams &, const TileContext &) {
    int w = c.width, h = c.height;
    line(c, 1, h / 2, w - 2, h / 2, R(0, 18), 3);
    line(c, w / 2, 1, w / 2, h - 2, R(0, 18), 3);
    // Covers the crossing of the two bars, so it has to come after them.
    shadedellipse(c, w / 2, h / 2, w / 4, h / 4, 1, 14, 30);
    c.set(w / 2, h / 2, R(7, 31));
}

void paintdebris(Canvas &c, const TileParams &, const TileContext &) {
    int w = c.width, h = c.height;
    shadedellipse(c, w / 3, h / 2, w / 4, h / 5, 2, 6, 20);
    shadedellipse(c, w * 2 / 3, h / 2 + 2, w / 5, h / 4, 1, 6, 18);
    outline(c);
}

void paintvial(Canvas &c, const TileParams &p, const TileContext &) {
    int ramp = p.get("ramp", 1), w = c.width, h = c.height;
    c.rect(w / 2 - 1, 1, w / 2 + 1, h / 3, R(0, 22));
    shadedellipse(c, w / 2, h * 2 / 3, w / 3, h / 3 - 1, ramp, 12, 30);
    outline(c);
}

void paintmedkit(Canvas &c, const TileParams &, const TileContext &) {
    int w = c.width, h = c.height;
    for (int y = h / 4; y < h - 1; y++)
        for (int x = 1; x < w - 1; x++) c.set(x, y, R(0, y == h / 4 || x == 1 ? 31 : x == w - 2 || y == h - 2 ? 16 : 26));
    // The cross is centred on the case, not on the canvas: at height 32 the case starts at row 8
    // and the crossbar covers rows 18 to 21.
    c.rect(w / 2 - 2, h / 4 + 3, w / 2 + 1, h - 5, R(1, 20));
    c.rect(w / 2 - 7, (h / 4 + h) / 2 - 2, w / 2 + 6, (h / 4 + h) / 2 + 1, R(1, 20));
    c.rect(w / 2 - 4, h / 4 - 3, w / 2 + 3, h / 4 - 1, R(0, 12));
    outline(c);
}

void paintflask(Canvas &c, const TileParams &p, const TileContext &) {
    int ramp = p.get("ramp", 1), w = c.width, h = c.height;
    c.rect(w / 2 - 2, 1, w / 2 + 1, h / 3, R(3, 24));
    c.rect(w / 2 - 3, 0, w / 2 + 2, 1, R(4, 14));
    shadedellipse(c, w / 2, h * 5 / 8, w / 2 - 1, h * 3 / 8 - 1, ramp, 10, 30);
    outline(c);
}

void paintcrate(Canvas &c, const TileParams &p, const TileContext &) {
    int ramp = p.get("ramp", 4), mark = p.get("ramp2", 0), w = c.width, h = c.height;
    box(c, ramp);
    shadedellipse(c, w / 2, (h / 4 + h) / 2, h / 5, h / 5, mark, 6, 26);
    outline(c);
}

void paintwings(Canvas &c, const TileParams &, const TileContext &) {
    int w = c.width, h = c.height;
    for (int i = 0; i < 4; i++) {
        // Each pair of feathers moves inwards by i and shrinks by i, so the tips draw in while the
        // inner ends stay at the middle. At width 32 the left ones start at x = 0, 2, 4 and 6 and
        // all reach x = 16.
        shadedellipse(c, w / 4 + i, h / 3 + i * h / 8, w / 4 - i, h / 10, 4, 14, 31);
        shadedellipse(c, w - w / 4 - i, h / 3 + i * h / 8, w / 4 - i, h / 10, 4, 14, 31);
    }
    shadedellipse(c, w / 2, h / 2, w / 10, h / 4, 0, 14, 30);
    outline(c);
}

void paintreflector(Canvas &c, const TileParams &, const TileContext &) {
    int w = c.width, h = c.height;
    shadedellipse(c, w / 2, h / 2, w / 2 - 1, h / 2 - 1, 0, 12, 31);
    for (int i = -3; i <= 3; i++) c.set(w / 3 + i, h / 3 - i, R(3, 31));
    outline(c);
}

void paintcorpse(Canvas &c, const TileParams &, const TileContext &) {
    int w = c.width, h = c.height;
    for (int y = h / 2; y < h; y++)
        for (int x = 0; x < w; x++)
            if (std::pow((x - w / 2.0) / (w / 2.0), 2) + std::pow((y - h * 0.85) / (h * 0.2), 2) < 1.0)
                c.set(x, y, R(1, 6 + (x + y) % 4));
    shadedellipse(c, w / 2, h - h / 4, w / 3, h / 6, 5, 6, 22);
    line(c, w / 4, h - h / 3, w / 8, h / 2, R(4, 28), 2);
    outline(c);
}

void paintlamp(Canvas &c, const TileParams &, const TileContext &) {
    int w = c.width, h = c.height;
    c.rect(w / 2 - 1, h / 4, w / 2, h - 2, R(0, 14));
    c.rect(w / 2 - 4, h - 2, w / 2 + 3, h - 1, R(0, 10));
    shadedellipse(c, w / 2, h / 6, w / 2 - 2, h / 8, 7, 20, 31);
    outline(c);
}

void painttree(Canvas &c, const TileParams &, const TileContext &) {
    int w = c.width, h = c.height;
    c.rect(w / 2 - 2, h / 2, w / 2 + 2, h - 1, R(4, 10));
    const int blobs[5][3] = {{0, -18, 12}, {-9, -8, 11}, {9, -8, 11}, {-4, 2, 10}, {5, 1, 10}};
    // The table counts in 1/48 of the width and 1/64 of the height, so the crown stretches with
    // the canvas.
    for (const auto &b : blobs) shadedellipse(c, w / 2 + b[0] * w / 48, h / 2 + b[1] * h / 64, b[2] * w / 48, b[2] * h / 64, 2, 6, 24);
    outline(c);
}

void paintpillar(Canvas &c, const TileParams &, const TileContext &) {
    int w = c.width, h = c.height;
    for (int y = 0; y < h; y++)
        for (int x = 1; x < w - 1; x++) {
            // u runs from just above -1 to just below 1 across the shaft. The square root below
            // gives the roundness and the last factor puts the light on the left: at width 32,
            // column 8 has u = -0.5 and shade 20, column 23 has u = 0.5 and shade 17.
            double u = (x - w / 2.0 + 0.5) / (w / 2.0 - 1);
            int k = 10 + int(std::lround(14 * std::sqrt(std::max(0.0, 1 - u * u)) * (0.7 - 0.3 * u)));
            if (y < 3 || y >= h - 3) k = 20;
            c.set(x, y, R(0, k));
        }
    outline(c);
}
