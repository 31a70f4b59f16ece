// The band outside the 3D view: the border pattern around a reduced view,
// the status bar's frame and its counters. Each counter remembers the text
// it last wrote, so the band can be put back whole on every frame (the
// console and earlier frames leave their pixels there otherwise).
#include <cstdio>
#include <cstring>
#include <vector>
#include "game.h"
#include "net.h"
#include "player.h"
#include "render.h"
#include "screen.h"
#include "screenpicture.h"
#include "statusbar.h"
#include "tiles.h"

int32_t lastflightshown = INT32_MIN;

namespace {

constexpr int16_t BARTILE = 87, FILLER8 = 160, FILLER4 = 161;
constexpr uint8_t OPAQUEFLAGS = PICUNCLIPPED | PICTOPLEFT | PICOPAQUE;
constexpr uint8_t GLYPHFLAGS = PICUNCLIPPED | PICTOPLEFT;
constexpr int32_t FONTBLANKX = 64;
constexpr int32_t CELL = 8;
constexpr int SLOTS = 6;  // the five counters and the flight time
constexpr int FLIGHTSLOT = 5;

struct Slot {
    char text[32];
};
Slot slots[SLOTS];
int cachedplayer = -1;  // whose counters the slots hold

// The band as last drawn whole, row by row outside the view window, and the
// layout it was drawn for: while neither the layout nor a counter's text
// changes, the band is put back from here instead of drawn again.
struct Layout {
    int32_t width, height, size, left, top, right, bottom, scale;
    bool operator==(const Layout &) const = default;
};
Layout bandlayout{};
std::vector<uint8_t> bandpixels;
bool bandvalid;

Layout currentlayout() {
    return {screenwidth, screenheight, viewsize, viewleft, viewtop, viewright, viewbottom, statusbarscale()};
}

// Copies the band between the frame and the store, in either direction.
template <class Copy>
void walkband(Copy copy) {
    beginframe();
    if (drawbase) {
        size_t at = 0;
        for (int32_t y = 0; y < screenheight; y++) {
            uint8_t *row = drawbase + rowoffset[y];
            if (y < viewtop || y > viewbottom) {
                copy(row, at, size_t(screenwidth));
                at += size_t(screenwidth);
                continue;
            }
            copy(row, at, size_t(viewleft));
            at += size_t(viewleft);
            copy(row + viewright + 1, at, size_t(screenwidth - 1 - viewright));
            at += size_t(screenwidth - 1 - viewright);
        }
    }
    endframe();
}

// The bar is drawn only for the player viewed, and only when there is one.
bool barshown(int p) { return p == viewplayer && viewsize <= screenwidth && screenwidth > 0; }

void drawopaque(int16_t tile, int64_t x, int64_t y, int32_t cx1, int32_t cy1, int32_t cx2, int32_t cy2,
                int8_t shade = 0, uint8_t remap = 0, uint8_t flags = OPAQUEFLAGS) {
    const int32_t k = statusbarscale();
    // Positions far off the screen are rejected here rather than wrapped.
    if (x < -(int64_t(1) << 14) || x > (int64_t(1) << 14) || y < -(int64_t(1) << 14) || y > (int64_t(1) << 14)) return;
    drawscreenpicture(int32_t(x * 65536), int32_t(y * 65536), 65536 * k, 0, tile, shade, remap, flags, cx1, cy1,
                      cx2, cy2);
}

int32_t clampto32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v); }

// Where each slot's text goes: centred, at the left or at the right.
void slotposition(int slot, int32_t length, int32_t *x, int32_t *y) {
    const int32_t k = statusbarscale(), W = screenwidth, H = screenheight;
    switch (slot) {
        case int(Counter::HEALTH): *x = W / 2 - length * 4 * k, *y = H - 24 * k; break;
        case int(Counter::DEATHS): *x = W / 2 - length * 4 * k, *y = H - 16 * k; break;
        case int(Counter::BOMBS): *x = 8 * k, *y = H - 28 * k; break;
        case int(Counter::MISSILES): *x = 8 * k, *y = H - 20 * k; break;
        case int(Counter::GRABBERS): *x = 8 * k, *y = H - 12 * k; break;
        default: *x = W - 56 * k, *y = H - 20 * k; break;
    }
}

