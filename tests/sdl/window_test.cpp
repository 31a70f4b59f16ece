// The windowed back end on a private X server: modes from the display, the
// frame on screen through the palette with its shape kept, and what keys,
// the mouse and the window's own events do to the state the game reads.
#include <gtest/gtest.h>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "console.h"
#include "platform.h"
#include "platform/platforminternal.h"
#include "platform/sdlbackend.h"
#include "xvfb.h"

// The display libraries are unloaded before the leak check runs, so what
// they keep for the process cannot be told apart from a leak of ours.
extern "C" const char *__lsan_default_options() { return "detect_leaks=0"; }

namespace {

XvfbDisplay *display = nullptr;
uint64_t fakecounter = 0;
uint64_t fakeclock() { return fakecounter; }

struct Window : ::testing::Test {
    static void SetUpTestSuite() {
        display = new XvfbDisplay;
        if (!display->start()) return;
        setenv("DISPLAY", display->name.c_str(), 1);
        // The software renderer keeps the presented picture readable.
        setenv("SDL_RENDER_DRIVER", "software", 1);
        unsetenv("TESSEL_HEADLESS");
        unsetenv("TESSEL_SCRIPT");
        settimersource(fakeclock, 1000);
        // A repeated run starts without a mode, as the process does: the
        // last run's window closed with its platform.
        modewidth = modeheight = -1;
        modefullscreen = 0;
        usewindowedbackend();
        startplatform();
        starttimer(TIMERRATE);
        startinput();
    }
    static void TearDownTestSuite() {
        stopplatform();
        settimersource(nullptr, 0);
        delete display;
        display = nullptr;
    }
    void SetUp() override {
        if (display->name.empty()) GTEST_SKIP() << "Xvfb is not available";
        ASSERT_STREQ(platformbackend().name, "windowed");
        ASSERT_EQ(switchvideomode(320, 200, 0), 0);
        settle();
        acquireinput(1);
    }

    // Lets the server's own events (mapping, focus, exposure) arrive and pass.
    static void settle() {
        for (int i = 0; i < 20; i++) {
            pumpsystemevents();
            SDL_Delay(5);
        }
        appactive = 1;
    }
    static void push(const SDL_Event &e) {
        SDL_Event copy = e;
        ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
    }
    static void key(SDL_Scancode usage, bool down, uint16_t mod = 0, uint8_t repeat = 0) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.scancode = usage;
        e.key.keysym.mod = mod;
        e.key.windowID = SDL_GetWindowID(sdlwindow());
        push(e);
    }
    static void windowevent(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = uint8_t(id);
        e.window.windowID = SDL_GetWindowID(sdlwindow());
        push(e);
    }
    static int queued() { return ((keyqueuehead - keyqueuetail) & (KEYQUEUESIZE - 1)) / 2; }

    // Draws a frame whose column x has colour x & 3 and shows it.
    static void showstripes() {
        uint8_t entries[4 * 4] = {0, 0, 0, 0, 0, 0, 63, 0, 0, 63, 0, 0, 63, 0, 0, 0};  // black red green blue
        ASSERT_EQ(applypalette(0, 4, entries), 0);
        lockframe();
        ASSERT_NE(framebase, nullptr);
        for (int32_t y = 0; y < modeheight; y++)
            for (int32_t x = 0; x < modewidth; x++) framebase[y * rowpitch + x] = uint8_t(x & 3);
        unlockframe();
        showframe();
    }
    static void resize(int width, int height) {
        SDL_SetWindowSize(sdlwindow(), width, height);
        int w = 0, h = 0;
        for (int i = 0; i < 100 && (w != width || h != height); i++) {
            settle();
            SDL_GetRendererOutputSize(sdlrenderer(), &w, &h);
        }
        ASSERT_EQ(w, width);
        ASSERT_EQ(h, height);
    }
    static std::vector<uint32_t> readwindow(int *w, int *h) {
        SDL_GetRendererOutputSize(sdlrenderer(), w, h);
        std::vector<uint32_t> pixels(size_t(*w) * size_t(*h));
        EXPECT_EQ(SDL_RenderReadPixels(sdlrenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), *w * 4), 0)
            << SDL_GetError();
        return pixels;
    }
};

