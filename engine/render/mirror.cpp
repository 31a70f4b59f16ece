// The eye reflected in a mirror wall's line.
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
