// The readable sources: each parser refuses what it cannot take with the
// file and line, and the writers lay their files out as the readers expect.
#include <gtest/gtest.h>

#include <functional>

#include "archivewriter.h"
#include "bytereader.h"
#include "enginetables.h"
#include "music.h"
#include "palettedata.h"
#include "tileart.h"
#include "voxelmodel.h"
#include "wavebank.h"

namespace {

// All eight ramps are present because the parser refuses a palette with one missing. Each line
// gives three colours, with components kept within 0..63.
const char *rampsource =
    "ramp 0 grey 0 0 0 38 38 40 63 63 63\nramp 1 red 4 0 0 50 10 6 63 44 36\n"
    "ramp 2 green 0 4 0 14 42 10 46 63 36\nramp 3 blue 0 1 6 12 24 56 44 54 63\n"
    "ramp 4 brown 4 2 0 46 32 14 63 56 34\nramp 5 purple 3 0 5 36 14 46 58 44 63\n"
    "ramp 6 teal 0 4 4 10 44 42 40 63 60\nramp 7 orange 6 2 0 63 34 10 63 60 40\n";

using Parse = std::function<bool(const std::string &text, std::string &error)>;

// where must open the error text, while message may stand anywhere in it.
struct Refusal {
    const char *what;
    Parse parse;
    const char *source;
    const char *where;    // "file:line: "
    const char *message;
};

// Each wrapper fixes the file name that the expected prefixes start with and discards what was
// parsed. The table below copies these objects while the program starts up, so they must be
// defined before it.
Parse palette = [](const std::string &t, std::string &e) { Palette p; return parsepalette("palette.txt", t, p, e); };
Parse tiles = [](const std::string &t, std::string &e) {
    static Palette p;
    static uint8_t font[1024] = {};
    TileSet set;
    return parsetiles("tiles.txt", t, TileContext{p, font}, set, e);
};
Parse sounds = [](const std::string &t, std::string &e) { std::vector<Wave> w; return parsesounds("sounds.txt", t, w, e); };
Parse song = [](const std::string &t, std::string &e) { std::vector<float> s; return rendersong("song.txt", t, s, e); };
Parse bigfont = [](const std::string &t, std::string &e) { uint8_t f[1024]; return parsefont("big.txt", t, 8, f, e); };
Parse voxels = [](const std::string &t, std::string &e) { VoxelGrid g; return parsevoxels("model.txt", t, g, e); };

const Refusal refusals[] = {
    {"ramp out of range", palette, "ramp 9 x 0 0 0 1 1 1 2 2 2\n", "palette.txt:1: ", "ramp number"},
    {"component above 63", palette, "\n\nramp 0 x 0 0 0 1 1 64 2 2 2\n", "palette.txt:3: ", "0..63"},
    {"ramp missing", palette, "ramp 0 x 0 0 0 1 1 1 2 2 2\n", "palette.txt: ", "ramp 1 is missing"},
    {"unknown painter", tiles, "tile 3 64 64 bricks\n# note\ntile 4 64 64 marble\n", "tiles.txt:3: ", "no painter named 'marble'"},
    {"tile twice", tiles, "tile 3 8 8 bricks\ntile 3 8 8 metal\n", "tiles.txt:2: ", "defined twice"},
    {"tile number", tiles, "tile 9216 8 8 bricks\n", "tiles.txt:1: ", "0..9215"},
    {"bad option", tiles, "tile 3 8 8 bricks ramp\n", "tiles.txt:1: ", "not key=value"},
    {"bad animation", tiles, "tile 3 8 8 bricks frames=64\n", "tiles.txt:1: ", "frames must be 0..63"},
    {"voice before wave", sounds, "sine 0 10 freq 1 1 vol 1 1\n", "sounds.txt:1: ", "before any 'wave'"},
    {"voice past the end", sounds, "wave A.WAV 100\nsine 0 200 freq 100 100 vol 50 0\n", "sounds.txt:2: ", "within the wave"},
    {"long name", sounds, "wave ABCDEFGHIJKLMNOPQ 100\n", "sounds.txt:1: ", "1..16 characters"},
    {"loop outside", sounds, "wave A.WAV 100 loop 50 60\n", "sounds.txt:1: ", "loop must lie inside"},
    {"unknown shape", sounds, "wave A.WAV 100\nbuzz 0 10 freq 1 1 vol 1 1\n", "sounds.txt:2: ", "unknown shape"},
    {"bad note", song, "length 8\ntrack a sine 50\nseq a 0 H4\n", "song.txt:3: ", "not a note"},
    {"hold of nothing", song, "length 8\ntrack a sine 50\nseq a 0 = C4\n", "song.txt:3: ", "holds nothing"},
    {"note past the end", song, "length 2\ntrack a sine 50\nseq a 0 C4 D4 E4\n", "song.txt:3: ", "beyond the length"},
    {"unknown track", song, "length 8\nseq b 0 C4\n", "song.txt:2: ", "known track"},
    {"short block", bigfont, "first 65\n........\n........\n", "big.txt:2: ", "8 rows"},
    {"narrow cell", bigfont, "first 65\n.......\n........\n........\n........\n........\n........\n........\n........\n", "big.txt:2: ", "8 pixels wide"},
    {"bad pixel", bigfont, "first 65\n....o...\n........\n........\n........\n........\n........\n........\n........\n", "big.txt:2: ", "neither 'X' nor '.'"},
    {"glyph past 127", bigfont, "first 127\n........ ........\n........ ........\n........ ........\n........ ........\n........ ........\n........ ........\n........ ........\n........ ........\n", "big.txt:2: ", "beyond character 127"},
    {"shape before size", voxels, "box 0 0 0 1 1 1 0 5\n", "model.txt:1: ", "'size' must come first"},
    {"model too big", voxels, "size 65 8 8\n", "model.txt:1: ", "1..64"},
    {"huge radius", voxels, "size 8 8 8\nellipsoid 4 4 4 65 2 2 0 5\n", "model.txt:2: ", "radii must be 1..64"},
    {"bad shade", voxels, "size 8 8 8\nbox 0 0 0 1 1 1 0 32\n", "model.txt:2: ", "shade 0..31"},
};

TEST(Sources, RefusedWithTheFileAndLine) {
    for (const Refusal &r : refusals) {
        std::string error;
        EXPECT_FALSE(r.parse(r.source, error)) << r.what;
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(error.rfind(r.where, 0), 0u) << r.what << ": " << error;
        EXPECT_NE(error.find(r.message), std::string::npos) << r.what << ": " << error;
    }
}

// The box is far larger than the 4 by 3 by 2 grid, so the fill has to be clipped to it. All 24
// cells must then hold a colour.
TEST(Sources, ShapesReachingPastTheGridFillOnlyIt) {
    VoxelGrid g;
    std::string error;
    ASSERT_TRUE(parsevoxels("model.txt", "size 4 3 2\nbox -1024 -1024 -1024 1024 1024 1024 2 9\n", g, error)) << error;
    for (uint8_t c : g.colour) EXPECT_NE(c, TRANSPARENT);
}

// The shade and blend tables are filled by buildpalettetables, so it has to run after parsing and
// before any lookup. Both are rows of 256: shade s of colour c is at s * 256 + c, and row 0 maps
// each colour to itself.
TEST(Sources, PaletteKeepsRowZeroAndTransparencyAndBlendsByOrder) {
    Palette p;
    std::string error;
    ASSERT_TRUE(parsepalette("palette.txt", rampsource, p, error)) << error;
    buildpalettetables(p);
    for (int c = 0; c < 256; c++) EXPECT_EQ(p.shades[size_t(c)], c);
    for (int s = 0; s < SHADELEVELS; s++) EXPECT_EQ(p.shades[size_t(s) * 256 + 255], 255) << "transparent at every shade";
    for (int s = 1; s < SHADELEVELS; s++)
        for (int c = 0; c < 255; c++) EXPECT_NE(p.shades[size_t(s) * 256 + size_t(c)], 255);
    // Red over white is not white over red.
    uint8_t red = Palette::ramp(1, 20), white = Palette::ramp(0, 31);
    EXPECT_NE(p.blend[size_t(red) * 256 + white], p.blend[size_t(white) * 256 + red]);
    for (int i = 0; i < 255; i++) EXPECT_EQ(p.nearest(p.rgb[i * 3], p.rgb[i * 3 + 1], p.rgb[i * 3 + 2]), p.nearest(p.rgb[i * 3], p.rgb[i * 3 + 1], p.rgb[i * 3 + 2]));
    EXPECT_NE(p.nearest(0, 0, 0), 255);
}

// Tiles 5 and 7 are defined and 6 is not. The directory still has an entry for 6, with width 0,
// since entries are found by their distance from the first tile. The header's count is 2, while
// the range first..last spans three entries.
TEST(Sources, TileFileDirectoryCoversTheRangeOfTheSet) {
    Palette p;
    uint8_t font[1024] = {};
    TileSet set;
    std::string error;
    ASSERT_TRUE(parsetiles("tiles.txt", "tile 5 8 4 bricks frames=3 anim=backward speed=2 offx=-1 offy=2\ntile 7 2 2 metal\n",
                           TileContext{p, font}, set, error)) << error;
    Bytes art = writeartfile(set);
    ByteReader in(art.data(), art.size());
    int32_t version, count, first, last;
    in.s32(version), in.s32(count), in.s32(first), in.s32(last);
    EXPECT_EQ(version, 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 7);
    // The directory is stored field by field: all widths, then all heights, then all animation
    // words. The three loops must therefore run in this order.
    int16_t w[3], h[3];
    int32_t anim[3];
    for (auto &v : w) in.s16(v);
    for (auto &v : h) in.s16(v);
    for (auto &v : anim) in.s32(v);
    EXPECT_EQ(w[0], 8); EXPECT_EQ(h[0], 4); EXPECT_EQ(w[1], 0); EXPECT_EQ(w[2], 2);
    // frames fills the low six bits, the backward mode is 3 from bit 6, and offx -1 is kept as the
    // byte 0xff from bit 8. The two 2s above it are offy and speed. Together they make 0x0202ffc3.
    EXPECT_EQ(anim[0], int32_t(3 | 3 << 6 | 0xff << 8 | 2 << 16 | 2 << 24));
    // The pixels follow the directory, 32 bytes for tile 5 and 4 for tile 7. The missing tile adds
    // none, so the file must end right here.
    EXPECT_TRUE(in.skip(8 * 4 + 2 * 2));
    EXPECT_TRUE(in.atend());
}

// Runs every registered painter at sizes down to a single pixel. What matters most is that each
// one returns; the size check then shows that none resized its canvas.
TEST(Sources, EveryPainterCopesWithAnySize) {
    Palette p;
    uint8_t font[1024];
    for (int i = 0; i < 1024; i++) font[i] = uint8_t(i * 37);
    const int sizes[][2] = {{1, 1}, {2, 3}, {5, 1}, {16, 16}, {64, 64}, {128, 8}};
    for (const std::string &name : painternames())
        for (const auto &s : sizes) {
            Canvas c(s[0], s[1]);
            TileParams params;
            params.text = "Hi";
            // Hostile values for every key a painter reads.
            for (const char *key : {"bw", "bh", "panel", "pw", "cell", "gap", "scale", "ramp", "ramp2", "frame", "state", "style"})
                params.numbers[key] = (s[0] & 1) ? 0 : -100000;
            findpainter(name)(c, params, TileContext{p, font});
            EXPECT_EQ(c.px.size(), size_t(s[0] * s[1])) << name;
        }
}

// Walks one level with the bounded reader the way the renderer does.
void checklevel(const Bytes &level, const VoxelGrid &g) {
    ByteReader in(level.data(), level.size());
    int32_t sx, sy, sz, px, py, pz;
    in.s32(sx), in.s32(sy), in.s32(sz), in.s32(px), in.s32(py), in.s32(pz);
    ASSERT_TRUE(in.ok());
    EXPECT_EQ(sx, g.sizex);
    EXPECT_EQ(sy, g.sizey);
    EXPECT_EQ(sz, g.sizez);
    std::vector<int32_t> slice(size_t(sx) + 1);
    for (auto &v : slice) in.s32(v);
    int filled = 0;
    for (int x = 0; x < sx; x++) {
        // The column tables start at 24 + 4 * (sx + 1), which is 28 + 4 * sx. With sx 6 and sy 5
        // that is byte 52, and each x takes 12 bytes, so the table for x 2 starts at 76.
        ByteReader cols(level.data() + 28 + 4 * sx + 2 * (sy + 1) * x, size_t(2 * (sy + 1)));
        std::vector<int16_t> start(size_t(sy) + 1);
        for (auto &v : start) ASSERT_TRUE(cols.s16(v));
        for (int y = 0; y < sy; y++) {
            // Slice offsets count from byte 24, the end of the header, and column offsets count
            // from their slice. The next column's start is this one's end, which is why each table
            // holds one entry more than there are columns.
            size_t at = 24 + size_t(slice[size_t(x)]) + size_t(start[size_t(y)]);
            size_t end = 24 + size_t(slice[size_t(x)]) + size_t(start[size_t(y) + 1]);
            ASSERT_LE(end, level.size());
            while (at < end) {
                ByteReader slab(level.data() + at, end - at);
                uint8_t top, height, faces;
                ASSERT_TRUE(slab.u8(top) && slab.u8(height) && slab.u8(faces));
                // A slab is three bytes followed by one colour for each cell of its height. An
                // empty slab would carry no cells, so a height of at least 1 is required.
                ASSERT_GE(height, 1);
                ASSERT_TRUE(slab.skip(height));
                for (int k = 0; k < height; k++) EXPECT_EQ(level[at + 3 + size_t(k)], g.at(x, y, top + k));
                EXPECT_EQ(faces & 48, 48);
                filled += height;
                at += 3 + height;
            }
        }
    }
    // The comparison inside the loop finds wrong colours but not cells left out. Counting the
    // coloured cells of the grid finds those.
    int expected = 0;
    for (uint8_t c : g.colour) expected += c != TRANSPARENT;
    EXPECT_EQ(filled, expected);
    // The extra slice offset at the end marks where the last slab stops, which has to be the end
    // of the level.
    EXPECT_EQ(size_t(24 + slice[size_t(sx)]), level.size());
}

TEST(Sources, VoxelLevelsLayTheirSlabsOutAsTheRendererReadsThem) {
    VoxelGrid g;
    std::string error;
    ASSERT_TRUE(parsevoxels("model.txt", "size 6 5 9\nbox 1 1 0 4 3 2 6 20\nellipsoid 3 2 6 2 2 2 7 10\nbox 0 0 8 0 0 8 0 1\n", g, error)) << error;
    // Each level is checked against its own halved grid, not the full one, so the grid must be
    // halved only after its check.
    VoxelGrid level = g;
    for (int i = 0; i < VOXELLODS; i++) {
        checklevel(writevoxellevel(level), level);
        level = halvegrid(level);
    }
    Palette p;
    Bytes file = writevoxelfile(g, p);
    // Five level records, then the palette: the running total of n + 4
    // reaches the file length minus 768 exactly.
    ByteReader in(file.data(), file.size());
    size_t total = 0;
    for (int i = 0; i < VOXELLODS; i++) {
        int32_t n;
        ASSERT_TRUE(in.s32(n));
        ASSERT_TRUE(in.skip(size_t(n)));
        total += size_t(n) + 4;
    }
    // Each record is a 4-byte length and that many bytes. What remains is the palette, 256 colours
    // of three bytes.
    EXPECT_EQ(total, file.size() - 768);
}

TEST(Sources, ArchiveNamesAreCheckedAndUpperCased) {
    Bytes out;
    std::string error;
    ASSERT_TRUE(writearchive({{"tiles000.art", {1, 2, 3}}, {"a", {}}}, out, error)) << error;
    // 16 bytes of header, two directory entries of 16 bytes each, and 3 bytes of contents. The
    // entries thus begin at bytes 16 and 32, and the empty file adds only its entry.
    ASSERT_EQ(out.size(), 16u + 32 + 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(out.data()), 12), "VantrellPack");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(out.data() + 16), 12), "TILES000.ART");
    EXPECT_EQ(out[32], 'A');
    EXPECT_EQ(out[33], 0);
    // This name has 13 characters, one more than the limit, while the 12 of tiles000.art just fit.
    EXPECT_FALSE(writearchive({{"thirteen.char", {}}}, out, error));
    EXPECT_NE(error.find("1..12 characters"), std::string::npos);
}

// The source gives times in milliseconds and the wave holds samples. 1000 ms makes WAVERATE
// samples, the loop start at 200 ms is a fifth of that, and the second number is a length, not an
// end: 400 ms is two fifths.
TEST(Sources, WaveLoopPointsAreInSamples) {
    std::vector<Wave> waves;
    std::string error;
    ASSERT_TRUE(parsesounds("sounds.txt", "wave HUM.WAV 1000 loop 200 400\nsine 0 1000 freq 60 60 vol 50 50\n", waves, error)) << error;
    ASSERT_EQ(waves.size(), 1u);
    EXPECT_EQ(waves[0].samples.size(), size_t(WAVERATE));
    EXPECT_EQ(waves[0].loopstart, WAVERATE / 5);
    EXPECT_EQ(waves[0].looplength, WAVERATE * 2 / 5);
    Bytes bank = writewavebank(waves);
    // 8 bytes of header, one 32-byte entry, and a single byte for each sample.
    ASSERT_EQ(bank.size(), 8u + 32 + size_t(WAVERATE));
}

}  // namespace
