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

// The processor family from the identification instruction, 0 when the
// processor has none (or is not an x86).
int32_t processorfamily();
// Family 6 or later switches the span and four-column loops to their second
// variants for the rest of the run; the loops read drawvariant (0 or 1).
void selectdrawvariants();
extern int32_t drawvariant;
