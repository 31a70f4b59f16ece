// The one saved game, "save0000.gam": every entry a compressed record
// stream, in a fixed order. Storing writes a temporary file and renames it
// over the old one only when every write succeeded; restoring decodes the
// whole file into a copy, checks it, and only then replaces the game.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "board.h"
#include "compress.h"
#include "console.h"
#include "controls.h"
#include "doors.h"
#include "effects.h"
#include "game.h"
#include "geometry.h"
#include "net.h"
#include "platform.h"
#include "player.h"
#include "protocol.h"
#include "render.h"
#include "resource.h"
#include "savegame.h"
#include "tables.h"

namespace {

// The length is taken from the buffer after snprintf has cut the text to fit, so it counts the
// characters really stored. The display time grows with it: "Game saved." has 11 characters and
// lasts 11 * 16 + 360 = 536 clock units from the current engineclock.
void showgamemessage(const char *text) {
    std::snprintf(messagetext, sizeof messagetext, "%s", text);
    messagelength = uint8_t(std::strlen(messagetext));
    // The sum is done in unsigned arithmetic because a large clock may wrap there, while signed
    // overflow would be undefined.
    messageuntil = int32_t(uint32_t(engineclock) + uint32_t(messagelength) * 16 + 360);
}

// The destination's extent N sets how many elements are written, so the file's array decides the
// count and the live side only has to hold at least that many.
template <typename T, typename U, size_t N> void copyout(T (&to)[N], const U *from) {
    for (size_t i = 0; i < N; i++) to[i] = T(from[i]);
}
// Here N comes from the source, again the file's array. The live side arrives as a bare pointer,
// so the compiler does not catch a live table that is shorter than its field.
template <typename T, typename U, size_t N> void copyin(T *to, const U (&from)[N]) {
    for (size_t i = 0; i < N; i++) to[i] = T(from[i]);
}

// Both directions name every field once, as pairs of the live value and
// its place in the file; `in` says which way the values go.
template <bool In, typename Live, typename File> void field(Live &live, File &file) {
    // The cast lets the live type and the file's type differ in width. The value must fit the
    // narrower of the two or it changes on the way.
    if constexpr (In) live = Live(file);
    else file = File(live);
}
// Both directions take their arguments in the same live, file order. The helpers take destination
// first, which is why the two calls below swap them.
template <bool In, typename Live, typename File, size_t N> void fields(Live *live, File (&file)[N]) {
    if constexpr (In) copyin(live, file);
    else copyout(file, live);
}

// The effect tables are packed: their fields are copied by value, never
// bound to references.
#define PACKEDFIELD(live, file)               \
    if constexpr (In) live = std::remove_cvref_t<decltype(live)>(file); \
    else file = std::remove_cvref_t<decltype(file)>(live)

// In = false fills g from the running game and In = true overwrites the running game from g, with
// no checks of its own, so g must have passed checksavedgame first. A field added to SavedGame
// needs a line here and one in saveentries. The reserved fields have no line: they are stored as
// the zeros of a fresh SavedGame and ignored when read back.
template <bool In> void transfer(SavedGame &g) {
    field<In>(playercount, g.playercount), field<In>(myplayer, g.myplayer), field<In>(firstplayer, g.firstplayer);
    fields<In>(nextplayer, g.nextplayer);
    fields<In>(plrx, g.x), fields<In>(plry, g.y), fields<In>(plrz, g.z), fields<In>(plrpitch, g.pitch);
    fields<In>(plrmapzoom, g.mapzoom), fields<In>(plrzspeed, g.zspeed), fields<In>(plrangle, g.angle);
    fields<In>(plrsector, g.sector), fields<In>(plrprevsector, g.prevsector);
    fields<In>(plrsprite, g.sprite), fields<In>(plrdeaths, g.deaths), fields<In>(plrlastshot, g.lastshot);
    fields<In>(plrhealth, g.health), fields<In>(plrgrabbers, g.grabbers);
    fields<In>(plrmissiles, g.missiles), fields<In>(plrbombs, g.bombs), fields<In>(plrflyuntil, g.flyuntil);
    fields<In>(plrprevbuttons, g.prevbuttons), fields<In>(plrmapmode, g.mapmode);
    fields<In>(plrmoved, g.moved);

    field<In>(sectorcount, g.sectorcount), field<In>(wallcount, g.wallcount);
    if constexpr (In) {
        // The whole table is copied although the file holds just sectorcount records. Slots past
        // the count therefore take the initial contents of the fresh SavedGame, not leftovers of
        // the game being replaced. The size is that of the live array, so both arrays must have
        // the same extent.
        std::memcpy(sectors, g.sectors, sizeof sectors);
        std::memcpy(walls, g.walls, sizeof walls);
    } else {
        std::memcpy(g.sectors, sectors, sizeof sectors);
        std::memcpy(g.walls, walls, sizeof walls);
    }
    fields<In>(sprites, g.sprites);
    fields<In>(firstinsector, g.firstinsector), fields<In>(previnsector, g.previnsector);
    fields<In>(nextinsector, g.nextinsector), fields<In>(firstinstatus, g.firstinstatus);
    fields<In>(previnstatus, g.previnstatus), fields<In>(nextinstatus, g.nextinstatus);

    field<In>(controlforward, g.controlforward), field<In>(controlstrafe, g.controlstrafe);
    field<In>(controlturn, g.controlturn), field<In>(weaponsel, g.weaponsel);
    field<In>(localinput.forward, g.localforward), field<In>(lastsentinput.forward, g.sentforward);
    field<In>(localinput.strafe, g.localstrafe), field<In>(lastsentinput.strafe, g.sentstrafe);
    field<In>(localinput.turn, g.localturn), field<In>(lastsentinput.turn, g.sentturn);
    field<In>(localinput.buttons, g.localbuttons), field<In>(lastsentinput.buttons, g.sentbuttons);
    field<In>(secondweapon, g.secondweapon);
    if constexpr (In) secondinput = g.secondinput;
    else g.secondinput = secondinput;
    fields<In>(tickinput, g.tickinput), fields<In>(lastbroadcast, g.lastbroadcast);

    // All BOARDNAMESIZE bytes are copied, terminator included; checksavedgame has made sure that a
    // restored name has one.
    fields<In>(boardname, g.boardname);
    field<In>(viewplayer, g.viewplayer), field<In>(prevmousebuttons, g.prevmousebuttons);
    field<In>(curbrightness, g.brightness);
    field<In>(neartarget.sector, g.nearsector), field<In>(neartarget.wall, g.nearwall);
    field<In>(neartarget.sprite, g.nearsprite), field<In>(gameclock, g.gameclock);
    field<In>(neartarget.distance, g.neardistance);

    fields<In>(spinningsprites, g.spinning), field<In>(spinningcount, g.spinningcount);
    fields<In>(teleportsectors, g.teleports), field<In>(teleportcount, g.teleportcount);
    fields<In>(panningsectors, g.panningsectors), field<In>(panningsectorcount, g.panningsectorcount);
    fields<In>(panningwalls, g.panningwalls), field<In>(panningwallcount, g.panningwallcount);
    fields<In>(slimesectors, g.slimesectors), field<In>(slimesectorcount, g.slimesectorcount);
    // The loop runs to the table's capacity and not to driftcount, because the file stores the
    // effect tables at full size. The live table is one struct per platform, while the file keeps
    // one array per field.
    for (int i = 0; i < DRIFTLIMIT; i++) {
        DriftPlatform &d = driftplatforms[i];
        PACKEDFIELD(d.sector, g.driftsector[i]); PACKEDFIELD(d.stepx, g.driftstepx[i]); PACKEDFIELD(d.stepy, g.driftstepy[i]);
        PACKEDFIELD(d.minx, g.driftminx[i]); PACKEDFIELD(d.miny, g.driftminy[i]); PACKEDFIELD(d.maxx, g.driftmaxx[i]);
        PACKEDFIELD(d.maxy, g.driftmaxy[i]); PACKEDFIELD(d.basefloor, g.driftbasefloor[i]);
    }
    field<In>(driftcount, g.driftcount), field<In>(swingdoorcount, g.swingcount);
    for (int i = 0; i < SWINGDOORLIMIT; i++) {
        SwingDoor &d = swingdoors[i];
        // Two-dimensional data lies flat in the file, with one door's values side by side: wall 3
        // of door 2 is element 2 * 5 + 3 = 13.
        for (int k = 0; k < 5; k++) PACKEDFIELD(d.walls[k], g.swingwalls[i * 5 + k]);
        // The corner coordinates use a stride of 8 in the same way, so point 3 of door 2 is
        // element 2 * 8 + 3 = 19 of both swingx and swingy.
        for (int k = 0; k < 8; k++) {
            PACKEDFIELD(d.pointsx[k], g.swingx[i * 8 + k]);
            PACKEDFIELD(d.pointsy[k], g.swingy[i * 8 + k]);
        }
        PACKEDFIELD(d.sector, g.swingsector[i]); PACKEDFIELD(d.openangle, g.swingopen[i]);
        PACKEDFIELD(d.closedangle, g.swingclosed[i]); PACKEDFIELD(d.direction, g.swingdirection[i]);
        PACKEDFIELD(d.angle, g.swingangle[i]); PACKEDFIELD(d.speed, g.swingspeed[i]);
    }
    for (int i = 0; i < ROTATINGLIMIT; i++) {
        RotatingSector &r = rotatingsectors[i];
        PACKEDFIELD(r.sector, g.rotsector[i]); PACKEDFIELD(r.angle, g.rotangle[i]);
        // The stride is the full ROTATINGWALLLIMIT even for a sector with fewer points; changing
        // that constant changes the file format.
        for (int k = 0; k < ROTATINGWALLLIMIT; k++) {
            PACKEDFIELD(r.pointsx[k], g.rotx[i * ROTATINGWALLLIMIT + k]);
            PACKEDFIELD(r.pointsy[k], g.roty[i * ROTATINGWALLLIMIT + k]);
        }
        PACKEDFIELD(r.centrex, g.rotcentrex[i]); PACKEDFIELD(r.centrey, g.rotcentrey[i]);
    }
    field<In>(rotatingcount, g.rotcount), field<In>(traincount, g.traincount);
    for (int i = 0; i < TRAINLIMIT; i++) {
        Train &t = trains[i];
        // Sectors and stops have different strides, so each index has to use the limit that its
        // own array was declared with.
        for (int k = 0; k < TRAINSECTORLIMIT; k++) PACKEDFIELD(t.sectors[k], g.trainsectors[i * TRAINSECTORLIMIT + k]);
        for (int k = 0; k < TRAINSTOPLIMIT; k++) PACKEDFIELD(t.stops[k], g.trainstops[i * TRAINSTOPLIMIT + k]);
        PACKEDFIELD(t.sectorcount, g.trainsectorcount[i]); PACKEDFIELD(t.stopcount, g.trainstopcount[i]);
        PACKEDFIELD(t.minx, g.trainminx[i]); PACKEDFIELD(t.miny, g.trainminy[i]); PACKEDFIELD(t.maxx, g.trainmaxx[i]);
        PACKEDFIELD(t.maxy, g.trainmaxy[i]); PACKEDFIELD(t.trainx, g.trainx[i]);
        PACKEDFIELD(t.currentstop, g.traincurrentstop[i]); PACKEDFIELD(t.velocity, g.trainvelocity[i]);
        PACKEDFIELD(t.wait, g.trainwait[i]);
    }

    fields<In>(plrfountainwall, g.fountainwall), fields<In>(plrdrinktimer, g.drinktimer);
    fields<In>(plrslimetimer, g.slimetimer);
    fields<In>(animtarget, g.animtarget), fields<In>(animgoal, g.animgoal);
    fields<In>(animspeed, g.animspeed), fields<In>(animaccel, g.animaccel);
    field<In>(animationcount, g.animationcount);
    // The restored engineclock does not last: afterrestore sets it to gameclock right after this
    // transfer.
    field<In>(engineclock, g.engineclock), field<In>(framecount, g.framecount), field<In>(randstate, g.randstate);

    // The shade-level count belongs to the loaded tables: the check keeps
    // only files that agree with them, so it is not written back.
    if constexpr (!In) g.shadecount = shadecount;
    field<In>(murklevel, g.murklevel), field<In>(skymurklevel, g.skymurklevel), field<In>(skymode, g.skymode);
    field<In>(skyyoffset, g.skyyoffset), fields<In>(skytileoffset, g.skytileoffset);
    field<In>(skytilebits, g.skytilebits), field<In>(mirrorcount, g.mirrorcount);
    // Just the first mirrorcount elements of these two tables are in the file. On a restore the
    // rest are copied from the fresh SavedGame as zeros.
    fields<In>(mirrorwalls, g.mirrorwalls), fields<In>(mirrorsectors, g.mirrorsectors);
}

#undef PACKEDFIELD

// What the file does not hold comes from the restored world.
void afterrestore() {
    // This has to run after transfer<true>, since everything below reads the restored sectors,
    // players and clock. The file has no place for these two counters, so they start again from
    // zero.
    trackedcount = trackedfixed = 0;
    // The list is rebuilt from the floor tiles in ascending sector order. Once WATERLIMIT sectors
    // are listed, further water sectors are left out.
    watercount = 0;
    for (int s = 0; s < sectorcount; s++)
        if (sectors[s].floortile == WATERTILE && watercount < WATERLIMIT) watersectors[watercount++] = int16_t(s);
    // Done before the loops that copy current positions to old ones, so that any position set here
    // is covered by them too.
    forplayers([](int p) { spawnplayersprite(p); });
    // Nothing blends from the positions of before the restore.
    for (int i = 0; i < SPRITELIMIT; i++) keepspriteoldposition(i);
    for (int p = 0; p < MAXPLAYERS; p++) {
        plroldx[p] = plrx[p], plroldy[p] = plry[p], plroldz[p] = plrz[p];
        plroldpitch[p] = plrpitch[p], plroldmapzoom[p] = plrmapzoom[p], plroldangle[p] = plrangle[p];
    }
    // All three clocks start from the same value, so no interval between them carries over from
    // the game that was replaced.
    engineclock = gameclock;
    sendclock = gameclock;
    lastqueueclock = gameclock;
    // Not in the file, but it staggers which sprites act on which tick: from
    // the tick's clock it takes the value of a game that was never restored.
    tickcount = gameclock / TICKCLOCK;
}

}  // namespace

