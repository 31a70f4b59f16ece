// Screen pictures: a tile placed on the screen at a position, scale and
// angle, clipped to a rectangle and (unless told otherwise) to the 3D view
// window. Weapons in hand, the status bar, icons and the console backdrop.
#pragma once
#include <cstdint>

constexpr uint8_t PICTRANSLUCENT = 1;  // blended through the blend table
constexpr uint8_t PICVIRTUAL = 2;      // position and scale in a 320 x 200 screen
constexpr uint8_t PICFLIPY = 4;        // mirrored vertically
constexpr uint8_t PICUNCLIPPED = 8;    // not held to the view window; virtual screen = whole screen
constexpr uint8_t PICTOPLEFT = 16;     // origin at the top-left corner, not the centre
constexpr uint8_t PICSOURCEBLEND = 32; // translucency in the source-row order
constexpr uint8_t PICOPAQUE = 64;      // colour 255 drawn like any other

// sx, sy and scale are 16.16 (65536: one pixel per texel); the clip
// rectangle is inclusive, in pixels. Locks the frame itself.
void drawscreenpicture(int32_t sx, int32_t sy, int32_t scale, int16_t angle, int16_t tile, int8_t shade,
                       uint8_t remap, uint8_t flags, int32_t cx1, int32_t cy1, int32_t cx2, int32_t cy2);
