// The memory cache. Entries tile the block in address order without gaps;
// an allocation takes the cheapest window of entries, evicting what it
// covers and writing 0 into the evicted owners' pointer variables.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cache.h"
#include "platform.h"

int32_t cacheloads;
uint8_t zerolock = 0, fixedlock = 255;
uint32_t cacheepoch;

namespace {

constexpr int32_t IMPOSSIBLE = 0x7fffffff;
constexpr int NEVEREVICTED = 200;

struct Entry {
    void **owner;
    int32_t leng;
    uint8_t *lock;
};

uint8_t *cachebase;
int32_t cachesize;
// One spare entry: an insertion may run past the limit just before the panic.
Entry entries[MAXCACHEOBJECTS + 1];
int32_t cacnum;
int32_t lockweight[NEVEREVICTED];
int32_t decayindex;

void removeentry(int at) {
    std::memmove(&entries[at], &entries[at + 1], sizeof(Entry) * size_t(cacnum - at - 1));
    cacnum--;
}

void insertentry(int at, Entry entry) {
    std::memmove(&entries[at + 1], &entries[at], sizeof(Entry) * size_t(cacnum - at));
    entries[at] = entry;
    cacnum++;
    if (cacnum > MAXCACHEOBJECTS) cachepanic("Too many objects in cache! (cacnum > MAXCACHEOBJECTS)");
}

bool isfree(const Entry &e) { return *e.lock == 0; }

Entry freeentry(int32_t leng) { return Entry{nullptr, leng, &zerolock}; }

// Cost of evicting the entries that cover newbytes from entry z on, or at least best.
int64_t windowcost(int z, int32_t newbytes, int64_t best) {
    int64_t cost = 0;
    for (int64_t covered = 0; covered < newbytes && z < cacnum; z++) {
        uint8_t lock = *entries[z].lock;
        if (lock >= NEVEREVICTED) return IMPOSSIBLE;
        if (lock != 0)
            cost += int64_t((uint64_t(uint32_t(entries[z].leng) + 65536u) * uint32_t(lockweight[lock])) >> 32);
        if (cost >= best) return cost;
        covered += entries[z].leng;
    }
    return cost;
}

uintptr_t address(const void *p) { return reinterpret_cast<uintptr_t>(p); }

// Owners hand in pointer variables of their own types (uint8_t *, ...) as
// void **; going through their bytes keeps the reads and writes well defined.
void *ownervalue(void **owner) {
    void *value;
    std::memcpy(&value, owner, sizeof value);
    return value;
}
void setowner(void **owner, void *value) { std::memcpy(owner, &value, sizeof value); }

}  // namespace

void initcache(void *base, int32_t size) {
    for (int v = 1; v < NEVEREVICTED; v++) lockweight[v] = 0x10000000 / (NEVEREVICTED - v);
    cachebase = static_cast<uint8_t *>(base);
    cachesize = size > 0 ? size & ~15 : 0;
    cacnum = 1;
    entries[0] = freeentry(cachesize);
    decayindex = 0;
    cacheepoch++;
    startupprint("initcache(): Initialized with %d bytes\n", cachesize);
}

