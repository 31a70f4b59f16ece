// How long each main-loop pass spends on ticks, on drawing and on showing
// the frame, kept for the last second and shown by the console command
// "frametiming".
#pragma once
#include <cstdint>

// The main loop's marks, in order, once per pass.
void frametimingstart();   // before the pass runs its ticks
void frametimingticked();  // the ticks are done, the frame is about to be drawn
void frametimingdrawn();   // the frame is drawn and shown

struct FrameTimingSummary {
    int32_t frames;                            // passes ended in the last second
    int32_t framespersecond;
    int32_t tickmicros, rendermicros, presentmicros, framemicros;  // medians
};
FrameTimingSummary summariseframetiming();
// Registers "frametiming".
void registerframetiming();
// Forgets every recorded pass (tests).
void resetframetiming();
// Replaces the microsecond clock (tests); nullptr restores the steady clock.
void setframetimingclock(int64_t (*clock)());
