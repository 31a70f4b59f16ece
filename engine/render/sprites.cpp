// One sprite of the masked pass: its tile, shade and blend order, then the
// face-on and wall-aligned kinds turned into masked-wall columns, hidden by
// the nearer walls' occluder records. Floor sprites and voxel models have
// their own files.
#include <cstring>

#include "fixed.h"
#include "inner.h"
#include "masked.h"
#include "surface.h"
#include "tables.h"
#include "tiles.h"

namespace {

__extension__ typedef __int128 int128;

constexpr int32_t PICTUREUNIT = 4;  // z units per texel row and unit of stretchy

bool validsector(int s) { return s >= 0 && s < sectorcount; }

// (a * b) >> n at full width: the picture's sizes in 1/256 pixel reach past
// 32 bits for wide stretched sprites close to the eye.
inline int64_t wide(int64_t a, int64_t b, int n) { return int64_t((int128(a) * b) >> n); }

inline int64_t hold(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

typedef int16_t Rows8 __attribute__((vector_size(16)));
typedef uint16_t Words8 __attribute__((vector_size(16)));

// masktop and maskbottom over x1 .. x2: the view window's rows, narrowed to
// top .. bottom. Eight columns at a time: a voxel model sets up the whole
// view width, and a face-on sprite all of its columns.
void windowmasks(int32_t x1, int32_t x2, int16_t top, int16_t bottom) {
    const int16_t *wt = windowtop + viewleft, *wb = windowbottom + viewleft;
    const uint16_t origin = uint16_t(viewtop);
    const Rows8 tops = Rows8{} + top, bottoms = Rows8{} + bottom;
    int32_t x = x1;
    for (; x + 7 <= x2; x += 8) {
        Words8 t, b;
        std::memcpy(&t, wt + x, sizeof t);
        std::memcpy(&b, wb + x, sizeof b);
        const Rows8 rt = Rows8(t - origin), rb = Rows8(b - origin);
        const Rows8 mt = rt > tops ? rt : tops, mb = rb < bottoms ? rb : bottoms;
        std::memcpy(masktop + x, &mt, sizeof mt);
        std::memcpy(maskbottom + x, &mb, sizeof mb);
    }
    for (; x <= x2; x++) {
        const int16_t t = int16_t(wt[x] - viewtop), b = int16_t(wb[x] - viewtop);
        masktop[x] = t > top ? t : top;
        maskbottom[x] = b < bottom ? b : bottom;
    }
}

bool anyrows(int32_t x1, int32_t x2) {
    for (int32_t x = x2; x >= x1; x--)
        if (masktop[x] < maskbottom[x]) return true;
    return false;
}

bool validoccluder(int r) { return occluderwall[r] >= 0 && occluderwall[r] < MAXSCANWALLS; }

typedef int32_t Words4 __attribute__((vector_size(16)));
typedef uint32_t Steps4 __attribute__((vector_size(16)));

// colu over x1 .. x2 for a face-on picture: texture column (u0 + (x - x1)
// d) >> 16, held inside its width W. The positions run in a straight line,
// so when both ends fit 32 bits all of them do, and four columns are
// worked out at a time.
void facecolumns(int32_t x1, int32_t x2, int64_t u0, int64_t d, int32_t W) {
    auto narrow = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
    int32_t x = x1;
    if (narrow(u0) && narrow(d) && narrow(u0 + int64_t(x2 - x1) * d)) {
        const uint32_t a = uint32_t(u0), b = uint32_t(d);
        Steps4 u = {a, a + b, a + 2 * b, a + 3 * b};
        const Steps4 step = Steps4{} + 4 * b;
        const Words4 zero = {}, widest = Words4{} + (W - 1);
        for (; x + 3 <= x2; x += 4, u += step) {
            Words4 c = Words4(u) >> 16;
            c = c < zero ? zero : c;
            c = c > widest ? widest : c;
            std::memcpy(colu + x, &c, sizeof c);
        }
    }
    // The rest, and every column of a picture too wide for 32 bits, wrapping
    // as the product would.
    uint64_t u = uint64_t(u0) + uint64_t(x - x1) * uint64_t(d);
    for (; x <= x2; x++, u += uint64_t(d)) colu[x] = int32_t(hold(int64_t(u) >> 16, 0, W - 1));
}

// The texture's vertical state for a picture whose top is at zt and bottom
// at zb: texel rows of 4 stretchy z units, upside down when flipped.
void picturesurface(const Sprite &p, int32_t tile, int64_t zt, int64_t zb) {
    surfflags = 0;
    surftile = int16_t(tile);
    surfpanx = surfpany = 0;
    surfmurk = validsector(p.sector) ? sectormurk(sectors[p.sector], murkwall) : murkwall;
    wallshift = columnrowshift(tile);
    const int32_t k = 32 - wallshift;
    const int32_t scale = k <= 22 ? (int32_t(1) << (22 - k)) / p.stretchy : 0;
    if (p.flags & SPRITEYFLIP) {
        wallvscale = wneg(scale);
        wallvorigin = int32_t(uint32_t(wmul(clamp32(zb - eyez), scale)) << 8);
    } else {
        wallvscale = scale;
        wallvorigin = int32_t(uint32_t(wmul(clamp32(int64_t(eyez) - zt), scale)) << 8);
    }
}

void drawcolumns(const Sprite &p, int32_t x1, int32_t x2) {
    if (p.flags & SPRITETRANSLUCENT) drawblendwallcolumns(x1, x2);
    else drawmaskedwallcolumns(x1, x2, masktop, maskbottom, coldepth, colu);
}

// The picture's bottom edge in z: standing on worldz, or centred on it.
int64_t picturebottom(const Sprite &p, int32_t yoff, int32_t h) {
    int64_t zb = int64_t(p.worldz) - int64_t(yoff) * p.stretchy * PICTUREUNIT;
    if (p.flags & SPRITECENTRED) {
        zb += int64_t(h) * p.stretchy * 2;
        if (h & 1) zb += p.stretchy * 2;
    }
    return zb;
}

bool drawfaceon(const Sprite &p, int32_t tile, int32_t h, int32_t sx, int32_t xoff, int32_t yoff) {
    if (h <= 1024) return false;
    const int32_t W = tilewidth[tile], H = tileheight[tile];
    const int64_t s = fixdiv19(rowscale, h);
    const int64_t xs = fixmul16(int32_t(p.stretchx) << 16, pixelaspectrecip);
    // Sizes in 1/256 pixel, held where a sprite at the near limit would still
    // cover the screen many times over.
    const int64_t limit = int64_t(1) << 44;
    const int64_t wd = hold(wide(s, xs * W, 30), 0, limit);
    const int64_t ht = hold(wide(s, int64_t(p.stretchy) * H, 14), 0, limit);
    if ((W >> 11) >= wd || H >= (ht >> 1)) return false;
    int64_t gx = int64_t(sx) - (wd >> 1);
    if (W & 1) gx += wide(s, xs, 31);
    const int64_t o = wide(s, xs * xoff, 30);
    gx += (p.flags & SPRITEXFLIP) ? o : -o;
    int64_t ty = wide(int64_t(p.worldz) - eyez, s, 16) - wide(s, int64_t(p.stretchy) * yoff, 14) +
                 int64_t(horizonrow) * 256 - ht;
    if (p.flags & SPRITECENTRED) {
        ty += ht >> 1;
        if (H & 1) ty += wide(s, p.stretchy, 15);
    }
    if ((ty | 255) >= ((ty + ht - 1) | 255)) return false;
    const int32_t x1 = int32_t(hold((gx >> 8) + 1, 0, viewwidth));
    const int32_t x2 = int32_t(hold((gx + wd - 1) >> 8, -1, viewwidth - 1));
    if (x1 > x2) return false;

    int64_t top = 0, bottom = INT64_MAX;
    if (validsector(p.sector)) {
        const Sector &sec = sectors[p.sector];
        if (!(sec.ceilflags & 3)) top = wide(s, int64_t(sec.ceilheight) - eyez, 24) + horizonrow - 1;
        if (!(sec.floorflags & 3)) bottom = wide(s, int64_t(sec.floorheight) - eyez, 24) + horizonrow + 1;
    }
    top = hold(top > (ty >> 8) ? top : (ty >> 8), -32768, 32767);
    bottom = hold(bottom < ((ty + ht - 1) >> 8) ? bottom : ((ty + ht - 1) >> 8), -32768, 32767);
    if (top >= bottom) return false;

    int64_t d = (int64_t(W) << 24) / wd;
    int64_t u0 = ((int64_t(x1) * 256 - gx) * d) >> 8;
    if (p.flags & SPRITEXFLIP) {
        d = -d;
        u0 = ((int64_t(x1) * 256 - (gx + wd - 1)) * d) >> 8;
    }
    facecolumns(x1, x2, u0, d, W);
    windowmasks(x1, x2, int16_t(top), int16_t(bottom));
    if (!spriteoccluders(p, h, x1, x2, true)) return false;
    const int64_t zb = picturebottom(p, yoff, H);
    picturesurface(p, tile, zb - int64_t(H) * p.stretchy * PICTUREUNIT, zb);
    drawpicturecolumns(x1, x2, fixmul19(h, rowscalerecip), p.flags & SPRITETRANSLUCENT);
    return true;
}

// World end points of a wall-aligned sprite, left to right as seen from
// its front.
struct Segment {
    int32_t x1, y1, x2, y2;
};

int64_t sideof(const Wall &w, const Wall &w2, int64_t px, int64_t py) {
    const int64_t dx = int64_t(w2.startx) - w.startx, dy = int64_t(w2.starty) - w.starty;
    return dx * (py - w.starty) - dy * (px - w.startx);
}

// Cuts the wall sprite by each nearer wall on the side where that wall is
// in front of it; false when one record hides all of it.
bool occludewallsprite(const Sprite &p, const ViewWall &e, const Segment &g) {
    const int32_t smin = e.leftdepth < e.rightdepth ? e.leftdepth : e.rightdepth;
    const int32_t smax = e.leftdepth < e.rightdepth ? e.rightdepth : e.leftdepth;
    for (int r = occludercount - 1; r >= 0; r--) {
        if (!validoccluder(r)) continue;
        const ViewWall &o = scanwalls[occluderwall[r]];
        if (o.leftcol > e.rightcol || o.rightcol < e.leftcol) continue;
        const int32_t wmin = o.leftdepth < o.rightdepth ? o.leftdepth : o.rightdepth;
        const int32_t wmax = o.leftdepth < o.rightdepth ? o.rightdepth : o.leftdepth;
        if (wmin >= smax) continue;
        int32_t a = o.leftcol > e.leftcol ? o.leftcol : e.leftcol;
        int32_t b = o.rightcol < e.rightcol ? o.rightcol : e.rightcol;
        bool clip = wmax < smin;
        if (!clip && o.wall >= 0 && o.wall < wallcount) {
            const Wall &w = walls[o.wall];
            const Wall &w2 = walls[w.loopnext >= 0 && w.loopnext < wallcount ? w.loopnext : o.wall];
            const int64_t s1 = sideof(w, w2, g.x1, g.y1), s2 = sideof(w, w2, g.x2, g.y2);
            const int64_t gdx = int64_t(g.x2) - g.x1, gdy = int64_t(g.y2) - g.y1;
            const int64_t u1 = gdx * (int64_t(w.starty) - g.y1) - gdy * (int64_t(w.startx) - g.x1);
            const int64_t u2 = gdx * (int64_t(w2.starty) - g.y1) - gdy * (int64_t(w2.startx) - g.x1);
            if ((s1 >= 0 && s2 >= 0) || (s1 <= 0 && s2 <= 0)) {
                clip = s1 + s2 < 0;
            } else if ((u1 >= 0 && u2 >= 0) || (u1 <= 0 && u2 <= 0)) {
                clip = u1 + u2 > 0;
            } else if (sideof(w, w2, p.worldx, p.worldy) == 0) {
                clip = w.othersector == p.sector;
            } else {
                const int64_t dx = int64_t(w2.startx) - w.startx, dy = int64_t(w2.starty) - w.starty;
                const int32_t cx = clamp32(w.startx + int64_t(int128(dx) * u1 / (u1 - u2)));
                const int32_t cy = clamp32(w.starty + int64_t(int128(dy) * u1 / (u1 - u2)));
                const int32_t depth = fixmuladd14(wsub(cx, eyex), eyecos, wsub(cy, eyey), eyesin);
                if (depth >= 1) {
                    const int32_t lateral = fixmuladd14(wsub(cy, eyey), eyecos, wsub(eyex, cx), eyesin);
                    const int32_t k = muldiv(lateral, viewhalfwidth, depth) + viewhalfwidth + (lateral >= 0 ? 1 : 0);
                    if (u1 < 0) a = a > k ? a : k;
                    else b = b < k ? b : k;
                    clip = true;
                }
            }
        }
        if (clip && a <= b && !applyoccluder(r, a, b, e.leftcol, e.rightcol)) return false;
    }
    return true;
}

// Texture columns of the wall sprite: exact every fourth column, the three
// between interpolated; up to three entries past the last are written.
void wallspritecolumns(const ViewWall &e, int32_t W, bool reverse) {
    const int64_t lat1 = e.lateral1, dep1 = e.depth1, lat2 = e.lateral2;
    const int64_t dd = int64_t(e.depth2) - dep1;
    const int64_t vw = viewwidth;
    auto exact = [&](int32_t x, int64_t previous) {
        const int64_t xr = int64_t(x) - viewhalfwidth;
        const int64_t n = (W * (((lat1 * vw) >> 10) - ((xr * dep1) >> 9))) >> 3;
        const int64_t q = (((lat1 - lat2) * vw) >> 11) + ((xr * (dd >> 8)) >> 2);
        if (q == 0) return previous;
        // The scaled numerator nearly always fits 64 bits, and the 64-bit
        // division gives the same quotient at a fraction of the 128-bit one.
        const int64_t fits = int64_t(1) << 52;
        const int64_t k = n > -fits && n < fits ? n * 1024 / q : int64_t(int128(n) * 1024 / q);
        return hold(k, INT32_MIN / 2, INT32_MAX / 2);
    };
    int64_t k = exact(e.leftcol, 0);
    colu[e.leftcol] = int32_t(k >> 8);
    for (int32_t x = e.leftcol + 4; x <= e.rightcol + 3; x += 4) {
        const int64_t m = exact(x, k), mid = (k + m) >> 1;
        colu[x - 3] = int32_t((k + mid) >> 9);
        colu[x - 2] = int32_t((k + m) >> 9);
        colu[x - 1] = int32_t((m + mid) >> 9);
        colu[x] = int32_t(m >> 8);
        k = m;
    }
    // Interpolation may stray just outside the picture anywhere, not only at
    // the ends: every entry is held inside it.
    for (int32_t x = e.leftcol; x <= e.rightcol; x++) colu[x] = int32_t(hold(colu[x], 0, W - 1));
    if (reverse)
        for (int32_t x = e.leftcol; x <= e.rightcol; x++) colu[x] = W - 1 - colu[x];
}

bool drawwallsprite(const Sprite &p, int32_t tile, int32_t xoff, int32_t yoff) {
    const int32_t W = tilewidth[tile], H = tileheight[tile];
    const int32_t xo = (p.flags & SPRITEXFLIP) ? -xoff : xoff;
    const int32_t a = p.stretchx * sinetable[p.heading & 2047];
    const int32_t b = p.stretchx * sinetable[(p.heading + 1536) & 2047];
    Segment g;
    g.x1 = wsub(p.worldx, fixmul16(a, xo + W / 2));
    g.y1 = wsub(p.worldy, fixmul16(b, xo + W / 2));
    g.x2 = wadd(g.x1, fixmul16(a, W));
    g.y2 = wadd(g.y1, fixmul16(b, W));
    ViewWall &e = scanwalls[PSEUDOWALL];
    viewtransform(g.x1, g.y1, e.lateral1, e.depth1);
    viewtransform(g.x2, g.y2, e.lateral2, e.depth2);
    if (e.depth1 < 1 && e.depth2 < 1) return false;
    bool swapped = false;
    if (fixmuladd32(e.lateral1, e.depth2, wneg(e.lateral2), e.depth1) >= 0) {
        if (p.flags & SPRITEONESIDED) return false;
        swapvalues(&g.x1, &g.x2);
        swapvalues(&g.y1, &g.y2);
        swapvalues(&e.lateral1, &e.lateral2);
        swapvalues(&e.depth1, &e.depth2);
        swapped = true;
    }
    e.wall = -1;
    e.sector = p.sector;
    e.next = -1;
    if (!clipviewwall(e)) return false;
    wallspritecolumns(e, W, swapped != bool(p.flags & SPRITEXFLIP));

    int32_t depth = fixdiv19(rowscale, e.leftdepth);
    const int32_t step = (fixdiv19(rowscale, e.rightdepth) - depth) / (e.rightcol - e.leftcol + 1);
    for (int32_t x = e.leftcol; x <= e.rightcol; x++, depth += step)
        coldepth[x] = int32_t(uint32_t(fastrecip(depth)) << 2);

    int64_t zb = picturebottom(p, (p.flags & SPRITEYFLIP) ? -yoff : yoff, H);
    int64_t zt = zb - int64_t(H) * p.stretchy * PICTUREUNIT;
    picturesurface(p, tile, zt, zb);
    if (validsector(p.sector)) {
        const Sector &sec = sectors[p.sector];
        if (!(sec.ceilflags & 1) && zt < sec.ceilheight) zt = sec.ceilheight;
        if (!(sec.floorflags & 1) && zb > sec.floorheight) zb = sec.floorheight;
    }
    flatwallline(masktop, PSEUDOWALL, clamp32(zt - eyez));
    flatwallline(maskbottom, PSEUDOWALL, clamp32(zb - eyez));
    if (!occludewallsprite(p, e, g)) return false;
    drawcolumns(p, e.leftcol, e.rightcol);
    return true;
}

// The vertical offset of a voxel sprite's picture comes from the tile of
// the world sprite it was copied from; a copy without a valid one uses
// its own tile number.
int32_t voxelpictureoffset(const Sprite &p) {
    int32_t tile = p.parent >= 0 && p.parent < SPRITELIMIT ? sprites[p.parent].tile : p.tile;
    if (tile < 0 || tile >= TILELIMIT) return p.shifty;
    return int8_t(tileanim[tile] >> 16) + p.shifty;
}

bool drawvoxelkind(Sprite &p, int32_t h) {
    const int32_t model = p.tile & 255;
    windowmasks(0, viewwidth - 1, INT16_MIN, INT16_MAX);
    if (!spriteoccluders(p, h, 0, viewwidth - 1, false)) return false;
    int64_t z = p.worldz;
    const uint8_t *level0 = voxeldata[model][0];
    if (!(p.flags & SPRITECENTRED) && level0 && voxelbytes[model][0] >= 24) {
        int32_t pivotz;
        std::memcpy(&pivotz, level0 + 20, 4);
        z -= fixmul6(pivotz, p.stretchy);
    }
    z -= int64_t(voxelpictureoffset(p)) * p.stretchy * PICTUREUNIT;
    p.worldz = clamp32(z);
    surfmurk = validsector(p.sector) ? sectormurk(sectors[p.sector], murkwall) : murkwall;
    drawvoxelsprite(p.worldx, p.worldy, p.worldz, p.heading + 1536, p.stretchx, p.stretchy, model, p.dark,
                    p.remap, masktop, maskbottom);
    return true;
}

} // namespace

bool applyoccluder(int r, int32_t a, int32_t b, int32_t x1, int32_t x2) {
    const ViewWall &o = scanwalls[occluderwall[r]];
    const int16_t *saved = occluderrows + occluderstart[r] - o.leftcol;
    switch (occludertype[r]) {
    case 1:
        for (int32_t x = a; x <= b; x++)
            if (saved[x] > masktop[x]) masktop[x] = saved[x];
        return true;
    case 2:
        for (int32_t x = a; x <= b; x++)
            if (saved[x] < maskbottom[x]) maskbottom[x] = saved[x];
        return true;
    default:
        if (a == x1 && b == x2) return false;
        for (int32_t x = a; x <= b; x++) maskbottom[x] = 0;
        return true;
    }
}

bool spriteoccluders(const Sprite &p, int32_t h, int32_t x1, int32_t x2, bool usedone) {
    int done = 0;
    for (int r = occludercount - 1; r >= 0; r--) {
        if (!validoccluder(r)) continue;
        const int type = occludertype[r];
        const int bit = type == 1 ? 1 : type == 2 ? 2 : 0;
        if (usedone && (done & bit)) continue;
        const ViewWall &o = scanwalls[occluderwall[r]];
        if (o.leftcol > x2 || o.rightcol < x1) continue;
        if (h <= o.leftdepth && h <= o.rightdepth) continue;
        const bool beyondboth = h > o.leftdepth && h > o.rightdepth;
        if (!beyondboth && spriteinfront(p, o.wall)) continue;
        const int32_t a = o.leftcol > x1 ? o.leftcol : x1, b = o.rightcol < x2 ? o.rightcol : x2;
        if (!applyoccluder(r, a, b, x1, x2)) return false;
        if (a == x1 && b == x2) done |= bit;
    }
    return anyrows(x1, x2);
}

void drawviewsprite(int i) {
    if (i < 0 || i >= MAXVIEWSPRITES || sortorder[i] < 0 || sortorder[i] >= MAXVIEWSPRITES) return;
    Sprite &p = viewsprites[sortorder[i]];
    const int32_t h = sortdepth[i], sx = sortscreenx[i];
    const int kind = p.flags & SPRITEKIND;
    int32_t tile = p.tile;
    if (kind != SPRITEVOXEL) {
        // The number is checked before it reaches any tile table.
        if (tile < 0 || tile >= TILELIMIT) return;
        tile += tileframeoffset(tile);
        if (tile < 0 || tile >= TILELIMIT) return;
        if (tilewidth[tile] <= 0 || tileheight[tile] <= 0 || p.parent < 0) return;
    }
    if (p.stretchx == 0 || p.stretchy == 0) return;
    curremapnum = p.remap;
    surfshade = p.dark;
    if (p.flags & SPRITETRANSLUCENT) {
        if (p.flags & SPRITESOURCEBLEND) blendsourcerow();
        else blenddestrow();
    }
    int32_t xoff = p.shiftx, yoff = p.shifty;
    if (kind != SPRITEVOXEL) {
        xoff += int8_t(tileanim[tile] >> 8);
        yoff += int8_t(tileanim[tile] >> 16);
    }
    bool drawn = false;
    switch (kind) {
    case SPRITEFACEON: drawn = sx != ANYSCREENX && drawfaceon(p, tile, h, sx, xoff, yoff); break;
    case SPRITEWALL: drawn = drawwallsprite(p, tile, xoff, yoff); break;
    case SPRITEFLOOR: drawn = drawfloorsprite(p, tile, h, xoff, yoff); break;
    default: drawn = drawvoxelkind(p, h); break;
    }
    if (drawn && markseen && p.parent >= 0 && p.parent < SPRITELIMIT)
        seensprites[p.parent >> 3] = uint8_t(seensprites[p.parent >> 3] | (1 << (p.parent & 7)));
}
