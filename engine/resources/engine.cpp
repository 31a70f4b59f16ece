// Bringing the engine up and down, in the order the subsystems need.
#include "engine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "inner.h"
#include "platform.h"
#include "render.h"
#include "tables.h"
#include "tiles.h"
#include "world.h"

void enginestartup() {
    if (startplatform() < 0) {
        std::printf("enginestartup(): the system interface could not be started\n");
        std::exit(1);
    }

    if (environmentflag("TESSEL_NOP6")) {
        std::printf("Disabling P6 optimizations.\n");
        p6enabled = 0;
    }
    if (p6enabled) selectdrawvariants();

    loadenginetables();

    resetviewstate();
    // A loaded palette owns these (its once-flag keeps it from reloading):
    // clearing them on a second start-up would lose table 0 for good.
    if (!basepaletteloaded())
        for (auto &table : remaptables) table = nullptr;
    resettiles();
    std::memset(seensectors, 0, sizeof seensectors);
    std::memset(seenwalls, 0, sizeof seenwalls);
    std::memset(seensprites, 0, sizeof seensprites);
    filldivtable();

    loadbasepalette();
}

void engineshutdown() {
    stopplatform();
    closetilefile();
    // The renderer keeps its view work buffer in fixed arrays: nothing to free.
    releaseenginetables();
    resettiles();
}
