// Costs of the simulation's geometry on the demo board: clipped moves
// (median and worst per call), sector tracking that misses its hint, and
// rays per second. Falls back to a generated grid when the demo board has
// not been built.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>
#include "geometry.h"
#include "tables.h"
#include "tiles.h"
#include "world.h"

namespace {

// A start point for the benchmarks. The sector has to be the one holding x and y, because moves
// and rays begin in it without looking it up first.
struct Spot {
    int32_t x, y, z;
    int16_t sector;
};

std::vector<Spot> spots;  // places known to be inside the board

// Loads the engine tables, then computes from formulas those that are still empty. One entry is
// tested per table, chosen where a filled table can't hold zero: the sine's peak and the last
// arctangent.
void filltables()
{
    loadenginetables();
    if (sinetable[512] == 0) {
        // 2048 steps make a full turn and 16384 stands for 1.0, so entry 512, a quarter turn,
        // becomes 16384.
        for (int i = 0; i < 2048; i++) sinetable[i] = int16_t(std::lround(16384.0 * std::sin(i * std::numbers::pi / 1024.0)));
    }
    if (atantable[1279] == 0) {
        // The upper half holds angles for slopes k/160 and the lower half mirrors them negated.
        // Slope 1 (k = 160) gives 256 angle steps times 64, so entry 800 is 16384 and entry 479 is
        // -16384.
        for (int k = 0; k < 640; k++) {
            auto v = int16_t(std::lround(std::atan(k / 160.0) * 2048.0 / (2.0 * std::numbers::pi) * 64.0));
            atantable[640 + k] = v;
            atantable[639 - k] = int16_t(-v);
        }
    }
}

// A grid of square rooms joined by openings, with a step every few rooms.
void makegrid(int side)
{
    sectorcount = 0;
    wallcount = 0;
    resetspritelists();
    const int32_t size = 2048;
    for (int gy = 0; gy < side; gy++) {
        for (int gx = 0; gx < side; gx++) {
            Sector &sec = sectors[sectorcount];
            sec = Sector{};
            sec.firstwall = wallcount;
            sec.nwalls = 4;
            sec.ceilheight = -40000;
            // Heights grow downwards, so -200 is a floor raised by 200.
            sec.floorheight = ((gx + gy) % 5 == 0) ? -200 : 0;
            const int32_t cx[4] = {0, 1, 1, 0}, cy[4] = {0, 0, 1, 1};
            for (int k = 0; k < 4; k++) {
                Wall &w = walls[wallcount + k];
                w = Wall{};
                w.startx = (gx + cx[k]) * size;
                w.starty = (gy + cy[k]) * size;
                w.loopnext = int16_t(wallcount + (k + 1) % 4);
                w.otherwall = w.othersector = -1;
            }
            // Walls: top, right, bottom, left; neighbours share the opposite wall.
            const int nx[4] = {0, 1, 0, -1}, ny[4] = {-1, 0, 1, 0}, opposite[4] = {2, 3, 0, 1};
            for (int k = 0; k < 4; k++) {
                int ox = gx + nx[k], oy = gy + ny[k];
                if (ox < 0 || oy < 0 || ox >= side || oy >= side) continue;
                // Rooms are numbered row by row with four walls each, so a neighbour's numbers are
                // known before it is built. With side 24, the bottom wall of room (1, 0) leads to
                // sector 25 and its wall 100. Walls on the rim keep -1 and stay solid.
                int n = oy * side + ox;
                walls[wallcount + k].othersector = int16_t(n);
                walls[wallcount + k].otherwall = int16_t(n * 4 + opposite[k]);
            }
            wallcount += 4;
            sectorcount++;
        }
    }
    for (int s = 0; s < sectorcount; s++)
        spots.push_back({walls[s * 4].startx + size / 2, walls[s * 4].starty + size / 2, -1000, int16_t(s)});
}

// Returns a label for the board in use. The working directory moves to the data folder so files
// open by bare name. A missing folder, an unreadable board or a start outside every sector leads
// to the grid.
const char *loadboard()
{
    std::string dir = std::string(TESSEL_BUILD_DIR) + "/data";
    if (chdir(dir.c_str()) == 0) {
        filltables();
        loadpics("tiles000.art", 8 << 20);
        int32_t x, y, z;
        int16_t heading, sector;
        if (readboard("nukeland.map", &x, &y, &z, &heading, &sector) == 0 && sector >= 0) {
            spots.push_back({x, y, z, sector});
            for (int i = 0; i < SPRITELIMIT; i++) {
                const Sprite &sp = sprites[i];
                // A sprite whose position isn't inside the sector it names is left out, since it
                // would break the rule for start points.
                if (sp.sector >= 0 && sp.sector < sectorcount && pointinsector(sp.worldx, sp.worldy, sp.sector) == 1)
                    spots.push_back({sp.worldx, sp.worldy, sp.worldz - 4096, sp.sector});
            }
            return "demo board";
        }
    }
    filltables();
    makegrid(24);
    return "generated 24 x 24 grid";
}

// The fixed seed repeats the same moves on every run. Position and sector are copied first,
// because the call updates them through pointers and the shared spots must not drift.
void MoveWithClipping(benchmark::State &state)
{
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> angle(0, 2047), speed(100, 1200);
    std::vector<double> times;
    size_t k = 0;
    for (auto _ : state) {
        const Spot &from = spots[k++ % spots.size()];
        double a = angle(rng) * 2 * std::numbers::pi / 2048;
        int32_t v = speed(rng);
        int32_t vx = int32_t(std::lround(v * std::cos(a) * 16384)), vy = int32_t(std::lround(v * std::sin(a) * 16384));
        int32_t x = from.x, y = from.y;
        int16_t s = from.sector;
        // The clock is read right around the call, so the random numbers and trigonometry stay out
        // of the median, p99 and worst figures.
        auto t0 = std::chrono::steady_clock::now();
        int32_t r = movewithclipping(&x, &y, from.z, &s, vx, vy, 128, 1024, 1024, 65537);
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(r);
        times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times[times.size() / 2];
    state.counters["p99_us"] = times[times.size() * 99 / 100];
    state.counters["worst_us"] = times.back();  // includes the machine's own interruptions
}

void TrackSectorMiss(benchmark::State &state)
{
    // A hint that is neither the sector nor one of its neighbours forces the full scan.
    size_t k = 0;
    for (auto _ : state) {
        const Spot &at = spots[k++ % spots.size()];
        // The hint is set anew each time because the call overwrites it. In the 576-sector grid a
        // spot in sector 10 gets hint 298, the same column twelve rows down.
        int16_t s = int16_t((at.sector + sectorcount / 2) % sectorcount);
        tracksector(at.x, at.y, &s);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}

void TraceRay(benchmark::State &state)
{
    std::mt19937 rng(2);
    std::uniform_int_distribution<int> angle(0, 2047), slope(-8192, 8192);
    size_t k = 0;
    for (auto _ : state) {
        const Spot &from = spots[k++ % spots.size()];
        int a = angle(rng);
        int16_t hs, hw, hsp;
        int32_t hx, hy, hz;
        // An offset of 512 steps turns the sine table into a cosine, so a = 0 gives the direction
        // (16384, 0).
        traceray(from.x, from.y, from.z, from.sector, sinetable[(a + 512) & 2047], sinetable[a], slope(rng), &hs, &hw,
                 &hsp, &hx, &hy, &hz, 16777280);
        benchmark::DoNotOptimize(hx);
    }
    state.counters["rays_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

// The fixed count bounds the list of times and settles which samples the counters pick: entry
// 10000 for the median, 19800 for p99.
BENCHMARK(MoveWithClipping)->Iterations(20000);
BENCHMARK(TrackSectorMiss);
BENCHMARK(TraceRay);

int main(int argc, char **argv)
{
    // The board comes first: each benchmark takes its index modulo the number of spots, which must
    // not be zero.
    const char *what = loadboard();
    std::printf("board: %s, %d sectors, %d walls, %zu start points\n", what, sectorcount, wallcount, spots.size());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
