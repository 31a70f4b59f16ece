// Board files: read, set up as the game sets up a board, drawn from
// several sectors, then a few ticks of the players walking, turning,
// jumping and firing, with a frame after them.
#include <cstddef>
#include <cstdint>

#include "config.h"
#include "fuzzsupport.h"
#include "game.h"
#include "tiles.h"
#include "world.h"

namespace {

void setup() {
    fuzzing::enterscratch({"tables.dat", "palette.dat", "tiles000.art", "voxel000.qvx", "voxel001.qvx"});
    fuzzing::startgame();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = false;
    if (!ready) {
        setup();
        ready = true;
    }
    fuzzing::writescratch("fuzz.map", data, size);
    int32_t x, y, z;
    int16_t heading, sector;
    // The game ends the program on a board it cannot read; only boards it
    // reads go on to be played.
    if (readboard("fuzz.map", &x, &y, &z, &heading, &sector) != 0) return 0;
    resetgamestate();
    setupboard("fuzz.map");
    forplayers([](int p) { spawnplayersprite(p); });
    fuzzing::drawfromsectors(4);
    composeframe(viewplayer, FULLBLEND);
    fuzzing::playsteered(data, size, 8);
    return 0;
}
