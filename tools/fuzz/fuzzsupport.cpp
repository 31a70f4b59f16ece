/*
 * Gives the fuzz targets a scratch directory, a headless engine and ways to draw and play a board.
 * enterscratch comes first, because writescratch and the loaders in startgame use bare file names
 * that resolve in the working directory. Once a board is set up, drawfromsectors picks eye points
 * for drawfrom, and playsteered turns input bytes into player input and runs the ticks. Failures
 * of the scratch setup abort the process.
 */
#include "fuzzsupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "config.h"
#include "engine.h"
#include "game.h"
#include "net.h"
#include "tiles.h"
#include "geometry.h"
#include "masked.h"
#include "render.h"
#include "world.h"

namespace fuzzing {

namespace fs = std::filesystem;

void enterscratch(std::initializer_list<const char *> datafiles) {
    std::string pattern = (fs::temp_directory_path() / "tessel-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    // The directory goes with the process; what links into it stays.
    for (const char *name : datafiles) fs::create_symlink(fs::path(TESSEL_FUZZ_DATA) / name, fs::path(pattern) / name);
    fs::current_path(pattern);
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    // The exit handler must be a plain function without captures, so the path is kept in a static.
    // Removing the tree deletes the links and not the files they point to.
    static const std::string dir = pattern;
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    });
}

void writescratch(const char *name, const uint8_t *data, size_t size) {
    // Opening for writing follows links, so name must not be one of the linked data files.
    std::FILE *f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

void startengine() {
    setenv("TESSEL_HEADLESS", "1", 1);
    enginestartup();
}

void startgame() {
    startengine();
    cfgresolution = 0;  // 320 x 200: the drawing, not the pixel count, is under test
    loadpics("tiles000.art", 1048576);
    loadvoxelmodel(0, "voxel000.qvx");
    loadvoxelmodel(1, "voxel001.qvx");
    makepermanenttile(34, 128, 128);
    prepareslimetables();
    starttransport(0);
}

void playsteered(const uint8_t *data, size_t size, int ticks) {
    for (int tick = 0; tick < ticks && size > 0; tick++) {
        // Reads backwards from the last byte and wraps: 3 bytes give indices 2, 1, 0, 2 and so on.
        const uint8_t steer = data[size - 1 - size_t(tick) % size];
        // The casts wrap on purpose to spread one byte over the fields: 100 gives 100, 44, -12 and
        // 0x6464.
        latestinput[0] = PlayerInput{int8_t(steer), int8_t(steer * 3), int8_t(steer * 5), 0, uint16_t(steer * 257)};
        queueinputs();
        while (tickqueued()) runtick();
    }
    composeframe(viewplayer, FULLBLEND / 2);
}

namespace {

// The average of the sector's first three wall starts, when it lies inside.
bool insidepoint(int s, int32_t *x, int32_t *y) {
    const Sector &sec = sectors[s];
    if (sec.nwalls < 3 || sec.firstwall < 0 || sec.firstwall + 3 > wallcount) return false;
    int64_t sx = 0, sy = 0;
    for (int i = 0; i < 3; i++) sx += walls[sec.firstwall + i].startx, sy += walls[sec.firstwall + i].starty;
    *x = int32_t(sx / 3);
    *y = int32_t(sy / 3);
    // In a concave sector the average can fall outside, so it is tested; x and y are written even
    // when the answer is false.
    return pointinsector(*x, *y, s) == 1;
}

}  // namespace

void drawfrom(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon, int sector) {
    static std::vector<uint8_t> frame(size_t(160) * 120);
    if (setrendertarget(frame.data(), 160, 120, 160) != 0) return;
    drawview(x, y, z, angle & 2047, horizon, sector);
    drawmaskedpass();
    setrendertarget(nullptr, 0, 0, 0);
}

void drawfromsectors(int count) {
    for (int k = 0; k < count && sectorcount > 0; k++) {
        // Spreads the views evenly: 10 sectors and a count of 4 give 0, 2, 5, 7. With fewer
        // sectors than views some repeat, at another angle.
        int s = int(int64_t(sectorcount) * k / count);
        int32_t x, y, ceiling, floor;
        if (!insidepoint(s, &x, &y)) continue;
        heightsat(s, x, y, &ceiling, &floor);
        // The eye is a quarter of the way from floor to ceiling: 8192 and -8192 give 4096.
        drawfrom(x, y, int32_t(floor - (int64_t(floor) - ceiling) / 4), k * 611, 60 + 20 * k, s);
    }
}

}  // namespace fuzzing
