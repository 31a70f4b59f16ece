// The screen and the view: graphics mode on the renderer's side, the view
// window and projection tables, the frame the renderer draws into, clears,
// presenting, and the per-frame eye.
#include <cstring>
#include <vector>

#include "cache.h"
#include "console.h"
#include "fixed.h"
#include "game.h"
#include "inner.h"
#include "platform.h"
#include "render.h"
#include "surface.h"
#include "tables.h"
#include "tiles.h"

int32_t screenwidth, screenheight, screenstate;
int32_t framecount;
uint8_t framepresented;
int32_t *rowoffset;
uint8_t *drawbase;
int32_t drawpitch;

int32_t viewleft, viewtop, viewright, viewbottom;
int32_t viewleftscaled, viewtopscaled, viewrightscaled, viewbottomscaled;
int32_t viewwidth, viewheight, viewhalfwidth, viewwidthrecip;
int32_t viewspread = 65536, viewspreadrecip, pixelaspect = 65536, pixelaspectrecip;
int32_t rowscale, rowscalerecip;
int16_t windowtop[MAXSCREENCOLUMNS], windowbottom[MAXSCREENCOLUMNS];
intptr_t viewoffset;
uint8_t *viewbase;

int32_t *rowdepth, *rowdistance;
int32_t rowtablecentre;
int16_t columnangle[MAXSCREENCOLUMNS];
int32_t invdepth[INVDEPTHSIZE];
int32_t nearlimit, farlimit;

int32_t eyex, eyey, eyez;
int16_t eyeangle, eyesector;
int32_t horizonrow;
int32_t eyecos, eyesin, eyecosspread, eyesinspread;
int32_t murklevel = 512, skymurklevel = 512;
int32_t murkwall, murksprite, murkflat, murksky;
int32_t topedgeslope, bottomedgeslope;
int32_t curbrightness;

namespace {

std::vector<int32_t> rowoffsetstore;
std::vector<int32_t> rowtablestore;  // rowdepth then rowdistance
int32_t rowoffsetpitch = -1;

int32_t builtaspectrecip = -1, builtwidth = -1, builtspread = -1;

uint8_t *targetbase;
int32_t targetpitch;
int32_t lockdepth;

int32_t requestedwidth = -1, requestedheight = -1;
uint8_t requestedfullscreen;
int32_t lastcacheage;

void fillrowoffsets(int32_t pitch) {
    rowoffsetpitch = pitch;
    setrowpitch(pitch);
    for (int32_t y = 0; y <= screenheight; y++) rowoffsetstore[size_t(y)] = clamp32(int64_t(y) * pitch);
}

// Sizes everything that depends on the screen; the projection tables are
// rebuilt by the next view.
void sizescreen(int32_t width, int32_t height, int32_t pitch) {
    screenwidth = width;
    screenheight = height;
    rowoffsetstore.assign(size_t(height) + 1, 0);
    rowoffset = rowoffsetstore.data();
    rowtablestore.assign(size_t(height) * 8, 0);
    rowdepth = rowtablestore.data();
    rowdistance = rowtablestore.data() + size_t(height) * 4;
    rowtablecentre = 2 * height;
    builtaspectrecip = builtwidth = builtspread = -1;
    fillrowoffsets(pitch);
}

} // namespace

// Every program links the game, so the hook is a plain call: a weak
// reference would quietly drop the hook from a program that pulled in
// nothing else of the game's network module.
void rendertimerhook() { gametimerhook(); }

void beginframe() {
    if (lockdepth++ > 0) {
        if (!targetbase) lockframe();
        return;
    }
    if (targetbase) {
        drawbase = targetbase;
        drawpitch = targetpitch;
    } else {
        lockframe();
        drawbase = framebase;
        drawpitch = rowpitch;
    }
    if (screenheight > 0 && drawpitch != rowoffsetpitch) fillrowoffsets(drawpitch);
}

