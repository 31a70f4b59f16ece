// The shapes sprites take for clipping and hit tests.
#include "fixed.h"
#include "geometry_internal.h"
#include "tables.h"
#include "geometry.h"
#include "tiles.h"

namespace geom {

TileFacts tilefacts(int tile)
{
    if (tile < 0 || tile >= TILELIMIT) return {0, 0, 0, 0};
    int32_t anim = tileanim[tile];
    // The offsets are signed bytes packed in the animation word, and the int8_t casts restore the
    // sign: a byte of 0xFE becomes -2.
    return {tilewidth[tile], tileheight[tile], int8_t(uint32_t(anim) >> 8), int8_t(uint32_t(anim) >> 16)};
}

// With flag 128 worldz is the picture's middle, otherwise its foot. A tile 64 high with stretchy
// 64 spans 64 * 64 * 4 = 16384, so the flag lowers the bottom by 8192. A positive yoffset raises
// it.
SpriteSpan spritespan(const Sprite &sp)
{
    TileFacts t = tilefacts(sp.tile);
    int32_t height = t.height * sp.stretchy * 4;
    int32_t bottom = sp.worldz;
    if (sp.flags & 128) bottom = add(bottom, height / 2);
    bottom = sub(bottom, t.yoffset * sp.stretchy * 4);
    return {bottom, height};
}

// The sprite's line runs at right angles to its heading. For heading 0, width 32, stretchx 64 and
// no offsets, k is 16 and the ends lie at worldy + 256 and worldy - 256.
void wallspriteends(const Sprite &sp, int32_t &x1, int32_t &y1, int32_t &x2, int32_t &y2)
{
    TileFacts t = tilefacts(sp.tile);
    int heading = sp.heading & 2047;
    int32_t k = t.xoffset + sp.shiftx;
    // Mirroring flips the offset about the sprite's position, before the half width is added.
    if (sp.flags & 4) k = -k;
    k += t.width / 2;
    int32_t ex = sp.stretchx * sinetable[heading];
    int32_t ey = sp.stretchx * sinetable[(heading + 1536) & 2047];
    x1 = sub(sp.worldx, fixmul16(ex, k));
    y1 = sub(sp.worldy, fixmul16(ey, k));
    x2 = add(x1, fixmul16(ex, t.width));
    y2 = add(y1, fixmul16(ey, t.width));
}

void floorspritecorners(const Sprite &sp, int32_t xs[4], int32_t ys[4])
{
    TileFacts t = tilefacts(sp.tile);
    int heading = sp.heading & 2047;
    int32_t xo = t.xoffset + sp.shiftx, yo = t.yoffset + sp.shifty;
    if (sp.flags & 4) xo = -xo;
    if (sp.flags & 8) yo = -yo;
    int32_t co = sinetable[(heading + 512) & 2047], si = sinetable[heading];
    int32_t ua = (t.width / 2 + xo) * sp.stretchx, va = (t.height / 2 + yo) * sp.stretchy;
    int32_t w = t.width * sp.stretchx, h = t.height * sp.stretchy;
    // Corner 0 is placed from the centre and the others are stepped from it. At heading 0, a 32 by
    // 32 tile stretched by 64 without offsets gives (256,-256), (256,256), (-256,256), (-256,-256)
    // about the sprite.
    xs[0] = add(sp.worldx, fixmuladd16(si, ua, co, va));
    ys[0] = add(sp.worldy, fixmuladd16(si, va, -co, ua));
    xs[1] = sub(xs[0], fixmul16(si, w));
    ys[1] = add(ys[0], fixmul16(co, w));
    // Both remaining corners use the same rounded step, so opposite edges stay equal.
    int32_t hx = fixmul16(co, h), hy = fixmul16(si, h);
    xs[2] = sub(xs[1], hx);
    ys[2] = sub(ys[1], hy);
    xs[3] = sub(xs[0], hx);
    ys[3] = sub(ys[0], hy);
}

} // namespace geom

void flatspritecorners(const Sprite &sp, int32_t xs[4], int32_t ys[4]) { geom::floorspritecorners(sp, xs, ys); }
