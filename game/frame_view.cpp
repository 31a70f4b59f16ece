// One player's 3D view as the frame shows it: the reflection in the
// nearest water, the third-person camera, the mirror drawn last frame,
// the main view, all of it through the work tile when the view is rolled
// or at low resolution; then the pictures over the view.
#include <cstring>
#include "board.h"
#include "cache.h"
#include "controls.h"
#include "fixed.h"
#include "frame.h"
#include "game.h"
#include "geometry.h"
#include "masked.h"
#include "platform.h"
#include "player.h"
#include "redirect.h"
#include "render.h"
#include "screenpicture.h"
#include "tables.h"
#include "tiles.h"
#include "weapons.h"
#include "world.h"

namespace {

constexpr int16_t WATERTILE = 166, MIRRORTILE = 4000, WEAPONTILE = 102, LOADINGTILE = 49;
constexpr int16_t TITLETILE = 75, DEATHTILE = 74;
constexpr int16_t HIDDENFLAG = int16_t(0x8000);
constexpr int16_t SPRITEBLOCKS = 1, SPRITEHITSCAN = 256, SPRITEFLIPX = 4, SPRITEKIND = 0x30;

int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

// The player's own sprite is left out of a first-person view.
class HiddenSelf {
    int sprite;
public:
    explicit HiddenSelf(int p) : sprite(cameradistance < 0 ? playersprite(p) : -1) {
        if (sprite >= 0) sprites[sprite].flags = int16_t(sprites[sprite].flags | HIDDENFLAG);
    }
    ~HiddenSelf() {
        if (sprite >= 0) sprites[sprite].flags = int16_t(sprites[sprite].flags & ~HIDDENFLAG);
    }
};

int32_t held32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v); }

int32_t distanceshade(int64_t rows) { return int32_t(abs64(rows) >> 2 > 31 ? 31 : abs64(rows) >> 2); }

const uint8_t *shaderow(int32_t level) {
    const uint8_t *table = shadetable(0);
    if (!table) return nullptr;
    if (level > shadecount - 1) level = shadecount - 1;
    if (level < 0) level = 0;
    return table + 256 * level;
}

// The reflected view is drawn upside down from below the water plane; the
// rows are exchanged so it stands the right way, wobbling and darker the
// further from the horizon.
void exchangerows(int32_t pitch) {
    beginframe();
    if (drawbase) {
        static uint8_t upper[MAXSCREENCOLUMNS];
        const int32_t w = viewwidth;
        const int64_t h = muldiv(pitch - 100, viewwidth - 1, 320) + ((viewtop + viewbottom) >> 1);
        for (int32_t j = viewtop, k = viewbottom; j < k; j++, k--) {
            uint8_t *top = drawbase + rowoffset[j] + viewleft, *bottom = drawbase + rowoffset[k] + viewleft;
            const int32_t shift = (sinetable[((k + engineclock) * 64) & 2047] + sinetable[((k - engineclock) * 128) & 2047]) >> 14;
            const uint8_t *st = shaderow(distanceshade(j - h)), *sb = shaderow(distanceshade(k - h));
            std::memcpy(upper, top, size_t(w));
            for (int32_t x = 0; x < w; x++) {
                // The ripple's shift never reaches outside the window.
                int32_t from = x - shift;
                from = from < 0 ? 0 : from >= w ? w - 1 : from;
                top[x] = st ? st[bottom[from]] : bottom[from];
            }
            for (int32_t x = 0; x < w; x++) bottom[x] = sb ? sb[upper[x]] : upper[x];
        }
    }
    endframe();
}

void waterreflection(int p, const Eye &eye, int32_t b) {
    if (!tilewasdrawn(WATERTILE)) return;
    cleartiledrawn(WATERTILE);
    // Water drawn without a water sector listed (a board that uses the tile
    // elsewhere) has no plane to reflect in.
    int w = -1;
    int64_t best = INT64_MAX;
    for (int i = 0; i < watercount && i < WATERLIMIT; i++) {
        const int s = watersectors[i];
        if (s < 0 || s >= sectorcount) continue;
        const int fw = sectors[s].firstwall;
        if (fw < 0 || fw >= wallcount) continue;
        const int64_t d = abs64(int64_t(walls[fw].startx) - eye.x) + abs64(int64_t(walls[fw].starty) - eye.y);
        if (d < best) best = d, w = s;
    }
    if (w < 0) return;
    {
        HiddenSelf hide(p);
        drawview(eye.x, eye.y, held32(2 * int64_t(sectors[w].floorheight) - eye.z), eye.angle, 201 - eye.pitch, w);
    }
    adjustviewsprites(eye.x, eye.y, b);
    drawmaskedpass();
    exchangerows(eye.pitch);
}