void endframe() {
    if (lockdepth <= 0) return;
    if (!targetbase) unlockframe();
    if (--lockdepth == 0) drawbase = nullptr;
}

void resetviewstate() {
    murklevel = skymurklevel = 512;
    viewspread = pixelaspect = 65536;
    framecount = 0;
    framepresented = 0;
}

int setgraphicsmode(uint8_t fullscreen, int32_t width, int32_t height) {
    fullscreen = fullscreen ? 1 : 0;
    if (screenstate == SCREENREADY && !targetbase && fullscreen == requestedfullscreen &&
        width == requestedwidth && height == requestedheight)
        return 0;
    int32_t w = width, h = height;
    // A refused mode changes nothing here: sizes are stored only once the
    // platform has the new mode.
    if (fitvideomode(&w, &h, fullscreen) != 0) return -1;
    if (w < 1 || h < 1 || w > MAXSCREENCOLUMNS || h > MAXSCREENROWS) return -1;
    if (switchvideomode(w, h, fullscreen) != 0) return -1;
    requestedwidth = width;
    requestedheight = height;
    requestedfullscreen = fullscreen;
    targetbase = nullptr;
    lockframe();
    int32_t pitch = rowpitch > 0 ? rowpitch : w;
    unlockframe();
    sizescreen(w, h, pitch);
    screenstate = SCREENREADY;
    setviewwindow(0, 0, w - 1, h - 1);
    clearscreen(0);
    setbrightnesslevel(curbrightness, basepalette);
    return 0;
}

int setrendertarget(uint8_t *base, int32_t width, int32_t height, int32_t pitch) {
    if (!base) {
        targetbase = nullptr;
        screenstate = 0;
        requestedwidth = requestedheight = -1;
        return 0;
    }
    if (width < 1 || height < 1 || width > MAXSCREENCOLUMNS || height > MAXSCREENROWS || pitch < width)
        return -1;
    if (lockdepth > 0) return -1;
    targetbase = base;
    targetpitch = pitch;
    sizescreen(width, height, pitch);
    screenstate = SCREENREADY;
    setviewwindow(0, 0, width - 1, height - 1);
    return 0;
}

namespace {

// What a nested target replaces: the outer frame and everything sized and
// set for it.
struct SavedTarget {
    uint8_t *base;
    int32_t pitch, width, height, state;
    int32_t left, top, right, bottom, spread, aspect;
    int16_t windowtop[MAXSCREENCOLUMNS], windowbottom[MAXSCREENCOLUMNS];
};
constexpr int TARGETDEPTH = 4;
SavedTarget savedtargets[TARGETDEPTH];
int targetdepth;

} // namespace

bool pushrendertarget(uint8_t *base, int32_t width, int32_t height, int32_t pitch) {
    if (!base || width < 1 || height < 1 || width > MAXSCREENCOLUMNS || height > MAXSCREENROWS || pitch < width)
        return false;
    // A held frame keeps its address until released: switching under it
    // would draw into the wrong one.
    if (lockdepth > 0 || targetdepth >= TARGETDEPTH || screenheight <= 0) return false;
    SavedTarget &s = savedtargets[targetdepth++];
    s.base = targetbase;
    s.pitch = targetbase ? targetpitch : rowoffsetpitch;
    s.width = screenwidth;
    s.height = screenheight;
    s.state = screenstate;
    s.left = viewleft, s.top = viewtop, s.right = viewright, s.bottom = viewbottom;
    s.spread = viewspread, s.aspect = pixelaspect;
    std::memcpy(s.windowtop, windowtop, sizeof windowtop);
    std::memcpy(s.windowbottom, windowbottom, sizeof windowbottom);
    targetbase = base;
    targetpitch = pitch;
    // Sized for the new target: its rows may outnumber the screen's.
    sizescreen(width, height, pitch);
    screenstate = SCREENREADY;
    setviewwindow(0, 0, width - 1, height - 1);
    return true;
}

