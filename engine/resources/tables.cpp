// The engine's computed tables and the contents of "tables.dat".
#include "tables.h"

#include <cstdio>
#include <vector>

#include "bytereader.h"
#include "resource.h"

// Fills lookup tables once, so that later code can index them instead of computing. Square roots
// and reciprocals come from integer arithmetic here, while the sine, arctangent, font and
// brightness tables are copied from tables.dat. loadenginetables runs these steps and sets
// tablesloaded; releasecomputedtables only clears that flag, so the next load redoes everything.
// filldivtable depends on neither.
int16_t sinetable[2048];
int16_t atantable[1280];
uint8_t bigfont[1024];
uint8_t smallfont[1024];
uint8_t brighttable[16][64];
uint16_t sqrttable[4096];
uint16_t sqrtshift[4352];
int32_t recipvalues[2048];
int32_t divtable[1024];
int32_t p6enabled = 1;

namespace {

bool tablesloaded = false;

constexpr int32_t TABLESFILESIZE = 4096 + 1280 + 1024 + 1024 + 1024;

// Returns the square root rounded down, settling one result bit per step while v keeps the
// remainder. For 10, bit 4 leaves v = 6 and r = 4, then bit 1 leaves v = 1 and r = 3.
uint32_t isqrt64(uint64_t v) {
    uint64_t r = 0;
    for (uint64_t bit = uint64_t(1) << 62; bit; bit >>= 2) {
        if (v >= r + bit) { v -= r + bit; r = (r >> 1) + bit; }
        else r >>= 1;
    }
    return uint32_t(r);
}

void buildsqrttables() {
    for (int m = 0; m < 4096; m++)
        sqrttable[m] = uint16_t(2 * isqrt64(uint64_t(m) * (1u << 18) + (1u << 17)));
    int s = 0;
    uint32_t counter = 1;
    for (uint32_t i = 0; i < 4096; i++) {
        if (i == counter) { counter *= 4; s++; }
        sqrtshift[i] = uint16_t(((10 - s) << 8) + 2 * s);
        // Continues the pattern with s taken as 6 higher. Stopping at i = 255, where s is 4, keeps
        // the high byte from going negative.
        if (i < 256) sqrtshift[4096 + i] = uint16_t(((4 - s) << 8) + 2 * s + 12);
    }
}

void buildrecipvalues() {
    for (int64_t i = 0; i < 2048; i++) recipvalues[i] = int32_t((int64_t(2048) << 30) / (i + 2048));
}

// The five blocks are taken only when the whole file is there, so a short
// file leaves every table as it was instead of half-filled.
void readtablesfile() {
    int slot = openresource("tables.dat", 0);
    if (slot < 0) return;
    std::vector<uint8_t> bytes(TABLESFILESIZE);
    int32_t got = readresource(slot, bytes.data(), TABLESFILESIZE);
    closeresource(slot);
    ByteReader in(bytes.data(), got > 0 ? size_t(got) : 0);
    int16_t sine[2048], atan[640];
    for (auto &v : sine) in.s16(v);
    for (auto &v : atan) in.s16(v);
    uint8_t big[1024], small[1024], bright[1024];
    in.bytes(big, sizeof big);
    in.bytes(small, sizeof small);
    in.bytes(bright, sizeof bright);
    if (!in.ok()) {
        std::printf("loadenginetables(): tables.dat is too short (%d of %d bytes), not used\n",
                    got > 0 ? got : 0, TABLESFILESIZE);
        return;
    }
    for (int i = 0; i < 2048; i++) sinetable[i] = sine[i];
    for (int i = 0; i < 640; i++) {
        atantable[i] = atan[i];
        // The file holds the first half only; the second is its negated mirror, so entry 639 pairs
        // with 640.
        atantable[1279 - i] = int16_t(-atan[i]);
    }
    for (int i = 0; i < 1024; i++) {
        bigfont[i] = big[i];
        smallfont[i] = small[i];
        brighttable[i >> 6][i & 63] = bright[i];
    }
}

} // namespace

void loadenginetables() {
    if (tablesloaded) return;
    buildsqrttables();
    buildrecipvalues();
    readtablesfile();
    // Set even when tables.dat was missing or short, so the file is not tried again until the flag
    // is cleared.
    tablesloaded = true;
}

bool enginetablesloaded() { return tablesloaded; }

void filldivtable() {
    divtable[0] = 0;
    for (int32_t i = 1; i < 1024; i++) divtable[i] = 0xffffff / i;
}

// The palette's part of the release lives with the palette; this clears ours.
void releasecomputedtables() { tablesloaded = false; }
