// The game's main routine: start-up in a fixed order, the main loop that
// runs ticks as their inputs arrive and draws one blended frame per pass,
// and the orderly shut-down.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "config.h"
#include "console.h"
#include "engine.h"
#include "frame.h"
#include "frametiming.h"
#include "game.h"
#include "platform.h"
#include "render.h"
#include "resource.h"
#include "sound.h"
#include "tables.h"
#include "tiles.h"
#include "world.h"

namespace {

constexpr int KEYLSHIFT = 42, KEYRSHIFT = 54, KEYR = 19, KEYL = 38, KEYS = 31;
constexpr int KEYLCTRL = 29, KEYRCTRL = 157;

NetFile netfile;

constexpr int32_t TILECACHEBYTES = 1048576;
constexpr int32_t SLIMETILE = 34, COMPOSITETILE = 9215;

// Tiles, voxel models and the two pictures the game makes for itself.
void loadpictures() {
    loadpics("tiles000.art", TILECACHEBYTES);
    loadvoxelmodel(0, "voxel000.qvx");
    loadvoxelmodel(1, "voxel001.qvx");
    // A permanent tile's block holds whatever the cache held before: start
    // both pictures from a defined state, transparent where nothing is copied.
    // The slime starts as the tile file paints it, so that its floor shows
    // slime before anything animates it.
    static uint8_t painted[128 * 128];
    std::memset(painted, 255, sizeof painted);
    if (tilewidth[SLIMETILE] == 128 && tileheight[SLIMETILE] == 128) {
        if (!tilepixels[SLIMETILE]) fetchtile(SLIMETILE);
        if (tilepixels[SLIMETILE]) std::memcpy(painted, tilepixels[SLIMETILE], sizeof painted);
    }
    uint8_t *slime = makepermanenttile(SLIMETILE, 128, 128);
    if (!slime) {
        fatalmessage("Not enough memory for slime!\n");
        std::exit(EXITFAILURE);
    }
    std::memcpy(slime, painted, sizeof painted);
    // The work tile of rolled and low-resolution views: permanent, so the
    // view may draw into it while it fetches other tiles.
    if (uint8_t *work = makepermanenttile(WORKTILE, WORKTILESIZE, WORKTILESIZE))
        std::memset(work, 0, size_t(WORKTILESIZE) * WORKTILESIZE);
    if (uint8_t *composite = makepermanenttile(COMPOSITETILE, 64, 64)) {
        std::memset(composite, 255, 64 * 64);
        blittile(48, 0, 0, 64, 64, COMPOSITETILE, 0, 0);
        blittile(105, 0, 0, 64, 64, COMPOSITETILE, 0, 0);
    }
}

void makegameremaps() {
    uint8_t swap[256];
    for (int i = 0; i < 256; i++) swap[i] = uint8_t((i + 32) & 255);
    makeremap(16, swap, 0, 0, 0, 1);
    for (int i = 0; i < 256; i++) swap[i] = uint8_t(i);
    makeremap(17, swap, 24, 24, 24, 1);
    makeremap(18, swap, 8, 8, 48, 1);
}

bool ctrlheld() { return keydown[KEYLCTRL] || keydown[KEYRCTRL]; }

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
        frametimingstart();
        while (tickqueued()) runtick();
        frametimingticked();
        // Frames come as the display can take them; between them the
        // controls are still sampled on time.
        if (framedue()) {
            composeframe(viewplayer, frameblend());
            frametimingdrawn();
        } else {
            gametimerhook();
        }
        updatesound();
        if (!tickqueued()) waitforwork(int32_t(uint32_t(sendclock) + uint32_t(TICKCLOCK)), transportsocket());
    }
}

// Says where files go when that is not the working folder, then reads the
// player's settings, made from the shipped ones where the player has none.
void readsettings(const GameFolders &folders) {
    if (!folders.problem.empty()) OSD_Warn("%s; files are written in the working folder.\n", folders.problem.c_str());
    if (!folders.files.empty() && folders.files != folders.data)
        OSD_Warn("Data from %s; the log, captures and saved games go to %s and the settings to %s%s.\n",
                 folders.data.empty() ? "the working folder" : folders.data.c_str(), folders.files.c_str(),
                 folders.config.c_str(), CONFIGFILENAME);
    const std::string config = folders.config + CONFIGFILENAME, shipped = folders.data + DEFAULTCONFIGNAME;
    int adopted = adoptdefaultconfig(config.c_str(), shipped.c_str());
    if (adopted > 0) OSD_Write("Made %s from %s; edit it to change the settings.\n", config.c_str(), shipped.c_str());
    if (adopted < 0) OSD_Warn("%s cannot be written: %s\n", config.c_str(), std::strerror(errno));
    if (readconfig(config.c_str()) < 0) OSD_Warn("Configuration file not found, using defaults.\n");
}

