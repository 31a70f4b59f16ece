// The state log: after every tick a line "TICK GAMECLOCK HASH" with a
// 64-bit hash of everything the simulation owns, so runs can be compared.
#include <cstdio>
#include <cstring>
#include <vector>
#include "game.h"
#include "geometry.h"
#include "world.h"

namespace {

// A fixed block, or a table whose live part is *count elements (0..limit).
struct StateBlock {
    const void *data;
    size_t size;             // the whole block, or one element of a table
    const int32_t *count;    // nullptr for a fixed block
    int32_t limit;
};
std::vector<StateBlock> blocks;
PlayerLogWriter playerwriter = nullptr;
std::FILE *statelog = nullptr;

// FNV-1a, 64-bit: simple, byte order independent and plenty for spotting a divergence.
struct Hash {
    uint64_t value = 14695981039346656037ull;
    void add(const void *data, size_t size) {
        const uint8_t *p = static_cast<const uint8_t *>(data);
        for (size_t i = 0; i < size; i++) value = (value ^ p[i]) * 1099511628211ull;
    }
    template <class T> void addvalue(const T &v) { add(&v, sizeof v); }
};

}  // namespace

// A module that registers again (say, on every board) keeps its first place.
void registerstateblock(const void *data, size_t size) {
    if (!data || !size) return;
    for (const StateBlock &b : blocks)
        if (b.data == data && b.size == size) return;
    blocks.push_back({data, size, nullptr, 0});
}

void registerstatetable(const void *data, size_t elementsize, const int32_t *count, int32_t limit) {
    if (!data || !elementsize || !count || limit <= 0) return;
    for (const StateBlock &b : blocks)
        if (b.data == data) return;
    blocks.push_back({data, elementsize, count, limit});
}

void setplayerlogwriter(PlayerLogWriter writer) { playerwriter = writer; }

uint64_t hashgamestate() {
    Hash h;
    int sc = sectorcount < 0 ? 0 : (sectorcount > SECTORLIMIT ? SECTORLIMIT : sectorcount);
    int wc = wallcount < 0 ? 0 : (wallcount > WALLLIMIT ? WALLLIMIT : wallcount);
    h.addvalue(sectorcount);
    h.addvalue(wallcount);
    h.add(sectors, sizeof(Sector) * size_t(sc));
    h.add(walls, sizeof(Wall) * size_t(wc));
    for (int i = 0; i < SPRITELIMIT; i++) {
        if (sprites[i].status == STATUSLIMIT) continue;  // on the free list
        h.addvalue(i);
        h.addvalue(sprites[i]);
    }
    h.add(firstinsector, sizeof firstinsector);
    h.add(previnsector, sizeof previnsector);
    h.add(nextinsector, sizeof nextinsector);
    h.add(firstinstatus, sizeof firstinstatus);
    h.add(previnstatus, sizeof previnstatus);
    h.add(nextinstatus, sizeof nextinstatus);
    h.addvalue(randstate);
    h.addvalue(gameclock);
    h.add(tickinput, sizeof tickinput);
    for (const StateBlock &b : blocks) {
        if (!b.count) {
            h.add(b.data, b.size);
            continue;
        }
        int32_t n = *b.count < 0 ? 0 : (*b.count > b.limit ? b.limit : *b.count);
        h.addvalue(n);
        h.add(b.data, b.size * size_t(n));
    }
    return h.value;
}

void openstatelog(const char *path) {
    closestatelog();
    if (!path || !*path) return;
    statelog = std::fopen(path, "w");
    if (!statelog) {
        std::fprintf(stderr, "State log %s cannot be created.\n", path);
        return;
    }
    // Whole lines reach the file as they are written, so a run that dies
    // still shows its last tick.
    std::setvbuf(statelog, nullptr, _IOLBF, 0);
}

void writestatelog() {
    if (!statelog) return;
    char line[1024];
    int n = std::snprintf(line, sizeof line, "%d %d %016llx", tickcount, gameclock,
                          static_cast<unsigned long long>(hashgamestate()));
    if (playerwriter && n > 0 && size_t(n) < sizeof line) playerwriter(line + n, sizeof line - size_t(n));
    std::fprintf(statelog, "%s\n", line);
}

void closestatelog() {
    if (statelog) std::fclose(statelog);
    statelog = nullptr;
}
