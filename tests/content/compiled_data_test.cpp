// The demo data set as the build made it: the same bytes as a fresh compile,
// served by the archive, and taken by every engine reader without a word.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vorbis/vorbisfile.h>

#include "../support/testfiles.h"
#include "compile.h"
#include "enginetables.h"
#include "geometry.h"
#include "music.h"
#include "resource.h"
#include "sound.h"
#include "sourcetext.h"
#include "voxelmodel.h"
#include "tables.h"
#include "tiles.h"
#include "world.h"

namespace {

// What the build wrote to disk, in contrast to compiled(), which compiles the same sources inside
// this process.
const std::string outdir = std::string(TESSEL_BUILD_DIR) + "/data/";

// The first call compiles the whole data folder and later calls return the same list, so the tests
// share one compile. The list is static, and references into it stay valid for the rest of the
// run.
const std::vector<NamedFile> &compiled() {
    static std::vector<NamedFile> files;
    if (files.empty()) {
        std::string error;
        // A function that returns a value cannot use the fatal assertions, so a failed compile is
        // recorded here and the caller carries on with whatever the list holds.
        if (!compileall(std::string(TESSEL_SOURCE_DIR) + "/data", files, error)) ADD_FAILURE() << error;
    }
    return files;
}

// Finds a compiled file by its exact name, case included. An unknown name fails the test and
// yields empty bytes.
const Bytes &file(const std::string &name) {
    for (const auto &[n, bytes] : compiled())
        if (n == name) return bytes;
    // Static, so that the returned reference still refers to something after the function ends.
    static Bytes none;
    ADD_FAILURE() << "no file " << name;
    return none;
}

using testfiles::readbytes;

// The engine's loaders report trouble on standard output.
class Quiet {
public:
    // Capturing runs from construction until said() or the destructor. GoogleTest allows one
    // capture of standard output at a time, so two of these must not overlap.
    Quiet() { testing::internal::CaptureStdout(); }
    // Ends the capture when said() was not reached, for instance after a failed ASSERT. Otherwise
    // the next Quiet could not start its own.
    ~Quiet() {
        if (capturing_) testing::internal::GetCapturedStdout();
    }
    // Ends the capture and returns what was printed. Call it at most once per object, because
    // there is no capture left to collect afterwards.
    std::string said() {
        capturing_ = false;
        return testing::internal::GetCapturedStdout();
    }

private:
    bool capturing_ = true;
};

// Every engine reader below finds its file in the build's archive.
class CompiledData : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The archive stays added for the life of the process, while the suite can be set up again
        // when tests are repeated. A failed ASSERT returns before the flag is set, so the next
        // setup tries once more.
        static bool added = false;
        if (!added) {
            ASSERT_GE(addgroupfile((outdir + "stuff.dat").c_str()), 0);
        }
        added = true;
    }
};

TEST_F(CompiledData, BuildFolderHoldsTheSameBytesAsAFreshCompile) {
    const char *names[] = {"palette.dat", "tables.dat", "tiles000.art", "voxel000.qvx", "voxel001.qvx",
                           "WAVES.QWV", "neatsong.ogg", "nukeland.map", "default.cfg", "stuff.dat"};
    // Ten files in all and ten different names that must be found leave no room for an unexpected
    // extra file.
    ASSERT_EQ(compiled().size(), std::size(names));
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files byte by byte.
    for (const char *name : names) EXPECT_TRUE(readbytes(outdir + name) == file(name)) << name;
    // compiled() is cached, so a second real compile is needed to show that the output does not
    // vary from run to run, for example through leftover state or unset bytes.
    std::vector<NamedFile> again;
    std::string error;
    ASSERT_TRUE(compileall(std::string(TESSEL_SOURCE_DIR) + "/data", again, error)) << error;
    for (size_t i = 0; i < again.size(); i++) EXPECT_TRUE(again[i].second == compiled()[i].second) << again[i].first;
}

TEST_F(CompiledData, ArchiveServesEveryFile) {
    for (const auto &[name, bytes] : compiled()) {
        // This is the archive itself, which does not contain itself.
        if (name == "stuff.dat") continue;
        int slot = openresource(name.c_str(), 1);
        ASSERT_GE(slot, 0) << name;
        EXPECT_EQ(resourcelength(slot), int32_t(bytes.size())) << name;
        // The buffer has one byte to spare and the read asks for all of it. Getting exactly the
        // file's length back shows that reading stops at the end of the entry and does not run on
        // into the next.
        Bytes got(bytes.size() + 1);
        EXPECT_EQ(readresource(slot, got.data(), int32_t(got.size())), int32_t(bytes.size())) << name;
        got.resize(bytes.size());
        EXPECT_TRUE(got == bytes) << name;
        closeresource(slot);
    }
}

