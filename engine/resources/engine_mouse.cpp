// The mouse as the game reads it, through the platform's readers.
#include "engine.h"
#include "platform.h"

void readmouse(int32_t *dx, int32_t *dy, int32_t *buttons) {
    int32_t x = 0, y = 0, b = 0;
    takemousemotion(&x, &y);
    takemousebuttons(&b);
    if (dx) *dx = x;
    if (dy) *dy = y;
    if (buttons) *buttons = b;
}
