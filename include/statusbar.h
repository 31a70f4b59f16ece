// The band outside the 3D view: the border pattern behind a reduced view,
// the status bar's frame and the counters written on it.
#pragma once
#include <cstdint>

constexpr int16_t FONTTILE = 73, BORDERTILE = 37;

// Which counter of the bar a change redraws.
enum class Counter { HEALTH, DEATHS, BOMBS, MISSILES, GRABBERS };

// The flight time last written on the bar; the most negative value before
// any (never equal to a real one).
extern int32_t lastflightshown;

// Writes text with the font tile, 8 x 8 pixels per character at scale 1
// (the status bar's scale otherwise), each cell first cleared to the font's
// blank. Clipped to the screen. The number of characters drawn.
int32_t drawtext(int32_t x, int32_t y, const char *text, int16_t tile);
// Covers the rectangle with copies of the tile on a grid of its size
// aligned to the screen origin, opaque, clipped to the rectangle.
void tilefill(int16_t tile, int8_t shade, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t remap);
// The status bar's frame: tile 87 centred at the bottom, fillers to its sides.
void drawstatusbarframe();
// One counter of the bar, when p is the player viewed and there is a bar.
void showcounter(int p, Counter which);
// Everything outside the view window: the border pattern, the bar and all
// its counters. Drawn every frame, so nothing stale survives there.
// The band is kept as drawn and put back while nothing in it changes.
void drawscreenband();
// Draws the band anew on the next frame (its pictures changed).
void redrawscreenband();
