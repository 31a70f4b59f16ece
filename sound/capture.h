// A WAV file that takes the mixer's output in place of a device.
#pragma once
#include <cstdint>
#include <cstdio>

class WavCapture {
public:
    ~WavCapture() { close(); }
    bool open(const char *path, int32_t rate);
    // Appends stereo 16-bit frames and keeps the header's sizes current, so
    // the file is complete whenever the program stops.
    void append(const int16_t *frames, int32_t count);
    void close();
    bool isopen() const { return file_ != nullptr; }

private:
    void writeheader();
    FILE *file_ = nullptr;
    int32_t rate_ = 0;
    uint32_t databytes_ = 0;
};
