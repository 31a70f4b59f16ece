// The frame is shown with square pixels in a window of its own size, the
// way a native full-screen mode shows it, so the figure is the conversion
// and copy alone, never a scaling step.
#include "present.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "platform/platforminternal.h"
#include "platform/sdlbackend.h"

namespace {
bool presenting = false;
}

bool startpresent(int32_t width, int32_t height) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    unsetenv("TESSEL_HEADLESS");
    usewindowedbackend();
    if (startplatform() != 0 || std::strcmp(platformbackend().name, "windowed") != 0) return false;
    frameshapewide = frameshapehigh = 0;
    if (platformbackend().openmode(width, height, 0) != 0) return false;
    SDL_SetWindowSize(sdlwindow(), width, height);
    presenting = true;
    return true;
}

double timepresent(const uint8_t *frame, int32_t width, int32_t height, int32_t pitch) {
    if (!presenting) return 0.0;
    const auto t0 = std::chrono::steady_clock::now();
    platformbackend().present(frame, width, height, pitch, currentpalette());
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

void stoppresent() {
    if (presenting) stopplatform();
    presenting = false;
}
