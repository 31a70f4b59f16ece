// Boards come from files and saved games: every query must survive damaged
// records without reading outside the arrays or looping for ever.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include "fixture.h"
#include "geometry.h"

using namespace fixture;

namespace {

// Room A gets walls 0 to 3 and room B walls 4 to 7, so the edge they share at x = 1024 is wall 1
// from one side and wall 7 from the other. The damage cases rely on these numbers.
void board()
{
    clearboard();
    addsector(square(0, 0, 1024, 1024), -8192, 8192);
    addsector(square(1024, 0, 2048, 1024), -8192, 8192);
    linkportals();
    // One facing, one wall and one floor sprite, each with flags 1 and 256, so that the masks of
    // both the movers and the rays select them.
    addsprite(0, 500, 500, 0, 1 | 256);
    addsprite(0, 700, 500, 0, 1 | 16 | 256, 300);
    addsprite(1, 1500, 500, 0, 1 | 32 | 256, 700);
    sectors[1].tagkind = 3;
}

// Every query of the module, from places in and out of the board.
void exerciseall(bool listsintact)
{
    // Points in room A, one unit short of the portal, in room B, far outside, and at both ends of
    // the 32-bit range, where adding a reach or a move can overflow.
    const int32_t xs[] = {500, 1023, 1500, -70000, INT32_MAX, INT32_MIN};
    for (int32_t x : xs) {
        for (int16_t start : {int16_t(0), int16_t(1), int16_t(-1), int16_t(5000)}) {
            int32_t mx = x, my = 500;
            int16_t s = start;
            movewithclipping(&mx, &my, 0, &s, 900 << 14, 300 << 14, 128, 1024, 1024, 65537);
            // Checked for real starts alone, since 5000 handed back unchanged would fail it. The
            // bound is SECTORLIMIT because some damage alters sectorcount itself.
            if (start >= 0 && start < 2) { EXPECT_LT(s, SECTORLIMIT); }  // a sector or -1
            // The push begins where the move ended but with the original sector, so point and
            // sector may disagree.
            s = start;
            pushclear(&mx, &my, 0, &s, 128, 1024, 1024, 65537);
            int32_t c, ch, f, fh;
            floorceilingrange(x, 500, 0, start, &c, &ch, &f, &fh, 128, 65537);
            int16_t hs, hw, hsp;
            int32_t hx, hy, hz;
            traceray(x, 500, 0, start, 16384, 300, 2000, &hs, &hw, &hsp, &hx, &hy, &hz, 16777280);
            traceray(x, 500, 0, start, 0, 0, -16384, &hs, &hw, &hsp, &hx, &hy, &hz, 16777280);
            int32_t d;
            findnearesttagged(x, 500, 0, start, 100, &hs, &hw, &hsp, &d, 2048, 3);
            lineofsight(x, 500, 0, start, 1500, 600, 0, 1);
            s = start;
            tracksector(x, 500, &s);
            heightsat(start, x, 500, &c, &f);
            neighbourheight(start, 0, 1, 1);
        }
    }
    // movevertex edits walls, so this follows the queries above, which then see the case's own
    // damage alone.
    for (int w : {0, 3, 5, -1, 9000}) {
        previouswall(w);
        movevertex(w, 1024, 0);
    }
    // Moving between lists is the list code's business, which trusts the lists.
    if (listsintact) placesprite(0, 1500, 500, 0);
}

} // namespace

// Apart from the sector bound in exerciseall no result is checked: a case passes by returning from
// every call.
TEST(DamagedBoards, QueriesSurviveEveryDamage)
{
    struct Case { const char *what; std::function<void()> damage; };
    const Case cases[] = {
        {"intact", [] {}},
        {"loop link past the walls", [] { walls[2].loopnext = 9000; }},
        {"negative loop link", [] { walls[5].loopnext = -3; }},
        {"loop link to itself", [] { walls[1].loopnext = 1; walls[6].loopnext = 6; }},
        {"neighbour past the sectors", [] { walls[1].othersector = 5000; }},
        {"neighbour one past the count", [] { walls[1].othersector = 2; }},
        {"negative neighbour", [] { walls[7].othersector = -9; }},
        {"other wall past the walls", [] { walls[1].otherwall = 30000; walls[7].otherwall = -30000; }},
        {"first wall negative", [] { sectors[0].firstwall = -5; }},
        {"first wall past the walls", [] { sectors[1].firstwall = 9000; }},
        {"no walls", [] { sectors[0].nwalls = 0; }},
        {"negative wall count", [] { sectors[1].nwalls = -4; }},
        {"wall count past the array", [] { sectors[1].nwalls = 32767; }},
        {"sector count past the array", [] { sectorcount = 2000; }},
        {"wall count past the array (global)", [] { wallcount = 20000; }},
        {"negative counts", [] { sectorcount = -1; wallcount = -1; }},
        {"all walls of zero length", [] { for (int w = 0; w < wallcount; w++) walls[w].startx = walls[w].starty = 64; }},
        {"sloped with a zero-length first wall", [] {
             // Wall 0 now starts where wall 1 does, so it has no length and gives the slope no
             // direction.
             walls[0].startx = walls[1].startx; walls[0].starty = walls[1].starty;
             sectors[0].floorflags = sectors[0].ceilflags = 2;
             sectors[0].floorslope = sectors[0].ceilslope = 32767; }},
        {"steep slopes", [] {
             sectors[0].floorflags = sectors[1].ceilflags = 2;
             sectors[0].floorslope = -32768; sectors[1].ceilslope = 32767; }},
        {"extreme heights", [] {
             // Room A's span no longer fits in 32 bits, and room B is inside out, its ceiling
             // below its floor.
             sectors[0].ceilheight = INT32_MIN; sectors[0].floorheight = INT32_MAX;
             sectors[1].ceilheight = INT32_MAX; sectors[1].floorheight = INT32_MIN; }},
        {"extreme coordinates", [] { walls[2].startx = INT32_MAX; walls[3].starty = INT32_MIN; }},
        {"sprite tiles outside the tiles", [] { sprites[0].tile = 30000; sprites[1].tile = -1; sprites[2].tile = 9216; }},
        {"headings outside a turn", [] { sprites[1].heading = 30000; sprites[2].heading = -20000; }},
        {"sprite list past the sprites", [] { nextinsector[firstinsector[0]] = 5000; }},
        {"sprite list in a cycle", [] { int i = firstinsector[0]; nextinsector[i] = int16_t(i); }},
        {"sprite list head past the sprites", [] { firstinsector[1] = 4096; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both the damage and exerciseall change the globals, so each case needs a fresh board.
        board();
        c.damage();
        // The case's name decides whether placesprite runs: a new case that breaks the sprite
        // lists must have "sprite list" in its name.
        exerciseall(std::string(c.what).find("sprite list") == std::string::npos);
    }
}
