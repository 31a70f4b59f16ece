// Compressed record streams: the input as one packed block on its own
// (what unpacks must pack and unpack back to the same bytes), and as a
// stream of records whose size and count the first byte chooses.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "compress.h"
#include "fuzzsupport.h"
#include "tiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = false;
    if (!ready) {
        fuzzing::enterscratch({});
        loadpics("tiles000.art", 1048576);  // the cache the work buffers live in
        ready = true;
    }
    if (size < 2 || size > size_t(1) << 24) return 0;
    static uint8_t block[STREAMBLOCK], again[STREAMBLOCK], packed[STREAMPACKED];
    int32_t n = unpackblock(data + 1, int32_t(size - 1), block);
    if (n >= 0) {
        int32_t m = packblock(block, n, packed);
        if (unpackblock(packed, m, again) != n || std::memcmp(block, again, size_t(n)) != 0) std::abort();
    }
    const int32_t recordsize = 1 + (data[0] & 31) * 7, count = 1 + (data[0] >> 5) * 300;
    std::vector<uint8_t> records(size_t(recordsize) * size_t(count));
    std::FILE *stream = fmemopen(const_cast<uint8_t *>(data + 1), size - 1, "rb");
    if (!stream) return 0;
    readcompressedfile(records.data(), recordsize, count, stream);
    std::fclose(stream);
    return 0;
}
