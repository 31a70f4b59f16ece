// Stand-ins for entry points of game modules that have not landed yet.
// Each is deleted from here by the module that provides it; each does the
// least that keeps a board running, and nothing that changes the world.
#include <cstdlib>
#include <cstring>
#include "config.h"
#include "game.h"
#include "geometry.h"
#include "platform.h"
#include "world.h"

// ---- Board preparation ----

// Reads the board and resets what a fresh board resets in this module.
void setupboard(const char *name) {
    messagelength = 0;
    randstate = 17;
    int32_t x, y, z;
    int16_t angle, sector;
    if (readboard(name, &x, &y, &z, &angle, &sector) < 0) {
        shutdownsequence(0);
        fatalmessage("Board not found\n");
        std::exit(0);
    }
    queuetail = 0;
    seedhistoryhead = 0;
    std::memset(queuehead, 0, sizeof queuehead);
    std::memset(latestinput, 0, sizeof latestinput);
    std::memset(tickinput, 0, sizeof tickinput);
    gameclock = sendclock = lastqueueclock = 0;
}

int spawnplayersprite(int) { return -1; }
void prepareslimetables() {}

// ---- Player input and movement ----

PlayerInput localinput;

// Samples the keys into localinput: walking, turning and the held buttons.
void readcontrols() {
    scriptbeforesample();
    auto held = [](int binding) { return keydown[keybindings[binding]] == 1; };
    PlayerInput in{};
    in.forward = int8_t(held(BINDFORWARD) ? 64 : (held(BINDBACKWARD) ? -64 : 0));
    in.strafe = int8_t(held(BINDSTRAFELEFT) ? 64 : (held(BINDSTRAFERIGHT) ? -64 : 0));
    in.turn = int8_t(held(BINDTURNRIGHT) ? 32 : (held(BINDTURNLEFT) ? -32 : 0));
    static const struct { int binding; uint16_t bit; } buttons[] = {
        {BINDSTANDHIGH, BUTTONSTANDHIGH}, {BINDSTANDLOW, BUTTONSTANDLOW}, {BINDLOOKUP, BUTTONLOOKUP},
        {BINDLOOKDOWN, BUTTONLOOKDOWN},   {BIND2DZOOMIN, BUTTONZOOMIN},   {BIND2DZOOMOUT, BUTTONZOOMOUT},
        {BINDRUN, BUTTONRUN},             {BINDUSE, BUTTONUSE},           {BINDFIRE, BUTTONFIRE},
        {BIND2DMODE, BUTTON2DMODE}};
    for (const auto &b : buttons)
        if (held(b.binding)) in.buttons = uint16_t(in.buttons | b.bit);
    localinput = in;
}

void applyplayerinput(int) {}
void keepplayeroldvalues(int) {}
void keepplayeroldsector(int) {}
int playersector(int) { return -1; }
void advancecamera() {}
void predictstep() {}
void advanceprediction() {}
void checkprediction() {}
int chattyping() { return 0; }
void advanceviewmapmode() {}

// ---- Doors, effects, actors, weapons ----

void snapshottracked() {}
void runanimations() {}
void runsectoreffects() {}
void runactors() {}
void keepspriteoldposition(int) {}
void touchpickups(int, int) {}

// ---- Status bar and frame ----

void showflighttime(int) {}
void showstatus(int) {}
// The engine calls the timer hook from inside its drawing; so does this.
void composeframe(int, int32_t) { gametimerhook(); }

// ---- Saved games ----

int storegame() { return -1; }
int restoregame() { return -1; }
