// "tables.dat" and "palette.dat": the first byte chooses which file the
// rest replaces; both are loaded, remap tables made from the palette, the
// colour search and brightness run, and the demo board drawn with them.
#include <cstddef>
#include <cstdint>

#include "fuzzsupport.h"
#include "tables.h"
#include "tiles.h"
#include "world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = false;
    if (!ready) {
        fuzzing::enterscratch({"tiles000.art", "nukeland.map"});
        fuzzing::writescratch("tables.dat", nullptr, 0);
        fuzzing::writescratch("palette.dat", nullptr, 0);
        fuzzing::startengine();
        ready = true;
    }
    if (size < 1) return 0;
    fuzzing::writescratch((data[0] & 1) ? "palette.dat" : "tables.dat", data + 1, size - 1);
    releaseenginetables();
    loadenginetables();
    loadbasepalette();
    filldivtable();
    uint8_t swap[256];
    for (int i = 0; i < 256; i++) swap[i] = uint8_t(i ^ data[0]);
    makeremap(16, swap, 0, 0, 0, 1);
    makeremap(17, swap, 24, 24, 48, 1);
    nearestcolour(data[0] & 63, 40, 63);
    setbrightnesslevel(data[0] & 15, basepalette);
    // The board and its tiles, as the game has them after start-up.
    loadpics("tiles000.art", 1048576);
    int32_t x, y, z;
    int16_t heading, sector;
    if (readboard("nukeland.map", &x, &y, &z, &heading, &sector) == 0) fuzzing::drawfromsectors(3);
    return 0;
}