// A network file is checked whole before anything starts, so a mistake in
// it ends the program at once instead of after the window has opened.
bool checknetfile(const char *path) {
    if (opennetfile(path, &netfile) < 0) {
        OSD_Warn("Network file %s cannot be read: %s\n", path, std::strerror(errno));
        return false;
    }
    // The first pair is read before the transport starts in any case.
    readnetport(&netfile, &netport);
    static NetFile trial;
    trial = netfile;
    int16_t player = 0;
    static int players;
    players = 0;
    if (readnetplayers(&trial, [](const char *) { return ++players, 0; }, &player) < 0) return false;
    if (player >= players) {
        OSD_Warn("Network file %s: thisplayer %d, but it names %d player%s.\n", path, player, players,
                 players == 1 ? "" : "s");
        return false;
    }
    return true;
}

// The network file's players, once the transport has started. A player
// that cannot be added ends the program: the player asked for a network
// game, and a single-player game would hide why it failed.
void startnetwork(bool netfileopen) {
    starttransport(networkwanted);
    if (!netfileopen) return;
    bool joined = readnetplayers(&netfile, addplayerhost, &myplayer) == 0;
    if (joined && !networkactive) OSD_Warn("The network cannot be started for %s.\n", netfile.name);
    else if (joined && awaitplayers() != 0)
        OSD_Warn("Network file %s: this machine cannot take part as player %d.\n", netfile.name, myplayer);
    else if (joined) return;
    shutdownsequence(0);
    std::exit(EXITFAILURE);
}

}  // namespace

void takequitrequest() {
    if (quitrequested) {
        keydown[ESCAPEKEY] = 1;
        quitrequested = 0;
    }
}

void shutdownsequence(int announce) {
    if (announce) announceleave();
    haltmusic();
    stoptransport();
    stoptimer();
    stopinput();
    engineshutdown();
    stopsound();
    closegroupfiles();
    closestatelog();
}

void shutdownall() { shutdownsequence(1); }

int app_main(int argc, char **argv) {
    setapptitle("Quillmoor by Vantrell");
    CommandLine command{};
    std::snprintf(command.boardname, sizeof command.boardname, "%s", "nukeland.map");
    parsecommandline(argc, argv, &command);
    if (command.action == COMMANDHELP) {
        printusage(terminaloutput());
        return 0;
    }
    if (command.action == COMMANDVERSION) {
        std::fprintf(terminaloutput(), "quillmoor %s\n", QUILLMOOR_VERSION);
        return 0;
    }
    std::snprintf(boardname, sizeof boardname, "%s", command.boardname);

    const GameFolders &folders = gamefolders();
    OSD_OpenLog(userfilepath("console.txt").c_str());
    if (command.problem[0]) {
        OSD_Warn("%s (quillmoor --help lists the options)\n", command.problem);
        return EXITUSAGE;
    }
    readsettings(folders);
    networkwanted = command.netfile ? 1 : 0;
    cfgnetwork = networkwanted;
    if (command.netfile && !checknetfile(command.netfile)) return EXITFAILURE;

    addgroupfile((folders.data + "stuff.dat").c_str());
    registerframetiming();
    enginestartup();
    startinput();
    if (cfgmouse) mouseon();
    starttimer(TIMERRATE);

    startnetwork(command.netfile != nullptr);

    skytilebits = 1;  // two sky tiles around a full turn
    skytileoffset[0] = skytileoffset[1] = 0;
    startsound(cfgsound, cfgmusic, configsamplerate(), cfgtransportspare);
    openmusic("neatsong.ogg");
    playmusic();

    loadpictures();
    prepareslimetables();
    makegameremaps();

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
    return netgameexitcode();
}
