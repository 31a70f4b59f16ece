// The parts of a frame the game composes around the 3D view: the views
// themselves (mirrors, water, the camera, the rolled and low-resolution
// view, the local split screen), the pictures over them, the display keys,
// the slime picture and the line map.
#pragma once
#include <cstdint>
#include "tiles.h"

constexpr int16_t WORKTILE = 9214;  // a rolled or low-resolution view is drawn here first
constexpr int32_t WORKTILESIZE = 320;

inline bool tilewasdrawn(int tile) { return drawntiles[tile >> 3] & (1 << (tile & 7)); }
inline void cleartiledrawn(int tile) { drawntiles[tile >> 3] = uint8_t(drawntiles[tile >> 3] & ~(1 << (tile & 7))); }

struct Eye {
    int32_t x, y, z, angle, pitch;
    int16_t sector;
};

// The eye of a frame: the player's position between the last two ticks at
// blend (held to 0..65536; the prediction on a slave's own view).
Eye frameeye(int player, int32_t blend);

extern uint8_t lowresview;
extern uint16_t prevlocalbuttons;
extern int32_t viewpriority[16];

// One player's 3D view into the current view window, with its reflections,
// the camera and the redirection through the work tile; then the pictures
// over it (weapon, loading indicator, title, death).
// Without reflections only the main view and the pictures (a split window).
void drawplayerview(int player, const Eye &eye, int32_t blend, bool reflections);
// The 3D view of several local players, each in a window of its own.
void drawsplitscreen(int player, const Eye &eye, int32_t blend);
// The eye moved back along the view for the third-person camera.
void placecamera(int player, Eye &eye);
// The view-size keys (map mode 3) and the display keys.
void handleviewsizekeys();
void handledisplaykeys();
// The slime picture's animation step (its tables: prepareslimetables).
void slimestep();
// The overhead map of what the player has seen, as lines.
void drawlinemap(int32_t x, int32_t y, int32_t zoom, int32_t angle);
