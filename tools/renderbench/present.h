// The present of renderbench's frames: through the windowed back end as the
// game does it, on SDL's dummy video driver unless another one is named.
#pragma once
#include <cstdint>

// Opens a window for frames of this size; false when no window can be had
// (the figures then leave the present out).
bool startpresent(int32_t width, int32_t height);
// Shows the frame once; the milliseconds it took.
double timepresent(const uint8_t *frame, int32_t width, int32_t height, int32_t pitch);
void stoppresent();
