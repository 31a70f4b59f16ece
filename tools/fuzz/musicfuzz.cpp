// The music stream: opened from the file's bytes, decoded and resampled
// through its end and around its loop.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/music.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static MusicStream stream;
    const char *reason = nullptr;
    if (!stream.open(std::vector<uint8_t>(data, data + size), 44100, &reason)) return 0;
    static int32_t stereo[2 * 4096];
    for (int pass = 0; pass < 8; pass++) stream.add(stereo, 4096);
    stream.close();
    return 0;
}
