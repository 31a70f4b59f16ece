// The video mode and the layout of the screen: the 3D view window and the
// status bar below it, or the whole screen.
#include <cstdio>
#include <cstdlib>
#include "config.h"
#include "fixed.h"
#include "game.h"
#include "platform.h"
#include "render.h"
#include "screen.h"

namespace {

struct ModeSize {
    int16_t width, height;
};
// The classic modes, shown at 4:3 whatever their pixel counts, then the
// native ones with square pixels: two wide-screen sizes and the desktop's.
constexpr ModeSize MODES[] = {{320, 200},  {360, 200}, {320, 240},   {360, 240},   {320, 400},
                              {360, 400},  {640, 350}, {640, 400},   {640, 480},   {800, 600},
                              {1024, 768}, {1280, 1024}, {1600, 1200}, {1920, 1080}, {2560, 1440}};
constexpr int32_t FIRSTNATIVEMODE = 13, DESKTOPMODE = 15;
// The vertical scale of a 4:3 screen of square pixels: 320 x 200 stretched
// to 4:3 is the unit, so 1.2.
constexpr int32_t SQUAREASPECT = int32_t((int64_t(320 * 3) << 16) / (200 * 4));
// The widest view the column-angle table reaches: twice a 4:3 screen's.
constexpr int32_t SPREADLIMIT = 2 * 65536;

bool nativemode() { return frameshapewide == 0; }

}  // namespace

void resolutionsize(int32_t setting, int32_t *width, int32_t *height) {
    int32_t i = setting & 15;
    if (i == DESKTOPMODE) {
        listvideomodes();
        // A desktop larger than the view tables hold renders at its half,
        // third, ... so the picture still fills it without bars.
        int32_t w = desktopwidth > 0 ? desktopwidth : MODES[8].width;
        int32_t h = desktopheight > 0 ? desktopheight : MODES[8].height;
        int32_t k = 1;
        while (w / k > MAXMODEWIDTH || h / k > MAXMODEHEIGHT) k++;
        w /= k;
        h /= k;
        *width = w;
        *height = h;
        return;
    }
    *width = MODES[i].width;
    *height = MODES[i].height;
}

ScreenArea virtualscreenarea() {
    if (!nativemode() || screenwidth <= 0 || screenheight <= 0) return {0, 0, screenwidth, screenheight};
    int32_t w = screenwidth, h = screenheight;
    if (int64_t(w) * 3 > int64_t(h) * 4) w = int32_t(int64_t(h) * 4 / 3);
    else h = int32_t(int64_t(w) * 3 / 4);
    return {(screenwidth - w) / 2, (screenheight - h) / 2, w, h};
}

int32_t statusbarscale() {
    if (!nativemode()) return 1;
    ScreenArea a = virtualscreenarea();
    int32_t across = a.width / 320, down = a.height / 200;
    int32_t k = across < down ? across : down;
    return k < 1 ? 1 : k;
}

void setviewforsize() {
    int32_t w = screenwidth, h = screenheight;
    int32_t bar = STATUSBARROWS * statusbarscale();
    if (viewsize > w) {
        setviewwindow(0, 0, w - 1, h - 1);
    } else {
        int32_t v = viewsize < 1 ? 1 : viewsize;
        int32_t x1 = (w - v) >> 1;
        int32_t vh = muldiv(v, h - bar, w);
        int32_t y1 = ((h - bar) - vh) >> 1;
        setviewwindow(x1, y1, x1 + v - 1, y1 + vh - 1);
    }
    // Square pixels: a screen wider than 4:3 sees as far up and down as a
    // 4:3 one of its height and further to the sides, never squashed.
    if (nativemode() && h > 0) {
        int64_t spread = (int64_t(w) * 3 << 16) / (int64_t(h) * 4);
        if (spread < 65536) spread = 65536;
        if (spread > SPREADLIMIT) spread = SPREADLIMIT;
        setviewaspect(int32_t(spread), SQUAREASPECT);
    }
}

void setupscreen() {
    int32_t w, h;
    resolutionsize(cfgresolution, &w, &h);
    bool native = (cfgresolution & 15) >= FIRSTNATIVEMODE;
    frameshapewide = native ? 0 : 4;
    frameshapehigh = native ? 0 : 3;
    aspectcorrection = uint8_t(cfgaspectcorrect ? 1 : 0);
    presentvsync = uint8_t(cfgvsync ? 1 : 0);
    framecap = cfgframecap;
    if (setgraphicsmode(uint8_t(cfgfullscreen ? 1 : 0), w, h) < 0) {
        fatalmessage("Error setting video mode.\n");
        shutdownall();
        std::exit(EXITFAILURE);
    }
    const uint8_t black[4] = {0, 0, 0, 0};
    applypalette(255, 1, black);
    viewsize = screenwidth;
    setviewforsize();
    showstatus(viewplayer);
}
