// The windowed back end's start, its event pump and its devices: keys by
// physical position, relative mouse motion, buttons and the wheel, focus
// and minimising, close requests and the full-screen toggle (Alt+Enter).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "console.h"
#include "platform.h"
#include "platforminternal.h"
#include "sdlbackend.h"

namespace {

bool started = false;
// A script drives the input: the devices are not read and focus changes
// leave the keys alone, so a run gives what the same script gives headless.
bool scripted = false;
bool focused = true, minimised = false;
bool acquired = false, exclusivemouse = false;
bool returnswallowed = false;  // the Enter of Alt+Enter; its release is not the game's

// The console takes the keyboard while it is shown, and the pointer is the
// user's again there.
void updatemousehold() {
    bool hold = !scripted && acquired && focused && !minimised && (exclusivemouse || sdlfullscreenshown()) &&
                !OSD_IsVisible();
    if (sdlwindow() && (SDL_GetRelativeMouseMode() == SDL_TRUE) != hold)
        SDL_SetRelativeMouseMode(hold ? SDL_TRUE : SDL_FALSE);
}

void activitychanged() {
    uint8_t active = focused && !minimised ? 1 : 0;
    if (active == appactive) return;
    appactive = active;
    if (scripted) return;
    acquireinput(active);
}

void windowevent(const SDL_WindowEvent &w) {
    switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE: quitrequested = 1; break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: repaintwanted = 1; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: focused = true; activitychanged(); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: focused = false; activitychanged(); break;
    case SDL_WINDOWEVENT_MINIMIZED: minimised = true; activitychanged(); break;
    case SDL_WINDOWEVENT_RESTORED: minimised = false; activitychanged(); repaintwanted = 1; break;
    default: break;
    }
    updatemousehold();
}

void keyboardevent(const SDL_KeyboardEvent &k) {
    if (k.repeat) return;  // held keys repeat by the layer's own timing
    bool pressed = k.type == SDL_KEYDOWN;
    SDL_Scancode usage = k.keysym.scancode;
    if (usage == SDL_SCANCODE_PAUSE) {
        if (!pressed) pausekeyevent();
        return;
    }
    if (usage == SDL_SCANCODE_RETURN) {
        if (pressed && (k.keysym.mod & KMOD_ALT)) {
            sdltogglefullscreen();
            updatemousehold();
            returnswallowed = true;
            return;
        }
        if (!pressed && returnswallowed) {
            returnswallowed = false;
            return;
        }
    }
    int code = scancodeforusage(int(usage));
    if (code) keyevent(code, pressed ? 1 : 0);
}

void buttonevent(const SDL_MouseButtonEvent &b) {
    int button;
    switch (b.button) {
    case SDL_BUTTON_LEFT: button = 0; break;
    case SDL_BUTTON_RIGHT: button = 1; break;
    case SDL_BUTTON_MIDDLE: button = 2; break;
    case SDL_BUTTON_X1: button = 3; break;
    default: return;
    }
    mousebuttonevent(button, b.type == SDL_MOUSEBUTTONDOWN ? 1 : 0);
}

// Only the direction counts; taken by sign, so no amount can overflow.
int32_t wheelturn(const SDL_MouseWheelEvent &w) {
    int32_t turn = w.y > 0 ? 1 : (w.y < 0 ? -1 : 0);
    return w.direction == SDL_MOUSEWHEEL_FLIPPED ? -turn : turn;
}

int32_t clampmotion(int64_t v) { return int32_t(v < INT16_MIN ? INT16_MIN : (v > INT16_MAX ? INT16_MAX : v)); }

// Names the display that was tried, so the player sees what to change.
void nodisplay(const char *reason) {
    auto shown = [](const char *name) {
        const char *v = std::getenv(name);
        return std::string(name) + (v ? " \"" + std::string(v) + "\"" : " not set");
    };
    OSD_Warn("No display for a window (%s, %s): %s. TESSEL_HEADLESS=1 runs without one.\n",
             shown("DISPLAY").c_str(), shown("WAYLAND_DISPLAY").c_str(), reason);
}

