// Sound effects from the wave bank "WAVES.QWV" and the looping music
// stream. The game draws pitches from the simulation's random generator
// whether or not sound is on; this layer only takes the values it is given.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t MAXWAVES = 256;
constexpr int32_t SOUNDCHANNELS = 16;
constexpr int32_t WAVERATE = 11025;     // samples per second of every wave
constexpr int32_t NATURALPITCH = 4096;  // 12 fraction bits

// Only the music flag and the sample rate are used; the rest are accepted.
void startsound(int32_t soundflag, int32_t musicflag, int32_t samplerate, int32_t spare1 = 0,
                int32_t spare2 = 0, int32_t spare3 = 0, int32_t spare4 = 0);
void stopsound();
void loadwavebank();
// Plays the last wave of the bank whose name begins with `name` (letters
// ignore case) at pitch x 11025 / 4096 Hz and volume 0..255. The position
// references and the follow flag are accepted and ignored.
void playsound(const char *name, int32_t pitch, int32_t volume, const int32_t *x = nullptr,
               const int32_t *y = nullptr, int32_t follow = 0);
// As playsound with volume (a x b) >> 1, held to 0..255.
void playsoundlevel(const char *name, int32_t pitch, int32_t a, int32_t b);
// Has no effect on the sound; the frame composition calls it once per frame,
// so a file capture also advances here.
void movelistener(int32_t x, int32_t y, int32_t z, int32_t angle);
void openmusic(const char *name);
void playmusic();
void haltmusic();
// Once per main-loop pass: with TESSEL_AUDIOCAPTURE naming a file, mixes up to the
// engine clock into the capture file; with a device it does nothing.
void updatesound();

// The wave bank as loaded: the count, and the name of wave i (16 bytes, a
// 16-character name has no terminator). -1 from findwave: no match.
int32_t wavecount();
const char *wavename(int32_t i);
int32_t findwave(const char *name);
bool soundstarted();

// File access for the music decoder, routed through the resource
// interface. Handle 0 is no file.
intptr_t soundfileopen(const char *name);
void soundfileclose(intptr_t handle);
int32_t soundfileread(void *buffer, int32_t size, intptr_t handle);
int32_t soundfileseek(intptr_t handle, int32_t position, int32_t mode);
int32_t soundfiletell(intptr_t handle);

// ---- The mixer, usable without a device -------------------------------------

struct WaveSample {
    const uint8_t *data = nullptr;  // 8-bit unsigned mono, 128 = silence
    int32_t length = 0;
    int32_t loopstart = 0;
    int32_t looplength = 0;         // 0 = plays once
};

struct MixerVoice {
    const WaveSample *sample = nullptr;  // none: the voice is free
    uint64_t position = 0;               // in samples, 32 fraction bits
    uint64_t step = 0;                   // per output frame, 32 fraction bits
    int32_t volume = 0;
    bool paused = false;
};

// Adds music frames (interleaved stereo, 16-bit range) into the buffer.
using MusicSource = void (*)(int32_t *stereo, int32_t frames, void *context);

struct Mixer {
    MixerVoice voices[SOUNDCHANNELS];
    int32_t outputrate = 44100;
    MusicSource music = nullptr;
    void *musiccontext = nullptr;
};

// The frequency for a pitch: pitch x 11025 / 4096, truncated.
int32_t pitchfrequency(int32_t pitch);
void mixerstart(Mixer &m, int32_t voice, const WaveSample *sample, int32_t frequency, int32_t volume);
void mixerstop(Mixer &m, int32_t voice);
bool mixerplaying(const Mixer &m, int32_t voice);
// Whole samples played (within the loop once it wraps).
int32_t mixerposition(const Mixer &m, int32_t voice);
// The slot for a new sound: the first free voice, else the one among 1..15
// that has played furthest (the first on ties), else 0.
int32_t mixerchoosevoice(const Mixer &m);
// Mixes `frames` stereo frames of signed 16-bit samples into out.
void mixframes(Mixer &m, int16_t *out, int32_t frames);

// Parses a wave bank held in memory. On success the samples point into
// `bytes`, which must outlive them. A damaged bank gives false and a reason.
struct WaveBank {
    int32_t count = 0;
    char names[MAXWAVES][16] = {};
    WaveSample samples[MAXWAVES];
};
bool parsewavebank(const uint8_t *bytes, size_t size, WaveBank &bank, const char **reason);