TEST_F(Window, ModesComeFromTheDisplay) {
    listvideomodes();
    bool ownsize = false, toolarge = false;
    int32_t lastwindowed = 0;
    for (int i = 0; i < videomodecount; i++) {
        const VideoMode &m = videomodes[i];
        if (m.fullscreen && m.width == 1280 && m.height == 1024) ownsize = true;
        if (m.width > 1600 || m.height > 1200) toolarge = true;
        for (int j = 0; j < i; j++)
            EXPECT_FALSE(videomodes[j].width == m.width && videomodes[j].height == m.height &&
                         videomodes[j].fullscreen == m.fullscreen) << m.width << "x" << m.height;
        if (!m.fullscreen) lastwindowed = m.width;
    }
    EXPECT_TRUE(ownsize);
    EXPECT_FALSE(toolarge);
    // A 1280x1024 desktop has room for windows up to 1152x864 only.
    EXPECT_EQ(lastwindowed, 1152);
}

// Every frame column's middle shows its own colour, whatever the scaling.
void expectstripes(const std::vector<uint32_t> &pixels, int w, const FrameRect &r, int row, int step) {
    const uint32_t want[4] = {0xFF000000u, 0xFFFC0000u, 0xFF00FC00u, 0xFF0000FCu};
    for (int column = 0; column < modewidth; column += step) {
        int x = r.x + (2 * column + 1) * r.width / (2 * modewidth);
        EXPECT_EQ(pixels[size_t(row * w + x)], want[column & 3]) << "frame column " << column << " at " << x;
    }
}

TEST_F(Window, FrameShownThroughThePaletteInTheScreensShape) {
    // A 320x200 mode is shown at 320x240, the pixels tall, and the window
    // takes it as often as four fifths of the 1280x1024 desktop (1024x819) hold.
    showstripes();
    int w = 0, h = 0;
    std::vector<uint32_t> pixels = readwindow(&w, &h);
    ASSERT_EQ(w, 3 * 320);
    ASSERT_EQ(h, 3 * 240);
    // The frame is converted into the window's own format, never twice.
    EXPECT_EQ(sdlframeformat(), SDL_GetWindowPixelFormat(sdlwindow()));
    FrameRect r = fitframe(SCREENSHAPEWIDE, SCREENSHAPEHIGH, w, h);
    expectstripes(pixels, w, r, 0, 1);
    expectstripes(pixels, w, r, 239, 1);

    struct SizeCase {
        int modew, modeh, w, h;
        int step;
    };
    // Bars at the sides or above and below; exact multiples drawn by nearest
    // neighbour; uneven sizes enlarged by whole factors, then smoothed.
    const SizeCase sizes[] = {{320, 200, 640, 300, 64}, {320, 200, 1100, 700, 1}, {320, 200, 500, 600, 64},
                              {640, 480, 640, 480, 1},  {640, 480, 1280, 960, 1}, {640, 480, 1000, 700, 64}};
    for (const SizeCase &c : sizes) {
        ASSERT_EQ(switchvideomode(c.modew, c.modeh, 0), 0);
        resize(c.w, c.h);
        showstripes();
        pixels = readwindow(&w, &h);
        r = fitframe(SCREENSHAPEWIDE, SCREENSHAPEHIGH, w, h);
        if (r.x > 0) {
            EXPECT_EQ(pixels[size_t(h / 2 * w + r.x / 2)], 0xFF000000u) << c.w << "x" << c.h << " left bar";
            EXPECT_EQ(pixels[size_t(h / 2 * w + w - 1 - r.x / 2)], 0xFF000000u) << c.w << "x" << c.h << " right bar";
        }
        if (r.y > 0) {
            EXPECT_EQ(pixels[size_t(r.y / 2 * w + w / 2)], 0xFF000000u) << c.w << "x" << c.h << " top bar";
        }
        Enlargement e = sharpfactor(c.modew, c.modeh, r);
        // A pure middle needs at least three enlarged pixels per frame pixel.
        if (e.x == 1 || e.x >= 3) {
            expectstripes(pixels, w, r, r.y + r.height / 2, c.step);
        }
    }
    ASSERT_EQ(switchvideomode(320, 200, 0), 0);
    resize(320, 240);
}

