// A restored copy is checked as strictly as a board before it replaces the
// game: every count, every index the game follows, the lists and tables.
#include <cstring>

#include "board.h"
#include "game.h"
#include "net.h"
#include "player.h"
#include "savegame.h"
#include "tables.h"

namespace {

// The bound is the copy's own sectorcount, not the running game's, since the two boards may differ
// in size.
bool sectorok(int s, const SavedGame &g) { return s >= 0 && s < g.sectorcount; }
// -1 is the mark for no sector; other negative values are refused.
bool sectorornone(int s, const SavedGame &g) { return s == -1 || sectorok(s, g); }
bool wallok(int w, const SavedGame &g) { return w >= 0 && w < g.wallcount; }
bool wallornone(int w, const SavedGame &g) { return w == -1 || wallok(w, g); }
// The index is tested before it is used to read the status, so a wild index from the file never
// reaches the array.
bool spriteinuse(int i, const SavedGame &g) {
    return i >= 0 && i < SPRITELIMIT && g.sprites[i].status >= 0 && g.sprites[i].status < STATUSLIMIT;
}
// A count equal to the limit is a full table and passes, unlike an index, which must stay below
// it. It is a template because some counts are 16 bits wide and others 32.
template <typename T> bool countok(T count, int limit) { return count >= 0 && count <= limit; }

// The saved chain must be the running game's: another set of players on
// this machine would wait for inputs that nobody sends.
const char *checkplayers(const SavedGame &g) {
    // These compare the copy with the live globals. As restoregame turns away games with more than
    // one player, a file saved with playercount 2 always fails here.
    if (g.playercount != playercount || g.myplayer != myplayer || g.firstplayer != firstplayer)
        return "it was saved by another set of players";
    int p = g.firstplayer, n = 0;
    // The range test comes before p indexes anything, and n limits the walk to MAXPLAYERS steps,
    // so a chain that loops back on itself still ends.
    while (p != -1) {
        if (p < 0 || p >= MAXPLAYERS || n >= MAXPLAYERS) return "the player chain is damaged";
        if (g.nextplayer[p] != nextplayer[p]) return "it was saved by another set of players";
        if (!sectorornone(g.sector[p], g) || !sectorornone(g.prevsector[p], g)) return "a player's sector is out of range";
        if (g.sprite[p] != -1 && !spriteinuse(g.sprite[p], g)) return "a player's sprite is not in use";
        if (!wallornone(g.fountainwall[p], g)) return "a player's fountain wall is out of range";
        p = g.nextplayer[p];
        n++;
    }
    // A chain that ends early is caught here: with playercount 2 and a first player whose next is
    // -1, n is 1.
    if (n != g.playercount) return "the player chain is damaged";
    bool viewok = false;
    // forplayers walks the running game's players, which is valid for the copy because the loop
    // above found both chains equal.
    forplayers([&](int q) { viewok = viewok || q == g.viewplayer; });
    if (!viewok) return "the viewed player is not playing";
    return nullptr;
}

const char *checktables(const SavedGame &g) {
    // All counts are checked first because the loops below use them as bounds on fixed-size
    // arrays. Slots past a count are not examined.
    if (!countok(g.spinningcount, SPINNINGLIMIT) || !countok(g.teleportcount, TELEPORTLIMIT) ||
        !countok(g.panningsectorcount, PANNINGSECTORLIMIT) || !countok(g.panningwallcount, PANNINGWALLLIMIT) ||
        !countok(g.slimesectorcount, SLIMESECTORLIMIT) || !countok(g.driftcount, DRIFTLIMIT) ||
        !countok(g.swingcount, SWINGDOORLIMIT) || !countok(g.rotcount, ROTATINGLIMIT) ||
        !countok(g.traincount, TRAINLIMIT) || !countok(g.animationcount, ANIMATIONLIMIT) ||
        !countok(g.mirrorcount, MIRRORLIMIT))
        return "an effect table's count is out of range";
    for (int i = 0; i < g.spinningcount; i++)
        if (!spriteinuse(g.spinning[i], g)) return "a spinning sprite is not in use";
    for (int i = 0; i < g.teleportcount; i++)
        if (!sectorok(g.teleports[i], g)) return "a teleporter sector is out of range";
    for (int i = 0; i < g.panningsectorcount; i++)
        if (!sectorok(g.panningsectors[i], g)) return "a panning sector is out of range";
    for (int i = 0; i < g.panningwallcount; i++)
        if (!wallok(g.panningwalls[i], g)) return "a panning wall is out of range";
    for (int i = 0; i < g.slimesectorcount; i++)
        if (!sectorok(g.slimesectors[i], g)) return "a slime sector is out of range";
    for (int i = 0; i < g.driftcount; i++)
        if (!sectorok(g.driftsector[i], g)) return "a drifting platform's sector is out of range";
    // Each door owns five consecutive wall slots, door 1 having elements 5 to 9. An unused slot
    // may hold -1, but the sector is required.
    for (int i = 0; i < g.swingcount; i++) {
        if (!sectorok(g.swingsector[i], g)) return "a swinging door's sector is out of range";
        for (int k = 0; k < 5; k++)
            if (!wallornone(g.swingwalls[i * 5 + k], g)) return "a swinging door's wall is out of range";
    }
    for (int i = 0; i < g.rotcount; i++)
        if (!sectorok(g.rotsector[i], g)) return "a rotating sector is out of range";
    // A train's own counts are checked before they bound the loop over its sectors.
    for (int i = 0; i < g.traincount; i++) {
        if (g.trainsectorcount[i] < 0 || g.trainsectorcount[i] > TRAINSECTORLIMIT ||
            !countok(g.trainstopcount[i], TRAINSTOPLIMIT))
            return "a train's counts are out of range";
        for (int k = 0; k < g.trainsectorcount[i]; k++)
            if (!sectorok(g.trainsectors[i * TRAINSECTORLIMIT + k], g)) return "a train's sector is out of range";
        // With three stops, 0 to 2 are valid. With no stops the upper test is skipped, as
        // otherwise even 0 would be refused.
        if (g.traincurrentstop[i] < 0 || (g.trainstopcount[i] > 0 && g.traincurrentstop[i] >= g.trainstopcount[i]))
            return "a train's stop is out of range";
    }
    for (int i = 0; i < g.animationcount; i++) {
        // The bases are tried from the highest down to find the array the reference points into.
        // Dividing the remaining byte offset by the record size gives the index: any field of wall
        // 2 lies between two and three record sizes past WALLREFBASE and yields 2, which needs a
        // wallcount of at least 3. Sprites are held to SPRITELIMIT because their table has no
        // count. inrange sets no lower bound, so validref must hold as well.
        const WorldRef r = g.animtarget[i];
        const bool inrange = r >= SPRITEREFBASE ? (r - SPRITEREFBASE) / int32_t(sizeof(Sprite)) < SPRITELIMIT
                             : r >= WALLREFBASE ? (r - WALLREFBASE) / int32_t(sizeof(Wall)) < g.wallcount
                                                : r / int32_t(sizeof(Sector)) < g.sectorcount;
        if (!validref(r) || !inrange) return "an animation's target is out of range";
    }
    for (int i = 0; i < g.mirrorcount; i++)
        if (!wallok(g.mirrorwalls[i], g) || !sectorok(g.mirrorsectors[i], g)) return "a mirror is out of range";
    return nullptr;
}

}  // namespace

