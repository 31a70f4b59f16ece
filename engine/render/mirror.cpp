// The eye reflected in a mirror wall's line.
#include <cstring>
#include "fixed.h"
#include "geometry.h"
#include "redirect.h"
#include "render.h"
#include "world.h"

namespace {
__extension__ typedef __int128 int128;
int32_t held(int128 v) { return int32_t(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int64_t(v)); }
} // namespace

void mirrorview(int32_t x, int32_t y, int32_t, int32_t angle, int32_t, int16_t wall, int16_t,
                int32_t *outx, int32_t *outy, int16_t *outangle) {
    if (wall < 0 || wall >= wallcount) return;
    const Wall &w = walls[wall];
    if (w.loopnext < 0 || w.loopnext >= wallcount) return;
    const int64_t x1 = w.startx, y1 = w.starty;
    const int64_t dx = int64_t(walls[w.loopnext].startx) - x1, dy = int64_t(walls[w.loopnext].starty) - y1;
    const int64_t n = dx * dx + dy * dy;
    if (n == 0) return;
    // Wide: a long wall's squared length alone passes 32 bits.
    const int64_t i = ((x - x1) * dx + (y - y1) * dy) * 2;
    *outx = held(2 * x1 + int128(dx) * i / n - x);
    *outy = held(2 * y1 + int128(dy) * i / n - y);
    *outangle = int16_t((2 * vectorangle(int32_t(dx), int32_t(dy)) - angle) & 2047);
    mirrorpass = 1;
}

void flipmirror() {
    // The reflected view was not drawn: nothing to turn round.
    if (mirrorpass) {
        mirrorpass = 0;
        return;
    }
    // The reflected view drew columns first..last; the real view's mirror
    // may reach one column further on either side (the column angles are
    // not exactly symmetric), so the copy is one wider there, repeating the
    // edge pixels rather than reading columns the reflection never drew.
    const int32_t first = mirrorleft < 0 ? 0 : mirrorleft;
    const int32_t last = mirrorright > viewwidth - 1 ? viewwidth - 1 : mirrorright;
    if (last < first) return;
    int32_t from = viewwidth - 1 - last - 1, to = viewwidth - 1 - first + 1;
    if (from < 0) from = 0;
    if (to > viewwidth - 1) to = viewwidth - 1;
    int32_t top = mirrortop < 0 ? 0 : mirrortop;
    const int32_t bottom = mirrorbottom > viewheight ? viewheight : mirrorbottom;
    beginframe();
    if (drawbase) {
        static uint8_t scratch[MAXSCREENCOLUMNS];
        for (; top < bottom; top++) {
            uint8_t *row = drawbase + rowoffset[viewtop + top] + viewleft;
            std::memcpy(scratch + first, row + first, size_t(last - first + 1));
            // Column c of the reflected view shows what column
            // (width - 1 - c) of the real view looks at.
            for (int32_t d = from; d <= to; d++) {
                int32_t c = viewwidth - 1 - d;
                c = c < first ? first : c > last ? last : c;
                row[d] = scratch[c];
            }
            rendertimerhook();
        }
    }
    endframe();
}