// A square-pixel mode keeps its own shape; without the correction a
// classic mode fills its window, bars nowhere.
TEST_F(Window, SquarePixelsAndUncorrectedModesFillTheirWindow) {
    frameshapewide = frameshapehigh = 0;
    ASSERT_EQ(switchvideomode(640, 360, 0), 0);
    settle();
    showstripes();
    int w = 0, h = 0;
    std::vector<uint32_t> pixels = readwindow(&w, &h);
    // Four fifths of the 1280x1024 desktop hold 640x360 once.
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 360);
    const FrameRect whole = {0, 0, w, h};
    expectstripes(pixels, w, whole, 0, 1);
    expectstripes(pixels, w, whole, 359, 1);

    frameshapewide = 4;
    frameshapehigh = 3;
    aspectcorrection = 0;
    ASSERT_EQ(switchvideomode(320, 200, 0), 0);
    settle();
    resize(700, 300);
    showstripes();
    pixels = readwindow(&w, &h);
    const FrameRect stretched = {0, 0, w, h};
    expectstripes(pixels, w, stretched, 0, 64);
    expectstripes(pixels, w, stretched, h - 1, 64);
    // The last frame column reaches the window's right edge.
    EXPECT_EQ(pixels[size_t(h / 2 * w + w - 1)], 0xFF0000FCu);
    aspectcorrection = 1;
    ASSERT_EQ(switchvideomode(640, 480, 0), 0);
}

// The vsync setting reaches the renderer at the next mode.
TEST_F(Window, PresentsFollowTheVsyncSetting) {
    for (uint8_t wanted : {0, 1}) {
        presentvsync = wanted;
        ASSERT_EQ(switchvideomode(wanted ? 640 : 800, wanted ? 480 : 600, 0), 0);
        SDL_RendererInfo info;
        ASSERT_EQ(SDL_GetRendererInfo(sdlrenderer(), &info), 0);
        EXPECT_EQ((info.flags & SDL_RENDERER_PRESENTVSYNC) != 0, wanted != 0) << int(wanted);
    }
    presentvsync = 1;
}

// Where presents do not wait for the display, the loop keeps to the frame
// cap and sleeps between frames; where they wait, it leaves the pace to them.
TEST_F(Window, FramesKeepToTheCapWhenPresentsDoNotWait) {
    presentvsync = 0;
    ASSERT_EQ(switchvideomode(800, 600, 0), 0);
    framecap = 50;
    const int32_t never = engineclock + 1000000;  // no sample due: only frame slots end the waits
    // Counted until 25 frames have come: never sooner than 24 periods of the
    // cap, and in the end, though a loaded machine wakes late and loses slots.
    int frames = 0;
    const std::clock_t cpustart = std::clock();
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::steady_clock::duration::zero();
    while (frames < 25 && elapsed < std::chrono::seconds(10)) {
        pumpsystemevents();  // as the main loop: window events end a wait
        if (framedue()) frames++;
        if (frames < 25) waitforwork(never, -1);
        elapsed = std::chrono::steady_clock::now() - start;
    }
    const double cpu = double(std::clock() - cpustart) / CLOCKS_PER_SEC;
    const double seconds = std::chrono::duration<double>(elapsed).count();
    EXPECT_EQ(frames, 25);
    EXPECT_GE(seconds, 24.0 / 50);
    EXPECT_LT(cpu, 0.5 * seconds);
    presentvsync = 1;
    ASSERT_EQ(switchvideomode(640, 480, 0), 0);
    const Uint64 before = SDL_GetTicks64();
    for (int i = 0; i < 100; i++) {
        EXPECT_TRUE(framedue());
        waitforwork(never, -1);
    }
    EXPECT_LT(SDL_GetTicks64() - before, 200u);
    framecap = 0;
}

// The mouse is held while the game is played and free while the console is shown.
TEST_F(Window, MouseHeldInPlayAndFreeInTheConsole) {
    windowevent(SDL_WINDOWEVENT_FOCUS_GAINED);  // a server without a window manager may not give it
    pumpsystemevents();
    ASSERT_EQ(mouseon(), 0);
    pumpsystemevents();
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
    OSD_SetVisible(1);
    pumpsystemevents();
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
    OSD_SetVisible(0);
    pumpsystemevents();
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
    mouseoff();
    pumpsystemevents();
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
}

// Start-up lines stand beside the log one per line, without their own line ends.
TEST_F(Window, StartupLinesWithoutTheirLineEnds) {
    const struct { const char *text, *shown; } cases[] = {
        {"Initializing timer\n", "Initializing timer\n"}, {"a\r\n\r\n", "a\n"}, {"no end", "no end\n"}};
    for (const auto &c : cases) {
        testing::internal::CaptureStderr();
        startupprint("%s", c.text);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.shown);
    }
}

