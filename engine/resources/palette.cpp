// "palette.dat": the base palette, remap table 0 and the translucency table;
// the remap tables derived from them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bytereader.h"
#include "cache.h"
#include "fixed.h"
#include "inner.h"
#include "resource.h"
#include "tables.h"

uint8_t basepalette[768];
int16_t shadecount;
uint8_t *remaptables[REMAPLIMIT];
uint8_t *blendtable;

// The computed tables' once-flag, cleared with the palette's (tables.cpp).
void releasecomputedtables();

namespace {

bool paletteloaded = false;
bool remapfromheap[REMAPLIMIT];  // false: the block belongs to the cache
bool blendfromheap = false;

constexpr int32_t HEADERBYTES = 768 + 2;

// General allocator first; the cache under the always-255 lock when it
// refuses, so the block is never evicted.
uint8_t *takeblock(uint8_t *&owner, int32_t bytes, bool &fromheap) {
    owner = static_cast<uint8_t *>(std::malloc(size_t(bytes)));
    fromheap = owner != nullptr;
    if (!owner) allocache(reinterpret_cast<void **>(&owner), bytes, &fixedlock);
    // A table made but not yet built must still read the same on every machine.
    if (owner) std::memset(owner, 0, size_t(bytes));
    return owner;
}

void giveblock(uint8_t *&owner, bool fromheap) {
    if (fromheap) std::free(owner);
    owner = nullptr;
}

} // namespace

bool basepaletteloaded() { return paletteloaded; }

void loadbasepalette() {
    if (paletteloaded) return;
    int slot = openresource("palette.dat", 0);
    if (slot < 0) return;

    // The whole file is checked before any table is replaced.
    uint8_t header[HEADERBYTES];
    int32_t got = readresource(slot, header, HEADERBYTES);
    ByteReader head(header, got > 0 ? size_t(got) : 0);
    uint8_t palette[768];
    int16_t shades = 0;
    head.bytes(palette, sizeof palette);
    head.s16(shades);
    if (!head.ok()) {
        std::printf("loadbasepalette(): palette.dat is too short, palette not loaded\n");
        closeresource(slot);
        return;
    }
    for (int i = 0; i < 768; i++) {
        if (palette[i] > 63) {
            std::printf("loadbasepalette(): palette.dat colour %d has a component of %d (above 63), "
                        "palette not loaded\n", i / 3, palette[i]);
            closeresource(slot);
            return;
        }
    }
    if (shades < 1 || shades > 256) {
        std::printf("loadbasepalette(): palette.dat has %d shade levels (not 1..256), "
                    "palette not loaded\n", shades);
        closeresource(slot);
        return;
    }
    int32_t remapbytes = int32_t(shades) * 256;
    std::vector<uint8_t> body(size_t(remapbytes) + BLENDTABLESIZE);
    got = readresource(slot, body.data(), int32_t(body.size()));
    closeresource(slot);
    if (got != int32_t(body.size())) {
        std::printf("loadbasepalette(): palette.dat is too short for %d shade levels, "
                    "palette not loaded\n", shades);
        return;
    }

    std::memcpy(basepalette, palette, sizeof basepalette);
    shadecount = shades;
    takeblock(remaptables[0], remapbytes, remapfromheap[0]);
    takeblock(blendtable, BLENDTABLESIZE, blendfromheap);
    std::memcpy(remaptables[0], body.data(), size_t(remapbytes));
    std::memcpy(blendtable, body.data() + remapbytes, BLENDTABLESIZE);
    // Remap table 0 is the renderer's current one from its start values on.
    spanshadetable(remaptables[0]);
    setblendtable(blendtable);
    buildcoloursearch(basepalette);
    paletteloaded = true;
}

void makeremap(int32_t n, const uint8_t *swap, int8_t r, int8_t g, int8_t b, uint8_t build) {
    if (!paletteloaded) return;
    // Table 0 is the palette's own; rebuilding it from itself would corrupt it.
    if (n < 1 || n >= REMAPLIMIT || !swap) return;
    int32_t shades = shadecount;
    if (!remaptables[n]) takeblock(remaptables[n], shades * 256, remapfromheap[n]);
    if (!build) return;
    if ((uint8_t(r) | uint8_t(g) | uint8_t(b)) & ~63) return;

    uint8_t *table = remaptables[n];
    const uint8_t *base = remaptables[0];
    if ((r | g | b) == 0) {
        for (int32_t s = 0; s < shades; s++)
            for (int c = 0; c < 256; c++) table[s * 256 + c] = base[s * 256 + swap[c]];
        return;
    }
    for (int32_t s = 0; s < shades; s++) {
        int32_t f = (s << 16) / shades;
        for (int c = 0; c < 256; c++) {
            const uint8_t *rgb = &basepalette[swap[c] * 3];
            int32_t red = rgb[0], green = rgb[1], blue = rgb[2];
            table[s * 256 + c] = uint8_t(nearestcolour(red + fixmul16(r - red, f),
                                                       green + fixmul16(g - green, f),
                                                       blue + fixmul16(b - blue, f)));
        }
    }
}

void releaseenginetables() {
    for (int n = 0; n < REMAPLIMIT; n++) {
        if (remaptables[n]) giveblock(remaptables[n], remapfromheap[n]);
        remapfromheap[n] = false;
    }
    if (blendtable) giveblock(blendtable, blendfromheap);
    blendfromheap = false;
    // The inner loops keep their own copies of these addresses.
    spanshadetable(nullptr);
    setblendtable(nullptr);
    paletteloaded = false;
    releasecomputedtables();
}
