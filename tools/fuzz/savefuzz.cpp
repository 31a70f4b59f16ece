// Saved games: restored over the demo board's running game, then drawn and
// played for a few ticks when accepted. Hostile files far from the format
// reach only its first checks, so an input is read as edits of a real save
// of this board (a length to cut it to, then bytes to overwrite); an input
// that starts with 'Q' is taken as the whole file instead.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "config.h"
#include "fuzzsupport.h"
#include "game.h"
#include "net.h"
#include "player.h"
#include "tiles.h"

namespace {

std::vector<uint8_t> realsave;

void setup() {
    fuzzing::enterscratch({"stuff.dat", "tables.dat", "palette.dat", "tiles000.art", "voxel000.qvx", "voxel001.qvx",
                           "nukeland.map"});
    fuzzing::startgame();
    resetgamestate();
    setupboard("nukeland.map");
    forplayers([](int p) { spawnplayersprite(p); });
    for (int tick = 0; tick < 60; tick++) {
        latestinput[0] = PlayerInput{60, 0, 8, 0, uint16_t(tick & 1 ? BUTTONFIRE : 0)};
        queueinputs();
        while (tickqueued()) runtick();
    }
    storegame();
    std::ifstream in("save0000.gam", std::ios::binary);
    realsave.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> filefrom(const uint8_t *data, size_t size) {
    if (size > 0 && data[0] == 'Q') return {data + 1, data + size};
    std::vector<uint8_t> file = realsave;
    if (size < 4 || file.empty()) return file;
    const size_t keep = (size_t(data[0]) | size_t(data[1]) << 8 | size_t(data[2]) << 16) % (file.size() + 1);
    if (data[3] & 1) file.resize(keep);
    for (size_t at = 4; at + 4 <= size && !file.empty(); at += 4) {
        const size_t where = (size_t(data[at]) | size_t(data[at + 1]) << 8 | size_t(data[at + 2]) << 16) % file.size();
        file[where] = data[at + 3];
    }
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = false;
    if (!ready) {
        setup();
        ready = true;
    }
    const std::vector<uint8_t> file = filefrom(data, size);
    fuzzing::writescratch("save0000.gam", file.data(), file.size());
    if (restoregame() != 0) return 0;
    fuzzing::drawfromsectors(2);
    composeframe(viewplayer, FULLBLEND);
    fuzzing::playsteered(data, size, 8);
    return 0;
}