TEST_F(Window, KeysArriveByPosition) {
    key(SDL_SCANCODE_KP_ENTER, true);
    key(SDL_SCANCODE_RALT, true);
    pumpsystemevents();
    EXPECT_EQ(keydown[156], 1);
    EXPECT_EQ(keydown[184], 1);
    ASSERT_EQ(queued(), 2);
    EXPECT_EQ(keyqueue[keyqueuetail], 156);
    EXPECT_EQ(keyqueue[(keyqueuetail + 1) % KEYQUEUESIZE], 1);
    // The window system's own repeats are not the game's.
    key(SDL_SCANCODE_KP_ENTER, true, 0, 1);
    key(SDL_SCANCODE_KP_ENTER, false);
    key(SDL_SCANCODE_RALT, false);
    pumpsystemevents();
    EXPECT_EQ(keydown[156], 0);
    EXPECT_EQ(keydown[184], 0);
    EXPECT_EQ(queued(), 2);
    // Pause reaches the game as 89 when it is let go, never as 197.
    key(SDL_SCANCODE_PAUSE, true);
    pumpsystemevents();
    EXPECT_EQ(keydown[89], 0);
    key(SDL_SCANCODE_PAUSE, false);
    pumpsystemevents();
    EXPECT_EQ(keydown[89], 1);
    EXPECT_EQ(keydown[197], 0);
}

TEST_F(Window, HeldKeyRepeatsOnTheLayersClock) {
    key(SDL_SCANCODE_W, true);
    pumpsystemevents();
    EXPECT_EQ(queued(), 1);
    fakecounter += 260;
    pumpsystemevents();
    EXPECT_EQ(queued(), 2);
    fakecounter += 10;
    pumpsystemevents();
    EXPECT_EQ(queued(), 2);
    fakecounter += 25;
    pumpsystemevents();
    EXPECT_EQ(queued(), 3);
    key(SDL_SCANCODE_W, false);
    pumpsystemevents();
    fakecounter += 300;
    pumpsystemevents();
    EXPECT_EQ(queued(), 3);
    EXPECT_EQ(keydown[17], 0);
}

TEST_F(Window, AltEnterTogglesFullScreenAndKeepsTheFrame) {
    int32_t pitch = rowpitch;
    int windowwidth = 0, windowheight = 0;
    SDL_GetWindowSize(sdlwindow(), &windowwidth, &windowheight);
    key(SDL_SCANCODE_LALT, true, KMOD_LALT);
    key(SDL_SCANCODE_RETURN, true, KMOD_LALT);
    key(SDL_SCANCODE_RETURN, false, KMOD_LALT);
    pumpsystemevents();
    EXPECT_TRUE(sdlfullscreenshown());
    EXPECT_EQ(keydown[28], 0);
    EXPECT_EQ(keydown[56], 1);
    EXPECT_EQ(modewidth, 320);
    EXPECT_EQ(modefullscreen, 0);
    EXPECT_EQ(rowpitch, pitch);
    key(SDL_SCANCODE_RETURN, true, KMOD_LALT);
    key(SDL_SCANCODE_RETURN, false, KMOD_LALT);
    key(SDL_SCANCODE_LALT, false);
    pumpsystemevents();
    EXPECT_FALSE(sdlfullscreenshown());
    // Enter alone is the game's again.
    key(SDL_SCANCODE_RETURN, true);
    pumpsystemevents();
    EXPECT_EQ(keydown[28], 1);
    resize(windowwidth, windowheight);  // the server may take its time; later tests expect the window's own size
}

TEST_F(Window, MouseMotionIsSummedUntilTaken) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(sdlwindow());
    e.motion.xrel = 5;
    e.motion.yrel = -2;
    push(e);
    e.motion.xrel = 3;
    push(e);
    pumpsystemevents();
    e.motion.xrel = 40000;  // no wrap past the 16-bit range
    push(e);
    pumpsystemevents();
    int32_t dx = 0, dy = 0;
    takemousemotion(&dx, &dy);
    EXPECT_EQ(dx, 32767);
    EXPECT_EQ(dy, -6);
    e.motion.xrel = 3;
    push(e);
    pumpsystemevents();
    takemousemotion(&dx, &dy);
    EXPECT_EQ(dx, 3);
    EXPECT_EQ(dy, -2);
}

