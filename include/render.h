// The 3D view: screen and view window, the per-frame eye, the sector
// traversal, walls, floors, ceilings, slopes and sky, and screen capture.
// The view state here is read by every drawing module.
#pragma once
#include <cstdint>

#include "world.h"

// ---- Limits ----------------------------------------------------------------

constexpr int MAXSCREENCOLUMNS = 4096;  // widest frame the view tables hold
constexpr int MAXSCREENROWS = 4096;
constexpr int MAXSCANWALLS = 2048;
constexpr int PSEUDOWALL = MAXSCANWALLS;  // scan slot of the sprite code's own, never a traversal entry
constexpr int MAXRUNS = 2048;
constexpr int MAXSECTORSTACK = 256;
constexpr int MAXVIEWSPRITES = 1024;
constexpr int MAXMASKEDWALLS = 2048;
constexpr int MAXOCCLUDERS = 2 * MAXSCANWALLS;
constexpr int OCCLUDERROWLIMIT = 51200;
constexpr int INVDEPTHSIZE = 16384;
constexpr int SLOPESHADESIZE = 16384;
constexpr int SKYTILELIMIT = 256;
constexpr int32_t SCREENREADY = 200;

// ---- Screen and frame --------------------------------------------------------

extern int32_t screenwidth, screenheight, screenstate;
extern int32_t framecount;
extern uint8_t framepresented;
extern int32_t *rowoffset;        // screenheight + 1 entries, y * pitch of the frame drawn into
extern uint8_t *drawbase;         // the frame while the renderer holds it
extern int32_t drawpitch;

// ---- View window and projection ----------------------------------------------

extern int32_t viewleft, viewtop, viewright, viewbottom;
extern int32_t viewleftscaled, viewtopscaled, viewrightscaled, viewbottomscaled;  // x 4096
extern int32_t viewwidth, viewheight, viewhalfwidth, viewwidthrecip;
extern int32_t viewspread, viewspreadrecip, pixelaspect, pixelaspectrecip;
extern int32_t rowscale, rowscalerecip;
extern int16_t windowtop[MAXSCREENCOLUMNS], windowbottom[MAXSCREENCOLUMNS];
extern intptr_t viewoffset;
extern uint8_t *viewbase;

extern int32_t *rowdepth, *rowdistance;  // 4 * screenheight entries each
extern int32_t rowtablecentre;
extern int16_t columnangle[MAXSCREENCOLUMNS];
extern int32_t invdepth[INVDEPTHSIZE];
extern int32_t nearlimit, farlimit;

// ---- Per-frame eye -------------------------------------------------------------

extern int32_t eyex, eyey, eyez;
extern int16_t eyeangle, eyesector;
extern int32_t horizonrow;
extern int32_t eyecos, eyesin, eyecosspread, eyesinspread;
extern int32_t murklevel, skymurklevel;
extern int32_t murkwall, murksprite, murkflat, murksky;
extern int32_t topedgeslope, bottomedgeslope;
extern int32_t curbrightness;  // brightness curve applied when a mode is set

// ---- Traversal -----------------------------------------------------------------

struct ViewWall {
    int16_t wall, sector;
    int32_t lateral1, depth1, lateral2, depth2;
    int32_t leftcol, rightcol, leftdepth, rightdepth;
    int16_t next;
};
extern ViewWall scanwalls[MAXSCANWALLS + 1];  // + PSEUDOWALL
extern int16_t scancount;
extern int16_t runfirst[MAXRUNS], runlast[MAXRUNS];
extern int16_t runcount;
extern uint8_t visitedsectors[SECTORLIMIT / 8];
extern int16_t coltop[MAXSCREENCOLUMNS], colbottom[MAXSCREENCOLUMNS];
extern int32_t opencolumns;
extern Sprite viewsprites[MAXVIEWSPRITES];
extern int32_t viewspritecount;
extern uint8_t markseen;
extern uint8_t eyebelowceil, eyeabovefloor;
extern uint8_t mirrorpass;
extern int32_t mirrorleft, mirrorright, mirrortop, mirrorbottom;

// ---- Walls and occluders ---------------------------------------------------------

extern int16_t surftile;
extern int32_t surfflags, surfshade, surfmurk, surfpanx, surfpany, curremapnum;
extern int16_t wallshift;
extern int32_t wallvscale, wallvorigin;

