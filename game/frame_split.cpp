// Several players on one machine share the screen: the viewed player and
// the others most worth watching, each in a window of its own.
#include "frame.h"
#include "game.h"
#include "net.h"
#include "player.h"
#include "render.h"
#include "screen.h"

namespace {

constexpr int64_t NEARWEIGHT = 16384, FARWEIGHT = 64;

int64_t weightof(int p, int c) {
    const int64_t dx = int64_t(plrx[c]) - plrx[p], dy = int64_t(plry[c]) - plry[p];
    const int64_t d = (dx * dx + dy * dy) >> 12;
    int64_t f = d <= 63 ? NEARWEIGHT : d >= 16385 ? FARWEIGHT : 1048576 / d;
    int64_t w = int64_t(viewpriority[c]) * f;
    const bool moved = plrx[c] != plroldx[c] || plry[c] != plroldy[c] || plrz[c] != plroldz[c] ||
                       plrangle[c] != plroldangle[c] || plrpitch[c] != plroldpitch[c];
    return moved ? w * 2 : w;
}

}  // namespace

void drawsplitscreen(int p, const Eye &eye, int32_t b) {
    bool picked[MAXPLAYERS] = {};
    picked[p] = true;
    int chosen = 1;
    const int wanted = 1 + (playercount >> 2) + 1;
    while (chosen < wanted) {
        int best = -1;
        int64_t heaviest = -1;
        for (int c = firstplayer, guard = 0; c >= 0 && guard < MAXPLAYERS; c = nextplayer[c], guard++)
            if (!picked[c] && weightof(p, c) > heaviest) heaviest = weightof(p, c), best = c;
        if (best < 0) break;
        for (int c = 0; c < 16; c++) viewpriority[c] += (viewpriority[c] >> 3) + 1;
        viewpriority[best] = 0;
        picked[best] = true;
        chosen++;
    }
    // The picked views in chain order: quarters for up to four players, a
    // four by four arrangement for more.
    const int across = playercount <= 4 ? 2 : 4;
    const int32_t left = viewleft, top = viewtop, width = viewwidth, height = viewheight;
    clearviewwindow(0);
    int slot = 0;
    for (int c = firstplayer, guard = 0; c >= 0 && guard < MAXPLAYERS; c = nextplayer[c], guard++) {
        if (!picked[c]) continue;
        const int32_t x1 = left + width * (slot % across) / across, x2 = left + width * (slot % across + 1) / across - 1;
        const int32_t y1 = top + height * (slot / across) / across, y2 = top + height * (slot / across + 1) / across - 1;
        setviewwindow(x1, y1, x2, y2);
        const Eye own = c == p ? eye
                               : Eye{plrx[c], plry[c], plrz[c], plrangle[c], plrpitch[c], plrsector[c]};
        drawplayerview(c, own, b, false);
        slot++;
    }
    setviewforsize();
}