TEST_F(Window, ButtonsAndWheel) {
    struct ButtonCase {
        uint8_t button;
        uint16_t bit;
    };
    const ButtonCase cases[] = {{SDL_BUTTON_LEFT, 1}, {SDL_BUTTON_RIGHT, 2}, {SDL_BUTTON_MIDDLE, 4},
                                {SDL_BUTTON_X1, 8}, {SDL_BUTTON_X2, 0}};
    for (const ButtonCase &c : cases) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = SDL_GetWindowID(sdlwindow());
        e.button.button = c.button;
        e.button.state = SDL_PRESSED;
        push(e);
        pumpsystemevents();
        int32_t mask = 0;
        takemousebuttons(&mask);
        EXPECT_EQ(mask, c.bit) << "button " << int(c.button);
        e.type = SDL_MOUSEBUTTONUP;
        e.button.state = SDL_RELEASED;
        push(e);
        pumpsystemevents();
        takemousebuttons(&mask);
        EXPECT_EQ(mask, 0);
    }
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.windowID = SDL_GetWindowID(sdlwindow());
    w.wheel.y = 1;
    w.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    push(w);
    pumpsystemevents();
    EXPECT_EQ(mousebuttons, 32);
    // A flipped wheel turned the same way is the other direction.
    w.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    push(w);
    pumpsystemevents();
    EXPECT_EQ(mousebuttons, 48);
    // The amount is the device's to report: any value is only a direction.
    const struct { int32_t y; uint32_t direction; uint16_t bit; } extremes[] = {
        {INT32_MIN, SDL_MOUSEWHEEL_FLIPPED, 32}, {INT32_MIN, SDL_MOUSEWHEEL_NORMAL, 16},
        {INT32_MAX, SDL_MOUSEWHEEL_FLIPPED, 16}};
    for (const auto &x : extremes) {
        acquireinput(1);
        w.wheel.y = x.y;
        w.wheel.direction = x.direction;
        push(w);
        pumpsystemevents();
        EXPECT_EQ(mousebuttons, x.bit) << x.y;
    }
}

// The pointer moving over or clicking the window of a game without the
// focus turns and fires nothing; with the focus back the mouse is the game's.
TEST_F(Window, MouseIgnoredWithoutTheFocus) {
    const uint32_t id = SDL_GetWindowID(sdlwindow());
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = id;
    motion.motion.xrel = 7;
    motion.motion.yrel = 4;
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = id;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.state = SDL_PRESSED;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = id;
    wheel.wheel.y = 1;
    const struct {
        SDL_WindowEventID focus;
        int32_t dx, dy, buttons;
    } cases[] = {{SDL_WINDOWEVENT_FOCUS_LOST, 0, 0, 0}, {SDL_WINDOWEVENT_FOCUS_GAINED, 7, 4, 1 | 32}};
    for (const auto &c : cases) {
        windowevent(c.focus);
        push(motion);
        push(press);
        push(wheel);
        pumpsystemevents();
        int32_t dx = -1, dy = -1, buttons = -1;
        takemousemotion(&dx, &dy);
        takemousebuttons(&buttons);
        EXPECT_EQ(dx, c.dx) << "focus event " << int(c.focus);
        EXPECT_EQ(dy, c.dy) << "focus event " << int(c.focus);
        EXPECT_EQ(buttons, c.buttons) << "focus event " << int(c.focus);
    }
}

TEST_F(Window, FocusAndCloseRequests) {
    key(SDL_SCANCODE_UP, true);
    pumpsystemevents();
    ASSERT_EQ(keydown[200], 1);
    windowevent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(pumpsystemevents(), -1);
    EXPECT_EQ(appactive, 0);
    EXPECT_EQ(keydown[200], 0) << "a key held while the focus left is seen as up";
    windowevent(SDL_WINDOWEVENT_FOCUS_GAINED);
    windowevent(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_EQ(pumpsystemevents(), -1);
    windowevent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_EQ(pumpsystemevents(), 0);
    EXPECT_EQ(appactive, 1);

    windowevent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_EQ(pumpsystemevents(), -1);
    EXPECT_EQ(quitrequested, 1);
    EXPECT_NE(sdlwindow(), nullptr) << "a close request only asks";
    quitrequested = 0;
}

}  // namespace
