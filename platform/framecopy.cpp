// The 8-bit frame to 32-bit colour words in one pass: the step of every
// present that touches each pixel, so it reads eight indices at a time and
// writes straight into the memory that is shown.
#include <bit>
#include <cstring>
#include "sdlbackend.h"

// The eight indices are taken from a word lowest byte first.
static_assert(std::endian::native == std::endian::little);

void convertframe(const uint8_t *frame, int32_t width, int32_t height, int32_t pitch, const uint32_t *colour,
                  uint8_t *pixels, int32_t outpitch) {
    for (int32_t y = 0; y < height; y++) {
        const uint8_t *in = frame + size_t(y) * size_t(pitch);
        uint32_t *out = reinterpret_cast<uint32_t *>(pixels + size_t(y) * size_t(outpitch));
        int32_t x = 0;
        for (; x + 8 <= width; x += 8) {
            uint64_t eight;
            std::memcpy(&eight, in + x, sizeof eight);
            out[x + 0] = colour[eight & 255];
            out[x + 1] = colour[(eight >> 8) & 255];
            out[x + 2] = colour[(eight >> 16) & 255];
            out[x + 3] = colour[(eight >> 24) & 255];
            out[x + 4] = colour[(eight >> 32) & 255];
            out[x + 5] = colour[(eight >> 40) & 255];
            out[x + 6] = colour[(eight >> 48) & 255];
            out[x + 7] = colour[eight >> 56];
        }
        for (; x < width; x++) out[x] = colour[in[x]];
    }
}
