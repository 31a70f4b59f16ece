// Lines of the line map, in 20.12 frame coordinates, clipped to the view
// window and its per-column limits.
#include <utility>

#include "redirect.h"
#include "render.h"
#include "tables.h"

namespace {

struct End {
    int64_t x, y;
};

// Moves the ends outside [lo, hi) of one coordinate onto the edge, the
// other coordinate following the segment; false when nothing is inside.
bool clipaxis(End &a, End &b, int64_t lo, int64_t hi, bool vertical) {
    auto c = [vertical](End &e) -> int64_t & { return vertical ? e.y : e.x; };
    auto o = [vertical](End &e) -> int64_t & { return vertical ? e.x : e.y; };
    if ((c(a) < lo && c(b) < lo) || (c(a) >= hi && c(b) >= hi)) return false;
    for (End *e : {&a, &b}) {
        End &other = e == &a ? b : a;
        int64_t edge = c(*e) < lo ? lo : c(*e) >= hi ? hi - 1 : c(*e);
        if (edge == c(*e)) continue;
        o(*e) += (o(other) - o(*e)) * (edge - c(*e)) / (c(other) - c(*e));
        c(*e) = edge;
    }
    return true;
}

void plot(int64_t x, int64_t y, uint8_t colour) {
    const int64_t col = (x + 2048) >> 12, row = (y + 2048) >> 12;
    if (col < viewleft || col > viewright || row < windowtop[col] || row >= windowbottom[col] || row < 0 ||
        row >= screenheight)
        return;
    drawbase[rowoffset[row] + col] = colour;
}

} // namespace

void drawviewline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
    if (screenstate != SCREENREADY) return;
    End a{x1, y1}, b{x2, y2};
    if (!clipaxis(a, b, int64_t(viewleft) << 12, int64_t(viewright + 1) << 12, false)) return;
    if (!clipaxis(a, b, int64_t(viewtop) << 12, int64_t(viewbottom + 1) << 12, true)) return;
    if (remaptables[0]) colour = remaptables[0][colour];
    beginframe();
    if (drawbase) {
        const int64_t dx = b.x - a.x, dy = b.y - a.y;
        if ((dx < 0 ? -dx : dx) < (dy < 0 ? -dy : dy)) {
            if (a.y > b.y) std::swap(a, b);
            const int64_t step = (b.x - a.x) * 4096 / (b.y - a.y);
            const int64_t into = (2047 - a.y) & 4095;
            int64_t x = a.x + into * step / 4096;
            for (int64_t y = a.y + into; y <= b.y; y += 4096, x += step) plot(x, y, colour);
        } else if (dx != 0) {  // a line of no length draws nothing
            if (a.x > b.x) std::swap(a, b);
            const int64_t step = (b.y - a.y) * 4096 / (b.x - a.x);
            const int64_t into = (2047 - a.x) & 4095;
            int64_t y = a.y + into * step / 4096;
            for (int64_t x = a.x + into; x <= b.x; x += 4096, y += step) plot(x, y, colour);
        }
    }
    endframe();
}
