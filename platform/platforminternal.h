// What the files of the platform layer share among themselves.
#pragma once
#include <cstdint>

bool automationheadless();  // TESSEL_HEADLESS=1
bool automationfastclock(); // TESSEL_FASTCLOCK=1: 3 clock units per pump pass
// Loads TESSEL_SCRIPT once; later calls do nothing.
void loadautomationscript();
// The headless back end's presentation: a copy for shownframe, since the
// frame itself is drawn over by the next one. Windowed runs skip the copy.
void keepshownframe(const uint8_t *frame, int32_t width, int32_t height, int32_t pitch);
// A new start of the platform: no frame held and a cleared palette store.
// The current mode stays, as the engine's own screen set-up does.
void resetvideostate();

// A display and input back end. The frame always lives in memory (the
// engine draws there); a back end only shows it and delivers input.
// The headless back end is the empty one: it shows nothing and has no devices.
struct PlatformBackend {
    const char *name;
    int (*start)();                                 // 0, or -1 when unusable
    void (*stop)();
    // Window messages and devices: presses and releases through keyevent,
    // close requests into quitrequested, and the repeat of held keys
    // (runkeyrepeat) where the back end has a keyboard.
    void (*poll)();
    // A window or screen of this size: 0, or -1.
    int (*openmode)(int32_t width, int32_t height, int32_t fullscreen);
    // The frame, width x height pixels rows pitch apart, with the palette
    // store (red, green, blue, flags per entry).
    void (*present)(const uint8_t *frame, int32_t width, int32_t height, int32_t pitch, const uint8_t *palette);
    void (*palettechanged)(int32_t first, int32_t count);
    void (*settitle)(const char *title);
    // A start-up line without its line end for the start-up window; true
    // while that window exists, and the pump then runs so it stays responsive.
    bool (*startuplog)(const char *line);
    // The full-screen sizes the display offers, at most limit of them, and
    // the desktop's size; -1 when the display cannot be asked (the desktop
    // size is then left as it was).
    int (*listmodes)(int32_t (*sizes)[2], int limit, int32_t *desktopwidth, int32_t *desktopheight);
    // The devices are acquired (1) or released (0); exclusivemouse asks for
    // the mouse to be held by the window (a captured mouse or full screen).
    void (*acquire)(int flag, int exclusivemouse);
    // How presents are paced: 0 when each waits for the display's refresh,
    // the refresh rate (frames per second) when none does, -1 when nothing
    // is shown (no display, or no window yet).
    int32_t (*presentpace)();
    // Returns after the nanoseconds, or earlier for a datagram on fd (-1
    // for none) or an event of the back end's own.
    void (*wait)(int64_t nanoseconds, int fd);
};
// The headless back end's wait, which any back end may use: on the socket
// alone, or a plain sleep. True when a datagram waits.
bool socketwait(int64_t nanoseconds, int fd);
// A windowed back end defines this; without one, or with TESSEL_HEADLESS=1,
// the headless back end runs.
extern const PlatformBackend windowedbackend __attribute__((weak));
const PlatformBackend &platformbackend();
// A program that calls this links the windowed back end in; others stay headless.
void usewindowedbackend();
// The windowed back end's keyboard map: the USB HID keyboard usage of a
// key (its physical position) to the scan code the game reads; 0 for none.
int scancodeforusage(int usage);
