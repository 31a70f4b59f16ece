// The archive: its directory, and reads, seeks and lengths of the entries
// it names, as the loaders use them.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bytereader.h"
#include "fuzzsupport.h"
#include "resource.h"

namespace {

// The directory as the file gives it: after the 12-byte signature and the
// count, 16-byte records of a 12-byte name and a size.
void readentries(const uint8_t *data, size_t size) {
    ByteReader in(data, size);
    int32_t count = 0;
    if (!in.skip(12) || !in.s32(count)) return;
    uint8_t buffer[4096];
    for (int32_t i = 0; i < count && i < 64; i++) {
        char name[13] = {};
        int32_t claimed = 0;
        if (!in.bytes(name, 12) || !in.s32(claimed)) return;
        int slot = openresource(name, 1);
        if (slot < 0) continue;
        int32_t length = resourcelength(slot);
        // Sequential reads, then seeks from each origin by amounts the entry suggests.
        while (readresource(slot, buffer, int32_t(sizeof buffer)) > 0) {
        }
        const int32_t offsets[] = {0, 1, -1, claimed, -claimed, length, length + 1, INT32_MAX, INT32_MIN};
        for (int whence = 0; whence < 4; whence++)
            for (int32_t offset : offsets) {
                if (seekresource(slot, offset, whence) < 0) continue;
                readresource(slot, buffer, int32_t(1 + (uint32_t(claimed) % sizeof buffer)));
                tellresource(slot);
            }
        closeresource(slot);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = false;
    if (!ready) {
        fuzzing::enterscratch({});
        ready = true;
    }
    fuzzing::writescratch("fuzz.dat", data, size);
    closegroupfiles();
    if (addgroupfile("fuzz.dat") >= 0) readentries(data, size);
    // A name the directory does not hold, and one too long for it.
    int slot = openresource("NOSUCHENTRY", 1);
    if (slot >= 0) closeresource(slot);
    slot = openresource("AVERYLONGNAME.DAT", 1);
    if (slot >= 0) closeresource(slot);
    closegroupfiles();
    return 0;
}
