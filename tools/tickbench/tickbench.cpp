// The cost of one simulation tick: on the demo board with every actor
// awake and two players walking and firing, and on a board made in memory
// with 16 players and 200 chasing monsters. Run it in the data folder so
// that the demo board and its tiles are found.
//
// "benchtick --ticks N demo|synthetic" runs N ticks plainly and prints the
// microseconds per tick; for instructions per tick run that under callgrind
// counting only the tick,
//   valgrind --tool=callgrind '--toggle-collect=runtick*' benchtick --ticks 2000 demo
// and divide the total by N.
#include <benchmark/benchmark.h>
#include <initializer_list>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "actors.h"
#include "game.h"
#include "geometry.h"
#include "player.h"
#include "tables.h"
#include "tiles.h"
#include "world.h"

namespace {

constexpr int RESTART = 1000;  // ticks before the board is set up again

// Waiting monsters chase, dormant and young creatures are grown and act.
void wakeeveryone() {
    for (int i = 0; i < SPRITELIMIT; i++) {
        Sprite &s = sprites[i];
        if (s.status == LISTWAIT) setspritestatus(i, LISTCHASE);
        if (s.status == LISTSTILL && s.tile == TILEDORMANT) s.tile = TILECREATURE, setspritestatus(i, LISTCREATURE);
        if (s.status == LISTCREATURE) s.stretchx = s.stretchy = 64;
    }
}

void chainof(int players) {
    firstplayer = 0;
    playercount = int16_t(players);
    for (int p = 0; p < players; p++) nextplayer[p] = int16_t(p + 1 < players ? p + 1 : -1);
    myplayer = 0;
    networkactive = 0;
}

// Each player walks, turns a little and fires the shot on every other tick.
void queueinputs(int players) {
    for (int p = 0; p < players; p++) {
        uint16_t fire = ((tickcount + p) & 1) ? BUTTONFIRE : 0;
        inputqueue[queuetail & (INPUTQUEUESIZE - 1)][p] =
            PlayerInput{int8_t(60 + p), 0, int8_t((p & 1) ? 8 : -8), 0, uint16_t(fire | (1 << BUTTONWEAPONSHIFT))};
    }
}

bool demoboard(int players) {
    loadenginetables();
    static bool tiles = loadpics("tiles000.art", 8 << 20) == 0;
    if (!tiles) return false;
    chainof(players);
    setupboard("nukeland.map");
    for (int p = 0; p < players; p++) spawnplayersprite(p);
    wakeeveryone();
    return true;
}

// A grid of rooms joined by openings; players and monsters spread over it.
void syntheticboard(int players, int monsters) {
    loadenginetables();
    resetspritelists();
    const int side = 12;
    const int32_t size = 4096;
    sectorcount = wallcount = 0;
    for (int gy = 0; gy < side; gy++)
        for (int gx = 0; gx < side; gx++) {
            Sector &sec = sectors[sectorcount];
            sec = Sector{};
            sec.firstwall = wallcount;
            sec.nwalls = 4;
            sec.ceilheight = -20480;
            sec.floorheight = ((gx + gy) % 3 == 0) ? 1024 : 0;
            const int32_t cx[4] = {0, 1, 1, 0}, cy[4] = {0, 0, 1, 1};
            const int nx[4] = {0, 1, 0, -1}, ny[4] = {-1, 0, 1, 0};
            for (int k = 0; k < 4; k++) {
                Wall &w = walls[wallcount + k];
                w = Wall{};
                w.startx = (gx + cx[k]) * size, w.starty = (gy + cy[k]) * size;
                w.loopnext = int16_t(wallcount + (k + 1) % 4);
                int ox = gx + nx[k], oy = gy + ny[k];
                bool inside = ox >= 0 && ox < side && oy >= 0 && oy < side;
                w.othersector = int16_t(inside ? oy * side + ox : -1);
                w.otherwall = int16_t(inside ? (oy * side + ox) * 4 + (k + 2) % 4 : -1);
            }
            wallcount = int16_t(wallcount + 4);
            sectorcount++;
        }
    for (int t = 0; t < TILELIMIT; t++) tilewidth[t] = tileheight[t] = 0;
    for (int t : {98, 100, 105, 110, 115, 120, 167, 169}) tilewidth[t] = tileheight[t] = 64;
    chainof(players);
    randstate = 17;
    tickcount = gameclock = 0;
    for (int p = 0; p < MAXPLAYERS; p++) resetplayer(p);
    for (int p = 0; p < players; p++) {
        int s = (p * 37) % sectorcount;
        plrx[p] = (s % side) * size + size / 2, plry[p] = (s / side) * size + size / 2;
        plrsector[p] = int16_t(s);
        plrz[p] = sectors[s].floorheight - 8192;
        plrangle[p] = int16_t(p * 128);
        spawnplayersprite(p);
    }
    for (int m = 0; m < monsters; m++) {
        int s = (m * 11 + 5) % sectorcount;
        Sprite sp{};
        sp.sector = int16_t(s), sp.status = LISTCHASE;
        sp.worldx = (s % side) * size + 512 + (m % 5) * 600, sp.worldy = (s / side) * size + 512 + (m / 5 % 5) * 600;
        sp.worldz = sectors[s].floorheight - 64 * 64 * 2;
        sp.flags = 1 | 128 | 256;
        sp.tile = 110;
        sp.stretchx = sp.stretchy = 64;
        sp.cliprad = 32;
        sp.heading = sp.gameword = int16_t((m * 300) & 2047);
        sp.tagkind = 128;
        spawnsprite(sp);
    }
    registeractorstate();
}

template <class Setup> void runticks(benchmark::State &state, Setup setup, int players) {
    if (!setup()) {
        state.SkipWithError("the demo board was not found: run in the data folder");
        return;
    }
    int ticks = 0;
    for (auto _ : state) {
        if (++ticks % RESTART == 0) {
            state.PauseTiming();
            setup();
            state.ResumeTiming();
        }
        queueinputs(players);
        runtick();
    }
    int awake = 0;
    for (int list : {LISTCHASE, LISTCREATURE, LISTPROJECTILE})
        for (int i = firstinstatus[list]; i >= 0; i = nextinstatus[i]) awake++;
    state.counters["actors"] = awake;
}

void Demo(benchmark::State &state) {
    runticks(state, [] { return demoboard(2); }, 2);
}
void Synthetic16x200(benchmark::State &state) {
    runticks(state, [] { syntheticboard(16, 200); return true; }, 16);
}

// N ticks from a fresh board, outside the benchmark library.
int plainrun(int ticks, bool demo) {
    int players = demo ? 2 : 16;
    if (demo ? !demoboard(players) : (syntheticboard(players, 200), false)) {
        std::fprintf(stderr, "benchtick: the demo board was not found: run in the data folder\n");
        return 1;
    }
    auto start = std::chrono::steady_clock::now();
    for (int t = 0; t < ticks; t++) {
        queueinputs(players);
        runtick();
    }
    std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    std::printf("%s: %d ticks, %.2f us per tick\n", demo ? "demo" : "synthetic", ticks, spent.count() / ticks);
    return 0;
}

}  // namespace

BENCHMARK(Demo)->Unit(benchmark::kMicrosecond);
BENCHMARK(Synthetic16x200)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
    if (argc == 4 && std::strcmp(argv[1], "--ticks") == 0) {
        int ticks = std::atoi(argv[2]);
        if (ticks > 0 && (std::strcmp(argv[3], "demo") == 0 || std::strcmp(argv[3], "synthetic") == 0))
            return plainrun(ticks, std::strcmp(argv[3], "demo") == 0);
        std::fprintf(stderr, "usage: benchtick [--ticks N demo|synthetic] [benchmark options]\n");
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