void allocache(void **newhandle, int32_t newbytes, uint8_t *newlock) {
    // A zero-byte request still takes one unit: an empty entry would break
    // the window search. A negative request is as impossible as a huge one.
    int64_t rounded = newbytes <= 0 ? (newbytes == 0 ? 16 : int64_t(UINT32_MAX)) : (int64_t(newbytes) + 15) & ~int64_t(15);
    if (rounded > cachesize) {
        std::printf("Cachesize: %d\n", cachesize);
        std::printf("*Newhandle: 0x%" PRIxPTR ", Newbytes: %" PRId64 ", *Newlock: %d\n", address(newhandle),
                    newbytes < 0 ? int64_t(newbytes) : rounded, newlock ? *newlock : 0);
        cachepanic("BUFFER TOO BIG TO FIT IN CACHE!");
    }
    if (!newhandle || !newlock || *newlock == 0) cachepanic("ALLOCACHE CALLED WITH LOCK OF 0!");
    const int32_t bytes = int32_t(rounded);

    int64_t best = IMPOSSIBLE;
    int32_t bestz = -1, besto = 0;
    int32_t o = cachesize;
    for (int z = cacnum - 1; z >= 0; z--) {
        o -= entries[z].leng;
        if (int64_t(o) + bytes > cachesize) continue;
        int64_t cost = windowcost(z, bytes, best);
        if (cost < best) {
            best = cost;
            bestz = z;
            besto = o;
            if (best == 0) break;
        }
    }
    if (best == IMPOSSIBLE) cachepanic("CACHE SPACE ALL LOCKED UP!");

    int consumed = 0;
    int32_t sum = 0;
    while (sum < bytes) {
        Entry &victim = entries[bestz + consumed];
        if (*victim.lock != 0) setowner(victim.owner, nullptr);
        sum += victim.leng;
        consumed++;
    }
    for (int k = 1; k < consumed; k++) removeentry(bestz + 1);
    entries[bestz] = Entry{newhandle, bytes, newlock};
    setowner(newhandle, cachebase + besto);
    cacheloads++;

    int32_t leftover = sum - bytes;
    if (leftover == 0) return;
    if (bestz == cacnum - 1)
        insertentry(cacnum, freeentry(leftover));
    else if (isfree(entries[bestz + 1]))
        entries[bestz + 1].leng += leftover;
    else
        insertentry(bestz + 1, freeentry(leftover));
}

void uncache(void *address) {
    if (!address) return;  // no block lives at 0; an evicted owner's pointer reads 0
    for (int i = 0; i < cacnum; i++) {
        Entry &e = entries[i];
        if (!e.owner || ownervalue(e.owner) != address) continue;
        if (*e.lock != 0) setowner(e.owner, nullptr);
        e = freeentry(e.leng);
        if (i > 0 && isfree(entries[i - 1])) {
            entries[i - 1].leng += e.leng;
            removeentry(i);
            i--;  // the next entry moved into this place; examine it too
        } else if (i + 1 < cacnum && isfree(entries[i + 1])) {
            entries[i + 1].leng += e.leng;
            removeentry(i);
            i--;
        }
    }
}

void decaycache() {
    if (cacnum <= 0) return;
    if (decayindex >= cacnum) decayindex = cacnum - 1;
    for (int n = (cacnum >> 4) + 1; n > 0; n--) {
        uint8_t *lock = entries[decayindex].lock;
        if (*lock >= 2 && *lock < NEVEREVICTED) (*lock)--;
        decayindex = decayindex > 0 ? decayindex - 1 : cacnum - 1;
    }
}

int32_t cacheroom() {
    int32_t best = 0, run = 0;
    for (int i = 0; i < cacnum; i++) {
        run = *entries[i].lock >= NEVEREVICTED ? 0 : run + entries[i].leng;
        if (run > best) best = run;
    }
    return best;
}

void cachepanic(const char *message) {
    int64_t sum = 0;
    for (int i = 0; i < cacnum; i++) {
        const Entry &e = entries[i];
        std::printf("%d- ", i);
        std::printf("ptr: 0x%" PRIxPTR ", ", e.owner ? address(ownervalue(e.owner)) : uintptr_t(0));
        std::printf("leng: %d, ", e.leng);
        std::printf("lock: %d\n", *e.lock);
        sum += e.leng;
    }
    std::printf("Cachesize = %d\n", cachesize);
    std::printf("Cacnum = %d\n", cacnum);
    std::printf("Cache length sum = %" PRId64 "\n", sum);
    // The table is for the developer; the reason is for whoever ran the program.
    fatalmessage("ERROR: %s", message);
    std::exit(EXIT_FAILURE);
}