// Returns the first reason found. The order matters: the board's counts are settled first because
// the later index checks measure against them.
const char *checksavedgame(const SavedGame &g) {
    // This also refuses negative counts. The upper limits were applied in restoregame while the
    // entries were being read.
    if (g.sectorcount < 1 || g.wallcount < 1) return "the board is empty";
    if (const char *why = checkgeometry(g.sectors, g.sectorcount, g.walls, g.wallcount)) return why;
    if (const char *why = checkspritelists(g.sprites, g.firstinsector, g.previnsector, g.nextinsector,
                                           g.firstinstatus, g.previnstatus, g.nextinstatus, g.sectorcount))
        return why;
    if (const char *why = checkplayers(g)) return why;
    if (const char *why = checktables(g)) return why;
    // memchr stays within the array, whereas a string function would run past the end of a name
    // without a terminator.
    if (!std::memchr(g.boardname, 0, sizeof g.boardname)) return "the board name is not terminated";
    if (g.weaponsel < 0 || g.weaponsel > 7 || g.secondweapon < 0 || g.secondweapon > 7)
        return "a weapon choice is out of range";
    // A near sprite needs only a valid index or -1; unlike a player's sprite it is not required to
    // be in use.
    if (!sectorornone(g.nearsector, g) || !wallornone(g.nearwall, g) ||
        !(g.nearsprite == -1 || (g.nearsprite >= 0 && g.nearsprite < SPRITELIMIT)))
        return "the near target is out of range";
    if (g.shadecount != shadecount) return "its shade levels do not match the loaded tables";
    if (g.brightness < 0 || g.brightness > 15) return "the brightness is out of range";
    return nullptr;
}
