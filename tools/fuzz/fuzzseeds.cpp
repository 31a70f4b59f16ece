// fuzzseeds OUTDIR: writes one seed corpus per fuzz target into
// OUTDIR/<program>/, made from the built data folder: the files whole, and
// small cuts of the large ones so the fuzzer also has quick inputs.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compress.h"
#include "tiles.h"
#include "world.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Set by main before the first seed; seed and tworooms build their paths from it.
fs::path outdir;

// A file that cannot be opened gives an empty result, not an error. The cutting functions cope
// with that: firsttiles and firstwaves read zeros from the header and hand the empty input back.
Bytes readdata(const char *name) {
    std::ifstream in(fs::path(TESSEL_FUZZ_DATA) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the program's folder when needed and replaces a seed of the same name.
void seed(const char *program, const std::string &name, const Bytes &bytes) {
    fs::create_directories(outdir / program);
    std::ofstream(outdir / program / name, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}
void seed(const char *program, const std::string &name, const std::string &text) {
    seed(program, name, Bytes(text.begin(), text.end()));
}

// Lowest byte first whatever the host's byte order: 0x12345678 is stored as 78 56 34 12.
void put32(Bytes &out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> 8 * i));
}
// Bytes past the end count as zero, so a short header still gives a number.
uint32_t get32(const Bytes &in, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4 && at + size_t(i) < in.size(); i++) v |= uint32_t(in[at + size_t(i)]) << 8 * i;
    return v;
}
uint16_t get16(const Bytes &in, size_t at) {
    return at + 1 < in.size() ? uint16_t(in[at] | in[at + 1] << 8) : 0;
}

// The first `keep` tiles of a tile file, with their directory and pixels.
Bytes firsttiles(const Bytes &art, int32_t keep) {
    // With n tiles the file holds a 16-byte header, n 16-bit sizes for one axis, n for the other,
    // n 32-bit values, then the pixels at 16 + 8 * n. For n = 256 the second sizes start at 528,
    // the 32-bit values at 1040 and the pixels at 2064.
    int32_t first = int32_t(get32(art, 8)), last = int32_t(get32(art, 12));
    int32_t n = last - first + 1;
    // A file with fewer tiles than asked for is returned whole.
    if (n <= 0 || keep > n) return art;
    Bytes out;
    put32(out, 1), put32(out, uint32_t(keep)), put32(out, uint32_t(first)), put32(out, uint32_t(first + keep - 1));
    size_t pixels = 0;
    for (int32_t i = 0; i < keep; i++) out.push_back(art[16 + 2 * size_t(i)]), out.push_back(art[17 + 2 * size_t(i)]);
    for (int32_t i = 0; i < keep; i++) {
        size_t at = 16 + 2 * size_t(n) + 2 * size_t(i);
        out.push_back(art[at]), out.push_back(art[at + 1]);
        // The pixels lie in tile order, so the sum of the kept tiles' areas is the length of the
        // prefix to copy.
        pixels += size_t(int16_t(get16(art, 16 + 2 * size_t(i)))) * size_t(int16_t(get16(art, at)));
    }
    for (int32_t i = 0; i < keep; i++) put32(out, get32(art, 16 + 4 * size_t(n) + 4 * size_t(i)));
    size_t start = 16 + 8 * size_t(n);
    out.insert(out.end(), art.begin() + long(start), art.begin() + long(std::min(art.size(), start + pixels)));
    return out;
}

// The first `keep` waves of a wave bank.
Bytes firstwaves(const Bytes &bank, int32_t keep) {
    // Relies on the layout writewavebank produces: records of 32 bytes from offset 8, with the
    // sample count 16 bytes into each. For 5 waves the samples start at 8 + 5 * 32 = 168, and the
    // first keep waves are a prefix of them.
    int32_t count = int32_t(get32(bank, 4));
    if (count < keep) return bank;
    Bytes out;
    put32(out, 0), put32(out, uint32_t(keep));
    size_t data = 8 + 32 * size_t(count), length = 0;
    for (int32_t i = 0; i < keep; i++) {
        out.insert(out.end(), bank.begin() + long(8 + 32 * i), bank.begin() + long(8 + 32 * i + 32));
        length += get32(bank, 8 + 32 * size_t(i) + 16);
    }
    out.insert(out.end(), bank.begin() + long(data), bank.begin() + long(std::min(bank.size(), data + length)));
    return out;
}