extern int32_t occluderwall[MAXOCCLUDERS];
extern uint8_t occludertype[MAXOCCLUDERS];
extern int32_t occluderstart[MAXOCCLUDERS];
extern int16_t occluderrows[OCCLUDERROWLIMIT];
extern int32_t occludercount, occluderrowcount;
extern int16_t maskedwalls[MAXMASKEDWALLS];
extern int32_t maskedwallcount;

// Per view column, written inside the range of the wall being drawn; the
// wall sprites' texture columns run up to three entries past the last.
constexpr int COLUMNSPARE = 3;
extern int32_t colu[MAXSCREENCOLUMNS + COLUMNSPARE], coldepth[MAXSCREENCOLUMNS];
extern int16_t ceilline[MAXSCREENCOLUMNS], floorline[MAXSCREENCOLUMNS];
extern int16_t nextceilline[MAXSCREENCOLUMNS], nextfloorline[MAXSCREENCOLUMNS];

// ---- Sky settings ------------------------------------------------------------------

extern int16_t skytilebits;
extern int16_t skytileoffset[SKYTILELIMIT];
extern uint8_t skymode;
extern int32_t skyyscale, skyyoffset;

// ---- Screen and view -----------------------------------------------------------------

int setgraphicsmode(uint8_t fullscreen, int32_t width, int32_t height);
// Draws into a caller's frame of any size and pitch instead of the
// platform's (headless tools and tests); a null base returns to the
// platform. The frame must stay valid while it is the target.
int setrendertarget(uint8_t *base, int32_t width, int32_t height, int32_t pitch);
void presentframe();
// A target nested inside the current one (a view drawn into a tile), sized
// and with a view window of its own; popping brings back the outer target
// with its sizes, view window and window limits. False when refused (the
// frame is held, the sizes are wrong or too many are nested).
bool pushrendertarget(uint8_t *base, int32_t width, int32_t height, int32_t pitch);
bool poprendertarget();
void setviewwindow(int32_t left, int32_t top, int32_t right, int32_t bottom);
void setviewaspect(int32_t spread, int32_t aspect);
void refreshviewtables();
void clearviewwindow(int32_t colour);
void clearscreen(int32_t colour);
// The frame as the renderer draws into it; they nest like the platform lock.
void beginframe();
void endframe();
// The per-frame eye and the frame for one view; false when there is no
// frame to draw into (endframe is still owed).
bool beginview(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon, int32_t sector);
// Resets the view settings to their start values (engine start-up).
void resetviewstate();

// ---- The 3D view ------------------------------------------------------------------------

void drawview(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon, int32_t sector);
void gathersector(int32_t sector);
// A world point in view space: lateral, and depth with the spread factor.
void viewtransform(int32_t x, int32_t y, int32_t &lateral, int32_t &depth);
// Clips a segment that faces the eye to the view columns; false when
// nothing of it is in the view (or an edge intersection would divide by zero).
bool clipviewwall(ViewWall &e);
int runorder(int a, int b);
int wallorder(int a, int b);

void drawrun(int run);
void drawwallcolumns(int32_t leftcol, int32_t rightcol, const int16_t *toprows,
                     const int16_t *bottomrows, const int32_t *depths, const int32_t *ucols);
int32_t shadelevel(int32_t value, int32_t shade);
// The remap table of a number, or table 0 when it is missing; null without
// a palette.
const uint8_t *shadetable(int32_t remap);
// A surface's tile after the range check and the animation, -1 when it has
// no pixels to draw (made resident otherwise).
int32_t surfacetile(int32_t tile);

// dx^2 + dy^2 for any two coordinate differences, held to 32 bits (the
// square-root routine's range).
uint32_t lengthsquared(int64_t dx, int64_t dy);

void wallcolumns(int entry, int wall);
int sectorwallline(int16_t *target, int entry, int sector, int which);
int flatwallline(int16_t *target, int entry, int32_t height);

void drawflatceiling(int32_t x1, int32_t x2, int sector);
void drawflatfloor(int32_t x1, int32_t x2, int sector);
void drawslopedsurface(int32_t x1, int32_t x2, int sector, int which);
void drawsky(int32_t x1, int32_t x2, int sector, int which, int run);

// ---- Capture ----------------------------------------------------------------------------

extern int16_t capturecount;
// The frame as a TGA file named after `name` with the counter in the four
// characters before its last dot, in the folder the game writes its files
// (userfilepath). 0, or -1 when it cannot be written.
int capturescreen(const char *name, uint8_t inverse);

// The game's hook, called from inside long drawing work.
void rendertimerhook();
