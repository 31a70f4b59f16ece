// Voxel model files: up to five levels of detail, each kept in the cache
// under lock 200. Every level is checked against its own bytes at load, so
// the renderer may walk its tables and slabs without rechecking; bytes past
// the last one its tables reach are not kept, and a model that would leave
// the cache too little room beside its never-evicted blocks is refused.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bytereader.h"
#include "cache.h"
#include "resource.h"
#include "tiles.h"

uint8_t *voxeldata[VOXELMODELLIMIT][VOXELLEVELS];
int32_t voxelbytes[VOXELMODELLIMIT][VOXELLEVELS];
uint8_t voxellock[VOXELMODELLIMIT][VOXELLEVELS];

namespace {

constexpr int32_t PALETTEBYTES = 768;
constexpr int32_t LEVELHEADERBYTES = 24;

struct Level {
    size_t start = 0;
    int32_t bytes = 0;
};

int32_t readint(const uint8_t *data, int64_t at) {
    ByteReader in(data + at, 4);
    int32_t v = 0;
    in.s32(v);
    return v;
}

int32_t readshort(const uint8_t *data, int64_t at) {
    ByteReader in(data + at, 2);
    int16_t v = 0;
    in.s16(v);
    return v;
}

// The slabs of one column must fill [begin, end) exactly.
bool slabsfit(const uint8_t *data, int64_t begin, int64_t end) {
    while (begin < end) {
        if (end - begin < 3) return false;
        int64_t height = data[begin + 1];
        if (height < 1 || end - begin < 3 + height) return false;
        begin += 3 + height;
    }
    return true;
}

// Checks a level of n bytes; on success *used is how many of them its
// tables reach, the rest being bytes nothing ever reads.
const char *levelfault(const uint8_t *data, int64_t n, int64_t *used) {
    if (n < LEVELHEADERBYTES) return "is shorter than its header";
    int64_t sizex = readint(data, 0), sizey = readint(data, 4);
    if (sizex < 1 || sizey < 1) return "has no voxel columns";
    int64_t columntables = 28 + 4 * sizex;
    // The slice table first: once it fits, sizex is small enough that the
    // size of the column tables cannot overflow.
    if (columntables > n || columntables + 2 * (sizey + 1) * sizex > n) return "is too short for its column tables";
    *used = columntables + 2 * (sizey + 1) * sizex;
    for (int64_t x = 0; x < sizex; x++) {
        int64_t slicestart = readint(data, LEVELHEADERBYTES + 4 * x);
        if (slicestart < 0 || LEVELHEADERBYTES + slicestart > n) return "has a slice outside its data";
        int64_t slice = LEVELHEADERBYTES + slicestart;
        int64_t table = columntables + 2 * (sizey + 1) * x;
        for (int64_t y = 0; y < sizey; y++) {
            int64_t begin = readshort(data, table + 2 * y), end = readshort(data, table + 2 * y + 2);
            if (begin < 0 || end < begin || slice + end > n) return "has a column outside its data";
            if (!slabsfit(data, slice + begin, slice + end)) return "has a damaged run of voxels";
            if (slice + end > *used) *used = slice + end;
        }
    }
    return nullptr;
}

int64_t cacheunits(int64_t bytes) { return (bytes + 15) & ~int64_t(15); }

// Beside the never-evicted blocks the cache must keep room for tiles to come
// and go: a quarter of it, and at least the largest tile of the tile files.
int64_t roomtorun() {
    int64_t room = tilecachebytes() / 4;
    for (int t = 0; t < TILELIMIT; t++) {
        int64_t bytes = cacheunits(int64_t(tilewidth[t]) * tileheight[t]);
        if (bytes > room) room = bytes;
    }
    return room;
}

// What the cache could give a model in place of model index's own levels,
// which go when it loads. Their lock bytes read 0 meanwhile, so the cache
// counts their blocks as free.
int64_t roomformodel(int32_t index) {
    for (uint8_t &lock : voxellock[index]) lock = 0;
    int64_t room = cacheroom();
    for (uint8_t &lock : voxellock[index]) lock = 200;
    return room;
}

void releasemodel(int32_t index) {
    for (int l = 0; l < VOXELLEVELS; l++) {
        if (voxeldata[index][l]) uncache(voxeldata[index][l]);
        voxeldata[index][l] = nullptr;
        voxelbytes[index][l] = 0;
        voxellock[index][l] = 200;
    }
}

} // namespace

int loadvoxelmodel(int32_t index, const char *name) {
    if (index < 0 || index >= VOXELMODELLIMIT || !name) {
        std::printf("loadvoxelmodel(): no model slot %d\n", index);
        return -1;
    }
    int slot = openresource(name, 0);
    if (slot < 0) return -1;
    int32_t length = resourcelength(slot);
    int64_t levelarea = int64_t(length) - PALETTEBYTES;
    // The levels go into the cache whole, so more than it holds cannot load.
    if (levelarea < 4 || levelarea > tilecachebytes()) {
        std::printf("loadvoxelmodel(): %s is %d bytes, %s, not loaded\n", name, length,
                    levelarea < 4 ? "too short for a level and the palette" : "more than the cache holds");
        closeresource(slot);
        return -1;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(levelarea));
    int32_t got = readresource(slot, bytes.data(), int32_t(levelarea));
    closeresource(slot);
    if (got != levelarea) {
        std::printf("loadvoxelmodel(): %s could not be read, not loaded\n", name);
        return -1;
    }

    // The whole file is checked before the model's slots are touched.
    ByteReader in(bytes.data(), bytes.size());
    Level levels[VOXELLEVELS];
    int64_t total = 0, locked = 0;
    for (int l = 0; l < VOXELLEVELS && total < levelarea; l++) {
        int32_t count = -1;
        in.s32(count);
        if (!in.ok() || count < 0 || size_t(count) > in.remaining()) {
            std::printf("loadvoxelmodel(): level %d of %s claims %d bytes, more than the file holds; "
                        "not loaded\n", l, name, count);
            return -1;
        }
        size_t start = in.position();
        in.skip(size_t(count));
        total += int64_t(count) + 4;
        if (count == 0) continue;
        int64_t used = 0;
        if (const char *fault = levelfault(bytes.data() + start, count, &used)) {
            std::printf("loadvoxelmodel(): level %d of %s %s; not loaded\n", l, name, fault);
            return -1;
        }
        levels[l] = Level{start, int32_t(used)};
        locked += cacheunits(used);
    }
    int64_t room = roomformodel(index), needed = roomtorun();
    if (locked + needed > room) {
        std::printf("loadvoxelmodel(): %s would lock %" PRId64 " bytes of the cache, leaving less than the %" PRId64
                    " it needs to run; not loaded\n", name, locked, needed);
        return -1;
    }

    releasemodel(index);
    for (int l = 0; l < VOXELLEVELS; l++) {
        if (levels[l].bytes == 0) continue;
        allocache(reinterpret_cast<void **>(&voxeldata[index][l]), levels[l].bytes, &voxellock[index][l]);
        std::memcpy(voxeldata[index][l], bytes.data() + levels[l].start, size_t(levels[l].bytes));
        voxelbytes[index][l] = levels[l].bytes;
    }
    return 0;
}
