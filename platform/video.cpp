// Video modes, the frame buffer and the palette: frames live in memory,
// and the headless back end keeps the last presented one for inspection.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>
#include "console.h"
#include "platform.h"
#include "platforminternal.h"

// Keeps one current mode with a frame of one byte per pixel, and hands frame and palette to the
// platform back end. A caller can settle a size with fitvideomode, open it with switchvideomode,
// then draw through framebase between lockframe and unlockframe before showframe presents the
// result. Opening a mode replaces the buffer and resets framebase, rowpitch and lockcount
// together. While frameredirected is set, locking leaves framebase alone and showframe presents
// nothing.
VideoMode videomodes[MAXVIDEOMODES];
int32_t videomodecount = 0;
int32_t modewidth = -1, modeheight = -1, modefullscreen = 0;
uint8_t *framebase = nullptr;
int32_t rowpitch = 320;
uint8_t frameredirected = 0;
uint8_t repaintwanted = 0;
uint64_t presenttimemicros = 0;
int32_t frameshapewide = 4, frameshapehigh = 3;
uint8_t aspectcorrection = 1;
uint8_t presentvsync = 1;
int32_t desktopwidth = 1920, desktopheight = 1200;  // a virtual desktop until a display is asked

namespace {

constexpr int32_t MINWIDTH = 320, MINHEIGHT = 200, MAXWIDTH = MAXMODEWIDTH, MAXHEIGHT = MAXMODEHEIGHT;

bool modeslisted = false;
int32_t lockcount = 0;
std::vector<uint8_t> framebuffer;
std::vector<uint8_t> shown;
int32_t shownwidth = 0, shownheight = 0;
uint8_t palettestore[256 * 4];

void addmode(int32_t w, int32_t h, int32_t fullscreen) {
    if (videomodecount >= MAXVIDEOMODES) return;
    videomodes[videomodecount++] = {w, h, fullscreen};
    startupprint("Adding mode %dx%d (%s)\n", w, h, fullscreen ? "fullscreen" : "windowed");
}

// Bytes from one row to the next. A width of 320 gives 321 full screen and 324 windowed, so rows
// can carry padding; openvideomode and showframe must agree on this value.
int32_t pitchfor(int32_t width, int32_t fullscreen) { return fullscreen ? (width | 1) : (width | 4); }

int openvideomode(int32_t width, int32_t height, int32_t fullscreen) {
    if (width == modewidth && height == modeheight && fullscreen == modefullscreen) return 0;
    // Asked first, so a refusal leaves the old mode, buffer and pitch in place.
    if (platformbackend().openmode(width, height, fullscreen) < 0) return 1;
    int32_t pitch = pitchfor(width, fullscreen);
    framebuffer.assign(size_t(pitch) * size_t(height), 0);
    modewidth = width;
    modeheight = height;
    modefullscreen = fullscreen;
    // The pitch is known as soon as the mode is, so the view set-up that
    // follows a mode switch already sees the right value.
    rowpitch = pitch;
    // The assign above may have moved the buffer, so a pointer from an earlier lock must not
    // survive.
    framebase = nullptr;
    lockcount = 0;
    OSD_FitScreen(width, height);
    return 0;
}

// Testing count against 256 - first avoids overflow in a sum: first 250 allows a count up to 6,
// and first 256 allows only 0.
bool paletterange(int32_t first, int32_t count) {
    return first >= 0 && count >= 0 && first <= 256 && count <= 256 - first;
}

}  // namespace

void resetvideostate() {
    std::memset(palettestore, 0, sizeof palettestore);
    framebase = nullptr;
    lockcount = 0;
}

// Runs once; later calls keep the list. Full-screen modes go in first, so if the table fills up,
// the windowed ones are what addmode drops.
void listvideomodes() {
    if (modeslisted) return;
    modeslisted = true;
    videomodecount = 0;
    int32_t offered[MAXVIDEOMODES][2];
    int count = platformbackend().listmodes(offered, MAXVIDEOMODES, &desktopwidth, &desktopheight);
    int added = 0;
    for (int i = 0; i < count && i < MAXVIDEOMODES; i++) {
        if (offered[i][0] > MAXWIDTH || offered[i][1] > MAXHEIGHT) continue;
        addmode(offered[i][0], offered[i][1], 1);
        added++;
    }
    // A display that offers nothing within the limits would leave no
    // full-screen mode at all; the fixed list is presented scaled instead.
    if (added == 0) {
        startupprint("Unable to enumerate fullscreen modes. Using default list.\n");
        static const int32_t fullscreenmodes[][2] = {
            {1280, 1024}, {1280, 960}, {1152, 864}, {1024, 768}, {800, 600}, {640, 480},
            {640, 400}, {512, 384}, {480, 360}, {400, 300}, {320, 240}, {320, 200}};
        for (auto &m : fullscreenmodes) addmode(m[0], m[1], 1);
    }
    static const int32_t windowedmodes[][2] = {
        {320, 200}, {320, 240}, {400, 300}, {480, 360}, {512, 384}, {640, 400},
        {640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 960}, {1280, 1024},
        {1600, 1200}, {1920, 1080}, {2560, 1440}};
    // A window must be smaller than the desktop in both directions. At 1920x1200 the largest added
    // is 1280x1024, since 1600x1200 and 1920x1080 each equal the desktop on one side.
    for (auto &m : windowedmodes)
        if (m[0] <= desktopwidth - 1 && m[1] <= desktopheight - 1) addmode(m[0], m[1], 0);
}