// The highest-numbered mirror drawn last frame is reflected in this one.
void mirrorreflection(const Eye &eye, int32_t b) {
    for (int n = MIRRORLIMIT - 1; n >= 0; n--) {
        if (!tilewasdrawn(MIRRORTILE + n)) continue;
        cleartiledrawn(MIRRORTILE + n);
        if (n >= mirrorcount) return;
        int32_t rx = eye.x, ry = eye.y;
        int16_t ra = int16_t(eye.angle);
        mirrorview(eye.x, eye.y, eye.z, eye.angle, eye.pitch, mirrorwalls[n], mirrorsectors[n], &rx, &ry, &ra);
        if (!mirrorpass) return;  // a wall of no length reflects nothing
        drawview(rx, ry, eye.z, ra, eye.pitch, mirrorsectors[n] + SECTORLIMIT);
        for (int32_t i = 0; i < viewspritecount; i++)
            if ((viewsprites[i].flags & SPRITEKIND) == 0) viewsprites[i].flags = int16_t(viewsprites[i].flags ^ SPRITEFLIPX);
        adjustviewsprites(rx, ry, b);
        drawmaskedpass();
        flipmirror();
        return;
    }
}

// The work tile's size for the current roll: a whole view when upright or
// upside down, a square that holds every turn otherwise; halved at low
// resolution. Width and height as the tile stores them (transposed).
bool redirectview() {
    if (tiltangle == 0 && !lowresview) return false;
    const int32_t shift = lowresview ? 1 : 0;
    const bool upright = (tiltangle & 1023) == 0;
    const int32_t across = WORKTILESIZE >> shift, down = (upright ? 200 : WORKTILESIZE) >> shift;
    rendertotile(WORKTILE, down, across);
    if (!renderingtotile()) return false;
    // A quarter turn shows only the middle 200 of the square's columns.
    if ((tiltangle & 1023) == 512) {
        const int32_t edge = 60 >> shift, last = (260 >> shift);
        for (int32_t x = 0; x < across; x++)
            if (x < edge || x >= last) windowtop[x] = 1, windowbottom[x] = 0;
    }
    return true;
}

void showworktile() {
    renderback();
    const int32_t scale = lowresview ? 131072 : 65536;
    drawscreenpicture(160 << 16, 100 << 16, scale, int16_t((tiltangle + 512) & 2047), WORKTILE, 0, 0,
                      PICOPAQUE | PICFLIPY | PICVIRTUAL, viewleft, viewtop, viewright, viewbottom);
}

void virtualpicture(int32_t x, int32_t y, int32_t scale, int32_t angle, int16_t tile, int32_t shade, uint8_t flags) {
    drawscreenpicture(x << 16, y << 16, scale, int16_t(angle & 2047), tile, int8_t(shade < -128 ? -128 : shade > 127 ? 127 : shade),
                      0, flags, viewleft, viewtop, viewright, viewbottom);
}

}  // namespace

