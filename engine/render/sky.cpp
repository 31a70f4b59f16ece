// Parallax sky: ceilings and floors marked as sky are drawn like walls whose
// texture column follows the ray angle of each view column.
#include "fixed.h"
#include "render.h"
#include "surface.h"
#include "tables.h"
#include "tiles.h"

int16_t skytilebits;
int16_t skytileoffset[SKYTILELIMIT];
uint8_t skymode = 2;
int32_t skyyscale = 65536, skyyoffset;

namespace {

int32_t skycolumn[MAXSCREENCOLUMNS], skydepth[MAXSCREENCOLUMNS];

// Draws the stretch a .. b, one piece per sky tile.
void drawstretch(int32_t a, int32_t b, int32_t basetile, int32_t widthlog, const int16_t *top,
                 const int16_t *bottom) {
    while (a <= b) {
        const int32_t part = (skycolumn[a] >> widthlog) & (SKYTILELIMIT - 1);
        int32_t end = a;
        while (end < b && ((skycolumn[end + 1] >> widthlog) & (SKYTILELIMIT - 1)) == part) end++;
        int32_t tile = basetile + skytileoffset[part];
        if (tile < 0 || tile >= TILELIMIT) tile = 0;
        surftile = int16_t(tile);
        drawwallcolumns(a, end, top, bottom, skydepth, skycolumn);
        a = end + 1;
    }
}

} // namespace

void drawsky(int32_t x1, int32_t x2, int sector, int which, int run) {
    if (x1 < 0) x1 = 0;
    if (x2 > viewwidth - 1) x2 = viewwidth - 1;
    if (x1 > x2 || run < 0 || run >= runcount) return;
    const Sector &sec = sectors[sector];
    const int32_t keptrow = horizonrow;
    const int16_t kepttile = surftile;
    if (skyyscale != 65536)
        horizonrow = fixmul16(horizonrow - viewheight / 2, skyyscale) + viewheight / 2;
    surfmurk = sectormurk(sec, murksky);
    curremapnum = which ? sec.floorremap : sec.ceilremap;
    surfshade = which ? sec.floordark : sec.ceildark;
    surfpanx = which ? sec.floorpanx : sec.ceilpanx;
    surfpany = which ? sec.floorpany : sec.ceilpany;
    surfflags = which ? sec.floorflags : sec.ceilflags;
    const int16_t *top = which ? floorline : coltop;
    const int16_t *bottom = which ? colbottom : ceilline;
    const int32_t tile = animatedtile(which ? sec.floortile : sec.ceiltile);
    const int32_t th = tileheight[tile];
    wallshift = columnrowshift(tile);
    // The offset is a saved setting: its sum wraps rather than overflows.
    wallvorigin = int32_t(((uint32_t(th >> 1) + uint32_t(skyyoffset)) << (wallshift & 31)) + (uint32_t(surfpany) << 24));
    wallvscale = shiftby(8, wallshift - 19);
    const int32_t widthlog = tilesizelog[tile] & 15;
    // More texture columns per turn than angle units: the columns spread out
    // instead of the shift count going negative. skytilebits comes from saved
    // games: a count past the word's width leaves texture column 0.
    const int32_t sh = 11 - widthlog - skytilebits;
    auto skycol = [sh](int32_t angle) -> int32_t {
        if (sh >= 0) return sh < 32 ? angle >> sh : 0;
        return sh > -32 ? int32_t(uint32_t(angle) << -sh) : 0;
    };
    const int32_t spreadfactor = fixmul16(viewwidthrecip, viewspread);
    const int32_t depthfactor = fixmul16(rowscalerecip, viewspread);

    int32_t open = -1;
    int32_t lastright = x1 - 1;
    int steps = 0;
    for (int e = runfirst[run]; e >= 0 && steps++ <= MAXSCANWALLS; e = scanwalls[e].next) {
        const ViewWall &v = scanwalls[e];
        const Wall &w = walls[v.wall];
        const int n = w.othersector;
        const bool farsky = n >= 0 && n < sectorcount && !(w.flags & 0x20) &&
                            ((which ? sectors[n].floorflags : sectors[n].ceilflags) & 1);
        lastright = v.rightcol;
        if (farsky) {
            if (open >= 0) drawstretch(open, v.leftcol - 1, tile, widthlog, top, bottom);
            open = -1;
            continue;
        }
        if (open < 0) open = v.leftcol;
        for (int32_t x = v.leftcol; x <= v.rightcol; x++) {
            const int32_t angle = skymode ? (columnangle[x] + eyeangle) & 2047
                                          : (fixmul23(x - viewhalfwidth, spreadfactor) + eyeangle) & 2047;
            skycolumn[x] = skycol(angle);
            skydepth[x] = skymode == 2 ? fixmul14(sinetable[(columnangle[x] + 512) & 2047], depthfactor) : depthfactor;
        }
    }
    if (open >= 0) drawstretch(open, lastright, tile, widthlog, top, bottom);
    horizonrow = keptrow;
    surftile = kepttile;
}
