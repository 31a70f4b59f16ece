// Damaged sources: random edits of valid ones never crash a parser or
// leave it half-way; each either accepts or names a line.
#include <gtest/gtest.h>

#include <functional>

#include "boardsource.h"
#include "enginetables.h"
#include "music.h"
#include "palettedata.h"
#include "sourcetext.h"
#include "tileart.h"
#include "voxelmodel.h"
#include "wavebank.h"

namespace {

// A linear congruential generator modulo 2^32. Its low bits repeat after short periods, so the
// bottom eight are dropped and 24 remain: from state 0 the state becomes 12345 and next returns
// 48. below(0) gives 0 without advancing the state.
struct Random {
    uint32_t state;
    uint32_t next() { return state = state * 1103515245u + 12345u, state >> 8; }
    uint32_t below(uint32_t n) { return n ? next() % n : 0; }
};

const char *hostilewords[] = {"-1", "0", "65536", "2147483647", "-2147483648", "99999999999", "0x7fffffff",
                              "loop", "hole", "sector", "=", "-", "X", "", "#", "nan", "1e9", "tile", "sprite"};

// One edit: drop, double or replace a character, or put a hostile word in.
std::string mutate(const std::string &text, Random &r) {
    // Works on a copy and makes one to four edits, stopping early if the text runs empty, since
    // there is then no position to pick. The replacement set has exactly 16 characters, matching
    // below(16). Hostile words go in with a space on each side, so they stand as words of their
    // own even when they split another. A replacement can equal the old character, so the result
    // may be unchanged.
    std::string s = text;
    int edits = 1 + int(r.below(4));
    for (int e = 0; e < edits && !s.empty(); e++) {
        size_t at = r.below(uint32_t(s.size()));
        switch (r.below(4)) {
        case 0: s.erase(at, 1); break;
        case 1: s.insert(at, 1, s[at]); break;
        case 2: s[at] = char(" \n.X-0123456789#"[r.below(16)]); break;
        default: s.insert(at, std::string(" ") + hostilewords[r.below(std::size(hostilewords))] + " "); break;
        }
    }
    return s;
}

using Parse = std::function<bool(const std::string &, std::string &)>;

// The undamaged source must parse first; otherwise refusals would prove nothing. The seed is the
// source's length, so a failure repeats on the next run until the source changes size. Each round
// damages the valid text afresh, so edits do not pile up, and a round that still parses is fine.
void hammer(const char *what, const std::string &valid, const Parse &parse, int rounds) {
    std::string error;
    ASSERT_TRUE(parse(valid, error)) << what << ": " << error;
    Random r{uint32_t(valid.size())};
    for (int i = 0; i < rounds; i++) {
        std::string damaged = mutate(valid, r);
        error.clear();
        if (!parse(damaged, error)) {
            EXPECT_FALSE(error.empty()) << what << " refused without a reason";
        }
    }
}

// Uses EXPECT because ASSERT cannot return from a function with a value. After a failed read the
// caller goes on with whatever text came back.
std::string datafile(const char *name) {
    std::string text, error;
    EXPECT_TRUE(readtextfile(std::string(TESSEL_SOURCE_DIR) + "/data/" + name, text, error)) << error;
    return text;
}

// An accepted board must also pass checkboard, so damage that compiles into a broken board counts
// as a failure.
TEST(Mutation, BoardSources) {
    hammer("board", datafile("nukeland.board"), [](const std::string &t, std::string &e) {
        CompiledBoard b;
        bool ok = compileboard("b", t, b, e);
        if (ok) {
            EXPECT_TRUE(checkboard(b, e)) << e;
        }
        return ok;
    }, 120);
}

TEST(Mutation, OtherSources) {
    std::string sounds = "wave A.WAV 100 loop 10 50\nsine 0 100 freq 200 900 vol 50 0\nnoise 10 90 freq 3000 300 vol 40 0\n";
    hammer("sounds", sounds, [](const std::string &t, std::string &e) { std::vector<Wave> w; return parsesounds("s", t, w, e); }, 300);
    std::string song = "tempo 240\nsteps 2\nlength 16\ntrack a square 30\nseq a 0 C4 = D#4 - Bb3 = = -\n";
    hammer("song", song, [](const std::string &t, std::string &e) { std::vector<float> s; return rendersong("m", t, s, e); }, 200);
    std::string model = "size 8 6 10\nbox 1 1 0 6 4 3 6 20\nellipsoid 4 3 6 3 2 3 7 10\n";
    hammer("voxels", model, [](const std::string &t, std::string &e) { VoxelGrid g; return parsevoxels("v", t, g, e); }, 300);
    hammer("font", datafile("fonts/small.txt"), [](const std::string &t, std::string &e) { uint8_t f[1024]; return parsefont("f", t, 4, f, e); }, 300);
    hammer("palette", datafile("palette.txt"), [](const std::string &t, std::string &e) { Palette p; return parsepalette("p", t, p, e); }, 300);
    std::string tiles = "tile 3 16 16 bricks ramp=1 bw=8\ntile 73 128 128 font ramp=4\ntile 75 64 16 banner text=HI scale=1\n";
    hammer("tiles", tiles, [](const std::string &t, std::string &e) {
        // Static, so all rounds share one palette and font. The palette is neither parsed nor
        // given its tables here.
        static Palette p;
        static uint8_t font[1024] = {0x18, 0x3c};
        TileSet s;
        return parsetiles("t", t, TileContext{p, font}, s, e);
    }, 200);
}

}  // namespace