// Returns 0 when the new file is in place and -1 otherwise; either way the player gets a message.
int storegame() {
    // The structure holds the entire world, so it lives on the heap. make_unique also zeroes the
    // plain fields, which gives the reserved entries a defined value in the file.
    auto g = std::make_unique<SavedGame>();
    transfer<false>(*g);
    // The temporary name only adds a suffix to the final path, so both files are in the same
    // directory and the rename does not have to cross file systems.
    const std::string path = userfilepath(SAVEFILENAME), temporary = path + ".part";
    std::FILE *f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        OSD_Warn("Cannot save: %s cannot be created.\n", temporary.c_str());
        showgamemessage("Game not saved.");
        return -1;
    }
    bool ok = true;
    // saveentries cannot be stopped halfway, so after the first failed write the remaining calls
    // do nothing and ok stays false.
    saveentries(*g, [&](void *records, int32_t size, int32_t count, int32_t) {
        if (ok) ok = writecompressed(records, size, count, f) == 0;
    });
    // fclose stands first so that the file is closed even after a failed write. Its result counts
    // because buffered data may reach the disk, and fail, only now.
    ok = (std::fclose(f) == 0) && ok;
    // The old save stays until a complete new one can take its place.
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        // Reached after a failed write, close or rename; the partial file is of no use in any of
        // these cases.
        std::remove(temporary.c_str());
        OSD_Warn("Cannot save: writing %s failed; the previous saved game is kept.\n", path.c_str());
        showgamemessage("Game not saved.");
        return -1;
    }
    showgamemessage("Game saved.");
    return 0;
}

