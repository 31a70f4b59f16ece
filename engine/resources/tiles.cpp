// Tile directories from the tile files, the tile cache, pixels read on
// demand, permanent tiles, copying between tiles and animation frames.
#include "tiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bytereader.h"
#include "cache.h"
#include "resource.h"

int16_t tilewidth[TILELIMIT];
int16_t tileheight[TILELIMIT];
int32_t tileanim[TILELIMIT];
uint8_t tilefileof[TILELIMIT];
int32_t tileoffset[TILELIMIT];
uint8_t tilesizelog[TILELIMIT];
uint8_t *tilepixels[TILELIMIT];
uint8_t tilelock[TILELIMIT];
uint8_t drawntiles[TILELIMIT / 8];
int32_t tilefilecount;
int32_t frameclock;

// The game keeps its timing and traffic going during long loads. Every
// program links the game's library, so the reference always resolves; a
// weak one would quietly stay null unless something else pulled the hook in.
void gametimerhook();

namespace {

// tilefileof is a byte, and 255 marks a tile that no file backs.
constexpr int TILEFILELIMIT = 255;
constexpr uint8_t NOFILE = 255;
constexpr int32_t TILEHEADERBYTES = 16;
constexpr int32_t MINCACHEBYTES = 65536;
constexpr int32_t MAXCACHEBYTES = 0x7fff0000;

std::string nametemplate;
int openslot = -1;
int32_t openfile = -1;
int32_t readposition = 0;  // -1: unknown after a short read
void *cacheblock = nullptr;
int32_t cachebytes = 0;

void timerhook() { gametimerhook(); }

std::string tilefilename(int32_t k) {
    std::string name = nametemplate;
    name[5] = char('0' + k / 100 % 10);
    name[6] = char('0' + k / 10 % 10);
    name[7] = char('0' + k % 10);
    return name;
}

void setsizelog(int32_t tile) {
    tilesizelog[tile] = uint8_t(sizelog(tilewidth[tile]) | sizelog(tileheight[tile]) << 4);
}

// One file's directory, checked whole against the file before any of it
// reaches the tile arrays.
struct Directory {
    int32_t first = 0, last = -1;
    std::vector<int16_t> widths, heights;
    std::vector<int32_t> anims;
};

enum class ReadResult { ok, badversion, refused };

ReadResult readdirectory(int slot, const std::string &name, Directory &dir) {
    int32_t length = resourcelength(slot);
    uint8_t header[TILEHEADERBYTES];
    int32_t got = readresource(slot, header, TILEHEADERBYTES);
    ByteReader head(header, got > 0 ? size_t(got) : 0);
    int32_t version = 0, count = 0;
    head.s32(version);
    if (!head.ok() || version != 1) {
        std::printf("loadpics(): Invalid art file version in %s\n", name.c_str());
        return ReadResult::badversion;
    }
    head.s32(count);
    head.s32(dir.first);
    head.s32(dir.last);
    if (!head.ok()) {
        std::printf("loadpics(): %s is too short for its header, not used\n", name.c_str());
        return ReadResult::refused;
    }
    if (dir.first < 0 || dir.last >= TILELIMIT || dir.last < dir.first) {
        std::printf("loadpics(): %s holds tiles %d..%d, outside 0..%d, not used\n", name.c_str(),
                    dir.first, dir.last, TILELIMIT - 1);
        return ReadResult::refused;
    }
    int32_t n = dir.last - dir.first + 1;
    std::vector<uint8_t> bytes(size_t(n) * 8);
    got = readresource(slot, bytes.data(), int32_t(bytes.size()));
    ByteReader in(bytes.data(), got > 0 ? size_t(got) : 0);
    dir.widths.resize(size_t(n));
    dir.heights.resize(size_t(n));
    dir.anims.resize(size_t(n));
    for (auto &w : dir.widths) in.s16(w);
    for (auto &h : dir.heights) in.s16(h);
    for (auto &a : dir.anims) in.s32(a);
    if (!in.ok()) {
        std::printf("loadpics(): %s is too short for the directory of %d tiles, not used\n", name.c_str(), n);
        return ReadResult::refused;
    }
    int64_t offset = TILEHEADERBYTES + int64_t(n) * 8;
    for (int32_t i = 0; i < n; i++) {
        if (dir.widths[size_t(i)] < 0 || dir.heights[size_t(i)] < 0) {
            std::printf("loadpics(): %s gives tile %d a negative size (%d x %d), not used\n", name.c_str(),
                        dir.first + i, dir.widths[size_t(i)], dir.heights[size_t(i)]);
            return ReadResult::refused;
        }
        offset += int64_t(dir.widths[size_t(i)]) * dir.heights[size_t(i)];
        if (offset > length) {
            std::printf("loadpics(): the pixels of tile %d run past the end of %s (%d bytes), not used\n",
                        dir.first + i, name.c_str(), length);
            return ReadResult::refused;
        }
    }
    return ReadResult::ok;
}

void cleardirectories() {
    std::memset(tilewidth, 0, sizeof tilewidth);
    std::memset(tileheight, 0, sizeof tileheight);
    std::memset(tileanim, 0, sizeof tileanim);
    std::memset(tilefileof, NOFILE, sizeof tilefileof);
    std::memset(tileoffset, 0, sizeof tileoffset);
}

// Each pixel block begins where the previous one ended; the cache needs
// room for all of them at 16-byte granularity.
int64_t enterdirectory(const Directory &dir, int32_t k) {
    int32_t n = dir.last - dir.first + 1;
    int32_t offset = TILEHEADERBYTES + n * 8;
    int64_t total = 0;
    for (int32_t i = 0; i < n; i++) {
        int32_t t = dir.first + i;
        tilewidth[t] = dir.widths[size_t(i)];
        tileheight[t] = dir.heights[size_t(i)];
        tileanim[t] = dir.anims[size_t(i)];
        tilefileof[t] = uint8_t(k);
        tileoffset[t] = offset;
        int32_t bytes = int32_t(tilewidth[t]) * tileheight[t];
        offset += bytes;
        total += (int64_t(bytes) + 15) & ~int64_t(15);
    }
    return total;
}

bool startcache(int64_t wanted) {
    int64_t size = wanted > MAXCACHEBYTES ? MAXCACHEBYTES : wanted;
    void *block = nullptr;
    while (size >= MINCACHEBYTES && !(block = std::malloc(size_t(size)))) size -= 65536;
    if (!block) return false;
    cacheblock = block;
    uintptr_t base = reinterpret_cast<uintptr_t>(block);
    uintptr_t aligned = (base + 15) & ~uintptr_t(15);
    cachebytes = int32_t((size - int64_t(aligned - base)) & ~int64_t(15));
    initcache(static_cast<uint8_t *>(block) + (aligned - base), cachebytes);
    return true;
}

// Whether a block for the tile fits beside the never-evicted blocks (the
// voxel models, the permanent tiles), counting the tile's own block as free
// since it goes first. Without the room the cache could only stop the game.
bool fitsbeside(int32_t tile, int64_t bytes) {
    uint8_t lock = tilelock[tile];
    tilelock[tile] = 0;
    bool fits = ((bytes + 15) & ~int64_t(15)) <= cacheroom();
    tilelock[tile] = lock;
    return fits;
}

} // namespace

