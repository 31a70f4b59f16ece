// renderbench BOARD WIDTH HEIGHT FRAMES: draws the board's solid view along
// a fixed camera path, one thread, shows each frame through the windowed
// back end, and prints one line of figures: the drawing, the present and the
// two together. Run it in the data folder; BOARD "@synthetic" uses a board
// made in memory instead.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board.h"
#include "frame.h"
#include "game.h"
#include "player.h"
#include "geometry.h"
#include "masked.h"
#include "platform.h"
#include "present.h"
#include "render.h"
#include "spriteboard.h"
#include "synthetic.h"
#include "tables.h"
#include "tiles.h"
#include "world.h"

namespace {

struct Waypoint {
    int32_t x, y;
};

// Accepts only a whole decimal number from lo to hi, and leaves out alone otherwise. "640x" fails
// on its tail; an empty argument reads as 0, which every caller's lower bound refuses.
bool parse(const char *text, int32_t lo, int32_t hi, int32_t *out) {
    char *end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!end || *end || v < lo || v > hi) return false;
    *out = int32_t(v);
    return true;
}

// A point inside the sector near the middle of its first loop.
bool insidepoint(int s, Waypoint *out) {
    const Sector &sec = sectors[s];
    if (sec.nwalls < 3 || sec.firstwall < 0 || sec.firstwall + sec.nwalls > wallcount) return false;
    int64_t cx = 0, cy = 0;
    int n = 0;
    for (int i = sec.firstwall; i < sec.firstwall + sec.nwalls; i++, n++) {
        cx += walls[i].startx;
        cy += walls[i].starty;
        // A link back to a lower wall closes the first loop. The break skips the loop's own
        // increment, so the closing wall is counted here; later loops would only pull the average
        // away.
        if (walls[i].loopnext < i) { n++; break; }
    }
    cx /= n;
    cy /= n;
    // The average of the corners can fall outside a sector that isn't convex, so it is tested
    // before use.
    if (pointinsector(int32_t(cx), int32_t(cy), s) == 1) {
        *out = {int32_t(cx), int32_t(cy)};
        return true;
    }
    // Otherwise try a point an eighth of the way from each corner to the average: corner (0, 0)
    // with average (800, 400) gives (100, 50).
    for (int i = sec.firstwall; i < sec.firstwall + sec.nwalls; i++) {
        const int32_t x = int32_t(walls[i].startx + (cx - walls[i].startx) / 8);
        const int32_t y = int32_t(walls[i].starty + (cy - walls[i].starty) / 8);
        if (pointinsector(x, y, s) == 1) {
            *out = {x, y};
            return true;
        }
    }
    return false;
}

// The squared length of the sector's longest wall; a wall across the whole
// coordinate range squares past 64 bits and counts as the longest there is.
uint64_t longestwall(int s) {
    uint64_t best = 0;
    for (int i = sectors[s].firstwall; i < sectors[s].firstwall + sectors[s].nwalls; i++) {
        // Widened before subtracting, since two 32-bit coordinates can lie almost 2^32 apart. Each
        // square still fits 64 unsigned bits; only the sum can overflow, and it is capped.
        const uint64_t dx = uint64_t(std::llabs(int64_t(walls[walls[i].loopnext].startx) - walls[i].startx));
        const uint64_t dy = uint64_t(std::llabs(int64_t(walls[walls[i].loopnext].starty) - walls[i].starty));
        const uint64_t xx = dx * dx, yy = dy * dy;
        best = std::max(best, xx > UINT64_MAX - yy ? UINT64_MAX : xx + yy);
    }
    return best;
}