bool poprendertarget() {
    if (targetdepth == 0 || lockdepth > 0) return false;
    const SavedTarget &s = savedtargets[--targetdepth];
    targetbase = s.base;
    targetpitch = s.base ? s.pitch : 0;
    sizescreen(s.width, s.height, s.pitch > 0 ? s.pitch : s.width);
    screenstate = s.state;
    setviewwindow(s.left, s.top, s.right, s.bottom);
    setviewaspect(s.spread, s.aspect);
    std::memcpy(windowtop, s.windowtop, sizeof windowtop);
    std::memcpy(windowbottom, s.windowbottom, sizeof windowbottom);
    return true;
}

void setviewwindow(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // The window always lies on the screen and holds at least one pixel,
    // whatever the caller asks for.
    const int32_t maxx = (screenwidth > 0 ? screenwidth : MAXSCREENCOLUMNS) - 1;
    const int32_t maxy = (screenheight > 0 ? screenheight : MAXSCREENROWS) - 1;
    auto clamp = [](int32_t v, int32_t hi) { return v < 0 ? 0 : v > hi ? hi : v; };
    left = clamp(left, maxx);
    right = clamp(right, maxx);
    top = clamp(top, maxy);
    bottom = clamp(bottom, maxy);
    if (right < left) right = left;
    if (bottom < top) bottom = top;
    viewleft = left;
    viewtop = top;
    viewright = right;
    viewbottom = bottom;
    viewleftscaled = left << 12;
    viewtopscaled = top << 12;
    viewrightscaled = (right + 1) << 12;
    viewbottomscaled = (bottom + 1) << 12;
    viewwidth = right - left + 1;
    viewheight = bottom - top + 1;
    viewhalfwidth = viewwidth / 2;
    viewwidthrecip = fixdiv32(1, viewwidth);
    int32_t aspect = 65536;
    if (screenwidth > 0 && screenheight > 0)
        aspect = fixeddetail::divide64((int64_t(screenheight) * 320) << 16, clamp32(int64_t(screenwidth) * 200));
    setviewaspect(65536, aspect);
    for (int32_t x = 0; x < MAXSCREENCOLUMNS; x++) {
        bool inside = x >= left && x <= right;
        windowtop[x] = int16_t(inside ? top : 1);
        windowbottom[x] = int16_t(inside ? bottom + 1 : 0);
    }
    // Without a screen there is no frame to lock; every view recomputes the
    // offset with the pitch of the frame it draws into anyway.
    if (screenstate == SCREENREADY) {
        beginframe();
        viewoffset = intptr_t(top) * drawpitch + left;
        endframe();
    }
}

void setviewaspect(int32_t spread, int32_t aspect) {
    // Zero or negative factors would turn the projection inside out.
    if (spread < 1) spread = 1;
    if (aspect < 1) aspect = 1;
    viewspread = spread;
    viewspreadrecip = fixdiv32(1, spread);
    pixelaspect = aspect;
    pixelaspectrecip = fixdiv32(1, aspect);
    rowscale = muldiv(viewwidth, pixelaspect, 320);
    rowscalerecip = muldiv(320, pixelaspectrecip, viewwidth > 0 ? viewwidth : 1);
}