int32_t sizelog(int32_t size) {
    int32_t k = 15;
    while (k > 1 && (int32_t(1) << k) > size) k--;
    return k;
}

void closetilefile() {
    if (openslot >= 0) closeresource(openslot);
    openslot = -1;
    openfile = -1;
    readposition = 0;
}

void resettiles() {
    closetilefile();
    std::memset(tilepixels, 0, sizeof tilepixels);
    std::memset(tilelock, 0, sizeof tilelock);
    std::memset(drawntiles, 0, sizeof drawntiles);
    for (auto &model : voxeldata)
        for (auto &level : model) level = nullptr;
    std::memset(voxelbytes, 0, sizeof voxelbytes);
    for (auto &model : voxellock)
        for (auto &lock : model) lock = 200;
    std::free(cacheblock);
    cacheblock = nullptr;
    cachebytes = 0;
}

int32_t tilecachebytes() { return cachebytes; }

int loadpics(const char *name, int32_t mincachebytes) {
    // A second call starts over: the old cache and everything in it go.
    resettiles();
    cleardirectories();
    tilefilecount = 0;
    if (!name || std::strlen(name) < 8) {
        std::printf("loadpics(): the tile file name \"%s\" has no room for the file number\n", name ? name : "");
        return -1;
    }
    nametemplate = name;
    int64_t total = 0;
    for (int32_t k = 0; k < TILEFILELIMIT; k++) {
        std::string filename = tilefilename(k);
        int slot = openresource(filename.c_str(), 0);
        if (slot < 0) break;
        Directory dir;
        ReadResult result = readdirectory(slot, filename, dir);
        closeresource(slot);
        if (result == ReadResult::badversion) {
            cleardirectories();
            return -1;
        }
        // A refused file keeps its number, so later files still find theirs.
        if (result == ReadResult::ok) total += enterdirectory(dir, k);
        tilefilecount++;
    }
    std::memset(drawntiles, 0, sizeof drawntiles);
    if (!startcache(total > mincachebytes ? total : mincachebytes)) return -1;
    for (int32_t t = 0; t < TILELIMIT; t++) setsizelog(t);
    closetilefile();
    return 0;
}

