// The saved game's contents in the file's own layout, shared by the code
// that stores and restores it and the code that checks a restored copy.
// The file has no header: the order and sizes of the entries are the format.
#pragma once
#include <cstdint>

#include "board.h"
#include "doors.h"
#include "effects.h"
#include "game.h"
#include "input.h"
#include "world.h"

constexpr const char *SAVEFILENAME = "save0000.gam";

struct SavedGame {
    // The player chain and the player table (entries 1-28).
    int16_t playercount, myplayer, firstplayer, nextplayer[MAXPLAYERS];
    int32_t x[MAXPLAYERS], y[MAXPLAYERS], z[MAXPLAYERS], pitch[MAXPLAYERS], mapzoom[MAXPLAYERS], zspeed[MAXPLAYERS];
    int16_t angle[MAXPLAYERS], sector[MAXPLAYERS], prevsector[MAXPLAYERS], sprite[MAXPLAYERS], deaths[MAXPLAYERS];
    int32_t lastshot[MAXPLAYERS], health[MAXPLAYERS];
    int16_t grabbers[MAXPLAYERS], missiles[MAXPLAYERS], bombs[MAXPLAYERS];
    int32_t flyuntil[MAXPLAYERS];
    int16_t prevbuttons[MAXPLAYERS];
    uint8_t mapmode[MAXPLAYERS], moved[MAXPLAYERS];
    int16_t reserved16[2][MAXPLAYERS];
    int32_t reserved32[2][MAXPLAYERS];

    // The world (29-39).
    int16_t sectorcount;
    Sector sectors[SECTORLIMIT];
    int16_t wallcount;
    Wall walls[WALLLIMIT];
    Sprite sprites[SPRITELIMIT];
    int16_t firstinsector[SECTORLIMIT + 1], previnsector[SPRITELIMIT], nextinsector[SPRITELIMIT];
    int16_t firstinstatus[STATUSLIMIT + 1], previnstatus[SPRITELIMIT], nextinstatus[SPRITELIMIT];

    // This machine's controls and the inputs (40-55).
    int32_t controlforward, controlstrafe, controlturn, weaponsel;
    int8_t localforward, sentforward, localstrafe, sentstrafe, localturn, sentturn;
    uint16_t localbuttons, sentbuttons;
    int32_t secondweapon;
    PlayerInput secondinput, tickinput[MAXPLAYERS], lastbroadcast[MAXPLAYERS];

    // The board and the view (56-65).
    char boardname[BOARDNAMESIZE];
    int16_t viewplayer, prevmousebuttons, brightness;
    int16_t nearsector, nearwall, nearsprite;
    int32_t gameclock, reservedclock, neardistance;

    // The effect tables at full capacity (66-114).
    int16_t spinning[SPINNINGLIMIT], spinningcount;
    int16_t teleports[TELEPORTLIMIT], teleportcount;
    int16_t panningsectors[PANNINGSECTORLIMIT], panningsectorcount;
    int16_t panningwalls[PANNINGWALLLIMIT], panningwallcount;
    int16_t slimesectors[SLIMESECTORLIMIT], slimesectorcount;
    int16_t driftsector[DRIFTLIMIT], driftstepx[DRIFTLIMIT], driftstepy[DRIFTLIMIT], driftcount;
    int32_t driftminx[DRIFTLIMIT], driftminy[DRIFTLIMIT], driftmaxx[DRIFTLIMIT], driftmaxy[DRIFTLIMIT];
    int32_t driftbasefloor[DRIFTLIMIT];
    int16_t swingcount, swingwalls[SWINGDOORLIMIT * 5], swingsector[SWINGDOORLIMIT];
    int16_t swingopen[SWINGDOORLIMIT], swingclosed[SWINGDOORLIMIT], swingdirection[SWINGDOORLIMIT];
    int16_t swingangle[SWINGDOORLIMIT], swingspeed[SWINGDOORLIMIT];
    int32_t swingx[SWINGDOORLIMIT * 8], swingy[SWINGDOORLIMIT * 8];
    int16_t rotsector[ROTATINGLIMIT], rotangle[ROTATINGLIMIT], rotcount;
    int32_t rotx[ROTATINGLIMIT * ROTATINGWALLLIMIT], roty[ROTATINGLIMIT * ROTATINGWALLLIMIT];
    int32_t rotcentrex[ROTATINGLIMIT], rotcentrey[ROTATINGLIMIT];
    int16_t trainsectors[TRAINLIMIT * TRAINSECTORLIMIT], trainsectorcount[TRAINLIMIT], traincount;
    int32_t trainstops[TRAINLIMIT * TRAINSTOPLIMIT], trainstopcount[TRAINLIMIT];
    int32_t trainminx[TRAINLIMIT], trainminy[TRAINLIMIT], trainmaxx[TRAINLIMIT], trainmaxy[TRAINLIMIT];
    int32_t trainx[TRAINLIMIT], traincurrentstop[TRAINLIMIT], trainvelocity[TRAINLIMIT], trainwait[TRAINLIMIT];

    // The slime and fountain timers, the animations and the clocks (115-125).
    int16_t fountainwall[MAXPLAYERS], drinktimer[MAXPLAYERS], slimetimer[MAXPLAYERS];
    // Animation targets are world references: the byte offset of the value
    // inside its array plus the array's base (see doors.h), the same on
    // every machine and in every run.
    int32_t animtarget[ANIMATIONLIMIT], animgoal[ANIMATIONLIMIT], animspeed[ANIMATIONLIMIT];
    int32_t animaccel[ANIMATIONLIMIT], animationcount;
    int32_t engineclock, framecount, randstate;

