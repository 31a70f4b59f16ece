/*
 * Checks how the base palette, its shade and blend tables, the nearest-colour search and the remap
 * tables built on them behave. A test builds the bytes of a palette file, writes them to a scratch
 * directory, loads them and looks at the engine's global tables. Expected colours come from a
 * plain scan of the whole palette, which is compared with the engine's search by distance. Because
 * the tables outlive a test, the fixture releases them before and after it, and a remap can be
 * filled only once a palette is loaded.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "inner.h"
#include "scratchfiles.h"
#include "tables.h"

namespace {

constexpr int SHADES = 32;

// Squared differences weighted 30, 59 and 11, so one step of green costs as much as 59 while one
// of blue costs 11. With components from 0 to 63 the largest result is 100 * 63 * 63 = 396900,
// well inside 32 bits.
int32_t distance(const uint8_t *palette, int p, int r, int g, int b) {
    int dr = r - palette[p * 3], dg = g - palette[p * 3 + 1], db = b - palette[p * 3 + 2];
    return 30 * dr * dr + 59 * dg * dg + 11 * db * db;
}

// Returns the smallest distance, not an index, since several palette entries may be equally near.
int32_t bestdistance(const uint8_t *palette, int r, int g, int b) {
    int32_t best = INT32_MAX;
    for (int p = 0; p < 256; p++) best = std::min(best, distance(palette, p, r, g, b));
    return best;
}

// A scattered palette with exact duplicates, a cluster in one cell and an
// empty region, so that the grid search meets its fallback and its ties.
std::vector<uint8_t> ourpalette() {
    std::vector<uint8_t> pal(768);
    uint32_t seed = 12345;
    // The fixed seed gives the same palette in each run.
    for (int i = 0; i < 768; i++) {
        seed = seed * 27584621u + 1;
        pal[size_t(i)] = uint8_t((seed >> 16) % 40);  // nothing above 39
    }
    for (int c = 0; c < 3; c++) {
        pal[size_t(200 * 3 + c)] = pal[size_t(10 * 3 + c)];  // duplicate of 10
        // Entries 60 and 61 become (8, 9, 10) and (9, 10, 11), one step apart in each component.
        pal[size_t(60 * 3 + c)] = uint8_t(8 + c);             // cluster in one cell
        pal[size_t(61 * 3 + c)] = uint8_t(9 + c);
        pal[size_t(0 * 3 + c)] = 0;
        pal[size_t(255 * 3 + c)] = 63;
    }
    return pal;
}

// Lays out 768 palette bytes, a 16-bit shade count, 256 bytes per shade and 65536 blend bytes.
// Shade s maps colour c to c + s modulo 256, and a blend entry is the exclusive or of its two
// index bytes, so a test can work out any entry.
std::vector<uint8_t> palettefile(const std::vector<uint8_t> &pal, int shades) {
    Bytes f;
    f.append(pal).s16(shades);
    // A negative count is still written to the file as given, but no shade rows follow it.
    for (int s = 0; s < std::max(shades, 0); s++)
        for (int c = 0; c < 256; c++) f.u8((c + s) & 0xff);
    for (int i = 0; i < 65536; i++) f.u8((i >> 8) ^ (i & 0xff));
    return f.b;
}

class Palette : public ::testing::Test {
protected:
    void SetUp() override { releaseenginetables(); }
    void TearDown() override { releaseenginetables(); }
    void load(const std::vector<uint8_t> &file) {
        writefile("palette.dat", file);
        loadbasepalette();
    }
    // As a member it exists before SetUp and until after TearDown, so load() writes into a
    // directory that is already current.
    ScratchDir scratch;
    std::vector<uint8_t> pal = ourpalette();
};

TEST_F(Palette, LoadsPaletteShadesAndBlendTable) {
    load(palettefile(pal, SHADES));
    ASSERT_TRUE(basepaletteloaded());
    EXPECT_TRUE(std::equal(pal.begin(), pal.end(), basepalette));
    EXPECT_EQ(shadecount, SHADES);
    ASSERT_NE(remaptables[0], nullptr);
    // Row 5, colour 7: 7 + 5 = 12.
    EXPECT_EQ(remaptables[0][5 * 256 + 7], 12);
    ASSERT_NE(blendtable, nullptr);
    EXPECT_EQ(blendtable[0x1234], 0x12 ^ 0x34);
}

TEST_F(Palette, ReleasedTablesLeaveTheInnerLoops) {
    load(palettefile(pal, SHADES));
    // Checked before the release, so that the null pointer afterwards shows a change.
    ASSERT_EQ(currentspanshadetable(), remaptables[0]);
    ASSERT_EQ(blendpixel(0x12, 0x34), 0x12 ^ 0x34);
    releaseenginetables();
    // The drawing routines fall back to plain copies instead of reading freed tables.
    EXPECT_EQ(currentspanshadetable(), nullptr);
    EXPECT_EQ(blendpixel(0x12, 0x34), 0x12);
}

TEST_F(Palette, NearestColourMatchesBruteForce) {
    load(palettefile(pal, SHADES));
    ASSERT_TRUE(basepaletteloaded());
    // Covers all 64 * 64 * 64 = 262144 colours. Distances are compared instead of indices because
    // a tie may be settled either way.
    for (int r = 0; r < 64; r++)
        for (int g = 0; g < 64; g++)
            for (int b = 0; b < 64; b++) {
                int32_t p = nearestcolour(r, g, b);
                ASSERT_TRUE(p >= 0 && p < 256);
                ASSERT_EQ(distance(pal.data(), p, r, g, b), bestdistance(pal.data(), r, g, b))
                    << r << "," << g << "," << b << " gave " << p;
            }
    // An exact colour gives its lowest index within the cell.
    EXPECT_EQ(nearestcolour(pal[30], pal[31], pal[32]), 10);
    // Entry 255 is the one colour with components above 39, so it is found far from the other
    // entries.
    EXPECT_EQ(nearestcolour(63, 63, 63), 255);
    // Out-of-range components are held at the edge of the colour cube.
    EXPECT_EQ(nearestcolour(-5, -5, 200), nearestcolour(0, 0, 63));
}

TEST_F(Palette, RemapWithoutFogFollowsTableZero) {
    load(palettefile(pal, SHADES));
    uint8_t swap[256];
    // Rotates the colours by 32. With no fog, row 5 at colour 7 must equal table 0's row 5 at
    // colour 39, which is 44.
    for (int c = 0; c < 256; c++) swap[c] = uint8_t((c + 32) & 0xff);
    makeremap(16, swap, 0, 0, 0, 1);
    ASSERT_NE(remaptables[16], nullptr);
    for (int s = 0; s < SHADES; s++)
        for (int c = 0; c < 256; c++)
            ASSERT_EQ(remaptables[16][s * 256 + c], remaptables[0][s * 256 + swap[c]]) << s << " " << c;
}

TEST_F(Palette, RemapFadesTowardsFog) {
    load(palettefile(pal, SHADES));
    uint8_t identity[256];
    for (int c = 0; c < 256; c++) identity[c] = uint8_t(c);
    const int fog[3] = {8, 8, 48};
    makeremap(18, identity, fog[0], fog[1], fog[2], 1);
    const uint8_t *table = remaptables[18];
    ASSERT_NE(table, nullptr);
    for (int s = 0; s < SHADES; s++) {
        // The fade as a 16.16 fraction: shade 16 of 32 gives 32768, one half. The last shade gives
        // 31/32, so the fog colour is never quite reached.
        int32_t f = (s << 16) / SHADES;
        for (int c = 0; c < 256; c++) {
            int want[3];
            for (int k = 0; k < 3; k++) {
                int from = pal[size_t(c * 3 + k)];
                // The shift rounds down, also for negative differences: from 13 towards 8 at one
                // half is -2.5, taken as -3, which gives 10. Dividing by 65536 would give 11.
                want[k] = from + int32_t((int64_t(fog[k] - from) * f) >> 16);
            }
            ASSERT_EQ(distance(pal.data(), table[s * 256 + c], want[0], want[1], want[2]),
                      bestdistance(pal.data(), want[0], want[1], want[2]))
                << "shade " << s << " colour " << c;
        }
    }
    // Level 0 keeps the colour itself.
    EXPECT_EQ(distance(pal.data(), table[77], pal[231], pal[232], pal[233]), 0);
}

TEST_F(Palette, RemapRefusals) {
    uint8_t identity[256];
    for (int c = 0; c < 256; c++) identity[c] = uint8_t(c);
    makeremap(20, identity, 0, 0, 0, 1);  // no palette yet
    EXPECT_EQ(remaptables[20], nullptr);

    load(palettefile(pal, SHADES));
    uint8_t *original = remaptables[0];
    // A copy of the contents, because comparing pointers would miss a table rewritten in place.
    std::vector<uint8_t> before(original, original + SHADES * 256);
    makeremap(0, identity, 10, 10, 10, 1);  // the palette's own table stays
    // Numbers just outside 0..255 on both sides.
    makeremap(-1, identity, 0, 0, 0, 1);
    makeremap(256, identity, 0, 0, 0, 1);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), remaptables[0]));

    // A fog colour outside 0..63 leaves the new table made but unfilled.
    makeremap(21, identity, 64, 0, 0, 1);
    makeremap(22, identity, 0, -1, 0, 1);
    // The fog is in range here; the final 0 is what leaves this table unfilled.
    makeremap(23, identity, 5, 5, 5, 0);
    for (int n : {21, 22, 23}) {
        ASSERT_NE(remaptables[n], nullptr) << n;
        EXPECT_TRUE(std::all_of(remaptables[n], remaptables[n] + SHADES * 256, [](uint8_t v) { return v == 0; }));
    }
}

struct DamagedPalette {
    const char *what;
    std::vector<uint8_t> file;
    const char *message;  // nullptr: quietly unloaded
};

TEST_F(Palette, DamagedFilesAreRefused) {
    std::vector<uint8_t> bright = pal;
    // Byte 100 is the green of entry 33, set one above the largest allowed value.
    bright[100] = 64;
    std::vector<uint8_t> shortfile = palettefile(pal, SHADES);
    shortfile.pop_back();
    // The file claiming 257 shades really carries 257 rows, so its count is the reason for the
    // refusal and not its size. The count of -3 is stored as the bytes FD FF and must be read back
    // as signed.
    const DamagedPalette cases[] = {
        {"component above 63", palettefile(bright, SHADES), "above 63"},
        {"no shade levels", palettefile(pal, 0), "0 shade levels"},
        {"too many shade levels", palettefile(pal, 257), "257 shade levels"},
        {"negative shade levels", palettefile(pal, -3), "-3 shade levels"},
        {"truncated tables", shortfile, "too short for 32 shade levels"},
        {"truncated header", std::vector<uint8_t>(pal.begin(), pal.begin() + 500), "too short"},
    };
    for (const DamagedPalette &c : cases) {
        // Without this, tables left from an earlier case could blur the result of the next.
        releaseenginetables();
        testing::internal::CaptureStdout();
        load(c.file);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(basepaletteloaded()) << c.what;
        EXPECT_EQ(remaptables[0], nullptr) << c.what;
        EXPECT_EQ(blendtable, nullptr) << c.what;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
    }
}

} // namespace
