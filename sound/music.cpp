// Music decoding with libvorbisfile over bytes already read through the
// resource interface, so the audio thread never touches the file layer.
#include "music.h"
#include <vorbis/vorbisfile.h>
#include <algorithm>
#include <cstring>

namespace {

constexpr uint64_t ONE = uint64_t(1) << 32;
constexpr int32_t DECODEFRAMES = 2048;
constexpr int MAXFAILURES = 64;
// Opening scans every link of a chained stream (about a quarter of a
// millisecond each); a song needs one, so a few more are plenty.
constexpr int MAXLINKS = 16;

struct MemoryFile {
    std::vector<uint8_t> bytes;
    size_t position = 0;
};

size_t memoryread(void *out, size_t size, size_t count, void *source) {
    MemoryFile &f = *static_cast<MemoryFile *>(source);
    if (size == 0) return 0;
    size_t available = f.bytes.size() - f.position;
    size_t items = count < available / size ? count : available / size;
    if (items == 0) return 0;
    std::memcpy(out, f.bytes.data() + f.position, items * size);
    f.position += items * size;
    return items;
}

int memoryseek(void *source, ogg_int64_t offset, int whence) {
    MemoryFile &f = *static_cast<MemoryFile *>(source);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(f.position) : int64_t(f.bytes.size());
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
    if (offset < -base || offset > int64_t(f.bytes.size()) - base) return -1;
    f.position = size_t(base + offset);
    return 0;
}

long memorytell(void *source) { return long(static_cast<MemoryFile *>(source)->position); }

// Every page starts with "OggS" and a version byte of 0, and every link
// starts with pages flagged as beginnings. Counting each such flag wherever
// it stands, without trusting page lengths, bounds the links from above.
int beginningpages(const std::vector<uint8_t> &bytes) {
    static const uint8_t capture[4] = {'O', 'g', 'g', 'S'};
    int count = 0;
    for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), capture, capture + 4)) != bytes.end(); ++at) {
        size_t i = size_t(at - bytes.begin());
        if (bytes.size() - i >= 6 && bytes[i + 4] == 0 && (bytes[i + 5] & 2)) count++;
    }
    return count;
}

}  // namespace

struct MusicStreamState {
    MemoryFile file;
    OggVorbis_File vorbis{};
    bool open = false;
    int32_t rate = 0;
    int64_t frames = 0;
    uint64_t step = 0;      // source frames per output frame, 32 fraction bits
    uint64_t fraction = 0;  // between `current` and `following`
    int32_t current[2] = {0, 0}, following[2] = {0, 0};
    int16_t decoded[DECODEFRAMES * 2];
    int16_t wide[DECODEFRAMES * 2];
    int32_t decodedframes = 0, decodedindex = 0;
    bool failed = false;
};

MusicStream::MusicStream() : state_(new MusicStreamState) {}
MusicStream::~MusicStream() {
    close();
    delete state_;
}

bool MusicStream::isopen() const { return state_->open; }
int32_t MusicStream::sourcerate() const { return state_->rate; }
int64_t MusicStream::sourceframes() const { return state_->frames; }

void MusicStream::close() {
    if (state_->open) ov_clear(&state_->vorbis);
    MusicStreamState &s = *state_;
    s.open = false;
    s.file = MemoryFile{};
}

bool MusicStream::open(std::vector<uint8_t> bytes, int32_t outputrate, const char **reason) {
    close();
    MusicStreamState &s = *state_;
    s.file.bytes = std::move(bytes);
    s.file.position = 0;
    ov_callbacks callbacks{memoryread, memoryseek, nullptr, memorytell};
    if (outputrate <= 0) { *reason = "no output rate"; return false; }
    if (beginningpages(s.file.bytes) > MAXLINKS) {
        *reason = "more than 16 chained streams";
        s.file = MemoryFile{};
        return false;
    }
    if (ov_open_callbacks(&s.file, &s.vorbis, nullptr, 0, callbacks) != 0) {
        *reason = "not an Ogg Vorbis stream";
        s.file = MemoryFile{};
        return false;
    }
    s.open = true;
    vorbis_info *info = ov_info(&s.vorbis, -1);
    ogg_int64_t total = ov_pcm_total(&s.vorbis, -1);
    if (!info || info->rate < 1000 || info->rate > 384000 || info->channels < 1 || total <= 0) {
        *reason = "unusable stream parameters";
        close();
        return false;
    }
    s.rate = int32_t(info->rate);
    s.frames = total;
    s.step = (uint64_t(s.rate) << 32) / uint64_t(outputrate);
    s.fraction = 2 * ONE;  // the first output frame pulls in two source frames
    s.decodedframes = s.decodedindex = 0;
    s.failed = false;
    s.current[0] = s.current[1] = s.following[0] = s.following[1] = 0;
    return true;
}

namespace {

// Refills the decoded frames; at the end of the stream starts again from
// its first frame so the loop has no gap.
bool decodemore(MusicStreamState &s) {
    int failures = 0;
    while (failures < MAXFAILURES) {
        int bitstream = 0;
        // At most DECODEFRAMES samples over all channels: a mono packet can
        // hold 4096 of them, and each becomes a stereo frame below.
        long got = ov_read(&s.vorbis, reinterpret_cast<char *>(s.decoded), DECODEFRAMES * sizeof(int16_t), 0, 2, 1,
                           &bitstream);
        if (got == 0) {
            if (ov_pcm_seek(&s.vorbis, 0) != 0) return false;
            failures++;  // an empty pass still counts, so a stream of nothing ends
            continue;
        }
        if (got < 0) { failures++; continue; }
        vorbis_info *info = ov_info(&s.vorbis, bitstream);
        int channels = info && info->channels > 0 ? info->channels : 1;
        int32_t frames = int32_t(got / (2 * channels));
        if (frames <= 0) { failures++; continue; }
        // Down to stereo in place: mono doubles, further channels drop.
        if (channels != 2) {
            for (int32_t i = 0; i < frames; i++) {
                s.wide[2 * i] = s.decoded[i * channels];
                s.wide[2 * i + 1] = s.decoded[i * channels + (channels > 1 ? 1 : 0)];
            }
            std::memcpy(s.decoded, s.wide, sizeof(int16_t) * 2 * size_t(frames));
        }
        s.decodedframes = frames;
        s.decodedindex = 0;
        return true;
    }
    return false;
}

bool nextframe(MusicStreamState &s) {
    if (s.decodedindex >= s.decodedframes && !decodemore(s)) return false;
    s.current[0] = s.following[0];
    s.current[1] = s.following[1];
    s.following[0] = s.decoded[2 * s.decodedindex];
    s.following[1] = s.decoded[2 * s.decodedindex + 1];
    s.decodedindex++;
    return true;
}

}  // namespace

void MusicStream::add(int32_t *stereo, int32_t frames) {
    MusicStreamState &s = *state_;
    if (!s.open || s.failed) return;
    for (int32_t i = 0; i < frames; i++) {
        while (s.fraction >= ONE) {
            if (!nextframe(s)) { s.failed = true; return; }
            s.fraction -= ONE;
        }
        // Linear interpolation between neighbouring source frames.
        int64_t f = int64_t(s.fraction >> 16);
        for (int c = 0; c < 2; c++) {
            int32_t value = s.current[c] + int32_t((int64_t(s.following[c] - s.current[c]) * f) >> 16);
            stereo[2 * i + c] += value >> 1;
        }
        s.fraction += s.step;
    }
}