int fitvideomode(int32_t *width, int32_t *height, int32_t fullscreen) {
    listvideomodes();
    int32_t w = *width < MINWIDTH ? MINWIDTH : (*width > MAXWIDTH ? MAXWIDTH : *width);
    int32_t h = *height < MINHEIGHT ? MINHEIGHT : (*height > MAXHEIGHT ? MAXHEIGHT : *height);
    // Rounds down to a multiple of 8, so 1023 becomes 1016; the lower limit of 320 is itself a
    // multiple and still holds.
    w &= ~7;
    *width = w;
    *height = h;
    if (!fullscreen) return 0;
    int best = -1;
    int32_t bestdx = 9999, bestdy = 9999;
    for (int i = 0; i < videomodecount; i++) {
        const VideoMode &m = videomodes[i];
        if ((m.fullscreen != 0) != (fullscreen != 0)) continue;
        if (m.width == w && m.height == h) return 0;
        int32_t dx = m.width > w ? m.width - w : w - m.width;
        int32_t dy = m.height > h ? m.height - h : h - m.height;
        // A candidate must be no worse than the best so far in both directions, and a tie goes to
        // the later one. With the default list, 1000x700 ends at 1024x768; 800x600 is then passed
        // over, being 200 off in width against 24.
        if (dx <= bestdx && dy <= bestdy) {
            best = i;
            bestdx = dx;
            bestdy = dy;
        }
    }
    if (best < 0) return -1;
    *width = videomodes[best].width;
    *height = videomodes[best].height;
    return 0;
}

int switchvideomode(int32_t width, int32_t height, int32_t fullscreen) {
    // Brought to 0 or 1 so that the comparison with modefullscreen holds for any non-zero
    // argument.
    fullscreen = fullscreen ? 1 : 0;
    if (width == modewidth && height == modeheight && fullscreen == modefullscreen) return 0;
    // Sizes outside what the modes offer would only ask for absurd buffers.
    if (width < MINWIDTH || width > MAXWIDTH || height < MINHEIGHT || height > MAXHEIGHT) return -1;
    acquireinput(0);
    startupprint("Setting video mode %dx%d (%s)\n", width, height, fullscreen ? "fullscreen" : "windowed");
    if (openvideomode(width, height, fullscreen)) return -1;
    char title[APPTITLESIZE + 64];
    std::snprintf(title, sizeof title, "%s (%dx%d %s)", apptitle, width, height, fullscreen ? "fullscreen" : "windowed");
    platformbackend().settitle(title);
    acquireinput(1);
    return 0;
}

void lockframe() {
    // Locks nest: only the outermost one sets framebase, and inner ones just raise the count.
    if (lockcount++ > 0) return;
    if (frameredirected) return;
    framebase = framebuffer.empty() ? nullptr : framebuffer.data();
}

void unlockframe() {
    if (!framebase) return;
    if (lockcount > 1) {
        lockcount--;
        return;
    }
    if (!frameredirected) framebase = nullptr;
    lockcount = 0;
}

void showframe() {
    if (frameredirected) return;
    if (lockcount != 0) {
        std::printf("Frame still locked %d times when showframe() called.\n", lockcount);
        framebase = nullptr;
        lockcount = 0;
    }
    if (framebuffer.empty()) return;
    // Worked out from the mode because rowpitch is a global other code can change, while the
    // buffer keeps the layout it was allocated with.
    int32_t pitch = pitchfor(modewidth, modefullscreen);
    const auto start = std::chrono::steady_clock::now();
    platformbackend().present(framebuffer.data(), modewidth, modeheight, pitch, palettestore);
    presenttimemicros += uint64_t(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
}

// Copies only the visible pixels and closes up the row padding, which is why shownframe reports
// the width as pitch. A later call may invalidate a pointer shownframe gave out.
void keepshownframe(const uint8_t *frame, int32_t width, int32_t height, int32_t pitch) {
    shownwidth = width;
    shownheight = height;
    shown.resize(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; y++)
        std::memcpy(&shown[size_t(y) * size_t(width)], frame + size_t(y) * size_t(pitch), size_t(width));
}

const uint8_t *shownframe(int32_t *width, int32_t *height, int32_t *pitch) {
    if (shown.empty()) return nullptr;
    *width = shownwidth;
    *height = shownheight;
    *pitch = shownwidth;
    return shown.data();
}

int applypalette(int32_t first, int32_t count, const uint8_t *entries) {
    if (!paletterange(first, count) || (count > 0 && !entries)) return -1;
    for (int32_t i = 0; i < count; i++) {
        uint8_t *e = &palettestore[(first + i) * 4];
        const uint8_t *in = &entries[i * 4];
        // The first and third components swap places and each is scaled by 4, so 63 is stored as
        // 252; readpalette undoes both.
        e[0] = uint8_t(in[2] * 4);
        e[1] = uint8_t(in[1] * 4);
        e[2] = uint8_t(in[0] * 4);
        e[3] = 5;
    }
    platformbackend().palettechanged(first, count);
    return 0;
}

// Leaves every fourth byte of the caller's array untouched.
int readpalette(int32_t first, int32_t count, uint8_t *entries) {
    if (!paletterange(first, count) || (count > 0 && !entries)) return -1;
    for (int32_t i = 0; i < count; i++) {
        const uint8_t *e = &palettestore[(first + i) * 4];
        uint8_t *out = &entries[i * 4];
        out[0] = e[2] / 4;
        out[1] = e[1] / 4;
        out[2] = e[0] / 4;
    }
    return 0;
}

const uint8_t *currentpalette() { return palettestore; }