    // The renderer's settings (126-135).
    int16_t shadecount;
    int32_t murklevel, skymurklevel;
    uint8_t skymode;
    int32_t skyyoffset;
    int16_t skytileoffset[256], skytilebits;
    int16_t mirrorcount, mirrorwalls[MIRRORLIMIT], mirrorsectors[MIRRORLIMIT];
};

// Calls entry(records, recordsize, count, capacity) for every entry of the
// file in order. The count of an entry may be read by an earlier one, so
// each is taken only when its entry comes; capacity is how many records
// the field holds.
template <typename Entry> void saveentries(SavedGame &g, Entry entry) {
    auto one = [&](auto &v) { entry(&v, int32_t(sizeof v), 1, 1); };
    auto perplayer = [&](auto &a) { entry(a, int32_t(sizeof a[0]), MAXPLAYERS, MAXPLAYERS); };
    auto table = [&](auto &a) {
        constexpr int32_t n = int32_t(sizeof a / sizeof a[0]);
        entry(a, int32_t(sizeof a[0]), n, n);
    };
    one(g.playercount), one(g.myplayer), one(g.firstplayer), table(g.nextplayer);
    perplayer(g.x), perplayer(g.y), perplayer(g.z), perplayer(g.pitch), perplayer(g.mapzoom), perplayer(g.zspeed);
    perplayer(g.angle), perplayer(g.sector), perplayer(g.prevsector), perplayer(g.sprite), perplayer(g.deaths);
    perplayer(g.lastshot), perplayer(g.health), perplayer(g.grabbers), perplayer(g.missiles), perplayer(g.bombs);
    perplayer(g.flyuntil), perplayer(g.prevbuttons), perplayer(g.mapmode), perplayer(g.moved);
    perplayer(g.reserved16[0]), perplayer(g.reserved16[1]), perplayer(g.reserved32[0]), perplayer(g.reserved32[1]);

    one(g.sectorcount);
    entry(g.sectors, int32_t(sizeof(Sector)), g.sectorcount, SECTORLIMIT);
    one(g.wallcount);
    entry(g.walls, int32_t(sizeof(Wall)), g.wallcount, WALLLIMIT);
    table(g.sprites);
    table(g.firstinsector), table(g.previnsector), table(g.nextinsector);
    table(g.firstinstatus), table(g.previnstatus), table(g.nextinstatus);

    one(g.controlforward), one(g.controlstrafe), one(g.controlturn), one(g.weaponsel);
    one(g.localforward), one(g.sentforward), one(g.localstrafe), one(g.sentstrafe);
    one(g.localturn), one(g.sentturn), one(g.localbuttons), one(g.sentbuttons);
    one(g.secondweapon), one(g.secondinput), perplayer(g.tickinput), perplayer(g.lastbroadcast);

    table(g.boardname);
    one(g.viewplayer), one(g.prevmousebuttons), one(g.brightness);
    one(g.nearsector), one(g.nearwall), one(g.nearsprite);
    one(g.gameclock), one(g.reservedclock), one(g.neardistance);

    table(g.spinning), one(g.spinningcount), table(g.teleports), one(g.teleportcount);
    table(g.panningsectors), one(g.panningsectorcount), table(g.panningwalls), one(g.panningwallcount);
    table(g.slimesectors), one(g.slimesectorcount);
    table(g.driftsector), table(g.driftstepx), table(g.driftstepy), one(g.driftcount);
    table(g.driftminx), table(g.driftminy), table(g.driftmaxx), table(g.driftmaxy), table(g.driftbasefloor);
    one(g.swingcount), table(g.swingwalls), table(g.swingsector), table(g.swingopen), table(g.swingclosed);
    table(g.swingdirection), table(g.swingangle), table(g.swingspeed), table(g.swingx), table(g.swingy);
    table(g.rotsector), table(g.rotangle), one(g.rotcount), table(g.rotx), table(g.roty);
    table(g.rotcentrex), table(g.rotcentrey);
    table(g.trainsectors), table(g.trainsectorcount), one(g.traincount), table(g.trainstops);
    table(g.trainstopcount), table(g.trainminx), table(g.trainminy), table(g.trainmaxx), table(g.trainmaxy);
    table(g.trainx), table(g.traincurrentstop), table(g.trainvelocity), table(g.trainwait);

    perplayer(g.fountainwall), perplayer(g.drinktimer), perplayer(g.slimetimer);
    table(g.animtarget), table(g.animgoal), table(g.animspeed), table(g.animaccel), one(g.animationcount);
    one(g.engineclock), one(g.framecount), one(g.randstate);

    one(g.shadecount), one(g.murklevel), one(g.skymurklevel), one(g.skymode), one(g.skyyoffset);
    table(g.skytileoffset), one(g.skytilebits), one(g.mirrorcount);
    entry(g.mirrorwalls, 2, g.mirrorcount, MIRRORLIMIT);
    entry(g.mirrorsectors, 2, g.mirrorcount, MIRRORLIMIT);
}

// Why a restored copy is not a game this program can run, or nullptr.
const char *checksavedgame(const SavedGame &g);
