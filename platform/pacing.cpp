// The main loop's rest between passes: it sleeps until the next input
// sample is due, the next frame slot comes or a datagram or window event
// arrives. Deadlines are taken from the timer's counter, so a sleep that
// runs long costs nothing but that pass's lateness: the clock never drifts.
#include <cstdint>
#include <ctime>
#include <poll.h>
#include "platforminternal.h"
#include "platform.h"

int32_t framecap = 0;

namespace {

constexpr int64_t SECOND = 1000000000;

int64_t nextframe = 0;  // monotonic nanoseconds of the next frame slot

int64_t now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * SECOND + t.tv_nsec;
}

// Nanoseconds between the frames the loop must pace itself; 0 when the
// presents or the machine set the pace, -1 when no frame is shown.
int64_t frameperiod() {
    int32_t rate = platformbackend().presentpace();
    if (rate <= 0) return rate;
    if (framecap > 0) return SECOND / framecap;
    // Asked to wait for a refresh the display cannot wait for: as often as it refreshes.
    if (presentvsync) return SECOND / rate;
    return 0;
}

}  // namespace

bool socketwait(int64_t nanoseconds, int fd) {
    if (nanoseconds <= 0) return false;
    timespec t{time_t(nanoseconds / SECOND), long(nanoseconds % SECOND)};
    pollfd socket{fd, POLLIN, 0};
    return ppoll(fd >= 0 ? &socket : nullptr, fd >= 0 ? 1 : 0, &t, nullptr) > 0;
}

bool framedue() {
    if (automationfastclock()) return true;
    int64_t period = frameperiod();
    if (period <= 0) return true;
    int64_t t = now();
    if (t < nextframe) return false;
    // The slots keep their rhythm; after a long pass the next one is a
    // whole period away rather than a burst of late ones.
    nextframe = t - nextframe < period ? nextframe + period : t + period;
    return true;
}

void restuntil(int32_t nextclock, int fd) {
    if (automationfastclock()) return;
    int64_t left = nanosecondsuntilclock(nextclock);
    if (left == INT64_MAX) return;  // no clock to wait for
    platformbackend().wait(left, fd);
}

void waitforwork(int32_t nextclock, int fd) {
    if (automationfastclock()) return;
    int64_t period = frameperiod();
    if (period == 0) return;
    int64_t left = nanosecondsuntilclock(nextclock);
    if (period > 0 && nextframe - now() < left) left = nextframe - now();
    if (left <= 0 || left == INT64_MAX) return;
    platformbackend().wait(left, fd);
}
