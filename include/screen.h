// The screen layout: the video mode from the configuration, the 3D view
// window above the status bar, or the whole screen.
#pragma once
#include <cstdint>

constexpr int32_t STATUSBARROWS = 32;

// Sets the configured mode and the layout; ends the process when the mode
// cannot be set.
void setupscreen();
// The view window for viewsize: centred and scaled above the status bar, or
// the whole screen when viewsize is wider than the screen.
void setviewforsize();
// The mode table entry for a resolution setting (anything past the table
// takes the default 640 x 480).
void resolutionsize(int32_t setting, int32_t *width, int32_t *height);