// Start, then sloped and sky sectors and the longest corridors, then others.
std::vector<Waypoint> camerapath(const BenchStart &start) {
    std::vector<Waypoint> path{{start.x, start.y}};
    std::vector<std::pair<int64_t, int>> ranked;
    for (int s = 0; s < sectorcount; s++) {
        const Sector &sec = sectors[s];
        // The shift leaves a 4096-unit wall scoring 16. For walls shorter than 2^29 units the
        // length stays below both flag bonuses, so flagged sectors rank first and length decides
        // among equals.
        int64_t score = int64_t(longestwall(s) >> 20);
        if ((sec.floorflags | sec.ceilflags) & 2) score += int64_t(1) << 40;
        if ((sec.floorflags | sec.ceilflags) & 1) score += int64_t(1) << 39;
        // Negated so that an ascending sort puts the best first. Ties fall to the lower sector
        // number, which keeps the path the same on every run.
        ranked.push_back({-score, s});
    }
    std::sort(ranked.begin(), ranked.end());
    for (auto &r : ranked) {
        if (path.size() >= 8) break;
        Waypoint p;
        if (r.second != start.sector && insidepoint(r.second, &p)) path.push_back(p);
    }
    // The camera loop interpolates between two waypoints and computes size minus 2, so a path
    // needs at least two. The step goes backwards where adding 1024 would overflow.
    if (path.size() == 1) path.push_back({start.x < INT32_MAX - 1024 ? start.x + 1024 : start.x - 1024, start.y});
    return path;
}

