// The wave bank "WAVES.QWV": loaded as the game loads it, every wave found
// by its own name and played, and the sixteen voices mixed through their
// ends and loops.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzzsupport.h"
#include "sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = false;
    if (!ready) {
        fuzzing::enterscratch({});
        ready = true;
    }
    fuzzing::writescratch("WAVES.QWV", data, size);
    loadwavebank();
    for (int32_t i = 0; i < wavecount(); i++) {
        char name[17] = {};
        std::memcpy(name, wavename(i), 16);
        findwave(name);
    }
    static WaveBank bank;
    const char *reason = nullptr;
    if (!parsewavebank(data, size, bank, &reason)) return 0;
    static Mixer mixer;
    mixer = Mixer{};
    for (int32_t voice = 0; voice < SOUNDCHANNELS && voice < bank.count; voice++) {
        // Pitches from a tenth to sixteen times the natural rate.
        int32_t pitch = 400 + int32_t(uint32_t(bank.samples[voice].length * 2654435761u) % 65536);
        mixerstart(mixer, voice, &bank.samples[voice], pitchfrequency(pitch), 255 - voice * 8);
    }
    static int16_t out[2 * 4096];
    for (int pass = 0; pass < 4; pass++) {
        mixframes(mixer, out, 4096);
        for (int32_t voice = 0; voice < SOUNDCHANNELS; voice++) mixerposition(mixer, voice);
        mixerchoosevoice(mixer);
    }
    return 0;
}
