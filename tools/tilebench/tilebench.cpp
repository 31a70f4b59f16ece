// Costs of the colour search, of building a fogged remap table and of
// reading tiles through the cache in file order and in scattered order.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cache.h"
#include "tables.h"
#include "tiles.h"

namespace {

constexpr int TILES = 512, SIDE = 64, SHADES = 32;

void put16(std::vector<uint8_t> &b, int v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
// Low half first, so the bytes come out little-endian whatever the host's order.
void put32(std::vector<uint8_t> &b, int v) { put16(b, v & 0xffff); put16(b, (v >> 16) & 0xffff); }

void write(const std::string &name, const std::vector<uint8_t> &bytes) {
    FILE *f = std::fopen(name.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A palette of colour ramps like a game's, in a scratch directory.
struct Scene {
    std::filesystem::path dir;
    Scene() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tilebench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        // The files below are written and loaded by bare name, so the scratch folder must be the
        // working one first.
        std::filesystem::current_path(dir);
        std::vector<uint8_t> pal;
        // Sixteen ramps of sixteen steps, each rising from black, with components from 0 to 63.
        // The low three bits of the ramp number choose the strong channels: ramp 5 ends at (63,
        // 30, 63).
        for (int i = 0; i < 256; i++) {
            int ramp = i / 16, step = i % 16;
            pal.push_back(uint8_t((ramp & 1 ? 63 : 20) * step / 15));
            pal.push_back(uint8_t((ramp & 2 ? 63 : 30) * step / 15));
            pal.push_back(uint8_t((ramp & 4 ? 63 : 10 + ramp) * step / 15));
        }
        std::vector<uint8_t> file = pal;
        put16(file, SHADES);
        // Every shade maps each colour to itself; the tables only need to be present and of full
        // size.
        for (int s = 0; s < SHADES; s++)
            for (int c = 0; c < 256; c++) file.push_back(uint8_t(c));
        file.resize(file.size() + 65536);
        write("palette.dat", file);
        loadbasepalette();

        // Two tile files, so that the scattered order also switches files.
        for (int k = 0; k < 2; k++) {
            std::vector<uint8_t> art;
            int first = k * TILES / 2, n = TILES / 2;
            // File 0 covers tiles 0 to 255 and file 1 tiles 256 to 511. After these four numbers
            // come widths, heights, a zero word per tile and then the pixels.
            put32(art, 1); put32(art, n); put32(art, first); put32(art, first + n - 1);
            for (int i = 0; i < n; i++) put16(art, SIDE);
            for (int i = 0; i < n; i++) put16(art, SIDE);
            for (int i = 0; i < n; i++) put32(art, 0);
            art.resize(art.size() + size_t(n) * SIDE * SIDE, uint8_t(k + 1));
            write(k ? "tiles001.art" : "tiles000.art", art);
        }
        // The 512 tiles of 4096 bytes make 2 MiB, twice the size passed here.
        if (loadpics("tiles000.art", 1 << 20) < 0) std::abort();
    }
    ~Scene() {
        resettiles();
        // Leaves the folder before deleting it, so the process is not left in a removed directory.
        std::filesystem::current_path("/");
        std::filesystem::remove_all(dir);
    }
};

// Built on the first call and shared from then on, so each benchmark can ask for it and any of
// them may run alone. The folder is removed when the program exits.
Scene &scene() {
    static Scene s;
    return s;
}

// Asks for a block as large as the whole cache, which leaves no room for tiles, then gives it
// back. The cache is handed the addresses of two locals, so the block must be released before
// returning.
void evictall() {
    void *hog = nullptr;
    uint8_t lock = 1;
    allocache(&hog, tilecachebytes(), &lock);
    uncache(hog);
}

void BM_NearestColour(benchmark::State &state) {
    scene();
    uint32_t seed = 1;
    for (auto _ : state) {
        // The fixed seed gives every run the same colours, and unsigned overflow simply wraps. The
        // first is (58, 36, 6), from three separate groups of six bits.
        seed = seed * 27584621u + 1;
        benchmark::DoNotOptimize(nearestcolour(int32_t(seed >> 10 & 63), int32_t(seed >> 16 & 63), int32_t(seed >> 22 & 63)));
    }
}
BENCHMARK(BM_NearestColour);

void BM_MakeRemapFog(benchmark::State &state) {
    scene();
    uint8_t identity[256];
    for (int c = 0; c < 256; c++) identity[c] = uint8_t(c);
    for (auto _ : state) makeremap(17, identity, 24, 24, 24, 1);
    state.SetItemsProcessed(state.iterations() * 256 * SHADES);
}
BENCHMARK(BM_MakeRemapFog)->Unit(benchmark::kMillisecond);

void fetchin(benchmark::State &state, const std::vector<int> &order) {
    for (auto _ : state) {
        // Emptying the cache is kept off the clock, and it stops a pass from finding tiles left by
        // the one before.
        state.PauseTiming();
        evictall();
        state.ResumeTiming();
        for (int t : order) fetchtile(t);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(order.size()) * SIDE * SIDE);
}

void BM_FetchTileFileOrder(benchmark::State &state) {
    scene();
    std::vector<int> order;
    for (int t = 0; t < TILES; t++) order.push_back(t);
    fetchin(state, order);
}
BENCHMARK(BM_FetchTileFileOrder)->Unit(benchmark::kMillisecond);

void BM_FetchTileScattered(benchmark::State &state) {
    scene();
    std::vector<int> order;
    // 197 is odd and so shares no factor with 512: each tile comes up exactly once, as in file
    // order. The sequence 0, 197, 394, 79, 276 already crosses between the files three times.
    for (int t = 0; t < TILES; t++) order.push_back((t * 197) % TILES);
    fetchin(state, order);
}
BENCHMARK(BM_FetchTileScattered)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
