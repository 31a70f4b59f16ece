// The frame-timing record: a ring of the latest passes, each with its end
// time and its split into tick, render and present. The present's share is
// what the platform spent in showframe during the pass; the render is the
// rest of the frame's time. Nothing here feeds the simulation.
#include "frametiming.h"

#include <algorithm>
#include <chrono>

#include "console.h"
#include "platform.h"

namespace {

constexpr int32_t RINGSIZE = 4096;  // more passes than a second of any loop keeps
constexpr int64_t WINDOWMICROS = 1000000;

struct Pass {
    int64_t end;
    int32_t tick, render, present;
};
Pass ring[RINGSIZE];
int32_t ringcount = 0, ringnext = 0;
int64_t passstart = 0, tickedat = 0;
uint64_t presentbefore = 0;

int64_t steadymicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
int64_t (*nowmicros)() = steadymicros;

int32_t clampmicros(int64_t v) { return int32_t(v < 0 ? 0 : v > INT32_MAX ? INT32_MAX : v); }

int32_t medianof(int32_t *values, int32_t count) {
    if (count <= 0) return 0;
    std::nth_element(values, values + count / 2, values + count);
    return values[count / 2];
}

void printmillis(const char *name, int32_t micros) {
    OSD_Write(" %s %d.%03d ms", name, micros / 1000, micros % 1000);
}

int32_t frametimingcommand(const CommandArgs *) {
    const FrameTimingSummary s = summariseframetiming();
    if (s.frames == 0) {
        OSD_Write("No frames drawn in the last second.\n");
        return 0;
    }
    OSD_Write("%d frames per second, medians over %d frames:", s.framespersecond, s.frames);
    printmillis("tick", s.tickmicros);
    printmillis("render", s.rendermicros);
    printmillis("present", s.presentmicros);
    printmillis("frame", s.framemicros);
    OSD_Write("\n");
    return 0;
}

}  // namespace

void frametimingstart() {
    passstart = nowmicros();
    presentbefore = presenttimemicros;
}

void frametimingticked() { tickedat = nowmicros(); }

void frametimingdrawn() {
    const int64_t end = nowmicros();
    const int64_t present = int64_t(presenttimemicros - presentbefore);
    ring[ringnext] = {end, clampmicros(tickedat - passstart), clampmicros(end - tickedat - present),
                      clampmicros(present)};
    ringnext = (ringnext + 1) % RINGSIZE;
    if (ringcount < RINGSIZE) ringcount++;
}

FrameTimingSummary summariseframetiming() {
    FrameTimingSummary s{};
    if (ringcount == 0) return s;
    static int32_t tick[RINGSIZE], render[RINGSIZE], present[RINGSIZE], whole[RINGSIZE];
    const int64_t newest = ring[(ringnext + RINGSIZE - 1) % RINGSIZE].end;
    int64_t oldest = newest;
    int32_t n = 0;
    for (int32_t k = 1; k <= ringcount; k++) {
        const Pass &p = ring[(ringnext + RINGSIZE - k) % RINGSIZE];
        if (p.end <= newest - WINDOWMICROS) break;
        tick[n] = p.tick;
        render[n] = p.render;
        present[n] = p.present;
        whole[n] = clampmicros(int64_t(p.tick) + p.render + p.present);
        oldest = p.end;
        n++;
    }
    s.frames = n;
    // A ring filled within the second counts by the time it spans.
    s.framespersecond = n == RINGSIZE && newest > oldest ? int32_t(int64_t(n - 1) * WINDOWMICROS / (newest - oldest)) : n;
    s.tickmicros = medianof(tick, n);
    s.rendermicros = medianof(render, n);
    s.presentmicros = medianof(present, n);
    s.framemicros = medianof(whole, n);
    return s;
}

void registerframetiming() {
    OSD_RegisterFunction("frametiming", 0,
                         "frametiming: frames per second and the median tick, render and present times of the last second",
                         frametimingcommand);
}

void resetframetiming() {
    ringcount = ringnext = 0;
}

void setframetimingclock(int64_t (*clock)()) { nowmicros = clock ? clock : steadymicros; }
