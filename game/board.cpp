// Board preparation: a freshly read board becomes a game at its defined
// start, the same on every machine and in every replay.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "actors.h"
#include "board.h"
#include "controls.h"
#include "doors.h"
#include "effects.h"
#include "game.h"
#include "game/protocol.h"
#include "geometry.h"
#include "platform.h"
#include "player.h"
#include "render.h"
#include "screen.h"
#include "tables.h"
#include "world.h"

namespace {

// Brings a named board to its starting state and equips players with a sprite and a colour table.
// setupboard depends on its order: the board is read before anything is derived from it, old
// tables are emptied before the scans refill them, and the copies and marks taken from the sprites
// come after the scans have changed them.
constexpr int32_t START_RANDSTATE = 17;
constexpr int16_t PLAYERSTATUS = 8;

void resetqueueandsync() {
    queuetail = 0;
    seedhistoryhead = 0;
    resetnetgame();
    trackedcount = 0;
    std::memset(queuehead, 0, sizeof queuehead);
    std::memset(latestinput, 0, sizeof latestinput);
    std::memset(tickinput, 0, sizeof tickinput);
}

void readboardorexit(const char *name) {
    // The start position goes straight into player 0's fields. A negative result ends the program,
    // so setupboard continues only with a loaded board.
    if (readboard(name, &plrx[0], &plry[0], &plrz[0], &plrangle[0], &plrsector[0]) >= 0) return;
    shutdownsequence(0);
    fatalmessage("Board not found\n");
    std::exit(EXITFAILURE);
}

}  // namespace

void setupboard(const char *name) {
    messagelength = 0;
    typedlength = 0;
    typing = 0;
    randstate = START_RANDSTATE;
    animationcount = 0;
    weaponsel = 0;
    secondweapon = 0;

    readboardorexit(name);
    setupscreen();

    for (int p = 0; p < MAXPLAYERS; p++) resetplayer(p);
    viewsize = screenwidth;
    resetprediction();
    // Zeroes trackedcount, so it has to run before the count is taken into trackedfixed.
    resetqueueandsync();

    cleareffecttables();
    scanboardsectors();
    scanboardwalls();
    prepareboardsprites();
    // Monsters may have been lifted by prepareboardsprites; copying earlier would keep their old
    // height for the frame blend.
    for (int i = 0; i < SPRITELIMIT; i++) keepspriteoldposition(i);
    markreachable(plrsector[0]);

    gameclock = sendclock = lastqueueclock = 0;
    setviewforsize();
    trackedfixed = trackedcount;
    registerplayerstate();
    registeractorstate();
    showstatus(viewplayer);
}

int spawnplayersprite(int p) {
    if (p < 0 || p >= MAXPLAYERS) return -1;
    // A second call for the same player returns the existing sprite and allocates nothing.
    if (plrsprite[p] >= 0) return plrsprite[p];
    // A player outside every sector has nowhere to put a sprite; it stays
    // without one rather than indexing the lists with -1.
    int s = allocsprite(plrsector[p], PLAYERSTATUS);
    if (s < 0) return -1;
    Sprite &sp = sprites[s];
    // allocsprite has linked the sprite by these two fields, so they must survive the wipe.
    int16_t sector = sp.sector, status = sp.status;
    sp = Sprite{};
    sp.sector = sector, sp.status = status;
    sp.worldx = plrx[p], sp.worldy = plry[p];
    sp.worldz = int32_t(uint32_t(plrz[p]) + uint32_t(EYEABOVESPRITE));
    sp.flags = 257;
    sp.remap = uint8_t(p);
    sp.cliprad = 32;
    sp.stretchx = sp.stretchy = 64;
    sp.tile = PLAYERTILE;
    sp.heading = plrangle[p];
    // Player 3 is stored as 4099; shots and clones store a bare sprite number here.
    sp.parent = int16_t(p + 4096);
    applyspawnrule(s);
    plrsprite[p] = int16_t(s);
    makeplayerremap(p);
    return s;
}

void makeplayerremap(int p) {
    static const uint8_t firstcolour[8] = {192, 128, 32, 224, 64, 96, 160, 192};
    // Table 0 is the palette's own; player 0 keeps its colours in it.
    if (p <= 0 || p >= MAXPLAYERS) return;
    uint8_t swap[256];
    for (int i = 0; i < 256; i++) swap[i] = uint8_t(i);
    uint8_t first = p < 8 ? firstcolour[p] : 192;
    // Only indices 192 to 223 move: for player 2 they become 32 to 63. A first colour of 192
    // changes nothing.
    for (int i = 0; i < 32; i++) swap[192 + i] = uint8_t(first + i);
    makeremap(p, swap, 0, 0, 0, 1);
}
