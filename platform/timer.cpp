// The engine clock: whole ticks of the asked rate, computed from the
// absolute counter at every sample so that no fraction is ever lost.
#include <chrono>
#include <cstdint>
#include "platforminternal.h"
#include "platform.h"

int32_t engineclock = 0;

namespace {

uint64_t monotoniccounter() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

uint64_t (*countersource)() = monotoniccounter;
uint64_t sourcefrequency = 1000000000;

uint64_t frequency = 0;  // 0 = stopped
uint64_t counterbase = 0;  // counter at start, so the 64-bit product stays far from overflow
int32_t rate = 0;
uint32_t tickstaken = 0;
TimerCallback callback = nullptr;

uint32_t countertoticks(uint64_t counter) {
    return uint32_t((counter - counterbase) * uint64_t(rate) / frequency);
}

}  // namespace

void settimersource(uint64_t (*counter)(), uint64_t freq) {
    countersource = counter ? counter : monotoniccounter;
    sourcefrequency = counter ? freq : 1000000000;
}

int starttimer(int32_t ticksper) {
    if (frequency) return 0;
    startupprint("Initializing timer\n");
    if (sourcefrequency == 0 || ticksper <= 0) {
        errorbox("Failed fetching timer frequency");
        return -1;
    }
    frequency = sourcefrequency;
    rate = ticksper;
    counterbase = countersource();
    tickstaken = countertoticks(counterbase);
    callback = nullptr;
    return 0;
}

void stoptimer() { frequency = 0; }

void sampletimer() {
    if (!frequency) return;
    int32_t n;
    if (automationfastclock()) {
        n = 3;  // fixed steps make a run independent of the machine's speed
    } else {
        uint32_t t = countertoticks(countersource());
        n = int32_t(t - tickstaken);
    }
    if (n <= 0) return;
    engineclock = int32_t(uint32_t(engineclock) + uint32_t(n));
    tickstaken += uint32_t(n);
    if (callback)
        for (int32_t i = 0; i < n; i++) callback();
}

int64_t nanosecondsuntilclock(int32_t target) {
    if (!frequency) return INT64_MAX;
    int32_t ahead = int32_t(uint32_t(target) - uint32_t(engineclock));
    if (ahead <= 0) return 0;
    // The counter at which the whole ticks reach the target: the first
    // count of that tick, rounded up.
    uint64_t tick = uint64_t(tickstaken) + uint64_t(ahead);
    uint64_t due = counterbase + (tick * frequency + uint64_t(rate) - 1) / uint64_t(rate);
    uint64_t now = countersource();
    if (now >= due) return 0;
    __extension__ using wide = unsigned __int128;
    return int64_t(wide(due - now) * 1000000000u / frequency);
}

// Position within the current second. Taking the remainder first keeps the
// product within 64 bits for any counter value.
uint32_t millisecondclock() {
    uint64_t f = frequency ? frequency : sourcefrequency;
    if (!f) return 0;
    uint64_t within = countersource() % f;
    __extension__ using wide = unsigned __int128;
    return uint32_t(wide(within) * 0xFFFFFFFFu / f);
}

TimerCallback settimercallback(TimerCallback routine) {
    TimerCallback previous = callback;
    callback = routine;
    return previous;
}