TEST_F(CompiledData, TablesLoadAndTheSineIsSymmetric) {
    Quiet quiet;
    // An earlier test may have loaded the tables already. Releasing them first makes the load
    // below start from nothing.
    releaseenginetables();
    loadenginetables();
    EXPECT_EQ(quiet.said(), "");
    // A full turn is 2048 steps and the peak is 16384. Step 256 is 45 degrees: 16384 * 0.70711 is
    // about 11585.
    const struct { int angle, value; } keys[] = {{0, 0}, {256, 11585}, {512, 16384}, {1024, 0}, {1536, -16384}, {1792, -11585}};
    for (const auto &k : keys) EXPECT_EQ(sinetable[k.angle], k.value) << k.angle;
    // The three checks mirror the first quarter about the peak, shift it by half a turn and negate
    // the angle. Together they tie the whole circle to entries 0..512. The mask wraps 2048 - 0
    // back to entry 0.
    for (int a = 0; a <= 512; a++) {
        EXPECT_EQ(sinetable[1024 - a], sinetable[a]) << a;
        EXPECT_EQ(sinetable[(a + 1024) & 2047], -sinetable[a]) << a;
        EXPECT_EQ(sinetable[2047 & (2048 - a)], -sinetable[a]) << a;
    }
    // The first quarter may not fall anywhere, and through the symmetries above the same shape
    // holds for the other three.
    for (int a = 1; a <= 512; a++) EXPECT_GE(sinetable[a], sinetable[a - 1]);
    // The letter A in both fonts, and the brightness curve 0 is the identity.
    int bigrows = 0, smallrows = 0;
    // A glyph is eight bytes, one per row from the top, so row r of a character c is at c * 8 + r.
    for (int r = 0; r < 8; r++) {
        bigrows += bigfont['A' * 8 + r] != 0;
        smallrows += smallfont['A' * 8 + r] != 0;
        EXPECT_EQ(smallfont['A' * 8 + r] & 0x87, 0) << "small glyphs use bits 6..3";
    }
    EXPECT_GE(bigrows, 6);
    EXPECT_GE(smallrows, 4);
    EXPECT_EQ(bigfont['A' * 8] , 0x38);  // the apex of our A: ..XXX...
    for (int c = 0; c < 64; c++) EXPECT_EQ(brighttable[0][c], c);
    // Each brighter curve keeps black and full intensity where they are and may only lift what
    // lies between, sampled at entry 16.
    for (int level = 1; level < 16; level++) {
        EXPECT_EQ(brighttable[level][0], 0);
        EXPECT_EQ(brighttable[level][63], 63);
        EXPECT_GE(brighttable[level][16], brighttable[level - 1][16]);
    }
    // Curve 0 maps 16 to 16, so the brightest curve must take it to at least 25. This catches a
    // set of curves that hardly differ.
    EXPECT_GT(brighttable[15][16], brighttable[0][16] + 8);
}

TEST_F(CompiledData, VectorAngleThroughTheLoadedArctangent) {
    releaseenginetables();
    loadenginetables();
    const struct { int dx, dy, exact; } cases[] = {
        {1, 0, 0}, {0, 1, 512}, {-1, 0, 1024}, {0, -1, 1536}, {5, 5, 256},
        {-5, -5, 1280}, {5, -5, 1792}, {-5, 5, 768}, {0, 0, 0}};
    // Angle 0 points along +x and angles grow towards +y, with 512 to a quarter turn. The axes and
    // diagonals must come out exactly, and the zero vector gives 0.
    for (const auto &c : cases) EXPECT_EQ(vectorangle(c.dx, c.dy), c.exact) << c.dx << "," << c.dy;
    // Elsewhere the table answers within its resolution of a 160th of the tangent.
    const int probes[][2] = {{1000, 1}, {1000, -1}, {100, 50}, {-100, 50}, {100, -50}, {-3, -100}, {7, 300},
                             {4096, 4095}, {4095, 4096}, {-4096, 4095}, {32000, -17}, {-250, -1999}};
    for (const auto &p : probes) {
        double exact = std::atan2(double(p[1]), double(p[0])) * 2048.0 / (2 * M_PI);
        int got = vectorangle(p[0], p[1]);
        // The difference is taken around the circle. For (1000, -1) the exact angle is about
        // -0.33. An answer of 2047 differs by 2047.33, which the next line turns into -0.67.
        // Adding 4096 keeps the argument of fmod positive.
        double d = std::fmod(got - exact + 4096.0, 2048.0);
        if (d > 1024) d -= 2048;
        EXPECT_LE(std::fabs(d), 2.5) << p[0] << "," << p[1] << " gave " << got << " for " << exact;
    }
}

