// Playing the recording back: the board is prepared again each time the
// recording ends, so every run of it is the same.
#include <cstdlib>
#include "config.h"
#include "game.h"
#include "platform.h"
#include "sound.h"

void replayrecording() {
    readytosend = 0;
    recordenabled = 0;
    int32_t position = recordcount;
    while (!keydown[ESCAPEKEY]) {
        pumpsystemevents();
        takequitrequest();
        // An empty recording has no ticks to play; only frames are drawn.
        while (recordcount > 0 && int64_t(engineclock) >= int64_t(gameclock) + TICKCLOCK) {
            if (position >= recordcount) {
                setupboard(boardname);
                forplayers([](int p) { spawnplayersprite(p); });
                engineclock = 0;
                position = 0;
            }
            // A replayed tick stands in for a control sample, so a script
            // can still end the run.
            scriptbeforesample();
            int k = 0;
            forplayers([&](int p) {
                if (k < RECORDPLAYERS) latestinput[p] = recording[position][k++];
            });
            queueinputs();
            runtick();
            position++;
        }
        if (framedue()) composeframe(viewplayer, frameblend());
        updatesound();
        waitforwork(int32_t(uint32_t(gameclock) + uint32_t(TICKCLOCK)), -1);
        uint8_t viewcycle = keybindings[BINDVIEWCYCLE], mapmode = keybindings[BIND2DMODE];
        if (keydown[viewcycle]) {
            keydown[viewcycle] = 0;
            viewplayer = nextinchain(viewplayer);
            showstatus(viewplayer);
        }
        if (keydown[mapmode]) {
            keydown[mapmode] = 0;
            advanceviewmapmode();
        }
    }
    shutdownall();
    std::exit(0);
}
