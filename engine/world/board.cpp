// Board files, version 7. A board is read whole into a staging buffer and
// checked completely before any world array changes, so a damaged or
// hostile file is refused and the previous world stays exactly as it was.
#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bytereader.h"
#include "console.h"
#include "geometry.h"
#include "resource.h"
#include "world.h"

// Loads and saves the world as one flat file: a header, then sectors, walls and sprites, each
// group behind its 16-bit count. Reading runs in stages, from raw bytes through parse and validate
// into a Staging object, and only commit touches the world arrays, so a refusal at any stage
// before it needs no undoing. Writing gathers the same layout in memory and swaps the finished
// file into place. Records are copied as raw memory in both directions, so their struct layout is
// the file format.
static_assert(std::endian::native == std::endian::little, "board records are stored in host order");

namespace {

// Version, x, y and z take 4 bytes each; heading, start sector and sector count take 2 each: 16 +
// 6 = 22. The wall and sprite counts are the two separate + 2 terms in LARGESTBOARD.
constexpr size_t HEADERBYTES = 22;
constexpr size_t LARGESTBOARD = HEADERBYTES + sizeof(Sector) * SECTORLIMIT + 2 + sizeof(Wall) * WALLLIMIT + 2 +
                                sizeof(Sprite) * SPRITELIMIT;

struct Staging {
    int32_t x = 0, y = 0, z = 0;
    int16_t heading = 0, sector = 0;
    int16_t sectorcount = 0, wallcount = 0, spritecount = 0;
    Sector sectors[SECTORLIMIT];
    Wall walls[WALLLIMIT];
    Sprite sprites[SPRITELIMIT];
};

// Reads a count and that many records; nullptr on success, else the reason.
template <typename Record>
const char *readrecords(ByteReader &in, int16_t &count, int limit, Record *out, const char *toomany) {
    if (!in.s16(count)) return "file ends inside the header";
    // This test must come before the copy: the count sizes the write into out, and a negative one
    // would turn into a huge size_t.
    if (count < 0 || count > limit) return toomany;
    if (!in.bytes(out, sizeof(Record) * size_t(count))) return "file is shorter than its counts say";
    return nullptr;
}

// Expects the reader to stand just past the version, which readboard has already consumed. The
// order of the calls is the order of the file, and leftover bytes count as damage too.
const char *parse(ByteReader &in, Staging &b) {
    if (!in.s32(b.x) || !in.s32(b.y) || !in.s32(b.z) || !in.s16(b.heading) || !in.s16(b.sector))
        return "file ends inside the header";
    if (const char *why = readrecords(in, b.sectorcount, SECTORLIMIT, b.sectors, "sector count out of range"))
        return why;
    if (const char *why = readrecords(in, b.wallcount, WALLLIMIT, b.walls, "wall count out of range")) return why;
    if (const char *why = readrecords(in, b.spritecount, SPRITELIMIT, b.sprites, "sprite count out of range"))
        return why;
    if (!in.atend()) return "file is longer than its counts say";
    return nullptr;
}

// Every index the engine follows without checking is checked here once.
const char *validate(const Staging &b) {
    if (const char *why = checkgeometry(b.sectors, b.sectorcount, b.walls, b.wallcount)) return why;
    for (int i = 0; i < b.spritecount; i++) {
        const Sprite &spr = b.sprites[i];
        if (spr.sector < 0 || spr.sector >= b.sectorcount) return "sprite sector out of range";
        if (spr.status < 0 || spr.status >= STATUSLIMIT) return "sprite status out of range";
    }
    return nullptr;
}

// Call this only with a board that validate accepted, because nothing here checks or can be rolled
// back. Array entries beyond the new counts keep their old contents, so the counts decide what is
// live.
void commit(const Staging &b) {
    sectorcount = b.sectorcount;
    wallcount = b.wallcount;
    std::memcpy(sectors, b.sectors, sizeof(Sector) * size_t(b.sectorcount));
    std::memcpy(walls, b.walls, sizeof(Wall) * size_t(b.wallcount));
    resetspritelists();
    std::memset(seensectors, 0, sizeof seensectors);
    std::memset(seensprites, 0, sizeof seensprites);
    std::memset(seenwalls, 0, sizeof seenwalls);
    // The lists were just reset, so sprite i of the file becomes sprite i here.
    for (int i = 0; i < b.spritecount; i++) {
        sprites[i] = b.sprites[i];
        allocsprite(b.sprites[i].sector, b.sprites[i].status);
    }
    boardversion = BOARDVERSION;
}

// Fails only on a negative length. A read that stops early still returns true with the buffer cut
// to what arrived, leaving parse to judge it.
bool readwhole(int slot, std::vector<uint8_t> &bytes) {
    int32_t length = resourcelength(slot);
    // One byte more than the largest board lets an oversized file show itself.
    if (length < 0) return false;
    bytes.resize(size_t(length) < LARGESTBOARD + 1 ? size_t(length) : LARGESTBOARD + 1);
    size_t have = 0;
    while (have < bytes.size()) {
        int32_t got = readresource(slot, bytes.data() + have, int32_t(bytes.size() - have));
        if (got <= 0) break;
        have += size_t(got);
    }
    bytes.resize(have);
    return true;
}

// A write may take only part of the data, so the loop advances by what was accepted. An
// interrupted call is repeated, while a result of zero counts as failure, which keeps the loop
// from spinning forever.
bool writeall(int fd, const void *data, size_t length) {
    auto *p = static_cast<const uint8_t *>(data);
    while (length > 0) {
        ssize_t put = ::write(fd, p, length);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        length -= size_t(put);
    }
    return true;
}

// The argument's type decides how many bytes are stored, so a value must have exactly the width
// that the reader expects.
template <typename T>
void put(std::vector<uint8_t> &out, const T &value) {
    const auto *p = reinterpret_cast<const uint8_t *>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

}  // namespace

int readboard(const char *name, int32_t *x, int32_t *y, int32_t *z, int16_t *heading, int16_t *sector) {
    if (!name) return -1;
    std::string file = name;
    uint8_t archiveonly = 0;
    // A final byte of 255 is a flag and not part of the name: it is stripped and passed to
    // openresource as archiveonly = 1.
    if (!file.empty() && uint8_t(file.back()) == 255) {
        file.pop_back();
        archiveonly = 1;
    }

    int slot = openresource(file.c_str(), archiveonly);
    if (slot < 0) {
        OSD_Warn("Board %s: no such file here or in the archive\n", file.c_str());
        // A missing file still sets the version, which writeboard stores in the header; the later
        // refusals leave it alone.
        boardversion = BOARDVERSION;
        return -1;
    }
    std::vector<uint8_t> bytes;
    bool readok = readwhole(slot, bytes);
    closeresource(slot);
    if (!readok) {
        OSD_Warn("Board %s: cannot be read\n", file.c_str());
        return -1;
    }

    ByteReader in(bytes.data(), bytes.size());
    int32_t version = 0;
    if (!in.s32(version) || version != BOARDVERSION) {
        OSD_Warn("Board %s: not a version %d board\n", file.c_str(), BOARDVERSION);
        return -1;
    }

    auto staging = std::make_unique<Staging>();
    const char *why = parse(in, *staging);
    if (!why) why = validate(*staging);
    if (why) {
        OSD_Warn("Board %s: damaged board refused: %s\n", file.c_str(), why);
        return -1;
    }

    commit(*staging);
    // The caller receives the sector as tracksector leaves it, which may differ from the one
    // stored in the file.
    int16_t startsector = staging->sector;
    tracksector(staging->x, staging->y, &startsector);
    if (x) *x = staging->x;
    if (y) *y = staging->y;
    if (z) *z = staging->z;
    if (heading) *heading = staging->heading;
    if (sector) *sector = startsector;
    return 0;
}

// Sprites are renumbered by a save. If list 0 holds sprites 5 and 2 and list 1 holds sprite 0, the
// file stores 5, 2, 0, and readboard brings them back as 0, 1, 2.
int writeboard(const char *name, int32_t x, int32_t y, int32_t z, int16_t heading, int16_t sector) {
    if (!name || !*name) return -1;
    if (sectorcount < 0 || sectorcount > SECTORLIMIT || wallcount < 0 || wallcount > WALLLIMIT) return -1;

    // Sprites in status-list order; the guard stops a damaged list from looping.
    std::vector<int16_t> order;
    for (int list = 0; list < STATUSLIMIT; list++)
        for (int i = firstinstatus[list]; i >= 0 && i < SPRITELIMIT; i = nextinstatus[i]) {
            if (order.size() >= SPRITELIMIT) return -1;
            order.push_back(int16_t(i));
        }

    std::vector<uint8_t> out;
    out.reserve(LARGESTBOARD);
    put(out, boardversion);
    put(out, x);
    put(out, y);
    put(out, z);
    put(out, heading);
    put(out, sector);
    put(out, sectorcount);
    out.insert(out.end(), reinterpret_cast<const uint8_t *>(sectors),
               reinterpret_cast<const uint8_t *>(sectors + sectorcount));
    put(out, wallcount);
    out.insert(out.end(), reinterpret_cast<const uint8_t *>(walls),
               reinterpret_cast<const uint8_t *>(walls + wallcount));
    // The cast makes the count two bytes wide, as readrecords expects; a bare size_t would shift
    // every sprite after it.
    put(out, int16_t(order.size()));
    for (int16_t i : order) put(out, sprites[i]);

    // Write beside the target and rename over it, so a failed write never
    // destroys the old board.
    std::string temporary;
    int fd = -1;
    // O_EXCL refuses a name that already exists, so no other file is overwritten; only that error
    // moves on to the next number, and any other ends the search.
    for (int attempt = 0; attempt < 100 && fd < 0; attempt++) {
        temporary = std::string(name) + "." + std::to_string(getpid()) + "." + std::to_string(attempt) + ".tmp";
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        OSD_Write("writeboard(): %s: cannot create the file\n", name);
        return -1;
    }
    bool ok = writeall(fd, out.data(), out.size());
    // close stands first so that the descriptor is released even after a failed write. It can also
    // report a write error itself, so the rename waits for its result.
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), name) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        OSD_Write("writeboard(): %s: write failed, the old file is kept\n", name);
        return -1;
    }
    return 0;
}