TEST_F(CompiledData, PaletteLoadsWithRampsShadesAndTranslucency) {
    Quiet quiet;
    releaseenginetables();
    loadbasepalette();
    EXPECT_EQ(quiet.said(), "");
    ASSERT_TRUE(basepaletteloaded());
    ASSERT_EQ(shadecount, 32);
    ASSERT_NE(remaptables[0], nullptr);
    for (int c = 0; c < 256; c++) EXPECT_EQ(remaptables[0][c], c) << "row 0 is the identity";
    // The last shade row is near black; each ramp brightens along its entries.
    for (int c = 0; c < 255; c++) {
        // A remap table holds 256 entries per shade row, so 31 * 256 is the start of the last one.
        // The entry is a palette index, and times 3 it reaches that colour's three components.
        const uint8_t *dark = &basepalette[remaptables[0][31 * 256 + c] * 3];
        EXPECT_LE(dark[0] + dark[1] + dark[2], 12) << c;
    }
    // The palette is taken as eight ramps of 32 colours. Entries 2 and 30 of each are compared,
    // which for the last ramp are 226 and 254 and so stay clear of 255, the transparent index.
    for (int r = 0; r < 8; r++) {
        const uint8_t *lo = &basepalette[(r * 32 + 2) * 3], *hi = &basepalette[(r * 32 + 30) * 3];
        EXPECT_LT(lo[0] + lo[1] + lo[2], hi[0] + hi[1] + hi[2]) << r;
    }
    // The translucency table weighs its two indices differently.
    ASSERT_NE(blendtable, nullptr);
    // An even mix would give the same result with a and b swapped and count 0 here. The steps of 5
    // and 7 sample 1924 pairs.
    int asymmetric = 0;
    for (int a = 0; a < 256; a += 5)
        for (int b = 0; b < 256; b += 7) asymmetric += blendtable[a * 256 + b] != blendtable[b * 256 + a];
    EXPECT_GT(asymmetric, 100);
    EXPECT_EQ(blendtable[0], 0);
}

TEST_F(CompiledData, TilesLoadWithTheSizesTheGameNeeds) {
    Quiet quiet;
    ASSERT_EQ(loadpics("tiles000.art", 1048576), 0);
    EXPECT_EQ(quiet.said(), "");
    // These tiles must have exactly the given size, while those in the next list need only be
    // non-empty.
    const struct { int tile, width, height; } sized[] = {
        {73, 128, 128}, {87, 320, 32}, {160, 8, 32}, {161, 4, 32}, {200, 256, 256}, {34, 128, 128}, {110, 64, 64},
        {120, 64, 64}, {166, 64, 64}, {48, 64, 64}};
    for (const auto &s : sized) {
        EXPECT_EQ(tilewidth[s.tile], s.width) << s.tile;
        EXPECT_EQ(tileheight[s.tile], s.height) << s.tile;
    }
    const int named[] = {15, 78, 66, 69, 146, 147, 90, 91, 37, 49, 74, 75, 102, 110, 113, 114, 115, 120, 98, 100,
                         105, 106, 107, 108, 109, 167, 169, 83, 76, 77, 79, 101, 148, 168, 171, 162, 165, 166, 48};
    for (int t : named) EXPECT_GT(tilewidth[t] * tileheight[t], 0) << t;
    // Animation is packed into one value: the low six bits hold the number of further frames and
    // the two bits above them the direction.
    EXPECT_EQ(tileanim[20] & 63, 3);          // water: three more frames,
    EXPECT_EQ((tileanim[20] >> 6) & 3, 2);    // run forwards
    // The pixels are asked for explicitly before the pointer is used; the checks above needed only
    // the sizes.
    fetchtile(73);
    ASSERT_NE(tilepixels[73], nullptr);
    // The font sheet: the blank cell at (64, 0) is opaque, the glyph of 'A'
    // has set pixels, its surroundings are transparent.
    EXPECT_NE(tilepixels[73][64 * 128 + 0], 255);
    // Pixels are stored column by column, so (x, y) is at x * 128 + y. With 16 cells of 8 pixels
    // to a row, 'A' is code 65 = 4 * 16 + 1, which puts it at x 8..15 and y 32..39.
    int glyph = 0;
    for (int x = 8; x < 16; x++)
        for (int y = 32; y < 40; y++) glyph += tilepixels[73][x * 128 + y] != 255;
    EXPECT_GE(glyph, 12);
    EXPECT_EQ(tilepixels[73][0 * 128 + 127], 255);
    // Player 3's colours move 192..223 onto 224..255: colour 223 would turn
    // transparent, so the player pictures leave it out but use the ramp.
    for (int t : {120, 113}) {
        fetchtile(t);
        ASSERT_NE(tilepixels[t], nullptr);
        // Counts pixels in 192..222. The move adds 32, so 222 becomes 254, the last colour short
        // of 255.
        int clothing = 0;
        for (int i = 0; i < tilewidth[t] * tileheight[t]; i++) {
            EXPECT_NE(tilepixels[t][i], 223) << t;
            clothing += tilepixels[t][i] >= 192 && tilepixels[t][i] < 223;
        }
        EXPECT_GT(clothing, 100) << t;
    }
}

