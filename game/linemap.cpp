// The line map: what the player has seen, as lines centred on the eye and
// turned so the view points up. Steps between sectors, sprites (arrows,
// outlines, pictures) and solid walls.
#include "fixed.h"
#include "frame.h"
#include "game.h"
#include "geometry.h"
#include "player.h"
#include "redirect.h"
#include "render.h"
#include "screenpicture.h"
#include "tables.h"
#include "tiles.h"
#include "world.h"

namespace {

// Projects the board onto the screen in three passes. drawlinemap first fills the shared view
// transform, which each pass reads, so nothing here may draw before it is set. The passes then
// walk the sectors, skip what the seen bits or the map mode rule out, and send world points
// through worldline, or through view directly for upright sprites. Screen positions are 64-bit, in
// 4096ths of a pixel, and are narrowed to 32 bits just before they are handed on.
constexpr uint8_t STEPCOLOUR = 152, MAPSTEPCOLOUR = 12, OWNCOLOUR = 31, BLOCKINGCOLOUR = 248, SPRITECOLOUR = 56;
constexpr uint8_t WALLCOLOUR = 24;
constexpr int32_t MAPMODELINES = 1;
constexpr int16_t HIDDENFLAG = int16_t(0x8000);

// One bit per index, lowest bit first: index 10 tests bit 2 of byte 1. The range is not checked,
// so callers bound the index first.
bool seen(const uint8_t *bits, int i) { return bits[i >> 3] & (1 << (i & 7)); }

// Saturates instead of wrapping, so a point far off the screen stays on its own side of it.
int32_t held(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v); }

// The map's transform, wide enough for any zoom and board position.
struct MapView {
    // x and y are the eye, cx and cy the screen centre. h and o hold the turn already multiplied
    // by the zoom; l and m are the same pair corrected by pixelaspect, for the vertical axis.
    int64_t x, y, h, o, l, m, cx, cy;
    int64_t sx(int64_t X, int64_t Y) const { return (((X - x) * h + (y - Y) * o) >> 16) + cx; }
    int64_t sy(int64_t X, int64_t Y) const { return (((Y - y) * l + (X - x) * m) >> 16) + cy; }
};
MapView view;

void line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t colour) {
    drawviewline(held(x1), held(y1), held(x2), held(y2), colour);
}
void worldline(int64_t X1, int64_t Y1, int64_t X2, int64_t Y2, uint8_t colour) {
    line(view.sx(X1, Y1), view.sy(X1, Y1), view.sx(X2, Y2), view.sy(X2, Y2), colour);
}

bool closed(const Sector &s) { return s.floorheight == s.ceilheight; }

void drawsteps(int mode) {
    for (int s = 0; s < sectorcount; s++) {
        const Sector &sec = sectors[s];
        for (int w = sec.firstwall; w < sec.firstwall + sec.nwalls && w < wallcount; w++) {
            // A negative firstwall skips only the bad indexes; the loop still reaches the valid
            // ones.
            if (w < 0) continue;
            const Wall &wall = walls[w];
            const int k = wall.otherwall;
            if (k < 0 || k >= wallcount || !seen(seenwalls, w)) continue;
            // For the pair 5 and 9, both seen, wall 5 is skipped here and wall 9 draws the line.
            // If only 5 was seen, 5 draws it, so a line appears once either way.
            if (k > w && seen(seenwalls, k)) continue;  // drawn from the other side
            const int n = wall.othersector;
            if (n < 0 || n >= sectorcount || wall.loopnext < 0 || wall.loopnext >= wallcount) continue;
            const Sector &other = sectors[n];
            const bool flagged = ((wall.flags | walls[k].flags) & 0x30) != 0;
            if (sec.ceilheight == other.ceilheight && sec.floorheight == other.floorheight && !flagged) continue;
            uint8_t colour = STEPCOLOUR;
            if (mode != MAPMODELINES) {
                // Outside the line mode a step in the ceiling alone gets no line, unless a sector
                // is closed or a wall is flagged.
                if (!(closed(sec) || closed(other) || flagged || sec.floorheight != other.floorheight)) continue;
                if (sec.floortile != other.floortile || sec.floordark != other.floordark) continue;
                colour = MAPSTEPCOLOUR;
            }
            const Wall &next = walls[wall.loopnext];
            worldline(wall.startx, wall.starty, next.startx, next.starty, colour);
        }
    }
}

// The cast makes the byte signed: 255 becomes -1.
int32_t tileoffset(int16_t tile, int shift) { return int8_t((tileanim[tile] >> shift) & 255); }

