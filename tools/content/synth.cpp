/*
 * Mixes oscillator voices into a float buffer and converts the finished mix to 8-bit samples.
 * Voices add to what the buffer already holds, so several can overlap; clipping waits until the
 * conversion. The caller sizes the buffer, which is not grown here.
 */
#include "synth.h"

#include <cmath>

bool parseshape(const std::string &name, Shape &out) {
    static const struct { const char *name; Shape shape; } shapes[] = {
        {"sine", Shape::sine}, {"square", Shape::square}, {"saw", Shape::saw},
        {"triangle", Shape::triangle}, {"noise", Shape::noise}};
    for (const auto &s : shapes)
        if (name == s.name) { out = s.shape; return true; }
    return false;
}

void rendervoice(const Voice &v, int rate, std::vector<float> &mix) {
    // Widened to 64 bits before multiplying. At 22050 samples per second, 100 ms is sample 2205;
    // last is exclusive, so a voice starting where another ends does not overlap it.
    int64_t first = int64_t(v.startms) * rate / 1000, last = int64_t(v.endms) * rate / 1000;
    if (last <= first) return;
    double phase = 0;
    uint32_t noise = v.seed * 2654435761u + 1;
    float held = 0;
    // Frequencies of zero or less count as 1 Hz, which keeps the division and the power defined. A
    // sweep from 440 to 880 passes about 622 Hz halfway.
    double ratio = double(v.freq1 > 0 ? v.freq1 : 1) / double(v.freq0 > 0 ? v.freq0 : 1);
    for (int64_t i = first; i < last; i++) {
        double t = double(i - first) / double(last - first);
        double freq = (v.freq0 > 0 ? v.freq0 : 1) * std::pow(ratio, t);
        double vol = (v.vol0 + (v.vol1 - v.vol0) * t) / 100.0;
        // A short fade at both ends keeps voices from clicking.
        int64_t edge = rate / 400;
        if (i - first < edge) vol *= double(i - first) / double(edge);
        if (last - i < edge) vol *= double(last - i) / double(edge);
        double prev = phase;
        phase += freq / rate;
        phase -= std::floor(phase);
        double s = 0;
        switch (v.shape) {
        case Shape::sine: s = std::sin(phase * 6.283185307179586); break;
        case Shape::square: s = phase < 0.5 ? 0.6 : -0.6; break;
        case Shape::saw: s = (2 * phase - 1) * 0.7; break;
        case Shape::triangle: s = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase; break;
        case Shape::noise:
            // A new random level each period: the frequency colours the noise.
            if (phase < prev) {
                // The phase falling below its previous value marks a new period; until the first
                // one, held is 0 and the voice silent.
                noise = noise * 1664525u + 1013904223u;
                held = float(int32_t(noise >> 8 & 0xffff) - 32768) / 32768.0f;
            }
            s = held;
            break;
        }
        // Samples outside the buffer are dropped while phase and noise still advance, so a voice
        // with a negative start enters mid-sound.
        if (i >= 0 && i < int64_t(mix.size())) mix[size_t(i)] += float(s * vol);
    }
}

std::vector<uint8_t> toeightbit(const std::vector<float> &mix) {
    std::vector<uint8_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); i++) {
        float s = mix[i];
        // Clipping comes first because larger values would wrap in uint8_t. The results run from 1
        // to 255, with 0.0 giving 128.
        if (s > 1) s = 1;
        if (s < -1) s = -1;
        out[i] = uint8_t(128 + std::lround(s * 127.0f));
    }
    return out;
}