// Returns 0 once the game has been replaced and -1 if it was left alone. Failing to open the file
// is the one refusal that puts up no message here.
int restoregame() {
    if (networkwanted || playercount > 1) {
        OSD_Warn("A saved game cannot be restored during a network game: the machines would part.\n");
        showgamemessage("No restore in a network game.");
        return -1;
    }
    const std::string path = userfilepath(SAVEFILENAME);
    const int slot = openresource(path.c_str(), 0);
    if (slot < 0) return -1;
    auto g = std::make_unique<SavedGame>();
    const char *why = nullptr;
    // The first reason found is kept, and later entries are then skipped instead of being read
    // from a wrong position.
    saveentries(*g, [&](void *records, int32_t size, int32_t count, int32_t capacity) {
        if (why) return;
        // The count may itself have come from the file. A sectorcount of SECTORLIMIT + 1 is
        // refused here, before its records could run past the end of g.sectors.
        if (count > capacity) why = "a count is larger than its table";
        else if (readcompressed(records, size, count, slot) != 0) why = "the file is short or damaged";
    });
    // With no header to identify the format, the last entry has to end exactly at the end of the
    // file.
    if (!why && tellresource(slot) != resourcelength(slot)) why = "the file is longer than a saved game";
    // The file is closed on success and failure alike, before the contents are judged. The check
    // below runs only on a copy that was read completely.
    closeresource(slot);
    if (!why) why = checksavedgame(*g);
    if (why) {
        OSD_Warn("Cannot restore %s: %s; the game goes on unchanged.\n", path.c_str(), why);
        showgamemessage("Saved game damaged.");
        return -1;
    }
    // Up to here only the copy was touched, so every earlier return leaves the game as it was.
    // From here on there is no way back.
    transfer<true>(*g);
    afterrestore();
    // The message comes last because its end time is counted from engineclock, which afterrestore
    // has just changed.
    showgamemessage("Game loaded.");
    return 0;
}