TEST_F(CompiledData, VoxelModelsLoadEveryLevel) {
    ASSERT_EQ(loadpics("tiles000.art", 1048576), 0);  // the models live in the tile cache
    for (int model = 0; model < 2; model++) {
        // Made anew for each model, so that text printed while loading one is not blamed on the
        // other.
        Quiet quiet;
        const char *name = model ? "voxel001.qvx" : "voxel000.qvx";
        ASSERT_EQ(loadvoxelmodel(model, name), 0) << name;
        EXPECT_EQ(quiet.said(), "") << name;
        for (int level = 0; level < 5; level++) {
            ASSERT_NE(voxeldata[model][level], nullptr) << name << " level " << level;
            int32_t sizez;
            // The size is copied out of the byte data, since a direct read through an int32_t
            // pointer would depend on alignment.
            std::memcpy(&sizez, voxeldata[model][level] + 8, 4);
            EXPECT_GT(sizez, 0) << name << " level " << level;
        }
    }
}

// Reads the voxel source and not the compiled model. The reason for avoiding 223 is the same as
// for the player tiles: moved up by 32 it would become 255.
TEST_F(CompiledData, PlayerModelKeepsClearOfColour223) {
    std::string text, error;
    VoxelGrid player;
    ASSERT_TRUE(readtextfile(std::string(TESSEL_SOURCE_DIR) + "/data/voxels/player.txt", text, error)) << error;
    ASSERT_TRUE(parsevoxels("player.txt", text, player, error)) << error;
    int clothing = 0;
    for (uint8_t c : player.colour) {
        EXPECT_NE(c, 223);
        clothing += c >= 192 && c < 223;
    }
    EXPECT_GT(clothing, 100);
}

