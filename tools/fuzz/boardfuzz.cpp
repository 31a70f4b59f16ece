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
    fuzzing::startengine();
    cfgresolution = 0;  // 320 x 200: the drawing, not the pixel count, is under test
    loadpics("tiles000.art", 1048576);
    loadvoxelmodel(0, "voxel000.qvx");
    loadvoxelmodel(1, "voxel001.qvx");
    makepermanenttile(34, 128, 128);
    prepareslimetables();
    starttransport(0);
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
    // The last bytes steer: the board's own bytes make varied but repeatable input.
    for (int tick = 0; tick < 8; tick++) {
        const uint8_t *steer = data + (size - 1 - size_t(tick) % size);
        latestinput[0] = PlayerInput{int8_t(*steer), int8_t(*steer * 3), int8_t(*steer * 5), 0, uint16_t(*steer * 257)};
        queueinputs();
        while (tickqueued()) runtick();
    }
    composeframe(viewplayer, FULLBLEND / 2);
    return 0;
}
