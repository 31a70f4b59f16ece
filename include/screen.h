// The screen layout: the video mode from the configuration, the 3D view
// window above the status bar, or the whole screen.
#pragma once
#include <cstdint>

constexpr int32_t STATUSBARROWS = 32;  // at scale 1

// Sets the configured mode and the layout; ends the process when the mode
// cannot be set.
void setupscreen();
// The view window for viewsize: centred and scaled above the status bar, or
// the whole screen when viewsize is wider than the screen.
void setviewforsize();
// The mode table entry for a resolution setting: 0..12 the classic modes,
// 13 and 14 1920x1080 and 2560x1440, 15 the desktop's own size (divided
// down when it exceeds what the view tables hold).
void resolutionsize(int32_t setting, int32_t *width, int32_t *height);

// Where the 320x200 virtual screen (status bar, weapon, overlays) lands:
// the whole screen in the classic modes; with square pixels the largest
// centred 4:3 area, so what is drawn in it keeps its shape.
struct ScreenArea {
    int32_t x, y, width, height;
};
ScreenArea virtualscreenarea();
// The whole-number enlargement of the status bar's art: 1 in the classic
// modes, as often as the virtual screen's area holds 320x200 otherwise.
// The bar is STATUSBARROWS times this high.
int32_t statusbarscale();
