// The game's globals and entry points: start-up, the input queue, the tick,
// the recording, and the entry points of the game modules the loop calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include "input.h"

// The player chain (firstplayer, nextplayer, playercount, myplayer) and
// MAXPLAYERS belong to the transport.
#include "net.h"
constexpr int INPUTQUEUESIZE = 256;   // ticks; at most 255 may wait
constexpr int RECORDLIMIT = 16384;    // ticks of the recording
constexpr int RECORDPLAYERS = 2;      // players kept per recorded tick
constexpr int BOARDNAMESIZE = 80;     // also the field of saved games
constexpr int MESSAGESIZE = 160;
constexpr int32_t TICKCLOCK = 3;      // engine clock units per tick
constexpr int32_t FULLBLEND = 65536;
constexpr int ESCAPEKEY = 1;

extern int32_t gameclock, tickcount, sendclock, lastqueueclock;
extern uint8_t readytosend;

extern PlayerInput inputqueue[INPUTQUEUESIZE][MAXPLAYERS];
extern int32_t queuehead[MAXPLAYERS];
extern int32_t queuetail;
extern PlayerInput latestinput[MAXPLAYERS];  // queued next, from the network or the controls
extern PlayerInput tickinput[MAXPLAYERS];    // of the tick being simulated

extern uint8_t seedhistory[256];  // low byte of randstate after each tick's input
extern int32_t seedhistoryhead;

extern PlayerInput recording[RECORDLIMIT][RECORDPLAYERS];
extern int32_t recordcount;
extern uint8_t recordenabled;

extern char messagetext[MESSAGESIZE];
extern uint8_t messagelength;
extern int32_t messageuntil;

extern int32_t viewplayer, viewsize;
extern char boardname[BOARDNAMESIZE];
extern uint8_t networkwanted;  // a network file was named and is in use

// Calls visit(p) for each player in chain order. The walk is bounded, so a
// damaged chain can neither loop nor index outside the player tables.
template <class Visit> void forplayers(Visit visit) {
    int p = firstplayer;
    for (int n = 0; p >= 0 && p < MAXPLAYERS && n < MAXPLAYERS; n++) {
        int next = nextplayer[p];
        visit(p);
        p = next;
    }
}
// The player after p in the chain; after the last, the first.
int nextinchain(int p);

// ---- Start-up and loop ----

int app_main(int argc, char **argv);
void queueinputs();
void runtick();
// Appends the tick's inputs, in chain order, to the recording.
void recordtick();
[[noreturn]] void replayrecording();
void shutdownall();
// A quit asked for by the window system ends the loop as Escape does.
void takequitrequest();
// The shut-down steps; a missing board skips the leave announcement.
void shutdownsequence(int announce);
// Resets the queue, clocks and recording as a fresh start does.
void resetgamestate();
// One tick is due: every player has queued input past queuetail.
bool tickqueued();
// Another tick would wrap the ring onto its tail.
bool inputqueuefull();
// The blend handed to the frame: (engineclock - lastqueueclock) * 21845.
int32_t frameblend();

// Command line: the board name (".map" added without a dot), the network
// file, and the usage and version requests. A name that does not fit the
// board-name field, an unknown option or a missing option value is a
// mistake: `problem` holds the first, and the game does not start.
enum CommandAction { COMMANDPLAY, COMMANDHELP, COMMANDVERSION };
struct CommandLine {
    char boardname[BOARDNAMESIZE];
    const char *netfile;   // nullptr when none
    CommandAction action;
    char problem[160];     // empty when none
};
void parsecommandline(int argc, char *const *argv, CommandLine *out);
void printusage(std::FILE *out);

// Exit codes besides 0: the game could not start or run; a mistake on the command line.
constexpr int EXITFAILURE = 1, EXITUSAGE = 2;

// The network file: whitespace-separated key/value pairs.
constexpr size_t NETFILELIMIT = 65536;
constexpr size_t NETTOKENLIMIT = 255;
struct NetFile {
    uint8_t text[NETFILELIMIT];
    size_t size;
    size_t pos;
    const char *name;  // for messages
};
// Reads the file into memory; 0, or -1 when it cannot be opened.
int opennetfile(const char *path, NetFile *file);
void setnetfiletext(NetFile *file, const char *text);
// Consumes the first pair; a "port" pair sets *port (1..65535). 1 when it did.
int readnetport(NetFile *file, int32_t *port);
// Reads the remaining pairs: "player" values go to addhost in file order,
// "thisplayer" to *thisplayer. 0, or -1 when adding a player failed.
int readnetplayers(NetFile *file, int (*addhost)(const char *host), int16_t *thisplayer);

// ---- State log (TESSEL_STATELOG) ----

// Simulated state outside the world arrays, hashed in registration order.
void registerstateblock(const void *data, size_t size);
// A table of which only the first *count elements (at most limit) are live.
void registerstatetable(const void *data, size_t elementsize, const int32_t *count, int32_t limit);
// Writes " P=..." fields for every player to the line; set by the player module.
using PlayerLogWriter = void (*)(char *line, size_t size);
void setplayerlogwriter(PlayerLogWriter writer);
uint64_t hashgamestate();
void openstatelog(const char *path);
void writestatelog();
void closestatelog();

// ---- Entry points of the other game modules ----

void setupboard(const char *name);
int spawnplayersprite(int player);
void applyplayerinput(int player);
void touchpickups(int player, int sector);
void snapshottracked();
void runanimations();
void runsectoreffects();
void runactors();
void predictstep();
void checkprediction();
void handovermaster();
void composeframe(int player, int32_t blend);
int syncplayersatstart();
void receivemessages();
// The process's exit code after a network game: EXITPLAYERLOST when it
// ended because a player stopped answering, else 0.
constexpr int EXITPLAYERLOST = 3;
int netgameexitcode();
int restoregame();
int storegame();
void gametimerhook();
void showflighttime(int player);
void showstatus(int player);
void readcontrols();
extern PlayerInput localinput;  // the controls last sampled on this machine
void prepareslimetables();
// Runs the prediction over every queued input of myplayer not yet predicted.
void advanceprediction();
// Tick bookkeeping of the player table and the sprite blend.
void keepplayeroldvalues(int player);
void keepplayeroldsector(int player);
int playersector(int player);
void keepspriteoldposition(int sprite);
// A sprite's position between its old and current one at frame blend b,
// at the cadence of its status list.
void blendedspriteposition(int sprite, int32_t blend, int32_t *x, int32_t *y, int32_t *z);
// Prepares the gathered view sprites for the masked pass: voxel models for
// monsters and players, blended positions, shading by sector.
void adjustviewsprites(int32_t eyex, int32_t eyey, int32_t blend);
// How often a status list keeps old sprite positions: -1 never, else when
// ((tickcount - sprite) & mask) == 0.
int32_t oldpositionmask(int list);
void advancecamera();
int chattyping();          // 1 while a chat line is being typed
void advanceviewmapmode(); // the map-mode key during replay