void refreshviewtables() {
    if (screenheight <= 0) return;
    if (pixelaspectrecip != builtaspectrecip) {
        builtaspectrecip = pixelaspectrecip;
        const int32_t j = clamp32(int64_t(pixelaspectrecip) * 320);
        const int32_t centre = rowtablecentre;
        rowdistance[centre - 1] = fixdiv26(131072, j);
        for (int32_t i = 4 * screenheight - 1; i >= 0; i--) {
            if (i == centre - 1) continue;
            rowdepth[i] = fixdiv28(1, i - (centre - 1));
            rowdistance[i] = fixdiv14(absval(rowdepth[i]), j);
        }
    }
    if (viewwidth != builtwidth || viewspread != builtspread) {
        builtwidth = viewwidth;
        builtspread = viewspread;
        // At 128 bits: a wide spread times the reciprocal reaches past 64.
        const int64_t step = int64_t((__extension__(__int128)(int64_t(viewspread) * 320) * uint32_t(viewwidthrecip)) >> 32);
        int64_t a = int64_t(640) * 65536 - ((step * viewwidth) >> 1);
        for (int32_t x = 0; x < viewwidth; x++, a += step) {
            int64_t k = a >> 16;
            int32_t f = int32_t(a & 65535);
            // A very wide spread would run the ray past the table's ends.
            if (k < 0) { k = 0; f = 0; }
            if (k > 1278) { k = 1278; f = 65535; }
            int32_t e0 = atantable[k], e1 = atantable[k + 1];
            int32_t angle = e0 + (f ? fixmul16(e1 - e0, f) : 0);
            columnangle[x] = int16_t(angle >> 6);
        }
        for (int32_t j = 1; j < INVDEPTHSIZE; j++) invdepth[j] = fixdiv20(viewwidth, j);
        nearlimit = clamp32(int64_t(viewwidth) * 2100);
        farlimit = 16384 * 16384 - 1048576;
    }
}

bool beginview(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon, int32_t sector) {
    framepresented = 0;
    eyex = x;
    eyey = y;
    eyez = z;
    eyeangle = int16_t(angle & 2047);
    int32_t h = fixmul16(int32_t(uint32_t(horizon) - 100u), rowscale) + viewheight / 2;
    // Every view row must index the row tables, whatever horizon is asked for.
    const int32_t lo = viewheight - 2 * screenheight + 1, hi = 2 * screenheight - 1;
    horizonrow = h < lo ? lo : h > hi ? hi : h;
    topedgeslope = clamp32(-int64_t(horizonrow) * rowscalerecip);
    bottomedgeslope = clamp32(int64_t(viewheight - horizonrow) * rowscalerecip);
    const int32_t g = fixmul16(rowscale, viewspreadrecip);
    murksky = fixmul16(skymurklevel, g);
    murkwall = fixmul16(murklevel, g);
    murksprite = fixmul16(murkwall, pixelaspectrecip);
    murkflat = fixmul8(murksprite, 320);
    eyesector = int16_t(sector);
    frameclock = engineclock;
    eyecos = sinetable[(eyeangle + 512) & 2047];
    eyesin = sinetable[eyeangle & 2047];
    eyecosspread = fixmul16(eyecos, viewspread);
    eyesinspread = fixmul16(eyesin, viewspread);
    refreshviewtables();
    beginframe();
    if (!drawbase) return false;
    viewoffset = intptr_t(viewtop) * drawpitch + viewleft;
    viewbase = drawbase + viewoffset;
    return true;
}

void presentframe() {
    if (screenstate == SCREENREADY && !targetbase) {
        lockframe();
        OSD_Render();
        unlockframe();
        showframe();
        if (takecapturerequest()) capturescreen("captxxxx.tga", 0);
    }
    rendertimerhook();
    // At 64 bits: the distance between two clock values far apart (a clock
    // that wrapped) does not overflow.
    if (int64_t(engineclock) - lastcacheage >= 8 || engineclock < lastcacheage) {
        lastcacheage = engineclock;
        decaycache();
    }
    framepresented = 1;
    framecount++;
}

void clearviewwindow(int32_t colour) {
    if (screenstate != SCREENREADY) return;
    beginframe();
    if (drawbase)
        for (int32_t y = viewtop; y <= viewbottom; y++)
            std::memset(drawbase + rowoffset[y] + viewleft, colour & 255, size_t(viewwidth));
    endframe();
    rendertimerhook();
}

void clearscreen(int32_t colour) {
    if (screenstate != SCREENREADY) return;
    beginframe();
    if (drawbase)
        for (int32_t y = 0; y < screenheight; y++)
            std::memset(drawbase + rowoffset[y], colour & 255, size_t(screenwidth));
    endframe();
    presentframe();
    rendertimerhook();
}
