// "game.cfg": read from the start of the defaults each time.
#include <cstddef>
#include <cstdint>

#include "config.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = false;
    if (!ready) {
        fuzzing::enterscratch({});
        ready = true;
    }
    fuzzing::writescratch("game.cfg", data, size);
    resetconfig();
    readconfig("game.cfg");
    configsamplerate();
    return 0;
}