void drawsprite(int i, int p, int mode, int32_t zoom, int32_t angle, int32_t blend) {
    const Sprite &sp = sprites[i];
    const bool own = i == playersprite(p);
    const uint8_t colour = own ? OWNCOLOUR : (sp.flags & 1) ? BLOCKINGCOLOUR : SPRITECOLOUR;
    int32_t X, Y, Z;
    blendedspriteposition(i, blend, &X, &Y, &Z);
    // Keeps the table lookups below in range.
    const int16_t tile = sp.tile >= 0 && sp.tile < TILELIMIT ? sp.tile : 0;
    const int64_t tw = tilewidth[tile];
    const int32_t heading = sp.heading & 2047;
    switch (sp.flags & 0x30) {
        case 16: {  // a wall sprite: a line across its width
            int64_t offset = tileoffset(tile, 8) + sp.shiftx;
            if (sp.flags & 4) offset = -offset;
            // The distance in tile columns from the line's start to the sprite's position. A tile
            // 64 wide with no offset gives 32, so the line runs 32 columns to either side.
            const int64_t v = offset + tw / 2;
            const int64_t ax = int64_t(sp.stretchx) * sinetable[heading], ay = int64_t(sp.stretchx) * sinetable[(heading + 1536) & 2047];
            const int64_t x1 = X - ((ax * v) >> 16), y1 = Y - ((ay * v) >> 16);
            worldline(x1, y1, x1 + ((ax * tw) >> 16), y1 + ((ay * tw) >> 16), colour);
            break;
        }
        case 32: {  // a floor sprite: its rotated rectangle
            if (mode != MAPMODELINES) break;
            // The corners are taken from a copy, so the blended position never reaches the
            // simulation's sprite.
            Sprite at = sp;
            at.worldx = X, at.worldy = Y;
            int32_t xs[4], ys[4];
            flatspritecorners(at, xs, ys);
            for (int k = 0; k < 4; k++) worldline(xs[k], ys[k], xs[(k + 1) & 3], ys[(k + 1) & 3], colour);
            break;
        }
        case 0: {
            const int64_t psx = own ? view.cx : view.sx(X, Y), psy = own ? view.cy : view.sy(X, Y);
            if (mode == MAPMODELINES) {
                const int64_t c = sinetable[(heading + 512) & 2047] >> 7, s = sinetable[heading] >> 7;
                // The heading as a screen vector before the aspect correction: t across, g down.
                // Its perpendicular is (-g, t), which gives the two barbs their starting points.
                int64_t t = (c * view.h - s * view.o) >> 16, g = (s * view.h + c * view.o) >> 16;
                // The player's own arrow points straight up: at zoom 1024, g is -32768, or 8
                // pixels before the aspect correction.
                if (own) t = 0, g = -32 * int64_t(zoom);
                const int64_t k = (t * pixelaspect) >> 16, ii = (g * pixelaspect) >> 16;
                line(psx - t, psy - ii, psx + t, psy + ii, colour);
                line(psx - g, psy + k, psx + t, psy + ii, colour);
                line(psx + g, psy - k, psx + t, psy + ii, colour);
            } else if (zoom > 96 && sp.sector >= 0 && sp.sector < SECTORLIMIT && seen(visitedsectors, sp.sector)) {
                const int32_t scale = held(int64_t(zoom) * sp.stretchy * pixelaspect / 65536);
                const int16_t turn = int16_t(own ? 0 : (heading - angle) & 2047);
                // Times 16 turns 4096ths of a pixel into 65536ths.
                drawscreenpicture(held(psx * 16), held(psy * 16), scale, turn, sp.tile, sp.dark, sp.remap,
                                  uint8_t((sp.flags & 2) ? PICTRANSLUCENT : 0), viewleft, viewtop, viewright, viewbottom);
            }
            break;
        }
        default: break;
    }
}

void drawsprites(int mode, int32_t zoom, int32_t angle) {
    const int p = viewplayer >= 0 && viewplayer < MAXPLAYERS ? viewplayer : 0;
    for (int s = 0; s < sectorcount; s++) {
        int guard = 0;
        // The guard ends the walk if a damaged list loops back on itself.
        for (int i = firstinsector[s]; i >= 0 && i < SPRITELIMIT && guard++ < SPRITELIMIT; i = nextinsector[i]) {
            if (!seen(seensprites, i) || (sprites[i].flags & HIDDENFLAG)) continue;
            drawsprite(i, p, mode, zoom, angle, FULLBLEND);
        }
    }
}

void drawsolidwalls() {
    for (int s = 0; s < sectorcount; s++) {
        const Sector &sec = sectors[s];
        for (int w = sec.firstwall; w < sec.firstwall + sec.nwalls && w < wallcount; w++) {
            if (w < 0) continue;
            const Wall &wall = walls[w];
            if (wall.otherwall >= 0 || !seen(seenwalls, w) || wall.loopnext < 0 || wall.loopnext >= wallcount) continue;
            const int16_t t = wall.tile >= 0 && wall.tile < TILELIMIT ? wall.tile : 0;
            // A wall whose tile has no size gets no line.
            if (tilewidth[t] <= 0 || tileheight[t] <= 0) continue;
            const Wall &next = walls[wall.loopnext];
            worldline(wall.startx, wall.starty, next.startx, next.starty, WALLCOLOUR);
        }
    }
}

}  // namespace

void drawlinemap(int32_t x, int32_t y, int32_t zoom, int32_t angle) {
    const int p = viewplayer >= 0 && viewplayer < MAXPLAYERS ? viewplayer : 0;
    const int mode = plrmapmode[p];
    view.x = x, view.y = y;
    // The mask wraps negative angles into the table: angle 512 reads entries 1536 and 1024.
    view.h = int64_t(zoom) * sinetable[(-angle) & 2047];
    view.o = int64_t(zoom) * sinetable[(-angle - 512) & 2047];
    view.l = (view.h * pixelaspect) >> 16, view.m = (view.o * pixelaspect) >> 16;
    // Half the screen in 4096ths of a pixel: a width of 320 gives 655360, which is 160 pixels.
    view.cx = int64_t(screenwidth) * 2048, view.cy = int64_t(screenheight) * 2048;
    drawsteps(mode);
    drawsprites(mode, zoom, angle);
    drawsolidwalls();
}