// Takes a copy, so the caller's order survives. An even count gives the upper of the middle two,
// and an empty list gives 0.
double medianof(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// A place to look at a reflection from: a mirror face on from three
// thousand units into its room, the water from beside its first edge.
struct Lookout {
    Eye eye;
    bool found;
};

int sectorofwall(int w) {
    for (int s = 0; s < sectorcount; s++)
        if (w >= sectors[s].firstwall && w < sectors[s].firstwall + sectors[s].nwalls) return s;
    return -1;
}

// Places an eye facing the middle of a wall: a positive distance stands on the wall's own side, a
// negative one across it, looking back. Bad wall numbers, zero-length walls and spots outside the
// board come back as not found.
Lookout lookat(int wall, int32_t distance, int32_t pitch) {
    if (wall < 0 || wall >= wallcount || walls[wall].loopnext < 0) return {{}, false};
    const Wall &a = walls[wall], &b = walls[a.loopnext];
    const double dx = double(b.startx) - a.startx, dy = double(b.starty) - a.starty, len = std::hypot(dx, dy);
    if (len <= 0) return {{}, false};
    // Inside a loop lies to the right of each wall: along (-dy, dx).
    const int32_t x = int32_t((double(a.startx) + b.startx) / 2 - dy / len * distance);
    // A wall from (0, 0) to (1024, 0) at distance 3072 puts the eye at (512, 3072).
    const int32_t y = int32_t((double(a.starty) + b.starty) / 2 + dx / len * distance);
    int16_t s = int16_t(distance > 0 ? sectorofwall(wall) : a.othersector);
    tracksector(x, y, &s);
    if (s < 0) return {{}, false};
    // The view runs against the offset from the wall. In that same example atan2(-1024, 0) is -512
    // steps, which the mask wraps to 1536.
    const int32_t angle = int32_t(std::atan2(distance > 0 ? -dx : dx, distance > 0 ? dy : -dy) * 1024.0 / 3.14159265358979) & 2047;
    return {{x, y, floorzat(s, x, y) - 8192, angle, pitch, s}, true};
}

// Median milliseconds of a frame from the lookout, with and without its
// reflection (the tiles marked drawn as the frame before would have).
void timelookout(const char *what, const Lookout &l, int16_t tile, int32_t frames) {
    if (!l.found) return;
    std::vector<double> with, without;
    // The two variants alternate within each round, so a slow change in the machine's speed falls
    // on both alike. The tile is marked again before each pass, outside the timed span.
    for (int32_t i = 0; i < frames; i++)
        for (int pass = 0; pass < 2; pass++) {
            marktiledrawn(tile);
            const auto t0 = std::chrono::steady_clock::now();
            drawplayerview(0, l.eye, FULLBLEND, pass == 0);
            const auto t1 = std::chrono::steady_clock::now();
            (pass == 0 ? with : without).push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
    std::printf(" %s_median_ms=%.3f %s_plain_median_ms=%.3f", what, medianof(with), what, medianof(without));
}

void timereflections(int32_t frames) {
    scanboardsectors();
    scanboardwalls();
    // A board with neither mirrors nor water prints no second line.
    if (mirrorcount == 0 && watercount == 0) return;
    // No game is started here, so the state of player 0, whose view is drawn, is set by hand.
    plrhealth[0] = 100, plrsprite[0] = -1, gameclock = 1 << 20;
    const int32_t n = std::max(1, std::min(frames, 200));
    std::printf("renderbench: reflections frames=%d", n);
    if (mirrorcount > 0) timelookout("mirror", lookat(mirrorwalls[0], 3072, 100), int16_t(4000), n);
    if (watercount > 0) {
        const int s = watersectors[0];
        // The negative distance stands outside the water sector, across its first wall, and looks
        // in.
        timelookout("water", lookat(sectors[s].firstwall, -3072, 40), int16_t(166), n);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv) {
    int32_t width, height, frames;
    // Arguments are checked before anything loads. Wrong usage exits with 2, later failures with
    // 1.
    if (argc != 5 || !parse(argv[2], 64, 2560, &width) || !parse(argv[3], 48, 1600, &height) ||
        !parse(argv[4], 1, 1000000, &frames)) {
        std::fprintf(stderr, "usage: renderbench BOARD WIDTH HEIGHT FRAMES (up to 2560x1600)\n");
        return 2;
    }
    loadenginetables();
    loadbasepalette();
    BenchStart start{};
    if (std::strcmp(argv[1], "@synthetic") == 0 || std::strcmp(argv[1], "@sprites") == 0) {
        fillmissingtables();
        start = std::strcmp(argv[1], "@sprites") == 0 ? buildspriteboard() : buildsyntheticboard();
    } else {
        if (loadpics("tiles000.art", 32 << 20) != 0) {
            std::fprintf(stderr, "renderbench: cannot read the tile files\n");
            return 1;
        }
        fillmissingtables();
        if (readboard(argv[1], &start.x, &start.y, &start.z, &start.angle, &start.sector) != 0) {
            std::fprintf(stderr, "renderbench: cannot read board %s\n", argv[1]);
            return 1;
        }
        loadvoxelmodel(0, "voxel000.qvx");
        loadvoxelmodel(1, "voxel001.qvx");
    }
    for (int i = 0; i < SPRITELIMIT; i++) keepspriteoldposition(i);
    const char *nosprites = std::getenv("RENDERBENCH_NOSPRITES");
    // Sprites stay on when the variable is unset, empty or starts with '0'.
    const bool masked = !nosprites || !*nosprites || *nosprites == '0';
    std::vector<uint8_t> frame(size_t(width) * size_t(height));
    // Later drawing calls name no buffer, so the frame vector must keep its size and outlive them.
    if (setrendertarget(frame.data(), width, height, width) != 0) return 1;
    const std::vector<Waypoint> path = camerapath(start);
    // RENDERBENCH_CAPTURE=n saves every n-th frame as "captxxxx.tga" (not timed).
    const char *every = std::getenv("RENDERBENCH_CAPTURE");
    // Text that isn't a number reads as 0, which turns capturing off, as does a negative value.
    const int32_t captureevery = every ? std::atoi(every) : 0;
    const bool presenting = startpresent(width, height);
    if (!presenting) std::fprintf(stderr, "renderbench: no window to present into; present not timed\n");
    {
        uint8_t entries[256 * 4] = {};
        // The three colour components are stored in reverse order with a zero fourth byte. Without
        // a palette, colours become a grey ramp from 0 to 63.
        for (int c = 0; c < 256; c++)
            for (int k = 0; k < 3; k++)
                entries[c * 4 + k] = uint8_t(basepaletteloaded() ? basepalette[c * 3 + 2 - k] : c >> 2);
        applypalette(0, 256, entries);
    }
    std::vector<double> times, presents, wholes;
    // Reserved up front so that no list is reallocated between frames.
    times.reserve(size_t(frames));
    presents.reserve(size_t(frames));
    wholes.reserve(size_t(frames));
    int16_t sector = start.sector;
    const double segments = double(path.size() - 1);
    // Frame -1 draws and presents the first position without being recorded, so first-use costs
    // stay out of the figures.
    for (int32_t i = -1; i < frames; i++) {
        const double t = frames > 1 ? double(i < 0 ? 0 : i) / double(frames - 1) * segments : 0.0;
        // With 8 waypoints and 701 frames, frame 350 has t = 3.5: segment 3, halfway along. The
        // last frame has t = 7, and the clamp to segment 6 makes f = 1, ending exactly on the last
        // waypoint.
        const size_t k = std::min(size_t(t), path.size() - 2);
        const double f = t - double(k);
        // Differences of coordinates may not fit 32 bits.
        const double dx = double(path[k + 1].x) - path[k].x, dy = double(path[k + 1].y) - path[k].y;
        const int32_t x = int32_t(path[k].x + dx * f);
        const int32_t y = int32_t(path[k].y + dy * f);
        tracksector(x, y, &sector);
        // The straight line between waypoints may cross space outside every sector; the start
        // sector then stands in, so drawing always has a valid one.
        if (sector < 0) sector = start.sector;
        int32_t ceil, floor;
        heightsat(sector, x, y, &ceil, &floor);
        // The eye is a quarter of the way from floor to ceiling: floor 0 and ceiling -40000 give
        // -10000.
        const int32_t z = int32_t(floor - (int64_t(floor) - ceil) / 4);
        const double heading = std::atan2(dy, dx);
        // The view swings up to 300 of 2048 steps either side of the direction of travel unless
        // the board asks for a steady one. The sum can be negative, hence the mask when drawing.
        const int32_t angle = int32_t(heading * 1024.0 / 3.14159265358979) + (start.steady ? 0 : int32_t(300 * std::sin(i * 0.05)));
        const int32_t horizon = 100 + int32_t(40 * std::sin(i * 0.031));
        const auto t0 = std::chrono::steady_clock::now();
        drawview(x, y, z, angle & 2047, horizon, sector);
        if (masked) {
            adjustviewsprites(x, y, FULLBLEND);
            drawmaskedpass();
        } else {
            // Clearing both counts takes the place of the masked pass, so nothing gathered for
            // this view is left over.
            viewspritecount = 0;
            maskedwallcount = 0;
        }
        const auto t1 = std::chrono::steady_clock::now();
        const double shown = timepresent(frame.data(), width, height, width);
        if (i >= 0) {
            times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            presents.push_back(shown);
            wholes.push_back(times.back() + shown);
        }
        // Capturing comes after both timings, so writing the file doesn't count.
        if (captureevery > 0 && i >= 0 && i % captureevery == 0) capturescreen("captxxxx.tga", 0);
    }
    double total = 0;
    for (double v : times) total += v;
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const double p95 = sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
    // The fps figure comes from drawing time alone, without the present. A 2 ms median at 640x480
    // is about 6.5 ns per pixel.
    std::printf("renderbench: %dx%d frames=%d fps=%.1f median_ms=%.3f p95_ms=%.3f ns_per_pixel=%.3f", width, height,
                frames, total > 0 ? frames * 1000.0 / total : 0.0, median, p95,
                median * 1e6 / (double(width) * double(height)));
    if (presenting)
        std::printf(" present_median_ms=%.3f frame_median_ms=%.3f", medianof(presents), medianof(wholes));
    if (!masked) std::printf(" sprites=off");
    std::printf("\n");
    // Runs last, because it overwrites player state and the game clock, and only for boards read
    // from a file.
    if (std::strcmp(argv[1], "@synthetic") != 0 && std::strcmp(argv[1], "@sprites") != 0) timereflections(frames);
    stoppresent();
    return 0;
}
