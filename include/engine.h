// Bringing the engine up and down.
#pragma once
#include <cstdint>

// Starts the platform, picks the drawing variants, loads the tables and the
// palette. Ends the process with exit code 1 when the platform cannot start.
void enginestartup();
// Releases what the start-up and the loaders took.
void engineshutdown();
// The platform's mouse motion and buttons, all 0 without a mouse.
void readmouse(int32_t *dx, int32_t *dy, int32_t *buttons);

