/*
 * Writes 16-bit stereo samples to a WAV file, low byte first whatever the machine's byte order.
 * Opening puts down a header with a data size of zero, and each append adds samples, then rewrites
 * the header from databytes_. Closing does so once more, and is harmless when nothing is open.
 */
#include "capture.h"

namespace {

void put16(uint8_t *p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void put32(uint8_t *p, uint32_t v) { put16(p, v); put16(p + 2, v >> 16); }

// Stops well before the 4 GB a WAV header can describe.
constexpr uint32_t MAXDATABYTES = 0xF0000000u;

}  // namespace

bool WavCapture::open(const char *path, int32_t rate) {
    close();
    file_ = std::fopen(path, "wb");
    if (!file_) return false;
    rate_ = rate;
    databytes_ = 0;
    writeheader();
    return true;
}

void WavCapture::writeheader() {
    uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    // This size leaves out the first 8 bytes of the file: 100 frames make 400 data bytes and a
    // value of 436.
    put32(h + 4, 36 + databytes_);
    put32(h + 16, 16);
    put16(h + 20, 1);  // integer PCM
    put16(h + 22, 2);
    put32(h + 24, uint32_t(rate_));
    put32(h + 28, uint32_t(rate_) * 4);
    put16(h + 32, 4);
    put16(h + 34, 16);
    h[36] = 'd'; h[37] = 'a'; h[38] = 't'; h[39] = 'a';
    put32(h + 40, databytes_);
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, file_);
    // Back to the end, or the next append would overwrite samples.
    std::fseek(file_, 0, SEEK_END);
}

void WavCapture::append(const int16_t *frames, int32_t count) {
    if (!file_ || count <= 0) return;
    uint32_t bytes = uint32_t(count) * 4;
    // A batch that does not fit is dropped whole.
    if (bytes > MAXDATABYTES - databytes_) return;
    uint8_t block[4096];
    for (int32_t i = 0; i < 2 * count;) {
        size_t n = 0;
        for (; n + 2 <= sizeof block && i < 2 * count; i++, n += 2) put16(block + n, uint16_t(frames[i]));
        std::fwrite(block, 1, n, file_);
    }
    databytes_ += bytes;
    writeheader();
    std::fflush(file_);
}

void WavCapture::close() {
    if (!file_) return;
    writeheader();
    std::fclose(file_);
    file_ = nullptr;
}