void placecamera(int p, Eye &eye) {
    if (cameradistance < 0) return;
    eye.angle = (eye.angle + cameraangle) & 2047;
    const int32_t vx = sinetable[(eye.angle - 512) & 2047] >> 4, vy = sinetable[(eye.angle + 1024) & 2047] >> 4;
    const int32_t vz = held32(int64_t(eye.pitch - 100) * 128);
    int16_t hs = -1, hw = -1, ht = -1;
    int32_t hx = eye.x, hy = eye.y, hz = eye.z;
    // The player's own sprite neither stops nor takes the camera's ray.
    const int self = playersprite(p);
    const int16_t kept = self >= 0 ? sprites[self].flags : 0;
    if (self >= 0) sprites[self].flags = int16_t(kept & ~(SPRITEBLOCKS | SPRITEHITSCAN));
    traceray(eye.x, eye.y, eye.z, eye.sector, vx, vy, vz, &hs, &hw, &ht, &hx, &hy, &hz, RAYMASK);
    if (self >= 0) sprites[self].flags = kept;
    const int64_t full = abs64(int64_t(vx)) + abs64(int64_t(vy));
    int64_t reach = abs64(int64_t(hx) - eye.x) + abs64(int64_t(hy) - eye.y);
    if (hs >= 0 && full > 0 && reach < full) {
        eye.sector = hs;
        // Short of what was struck, so the eye does not sit in it.
        if (ht >= 0) reach -= full >> 5;
        else if (hw >= 0 && walls[hw].loopnext >= 0) {
            const Wall &a = walls[hw], &c = walls[a.loopnext];
            const int64_t wx = abs64(int64_t(c.startx) - a.startx), wy = abs64(int64_t(c.starty) - a.starty);
            reach -= (wx > wy ? abs64(int64_t(vy)) : abs64(int64_t(vx))) >> 5;
        }
        if (reach < 0) reach = 0;
        const int32_t fraction = int32_t((reach << 16) / full);
        if (fraction < cameradistance) cameradistance = fraction;
    }
    eye.x = held32(int64_t(eye.x) + fixmul16(vx, cameradistance));
    eye.y = held32(int64_t(eye.y) + fixmul16(vy, cameradistance));
    eye.z = held32(int64_t(eye.z) + fixmul16(vz, cameradistance));
    // The sector holding the eye, its own first, then its neighbours, then any.
    auto holds = [&](int s) {
        if (s < 0 || s >= sectorcount || pointinsector(eye.x, eye.y, s) != 1) return false;
        int32_t c, f;
        heightsat(s, eye.x, eye.y, &c, &f);
        return eye.z >= c && eye.z <= f;
    };
    if (holds(eye.sector)) return;
    if (eye.sector >= 0 && eye.sector < sectorcount) {
        const Sector &s = sectors[eye.sector];
        for (int i = 0; i < s.nwalls; i++) {
            const int w = s.firstwall + i;
            if (w >= 0 && w < wallcount && holds(walls[w].othersector)) {
                eye.sector = walls[w].othersector;
                return;
            }
        }
    }
    for (int s = 0; s < sectorcount; s++)
        if (holds(s)) {
            eye.sector = int16_t(s);
            return;
        }
    eye.sector = -1;
}

void drawplayerview(int p, const Eye &start, int32_t b, bool reflections) {
    Eye eye = start;
    const bool redirected = reflections && redirectview();
    if (reflections) {
        waterreflection(p, eye, b);
        placecamera(p, eye);
        mirrorreflection(eye, b);
    }
    {
        HiddenSelf hide(p);
        drawview(eye.x, eye.y, eye.z, eye.angle, eye.pitch, eye.sector);
    }
    adjustviewsprites(eye.x, eye.y, b);
    drawmaskedpass();
    if (redirected) showworktile();

    if (p < 0 || p >= MAXPLAYERS) return;
    if ((plrbombs[p] > 0 || plrmissiles[p] > 0 || plrgrabbers[p] > 0) && cameradistance < 0) {
        const int s = plrsector[p];
        virtualpicture(160, 184, 65536, 0, WEAPONTILE, s >= 0 && s < sectorcount ? sectors[s].floordark : 0, PICVIRTUAL);
    }
    if (cacheloads > 0) {
        virtualpicture(304, 16, 32768, 0, LOADINGTILE, 0, PICVIRTUAL | PICOPAQUE);
        cacheloads = 0;
    }
    if (gameclock >= 0 && gameclock < 384) {
        if (gameclock < 128)
            virtualpicture(160, 100, gameclock * 512, gameclock * 16, TITLETILE, (128 - gameclock) >> 2, PICVIRTUAL | PICTRANSLUCENT);
        else if (gameclock < 256)
            virtualpicture(160, 100, 65536, 0, TITLETILE, 0, PICVIRTUAL);
        else
            virtualpicture(160, 100, (384 - gameclock) * 512, gameclock * 16, TITLETILE, (gameclock - 256) >> 2,
                           PICVIRTUAL | PICTRANSLUCENT);
    }
    if (plrhealth[p] < 1) {
        const int64_t h = -int64_t(plrhealth[p]);
        virtualpicture(160, 100, held32(h * 2048), int32_t((h * 32) & 2047), DEATHTILE, 0, PICVIRTUAL);
    }
}