void fetchtile(int32_t tile) {
    if (tile < 0 || tile >= TILELIMIT) return;
    int32_t bytes = int32_t(tilewidth[tile]) * tileheight[tile];
    if (bytes <= 0) return;
    if (bytes > cachebytes || (!tilepixels[tile] && !fitsbeside(tile, bytes))) {
        std::printf("fetchtile(): tile %d (%d bytes) does not fit in the cache\n", tile, bytes);
        return;
    }
    if (tilefileof[tile] != openfile) {
        closetilefile();
        openfile = tilefileof[tile];
        if (openfile != NOFILE && !nametemplate.empty()) {
            std::string filename = tilefilename(openfile);
            openslot = openresource(filename.c_str(), 0);
            if (openslot < 0) std::printf("fetchtile(): cannot open %s, its tiles stay blank\n", filename.c_str());
        }
        readposition = 0;
        timerhook();
    }
    if (!tilepixels[tile]) {
        tilelock[tile] = 199;
        allocache(reinterpret_cast<void **>(&tilepixels[tile]), bytes, &tilelock[tile]);
    }
    int32_t got = 0;
    if (openslot >= 0) {
        if (readposition != tileoffset[tile]) {
            readposition = seekresource(openslot, tileoffset[tile], 0) == tileoffset[tile] ? tileoffset[tile] : -1;
            timerhook();
        }
        if (readposition == tileoffset[tile]) {
            got = readresource(openslot, tilepixels[tile], bytes);
            if (got < 0) got = 0;
            timerhook();
        }
        readposition = got == bytes ? tileoffset[tile] + bytes : -1;
    }
    // A file that shrank or vanished since its directory was read: the
    // missing pixels are colour 0 on every machine, not stale cache bytes.
    if (got < bytes) std::memset(tilepixels[tile] + got, 0, size_t(bytes - got));
}

uint8_t *makepermanenttile(int32_t tile, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || tile < 0 || tile >= TILELIMIT) return nullptr;
    // Sizes are stored as int16, and the block must fit in the cache.
    if (width > INT16_MAX || height > INT16_MAX || !fitsbeside(tile, int64_t(width) * height)) return nullptr;
    // A block already held for this tile would later clear the new reference.
    if (tilepixels[tile]) uncache(tilepixels[tile]);
    tilelock[tile] = 255;
    allocache(reinterpret_cast<void **>(&tilepixels[tile]), width * height, &tilelock[tile]);
    tilewidth[tile] = int16_t(width);
    tileheight[tile] = int16_t(height);
    tileanim[tile] = 0;
    tilefileof[tile] = NOFILE;
    tileoffset[tile] = 0;
    setsizelog(tile);
    return tilepixels[tile];
}

void blittile(int32_t srctile, int32_t sx, int32_t sy, int32_t width, int32_t height,
              int32_t desttile, int32_t dx, int32_t dy) {
    if (srctile < 0 || srctile >= TILELIMIT || desttile < 0 || desttile >= TILELIMIT) return;
    int32_t sw = tilewidth[srctile], sh = tileheight[srctile];
    int32_t dw = tilewidth[desttile], dh = tileheight[desttile];
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    if (!tilepixels[srctile]) fetchtile(srctile);
    if (!tilepixels[desttile]) fetchtile(desttile);
    // Loading the second may have evicted the first.
    if (!tilepixels[srctile]) fetchtile(srctile);
    const uint8_t *src = tilepixels[srctile];
    uint8_t *dest = tilepixels[desttile];
    if (!src || !dest) return;
    // Start positions outside the source wrap into it like every later step.
    int32_t x = ((sx % sw) + sw) % sw;
    int32_t y0 = ((sy % sh) + sh) % sh;
    for (int32_t i = 0; i < width; i++) {
        int64_t px = int64_t(dx) + i;
        int32_t y = y0;
        for (int32_t j = 0; j < height; j++) {
            int64_t py = int64_t(dy) + j;
            if (px >= 0 && px < dw && py >= 0 && py < dh) {
                uint8_t c = src[x * sh + y];
                if (c != 255) dest[px * dh + py] = c;
            }
            if (++y == sh) y = 0;
        }
        if (++x == sw) x = 0;
    }
}

int32_t tileframeoffset(int32_t tile) {
    if (tile < 0 || tile >= TILELIMIT) return 0;
    uint32_t anim = uint32_t(tileanim[tile]);
    int32_t n = int32_t(anim & 63);
    if (n == 0) return 0;
    int32_t t = frameclock >> ((anim >> 24) & 15);
    // The clock may be negative after it wraps; frames still count upwards.
    switch ((anim >> 6) & 3) {
    case 1: {
        int32_t k = t % (2 * n);
        if (k < 0) k += 2 * n;
        return k < n ? k : 2 * n - k;
    }
    case 2: {
        int32_t k = t % (n + 1);
        return k < 0 ? k + n + 1 : k;
    }
    case 3: {
        int32_t k = t % (n + 1);
        return -(k < 0 ? k + n + 1 : k);
    }
    default: return 0;
    }
}
