// The cost of storing and restoring the saved game of the demo board after
// a few hundred ticks of play. Run it in the data folder so that the board
// and its tiles are found; the saves are written in a temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "game.h"
#include "input.h"
#include "net.h"
#include "player.h"
#include "tables.h"
#include "tiles.h"

namespace {

std::string savefolder;

bool demogame() {
    static bool ready = false;
    if (ready) return true;
    loadenginetables();
    if (loadpics("tiles000.art", 8 << 20) != 0) return false;
    firstplayer = myplayer = 0;
    playercount = 1;
    nextplayer[0] = -1;
    setupboard("nukeland.map");
    spawnplayersprite(0);
    for (int t = 0; t < 300; t++) {
        inputqueue[queuetail & (INPUTQUEUESIZE - 1)][0] = PlayerInput{60, 0, 6, 0, uint16_t(t & 1 ? BUTTONFIRE : 0)};
        runtick();
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "savebench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    savefolder = pattern;
    // Written where the game writes, which for a data folder is the working one.
    if (chdir(savefolder.c_str()) != 0) return false;
    return ready = true;
}

void BM_StoreGame(benchmark::State &state) {
    if (!demogame()) return state.SkipWithError("the demo board was not found: run in the data folder");
    for (auto _ : state)
        if (storegame() != 0) return state.SkipWithError("storegame failed");
}

void BM_RestoreGame(benchmark::State &state) {
    if (!demogame() || storegame() != 0) return state.SkipWithError("no saved game to restore");
    for (auto _ : state)
        if (restoregame() != 0) return state.SkipWithError("restoregame failed");
}

BENCHMARK(BM_StoreGame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreGame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!savefolder.empty()) std::filesystem::remove_all(savefolder);
    return 0;
}