// Builds the signature, the entry count, a 16-byte record per entry, then the contents in the same
// order. Two entries put the first content at 12 + 4 + 32 = 48.
Bytes archive(const std::vector<std::pair<std::string, Bytes>> &entries) {
    Bytes out(12);
    std::memcpy(out.data(), "VantrellPack", 12);
    put32(out, uint32_t(entries.size()));
    for (const auto &e : entries) {
        char name[12] = {};
        // Names are zero-padded and cut at 12 bytes; one of exactly 12, such as VOXEL000.QVX, has
        // no terminator.
        std::memcpy(name, e.first.data(), std::min<size_t>(12, e.first.size()));
        out.insert(out.end(), name, name + 12);
        put32(out, uint32_t(e.second.size()));
    }
    for (const auto &e : entries) out.insert(out.end(), e.second.begin(), e.second.end());
    return out;
}

// Two rooms joined by an open wall, one sprite in each.
Bytes tworooms() {
    // The board is built in the engine's global arrays, replacing what they held; the sprite lists
    // are reset before allocsprite takes from them.
    resetspritelists();
    sectorcount = 2;
    wallcount = 8;
    const int32_t corners[8][2] = {{0, 0}, {1024, 0}, {1024, 1024}, {0, 1024},
                                   {1024, 0}, {2048, 0}, {2048, 1024}, {1024, 1024}};
    for (int i = 0; i < 8; i++) {
        walls[i] = Wall{};
        walls[i].startx = corners[i][0];
        walls[i].starty = corners[i][1];
        // Each group of four walls closes on itself: wall 3 leads back to 0 and wall 7 to 4.
        walls[i].loopnext = int16_t(i / 4 * 4 + (i + 1) % 4);
        walls[i].otherwall = walls[i].othersector = -1;
        walls[i].tile = 3;
        walls[i].stretchx = walls[i].stretchy = 8;
    }
    // Walls 1 and 7 are the same edge, x = 1024, run in opposite directions. Each must name the
    // other and the sector behind it for the opening to work both ways.
    walls[1].otherwall = 7, walls[1].othersector = 1;
    walls[7].otherwall = 1, walls[7].othersector = 0;
    for (int s = 0; s < 2; s++) {
        sectors[s] = Sector{};
        sectors[s].firstwall = int16_t(4 * s);
        sectors[s].nwalls = 4;
        sectors[s].ceilheight = -8192;
        sectors[s].floorheight = 8192 - 2048 * s;
        sectors[s].floorslope = int16_t(s * 512);
        sectors[s].floorflags = int16_t(s * 2);
        int sprite = allocsprite(s, 0);
        sprites[sprite].worldx = 512 + 1024 * s;
        sprites[sprite].worldy = 512;
        sprites[sprite].tile = 110;
    }
    // writeboard takes a path, so the board goes through a temporary file in outdir that is
    // removed once read back.
    const fs::path path = outdir / "room.map";
    writeboard(path.c_str(), 512, 512, 0, 0, 0);
    std::ifstream in(path, std::ios::binary);
    Bytes out{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    fs::remove(path);
    return out;
}

// Records as a saved game holds them: the first whole, then differences.
Bytes stream(int32_t recordsize, int32_t count) {
    std::vector<uint8_t> records(size_t(recordsize) * size_t(count));
    // The pattern repeats in each record and shifts by one every 977 bytes, so neighbouring
    // records differ little and the stored differences are mostly zero.
    for (size_t i = 0; i < records.size(); i++) records[i] = uint8_t(i % size_t(recordsize) * 7 + i / 977);
    std::FILE *f = std::tmpfile();
    Bytes out;
    // On failure the result is empty, and the seed made from it holds just its choice byte.
    if (!f || writecompressed(records.data(), recordsize, count, f) != 0) return out;
    out.resize(size_t(std::ftell(f)));
    std::rewind(f);
    if (std::fread(out.data(), 1, out.size(), f) != out.size()) out.clear();
    std::fclose(f);
    return out;
}

// A key press and its release for each scan code.
std::string keys(std::initializer_list<int> codes) {
    std::string out(1, '\x01');
    // Each code makes two pairs: flag 1 is the press, and flag 4 has the low bit clear for the
    // release and asks for a frame. The leading 1 is odd, which selects the key mode of the
    // console target.
    for (int code : codes) out += char(code), out += '\x01', out += char(code), out += '\x04';
    return out;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzzseeds OUTDIR\n");
        return 2;
    }
    outdir = argv[1];
    fs::create_directories(outdir);
    const Bytes tiles = readdata("tiles000.art"), waves = readdata("WAVES.QWV");
    seed("boardfuzzer", "nukeland.map", readdata("nukeland.map"));
    seed("boardfuzzer", "tworooms.map", tworooms());
    seed("archivefuzzer", "small.dat",
         archive({{"GAME.CFG", readdata("default.cfg")}, {"VOXEL000.QVX", readdata("voxel000.qvx")}}));
    seed("archivefuzzer", "empty.dat", archive({}));
    seed("tilefuzzer", "tiles000.art", tiles);
    seed("tilefuzzer", "first8.art", firsttiles(tiles, 8));
    // Both kinds of seed go to one target, with an extra first byte in front: 0 before the tables,
    // 1 before the palette.
    Bytes tableseed{0}, paletteseed{1};
    const Bytes tables = readdata("tables.dat"), palette = readdata("palette.dat");
    tableseed.insert(tableseed.end(), tables.begin(), tables.end());
    paletteseed.insert(paletteseed.end(), palette.begin(), palette.end());
    seed("tablefuzzer", "tables.dat", tableseed);
    seed("tablefuzzer", "palette.dat", paletteseed);
    seed("voxelfuzzer", "voxel000.qvx", readdata("voxel000.qvx"));
    seed("voxelfuzzer", "voxel001.qvx", readdata("voxel001.qvx"));
    seed("wavefuzzer", "WAVES.QWV", waves);
    seed("wavefuzzer", "first3.qwv", firstwaves(waves, 3));
    seed("musicfuzzer", "neatsong.ogg", readdata("neatsong.ogg"));
    seed("configfuzzer", "game.cfg", readdata("default.cfg"));
    seed("configfuzzer", "short.cfg", "resolution = 3\nkeyfire = 1d\nmousesensitivity = 300\n");
    // The zero byte selects the command-line mode. It is built separately because a literal
    // starting with a zero would convert to an empty string.
    seed("consolefuzzer", "lines.txt",
         std::string(1, '\0') + "help\nlistsymbols\nosdrows 5\nosdrows\nnumber 4\nnumber 5\nunsignednumber -1\n"
                                "text \"quoted words\" more\ntwoargs a b c\nhelp twoargs\ndumptesselinfo\n");
    // "he", Tab, Enter, then Up for the history, Shift+"l" and Backspace.
    seed("consolefuzzer", "keys.txt", keys({35, 18, 15, 28, 200, 42, 38, 14, 28}));
    // The stream target's first byte: record size 1 + 7 (b & 31), count 1 + 300 (b >> 5).
    loadpics("tiles000.art", 1048576);
    // 0x05 gives 1 record of 36 bytes, 0x23 gives 301 of 22, and 0x40 gives 601 of 1 byte.
    for (uint8_t choice : {uint8_t(0x05), uint8_t(0x23), uint8_t(0x40)}) {
        Bytes s{choice}, body = stream(1 + (choice & 31) * 7, 1 + (choice >> 5) * 300);
        s.insert(s.end(), body.begin(), body.end());
        seed("streamfuzzer", "records" + std::to_string(int(choice)) + ".bin", s);
    }
    seed("netfilefuzzer", "two.net", "port 19014\nplayer 127.0.0.1\nplayer 127.0.0.1:19015\nthisplayer 1\n");
    seed("netfilefuzzer", "one.net", "player localhost thisplayer 0");
    return 0;
}