void writeslot(int slot, const char *text) {
    cachedplayer = viewplayer;
    if (std::strcmp(slots[slot].text, text) != 0) bandvalid = false;
    std::snprintf(slots[slot].text, sizeof slots[slot].text, "%s", text);
    int32_t x, y;
    slotposition(slot, int32_t(std::strlen(slots[slot].text)), &x, &y);
    drawtext(x, y, slots[slot].text, FONTTILE);
}

void writeflight(int32_t ft) {
    char text[32];
    if (ft < 1000) std::snprintf(text, sizeof text, "FT:%3d", int(ft));
    else std::snprintf(text, sizeof text, "FT:BIG");
    writeslot(FLIGHTSLOT, text);
}

}  // namespace

int32_t drawtext(int32_t x, int32_t y, const char *text, int16_t tile) {
    if (!text) return 0;
    const int32_t k = statusbarscale(), cell = CELL * k;
    int32_t count = 0;
    int64_t pen = x;
    for (const char *c = text; *c; c++, count++, pen += cell) {
        if (pen >= screenwidth || pen + cell <= 0 || int64_t(y) >= screenheight || int64_t(y) + cell <= 0) continue;
        const int32_t cx1 = clampto32(pen), cy1 = y, cx2 = clampto32(pen + cell - 1), cy2 = clampto32(int64_t(y) + cell - 1);
        const uint8_t code = uint8_t(*c);
        drawopaque(tile, pen - int64_t(FONTBLANKX) * k, y, cx1, cy1, cx2, cy2);
        drawopaque(tile, pen - int64_t(code & 15) * cell, int64_t(y) - int64_t(code >> 4) * cell, cx1, cy1, cx2, cy2,
                   0, 0, GLYPHFLAGS);
    }
    return count;
}

void tilefill(int16_t tile, int8_t shade, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t remap) {
    if (tile < 0 || tile >= TILELIMIT) return;
    const int32_t w = tilewidth[tile], h = tileheight[tile];
    if (w <= 0 || h <= 0 || x2 < x1 || y2 < y1) return;
    // Only the part on the screen is covered: a huge rectangle costs no more.
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 >= screenwidth) x2 = screenwidth - 1;
    if (y2 >= screenheight) y2 = screenheight - 1;
    if (x2 < x1 || y2 < y1) return;
    for (int32_t row = y1 / h; row <= y2 / h; row++)
        for (int32_t column = x1 / w; column <= x2 / w; column++)
            drawscreenpicture(column * w * 65536, row * h * 65536, 65536, 0, tile, shade, remap, OPAQUEFLAGS, x1, y1,
                              x2, y2);
}

void drawstatusbarframe() {
    const int32_t k = statusbarscale(), W = screenwidth, H = screenheight;
    const int32_t y = H - 32 * k, left = (W - 320 * k) >> 1, right = left + 320 * k;
    const int32_t x2 = W - 1, y2 = H - 1;
    drawopaque(BARTILE, left, y, 0, y, x2, y2);
    int32_t x = left;
    while (x >= 8 * k) drawopaque(FILLER8, x -= 8 * k, y, 0, y, x2, y2);
    if (x >= 4 * k) drawopaque(FILLER4, x - 4 * k, y, 0, y, x2, y2);
    for (x = right; x <= W - 8 * k; x += 8 * k) drawopaque(FILLER8, x, y, 0, y, x2, y2);
    if (x <= W - 4 * k) drawopaque(FILLER4, x, y, 0, y, x2, y2);
}

