// Sound synthesis shared by the wave bank and the music: oscillators with
// frequency sweeps and linear volume envelopes, deterministic noise.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class Shape { sine, square, saw, triangle, noise };

// "sine", "square", "saw", "triangle", "noise"; false for anything else.
bool parseshape(const std::string &name, Shape &out);

struct Voice {
    Shape shape = Shape::sine;
    int32_t startms = 0, endms = 0;
    int32_t freq0 = 440, freq1 = 440;  // Hz, swept exponentially
    int32_t vol0 = 100, vol1 = 0;      // percent, linear
    uint32_t seed = 1;
};

// Adds the voice into mix (rate samples per second) from its start sample.
void rendervoice(const Voice &voice, int rate, std::vector<float> &mix);
// 8-bit unsigned, 128 silence, clipped.
std::vector<uint8_t> toeightbit(const std::vector<float> &mix);
