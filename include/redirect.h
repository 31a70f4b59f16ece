// The 3D view drawn somewhere else: into a tile (a picture shown on a wall
// or used for a low-resolution view), or reflected in a mirror wall.
#pragma once
#include <cstdint>

// From now on the engine draws into the tile's pixels, the tile given that
// size. Tiles are stored column by column, so the view drawn there is the
// screen picture transposed. The tile must be permanent and hold at least
// width x height pixels; otherwise nothing is redirected.
void rendertotile(int16_t tile, int32_t width, int32_t height);
// Ends the last redirection; without one it does nothing.
void renderback();
// True while a view is redirected into a tile.
bool renderingtotile();

// A line in 20.12 coordinates of the frame, clipped to the view window and
// its per-column limits, in colour's entry of remap table 0.
void drawviewline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);

// The eye reflected in the line of a wall; a wall of zero length leaves
// the outputs as they were. Sets the mirror pass for the next view.
void mirrorview(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon, int16_t wall, int16_t sector,
                int32_t *outx, int32_t *outy, int16_t *outangle);
// After the reflected view: turns the drawn part of the mirror round, left
// to right, into the place the mirror takes in the real view. When the
// reflected view was not drawn it only clears the mirror pass.
void flipmirror();