void showcounter(int p, Counter which) {
    if (!barshown(p) || p < 0 || p >= MAXPLAYERS) return;
    char text[32];
    switch (which) {
        case Counter::HEALTH:
            if (plrhealth[p] <= 0) std::snprintf(text, sizeof text, "YOU STINK!");
            else std::snprintf(text, sizeof text, "Health:%3d", int(plrhealth[p]));
            break;
        case Counter::DEATHS: std::snprintf(text, sizeof text, "Deaths:%d", int(plrdeaths[p])); break;
        case Counter::BOMBS: std::snprintf(text, sizeof text, "B:%3d", int(plrbombs[p])); break;
        case Counter::MISSILES: std::snprintf(text, sizeof text, "M:%3d", int(plrmissiles[p])); break;
        case Counter::GRABBERS: std::snprintf(text, sizeof text, "G:%3d", int(plrgrabbers[p])); break;
    }
    writeslot(int(which), text);
}

void showflighttime(int p) {
    if (!barshown(p) || p < 0 || p >= MAXPLAYERS) return;
    // Whole seconds left, a started one counting whole.
    int64_t ft = (int64_t(plrflyuntil[p]) - int64_t(gameclock) + 119) / 120;
    if (ft > 1000) ft = 1000;
    if (ft < 0) ft = 0;
    if (ft == lastflightshown) return;
    writeflight(int32_t(ft));
    lastflightshown = int32_t(ft);
}

void showstatus(int p) {
    if (!barshown(p) || p < 0 || p >= MAXPLAYERS) return;
    char text[32];
    std::snprintf(text, sizeof text, "Health:%3d", int(plrhealth[p]));
    showcounter(p, Counter::DEATHS);
    writeslot(int(Counter::HEALTH), text);
    showcounter(p, Counter::BOMBS);
    showcounter(p, Counter::MISSILES);
    showcounter(p, Counter::GRABBERS);
    int64_t ft = (int64_t(plrflyuntil[p]) - int64_t(gameclock) + 119) / 120;
    if (ft < 0) {
        writeslot(FLIGHTSLOT, "FT:  0");
        lastflightshown = 0;
    } else if (ft < 1000) {
        writeflight(int32_t(ft));
        lastflightshown = int32_t(ft);
    } else {
        writeflight(1000);
        lastflightshown = 999;
    }
}

void drawscreenband() {
    if (screenwidth <= 0 || screenheight <= 0) return;
    if (viewsize > screenwidth) return;  // the view covers the whole screen
    if (cachedplayer != viewplayer) showstatus(viewplayer);
    const Layout layout = currentlayout();
    if (bandvalid && layout == bandlayout) {
        walkband([](uint8_t *row, size_t at, size_t n) { std::memcpy(row, bandpixels.data() + at, n); });
        return;
    }
    const int32_t W = screenwidth, H = screenheight;
    const int32_t bartop = H - 32 * statusbarscale();
    // The four strips around the view window, down to the bar.
    if (viewtop > 0) tilefill(BORDERTILE, 8, 0, 0, W - 1, viewtop - 1, 0);
    if (viewbottom + 1 < bartop) tilefill(BORDERTILE, 8, 0, viewbottom + 1, W - 1, bartop - 1, 0);
    if (viewleft > 0) tilefill(BORDERTILE, 8, 0, viewtop, viewleft - 1, viewbottom, 0);
    if (viewright + 1 < W) tilefill(BORDERTILE, 8, viewright + 1, viewtop, W - 1, viewbottom, 0);
    drawstatusbarframe();
    for (int slot = 0; slot < SLOTS; slot++) {
        if (!slots[slot].text[0]) continue;
        int32_t x, y;
        slotposition(slot, int32_t(std::strlen(slots[slot].text)), &x, &y);
        drawtext(x, y, slots[slot].text, FONTTILE);
    }
    bandpixels.resize(size_t(W) * size_t(H));
    walkband([](uint8_t *row, size_t at, size_t n) { std::memcpy(bandpixels.data() + at, row, n); });
    bandlayout = layout;
    bandvalid = true;
}

void redrawscreenband() { bandvalid = false; }