int sdlstart() {
    const char *script = std::getenv("TESSEL_SCRIPT");
    scripted = script && *script;
    // Leaving full screen for another window should not hide the game.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    int initialised;
    {
        // Display libraries that find no server say so on their own.
        QuietLibraryOutput quiet;
        initialised = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (initialised != 0) {
        nodisplay(SDL_GetError());
        return -1;
    }
    // Without a display the library falls back to drawing nowhere; that is
    // the headless back end's job, unless such a driver was asked for by name.
    const char *driver = SDL_GetCurrentVideoDriver();
    const char *asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) && !(asked && *asked)) {
        nodisplay((std::string("only the ") + driver + " video driver starts").c_str());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return -1;
    }
    // Keys are read by position; an input method composing text would only
    // stand between the keyboard and the game.
    SDL_StopTextInput();
    started = true;
    focused = true;
    minimised = false;
    returnswallowed = false;
    return 0;
}

void sdlstop() {
    if (!started) return;
    if (sdlwindow()) SDL_SetRelativeMouseMode(SDL_FALSE);
    sdlclosewindow();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    started = false;
    acquired = false;
}

void sdlpoll() {
    if (!started) return;
    // Motion is summed over the pass and added to what the game has not
    // taken yet, so no movement between two readings is lost.
    int64_t motionx = 0, motiony = 0;
    bool moved = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: quitrequested = 1; break;
        case SDL_WINDOWEVENT: windowevent(e.window); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (!scripted) keyboardevent(e.key);
            break;
        // A released mouse gives the game nothing: the pointer crossing or
        // clicking the window while another one has the focus is not play.
        case SDL_MOUSEMOTION:
            if (scripted || !acquired) break;
            motionx = clampmotion(motionx + e.motion.xrel);
            motiony = clampmotion(motiony + e.motion.yrel);
            moved = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (!scripted && acquired) buttonevent(e.button);
            break;
        case SDL_MOUSEWHEEL:
            if (!scripted && acquired) mousewheelevent(wheelturn(e.wheel));
            break;
        default: break;
        }
    }
    if (moved) {
        mouseaxisevent(0, clampmotion(int64_t(mousedx) + motionx));
        mouseaxisevent(1, clampmotion(int64_t(mousedy) + motiony));
    }
    if (!scripted) runkeyrepeat();
    updatemousehold();
}

void sdlacquire(int flag, int exclusive) {
    acquired = flag != 0;
    exclusivemouse = exclusive != 0;
    updatemousehold();
}

int sdlopen(int32_t width, int32_t height, int32_t fullscreen) {
    if (!started) return -1;
    int result = sdlopenmode(width, height, fullscreen);
    updatemousehold();
    return result;
}

void sdlpalette(int32_t, int32_t) {}  // the palette is read at every present

// There is no start-up window: its lines go to standard error beside the log.
bool sdlstartuplog(const char *line) {
    std::fprintf(stderr, "%s\n", line);
    return false;
}

int32_t sdlpresentpace() {
    SDL_Renderer *renderer = sdlrenderer();
    SDL_RendererInfo info;
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return -1;
    if (info.flags & SDL_RENDERER_PRESENTVSYNC) return 0;
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(sdlwindow());
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
    return 60;  // a display that does not say
}

// The window system's events cannot be waited for together with a socket,
// so both are looked at in turns of a few milliseconds.
void sdlwait(int64_t nanoseconds, int fd) {
    constexpr int64_t TURN = 2000000;
    for (int64_t left = nanoseconds; left > 0; left -= TURN) {
        SDL_PumpEvents();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
        if (socketwait(left < TURN ? left : TURN, fd)) return;
    }
}

}  // namespace

extern const PlatformBackend windowedbackend = {
    "windowed", sdlstart, sdlstop, sdlpoll, sdlopen, sdlpresent, sdlpalette, sdlsettitle,
    sdlstartuplog, sdllistmodes, sdlacquire, sdlpresentpace, sdlwait};

void usewindowedbackend() {}
