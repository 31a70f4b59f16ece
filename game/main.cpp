// The game's main routine: start-up in a fixed order, the main loop that
// runs ticks as their inputs arrive and draws one blended frame per pass,
// and the orderly shut-down.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "config.h"
#include "console.h"
#include "game.h"
#include "platform.h"
#include "resource.h"
#include "world.h"

namespace {

constexpr int KEYLSHIFT = 42, KEYRSHIFT = 54, KEYR = 19, KEYL = 38, KEYS = 31;
constexpr int KEYLCTRL = 29, KEYRCTRL = 157;

NetFile netfile;

bool ctrlheld() { return keydown[KEYLCTRL] || keydown[KEYRCTRL]; }

void takequitrequest() {
    if (quitrequested) {
        keydown[ESCAPEKEY] = 1;
        quitrequested = 0;
    }
}

// The save, restore and replay keys; none of them while a chat line is typed.
void handlegamekeys() {
    if (chattyping()) return;
    if (keydown[KEYLSHIFT] && keydown[KEYRSHIFT] && keydown[KEYR]) {
        keydown[KEYR] = 0;
        replayrecording();
    }
    if (keydown[KEYL] && ctrlheld()) {
        keydown[KEYL] = 0;
        restoregame();
        showstatus(viewplayer);
    }
    if (keydown[KEYS] && ctrlheld()) {
        keydown[KEYS] = 0;
        storegame();
    }
}

void mainloop() {
    while (!keydown[ESCAPEKEY]) {
        pumpsystemevents();
        takequitrequest();
        OSD_RunQueued();
        if (myplayer != firstplayer) advanceprediction();
        receivemessages();
        handlegamekeys();
        while (tickqueued()) runtick();
        composeframe(viewplayer, frameblend());
    }
}

// The network file, if any: its first pair before the transport starts,
// the players after. Falls back to a single machine on any failure.
void startnetwork(const char *netfilename) {
    bool netfileopen = false;
    if (netfilename) {
        if (opennetfile(netfilename, &netfile) == 0) {
            netfileopen = true;
            readnetport(&netfile, &netport);
        } else {
            networkwanted = 0;
        }
    }
    starttransport(networkwanted);
    if (!netfileopen) return;
    if (readnetplayers(&netfile, addplayerhost, &myplayer) < 0) networkwanted = 0;
    if (!networkwanted || awaitplayers() != 0) {
        starttransport(0);
        networkwanted = 0;
    }
}

}  // namespace

void shutdownsequence(int announce) {
    if (announce) announceleave();
    // The music stops here once sound has landed.
    stoptransport();
    stoptimer();
    stopinput();
    // The engine's shut-down takes this over once it has landed.
    stopplatform();
    // Sound shuts down here once it has landed.
    closegroupfiles();
    closestatelog();
}

void shutdownall() { shutdownsequence(1); }

int app_main(int argc, char **argv) {
    setapptitle("Quillmoor by Vantrell");
    CommandLine command{};
    std::snprintf(command.boardname, sizeof command.boardname, "%s", "nukeland.map");
    parsecommandline(argc, argv, &command);
    std::snprintf(boardname, sizeof boardname, "%s", command.boardname);

    OSD_OpenLog("console.txt");
    if (readconfig(CONFIGFILENAME) < 0) OSD_Write("Configuration file not found, using defaults.\n");
    networkwanted = command.netfile ? 1 : 0;
    cfgnetwork = networkwanted;

    addgroupfile("stuff.dat");
    // The engine's start-up (tables, palette, drawing variants) starts the platform once it has landed.
    startplatform();
    startinput();
    if (cfgmouse) mouseon();
    starttimer(TIMERRATE);

    startnetwork(command.netfile);

    // Parallax sky set-up, sound start-up and the music stream go here once they have landed.
    // Tile file, voxel models and the permanent tiles 34 and 9215 go here once the tiles have landed.
    prepareslimetables();
    // Remap tables 16, 17 and 18 are made here once the palette tables have landed.

    openstatelog(std::getenv("TESSEL_STATELOG"));
    setupboard(boardname);
    recordcount = 0;
    forplayers([](int p) { spawnplayersprite(p); });

    if (syncplayersatstart() != 0) {
        shutdownall();
        std::exit(0);
    }

    sendclock = engineclock = lastqueueclock = tickcount = 0;
    composeframe(viewplayer, FULLBLEND);
    readytosend = 1;

    mainloop();
    shutdownall();
    return 0;
}