TEST_F(CompiledData, WaveBankHoldsEverySoundTheGamePlays) {
    const Bytes &bank = file("WAVES.QWV");
    WaveBank parsed;
    const char *reason = nullptr;
    ASSERT_TRUE(parsewavebank(bank.data(), bank.size(), parsed, &reason)) << (reason ? reason : "");
    std::map<std::string, const WaveSample *> byname;
    // A name may fill all 16 bytes and then has no terminator, so its length is bounded by
    // strnlen.
    for (int i = 0; i < parsed.count; i++) byname[std::string(parsed.names[i], strnlen(parsed.names[i], 16))] = &parsed.samples[i];
    const char *played[] = {"SHOOT", "SHOOT2", "SHOOT3", "SHOOT4", "HELLO", "SPLASH", "HURT", "MONDIE", "BLOWUP",
                            "OUCH", "NICESHOT", "BOUNCY", "BULLSEYE", "GETSTUFF", "OPENDOOR", "CLOSDOOR", "WARP",
                            "SWITCH", "WATER", "SLIME", "ZIPGUNS", "DEATH", "DOH", "UPDOWNDR", "MONSHOOT", "ISEEYOU"};
    for (const char *name : played) {
        auto it = byname.find(std::string(name) + ".WAV");
        ASSERT_NE(it, byname.end()) << name;
        const WaveSample &w = *it->second;
        EXPECT_GT(w.length, 1000) << name;
        EXPECT_EQ(w.looplength, 0) << name << ": the game never stops a channel";
        // The limits start crossed over, so the first sample sets both. A spread of more than 60
        // of the 256 levels rules out a wave that is present but flat.
        int lo = 255, hi = 0;
        for (int32_t i = 0; i < w.length; i++) lo = std::min<int>(lo, w.data[i]), hi = std::max<int>(hi, w.data[i]);
        EXPECT_GT(hi - lo, 60) << name << " is nearly silent";
    }
    // Through the sound layer: the names the game asks for, lower case and
    // with ".wav", find their own wave and not a longer one (SHOOT2 for SHOOT).
    loadwavebank();
    ASSERT_EQ(wavecount(), parsed.count);
    for (const char *name : played) {
        std::string lower = std::string(name) + ".wav";
        // The cast matters because tolower is undefined for negative values, which a plain char
        // can hold.
        for (char &c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        int32_t i = findwave(lower.c_str());
        ASSERT_GE(i, 0) << lower;
        // Comparing the name found, and not just the index, is what tells SHOOT.WAV from
        // SHOOT2.WAV.
        EXPECT_EQ(std::string(wavename(i), strnlen(wavename(i), 16)), std::string(name) + ".WAV");
    }
    const WaveSample &hum = *byname.at("HUM.WAV");
    EXPECT_EQ(hum.loopstart, 0);
    // The whole wave is the loop, so its last sample is followed directly by its first. The next
    // check allows those two to differ by at most 8.
    EXPECT_EQ(hum.looplength, hum.length);
    EXPECT_NEAR(hum.data[0], hum.data[hum.length - 1], 8) << "the loop has no step at its seam";
}

// Stands in for a file in front of the Ogg decoder. It borrows the bytes, which must outlive it,
// and at is the read position the three callbacks below share.
struct MemoryStream {
    const Bytes *bytes;
    size_t at = 0;
};
size_t readmemory(void *out, size_t size, size_t count, void *source) {
    auto *s = static_cast<MemoryStream *>(source);
    // Clipped to what is left, so a read at the end copies nothing and returns 0, which the
    // decoder takes as the end of the file.
    size_t n = std::min(size * count, s->bytes->size() - s->at);
    std::memcpy(out, s->bytes->data() + s->at, n);
    s->at += n;
    // The result counts whole items, as fread does. An item size of 0 returns 0 and avoids the
    // division.
    return size ? n / size : 0;
}
int seekmemory(void *source, ogg_int64_t offset, int whence) {
    auto *s = static_cast<MemoryStream *>(source);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(s->at) : int64_t(s->bytes->size());
    // A target outside the data is refused and the position stays as it was. The position just
    // past the last byte is allowed, since the decoder seeks there to learn the length.
    if (base + offset < 0 || base + offset > int64_t(s->bytes->size())) return -1;
    s->at = size_t(base + offset);
    return 0;
}
long tellmemory(void *source) { return long(static_cast<MemoryStream *>(source)->at); }

TEST_F(CompiledData, MusicDecodesToExactlyOneLoop) {
    MemoryStream stream{&file("neatsong.ogg")};
    OggVorbis_File vf;
    // The close callback is null because the test owns the bytes. Seek and tell are both supplied
    // because the total length is available only for a seekable stream.
    ov_callbacks callbacks{readmemory, seekmemory, nullptr, tellmemory};
    ASSERT_EQ(ov_open_callbacks(&stream, &vf, nullptr, 0, callbacks), 0);
    vorbis_info *info = ov_info(&vf, -1);
    EXPECT_EQ(info->channels, 1);
    EXPECT_EQ(info->rate, MUSICRATE);
    // 128 steps of a half beat at 116 beats per minute.
    int64_t expected = std::llround(128 * (60000.0 / 116 / 2) * MUSICRATE / 1000.0);
    // A step lasts 60000 / 116 / 2, about 258.62 ms, and 128 of them about 33103.45 ms. The count
    // must match to the sample, or each repeat of the music would drift from the beat.
    EXPECT_EQ(ov_pcm_total(&vf, -1), expected);
    ov_clear(&vf);
}

TEST_F(CompiledData, BoardLoadsWithEveryFeatureTagged) {
    int32_t x, y, z;
    int16_t heading, start;
    ASSERT_EQ(readboard("nukeland.map", &x, &y, &z, &heading, &start), 0);
    ASSERT_GE(start, 0);
    EXPECT_EQ(pointinsector(x, y, start), 1);
    // One pass over each global array gathers the kinds and features in use, and the checks follow
    // afterwards, so a failure names the kind that is missing.
    std::set<int> sectorkinds, wallkinds, spritekinds, spritetiles;
    bool sky = false, water = false, slopedfloor = false, slopedceil = false, mirror = false, masked = false,
         translucent = false;
    for (int s = 0; s < sectorcount; s++) {
        sectorkinds.insert(sectors[s].tagkind);
        sky |= (sectors[s].ceilflags & 1) != 0;
        water |= sectors[s].floortile == 166;
        // The flag and a slope other than 0 must both be present; the flag alone would still be a
        // flat floor.
        slopedfloor |= (sectors[s].floorflags & 2) && sectors[s].floorslope;
        slopedceil |= (sectors[s].ceilflags & 2) && sectors[s].ceilslope;
    }
    for (int w = 0; w < wallcount; w++) {
        wallkinds.insert(walls[w].tagkind);
        mirror |= walls[w].othersector >= 0 && walls[w].masktile == 165 && (walls[w].flags & 0x20);
        // The mask covers both bits, so 0x10 must be set and 0x20 clear. That keeps walls counted
        // as mirrors above from passing as masked ones.
        masked |= walls[w].othersector >= 0 && (walls[w].flags & 0x30) == 0x10;
        translucent |= walls[w].othersector >= 0 && (walls[w].flags & 0x90) == 0x90;
    }
    int wallsprites = 0, floorsprites = 0;
    for (int i = 0; i < SPRITELIMIT; i++) {
        // Slots without a sprite hold a status of STATUSLIMIT or more. All slots are visited
        // because nothing here relies on the sprites being packed at the front.
        if (sprites[i].status >= STATUSLIMIT) continue;
        spritekinds.insert(sprites[i].tagkind);
        spritetiles.insert(sprites[i].tile);
        wallsprites += (sprites[i].flags & 0x30) == 0x10;
        floorsprites += (sprites[i].flags & 0x30) == 0x20;
    }
    EXPECT_TRUE(sky && water && slopedfloor && slopedceil && mirror && masked && translucent);
    EXPECT_GT(wallsprites, 0);
    EXPECT_GT(floorsprites, 0);
    for (int k : {1, 2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}) EXPECT_TRUE(sectorkinds.count(k)) << "sector kind " << k;
    for (int k = 1; k <= 8; k++) EXPECT_TRUE(wallkinds.count(k)) << "wall kind " << k;
    for (int k = 1; k <= 5; k++) EXPECT_TRUE(spritekinds.count(k)) << "sprite kind " << k;
    for (int t : {76, 77, 79, 101, 148, 168, 171, 110, 114, 115, 162}) EXPECT_TRUE(spritetiles.count(t)) << "tile " << t;
    // Rooms joined by portals from the start, and a part that no portal reaches.
    std::vector<bool> reached(size_t(sectorcount), false);
    // A breadth-first walk through the portals. The list grows while it is read, so it is walked
    // by index; an iterator would be invalidated by push_back.
    std::vector<int> queue{start};
    reached[size_t(start)] = true;
    for (size_t i = 0; i < queue.size(); i++) {
        const Sector &s = sectors[queue[i]];
        for (int w = s.firstwall; w < s.firstwall + s.nwalls; w++) {
            int n = walls[w].othersector;
            // A sector is marked when it is queued and not when it is visited, so it enters the
            // list once even if several portals lead to it. The list's size is then the number of
            // sectors reached.
            if (n >= 0 && !reached[size_t(n)]) reached[size_t(n)] = true, queue.push_back(n);
        }
    }
    EXPECT_GE(queue.size(), 12u);
    EXPECT_LT(queue.size(), size_t(sectorcount));
    // Each teleporter has a partner on its link, one of them beyond reach.
    std::map<int, std::vector<int>> teleporters;
    // Teleporter sectors have kind 10 and are grouped by taglink, the number that partners share.
    for (int s = 0; s < sectorcount; s++)
        if (sectors[s].tagkind == 10) teleporters[sectors[s].taglink].push_back(s);
    for (const auto &[link, list] : teleporters) {
        EXPECT_GE(list.size(), 2u) << "link " << link;
        bool unreached = false;
        // At least one sector on each link must be missing from the walk above, so that the part
        // without portals can be entered by teleporter.
        for (int s : list) unreached |= !reached[size_t(s)];
        EXPECT_TRUE(unreached) << "link " << link;
    }
}

}  // namespace
