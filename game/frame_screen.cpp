// The video mode and the layout of the screen: the 3D view window and the
// status bar below it.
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
constexpr ModeSize MODES[] = {{320, 200},  {360, 200}, {320, 240},  {360, 240},  {320, 400},
                              {360, 400},  {640, 350}, {640, 400},  {640, 480},  {800, 600},
                              {1024, 768}, {1280, 1024}, {1600, 1200}};
constexpr int32_t FALLBACKMODE = 8;  // settings past the table: 640 x 480

}  // namespace

void resolutionsize(int32_t setting, int32_t *width, int32_t *height) {
    int32_t i = setting & 15;
    if (i >= int32_t(sizeof MODES / sizeof MODES[0])) i = FALLBACKMODE;
    *width = MODES[i].width;
    *height = MODES[i].height;
}

void setviewforsize() {
    int32_t w = screenwidth, h = screenheight;
    if (viewsize > w) {
        setviewwindow(0, 0, w - 1, h - 1);
        return;
    }
    int32_t v = viewsize < 1 ? 1 : viewsize;
    int32_t x1 = (w - v) >> 1;
    int32_t vh = muldiv(v, h - STATUSBARROWS, w);
    int32_t y1 = ((h - STATUSBARROWS) - vh) >> 1;
    setviewwindow(x1, y1, x1 + v - 1, y1 + vh - 1);
}

void setupscreen() {
    int32_t w, h;
    resolutionsize(cfgresolution, &w, &h);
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
