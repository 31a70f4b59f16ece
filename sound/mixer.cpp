// The 16-voice mixer: 8-bit waves at any frequency into signed 16-bit
// stereo. Pure: it touches only the Mixer it is given, so the audio thread
// and the tests can run it alike.
#include "sound.h"

namespace {

constexpr int32_t CHUNK = 256;
constexpr int32_t MAXFREQUENCY = 1 << 20;

inline int16_t clip16(int32_t v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// One voice added into the accumulator; false when a one-shot wave ended.
bool mixvoice(MixerVoice &v, int32_t *acc, int32_t frames) {
    const WaveSample &s = *v.sample;
    const uint64_t end = uint64_t(s.length) << 32;
    const bool loops = s.looplength > 0;
    const uint64_t loopend = uint64_t(s.loopstart + s.looplength) << 32;
    const uint64_t looplength = uint64_t(s.looplength) << 32;
    for (int32_t i = 0; i < frames; i++) {
        if (v.position >= end) return false;  // a one-shot wave ran out
        // Half scale per voice leaves headroom for a second sound or the music.
        int32_t value = (int32_t(s.data[v.position >> 32]) - 128) * v.volume >> 1;
        acc[2 * i] += value;
        acc[2 * i + 1] += value;
        v.position += v.step;
        // Wrapped at once, so the position reported is always inside the loop.
        if (loops)
            while (v.position >= loopend) v.position -= looplength;
    }
    return v.position < end;
}

}  // namespace

int32_t pitchfrequency(int32_t pitch) { return int32_t(int64_t(pitch) * WAVERATE / NATURALPITCH); }

void mixerstart(Mixer &m, int32_t voice, const WaveSample *sample, int32_t frequency, int32_t volume) {
    if (voice < 0 || voice >= SOUNDCHANNELS) return;
    MixerVoice &v = m.voices[voice];
    v = MixerVoice{};
    // A wave that cannot advance would hold its voice for ever.
    if (!sample || !sample->data || sample->length <= 0 || frequency <= 0 || m.outputrate <= 0) return;
    if (frequency > MAXFREQUENCY) frequency = MAXFREQUENCY;
    v.sample = sample;
    v.step = (uint64_t(frequency) << 32) / uint64_t(m.outputrate);
    if (v.step == 0) v.step = 1;
    v.volume = volume < 0 ? 0 : volume > 255 ? 255 : volume;
}

void mixerstop(Mixer &m, int32_t voice) {
    if (voice >= 0 && voice < SOUNDCHANNELS) m.voices[voice] = MixerVoice{};
}

bool mixerplaying(const Mixer &m, int32_t voice) {
    return voice >= 0 && voice < SOUNDCHANNELS && m.voices[voice].sample;
}

int32_t mixerposition(const Mixer &m, int32_t voice) {
    if (!mixerplaying(m, voice)) return 0;
    return int32_t(m.voices[voice].position >> 32);
}

int32_t mixerchoosevoice(const Mixer &m) {
    for (int32_t i = 0; i < SOUNDCHANNELS; i++)
        if (!mixerplaying(m, i)) return i;
    int32_t best = 0, bestposition = 0;
    for (int32_t i = 1; i < SOUNDCHANNELS; i++) {
        int32_t p = mixerposition(m, i);
        if (p > bestposition) { bestposition = p; best = i; }
    }
    return best;
}

void mixframes(Mixer &m, int16_t *out, int32_t frames) {
    int32_t acc[2 * CHUNK];
    while (frames > 0) {
        int32_t n = frames < CHUNK ? frames : CHUNK;
        for (int32_t i = 0; i < 2 * n; i++) acc[i] = 0;
        for (MixerVoice &v : m.voices) {
            if (!v.sample || v.paused) continue;
            if (!mixvoice(v, acc, n)) v = MixerVoice{};
        }
        if (m.music) m.music(acc, n, m.musiccontext);
        for (int32_t i = 0; i < 2 * n; i++) out[i] = clip16(acc[i]);
        out += 2 * n;
        frames -= n;
    }
}
