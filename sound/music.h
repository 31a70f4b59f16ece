// The looping music stream: Ogg Vorbis bytes held in memory, decoded and
// resampled on demand into the mixer's output.
#pragma once
#include <cstdint>
#include <vector>

struct MusicStreamState;

class MusicStream {
public:
    MusicStream();
    ~MusicStream();
    MusicStream(const MusicStream &) = delete;
    MusicStream &operator=(const MusicStream &) = delete;

    // Takes the file's bytes; false (and no stream) when they do not decode.
    bool open(std::vector<uint8_t> bytes, int32_t outputrate, const char **reason);
    void close();
    bool isopen() const;
    // Adds `frames` stereo frames into the accumulator, looping at the end.
    void add(int32_t *stereo, int32_t frames);
    // The stream's own rate and length in its frames (for the tests).
    int32_t sourcerate() const;
    int64_t sourceframes() const;

    static void source(int32_t *stereo, int32_t frames, void *context) {
        static_cast<MusicStream *>(context)->add(stereo, frames);
    }

private:
    MusicStreamState *state_;
};
