// The wave bank's layout: a format word, a count, 32-byte entries and the
// concatenated 8-bit sample data. Everything is checked before anything is
// kept, so a damaged bank leaves no half-loaded table behind.
#include <cstring>
#include "bytereader.h"
#include "sound.h"

bool parsewavebank(const uint8_t *bytes, size_t size, WaveBank &bank, const char **reason) {
    static WaveBank staged;
    staged = WaveBank{};
    *reason = nullptr;
    ByteReader in(bytes, size);
    uint32_t format;
    int32_t count;
    if (!in.u32(format)) { *reason = "too short for its header"; return false; }
    if (format != 0) return false;  // another format: refused without a word
    if (!in.s32(count)) { *reason = "too short for its header"; return false; }
    if (count < 0 || count > MAXWAVES) { *reason = "wave count out of range"; return false; }
    if (in.remaining() / 32 < size_t(count)) { *reason = "wave table cut short"; return false; }
    for (int32_t i = 0; i < count; i++) {
        int32_t length, loopstart, looplength, reserved;
        in.bytes(staged.names[i], 16);
        in.s32(length);
        in.s32(loopstart);
        in.s32(looplength);
        if (!in.s32(reserved)) { *reason = "wave table cut short"; return false; }
        if (length < 0) { *reason = "negative sample length"; return false; }
        // A wave that does not loop never uses its loop start, so whatever
        // stands there cannot refuse the bank.
        if (looplength < 0 || (looplength > 0 && (loopstart < 0 || int64_t(loopstart) + looplength > length))) {
            *reason = "loop points past the sample data";
            return false;
        }
        staged.samples[i].length = length;
        staged.samples[i].loopstart = looplength > 0 ? loopstart : 0;
        staged.samples[i].looplength = looplength;
    }
    for (int32_t i = 0; i < count; i++) {
        const uint8_t *data = in.view(size_t(staged.samples[i].length));
        if (!data) { *reason = "sample data past the end of the file"; return false; }
        staged.samples[i].data = data;
    }
    staged.count = count;
    bank = staged;
    return true;
}
