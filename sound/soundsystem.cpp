// Sound start-up, the wave bank, playing waves and the music, over our own
// mixer. The mixer runs on SDL's audio thread (or, for captures, on the
// main thread up to the engine clock); the game's side only starts and
// stops voices under the device lock.
#include <SDL.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "capture.h"
#include "console.h"
#include "music.h"
#include "platform.h"
#include "sound.h"

namespace {

constexpr const char *WAVEBANKNAME = "WAVES.QWV";
constexpr int32_t MAXBANKBYTES = 64 << 20;
constexpr int32_t MAXMUSICBYTES = 64 << 20;
// At most this much is mixed into a capture per update, so a jump of the
// clock cannot write gigabytes at once.
constexpr int64_t MAXCAPTURESECONDS = 10;

enum class Output { none, device, capture };

struct SoundState {
    bool started = false;
    uint8_t musicwanted = 0;
    Output output = Output::none;
    SDL_AudioDeviceID device = 0;
    Mixer mixer;
    std::vector<uint8_t> bankbytes;
    WaveBank bank;
    MusicStream music;
    bool musicplaying = false;
    WavCapture capture;
    int32_t captureclock = 0;
    int64_t capturedframes = 0;
};

SoundState &state() {
    static SoundState s;
    return s;
}

// Holds the audio thread off the mixer while the game changes it.
class MixerLock {
public:
    MixerLock() : device_(state().output == Output::device ? state().device : 0) {
        if (device_) SDL_LockAudioDevice(device_);
    }
    ~MixerLock() {
        if (device_) SDL_UnlockAudioDevice(device_);
    }
    MixerLock(const MixerLock &) = delete;
    MixerLock &operator=(const MixerLock &) = delete;

private:
    SDL_AudioDeviceID device_;
};

void audiocallback(void *userdata, Uint8 *stream, int length) {
    Mixer &m = *static_cast<Mixer *>(userdata);
    mixframes(m, reinterpret_cast<int16_t *>(stream), length / 4);
}

// The whole of an open file, which is closed after; false when unreadable
// or larger than `limit`.
bool readandclose(intptr_t h, int32_t limit, std::vector<uint8_t> &out) {
    int32_t size = soundfileseek(h, 0, 2);
    bool ok = size >= 0 && size <= limit && soundfileseek(h, 0, 0) == 0;
    if (ok) {
        out.assign(size_t(size), 0);
        int32_t have = 0;
        while (have < size) {
            int32_t got = soundfileread(out.data() + have, size - have, h);
            if (got <= 0) break;
            have += got;
        }
        ok = have == size;
    }
    soundfileclose(h);
    if (!ok) out.clear();
    return ok;
}

// As readandclose, and false too when the file is missing.
bool readwholefile(const char *name, int32_t limit, std::vector<uint8_t> &out) {
    intptr_t h = soundfileopen(name);
    return h && readandclose(h, limit, out);
}

bool opencapture(SoundState &s, const char *path, int32_t rate) {
    if (!s.capture.open(path, rate)) {
        OSD_Warn("Sound capture %s cannot be created: %s\n", path, std::strerror(errno));
        return false;
    }
    s.captureclock = engineclock;
    s.capturedframes = 0;
    return true;
}

// The device, or why there is none (empty when it opened).
std::string opendevice(SoundState &s, int32_t rate) {
    // Probing the sound servers and cards of a machine without them makes
    // the audio libraries print pages of their own; the log keeps them.
    QuietLibraryOutput quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return SDL_GetError();
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = audiocallback;
    want.userdata = &s.mixer;
    // No changes allowed: SDL converts, so the mixer always sees its own format.
    s.device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (s.device) return "";
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return why;
}

const char *outputname(const SoundState &s) {
    switch (s.output) {
    case Output::device: {
        const char *driver = SDL_GetCurrentAudioDriver();
        return driver ? driver : "Other";
    }
    case Output::capture: return "File capture";
    default: return "No Sound";
    }
}

void startvoice(SoundState &s, const char *name, int32_t pitch, int32_t volume) {
    if (!s.started) return;
    int32_t wave = findwave(name);
    if (wave < 0) return;
    MixerLock lock;
    int32_t voice = mixerchoosevoice(s.mixer);
    mixerstop(s.mixer, voice);
    mixerstart(s.mixer, voice, &s.bank.samples[wave], pitchfrequency(pitch), volume);
}

}  // namespace

void startsound(int32_t, int32_t musicflag, int32_t samplerate, int32_t, int32_t, int32_t, int32_t) {
    SoundState &s = state();
    if (s.started) return;
    int32_t rate = samplerate < 6000 ? 6000 : samplerate > 48000 ? 48000 : samplerate;
    s.musicwanted = uint8_t(musicflag);
    s.mixer = Mixer{};
    s.mixer.outputrate = rate;
    OSD_Write("Initializing sound...\n");
    OSD_Write("  Samplerate: %d hz\n", rate);
    const char *capturepath = std::getenv("TESSEL_AUDIOCAPTURE");
    if (capturepath && *capturepath) {
        if (opencapture(s, capturepath, rate)) s.output = Output::capture;
    } else if (environmentflag("TESSEL_HEADLESS")) {
        OSD_Write("  ... Failure: no sound device in a headless run\n");
    } else if (std::string why = opendevice(s, rate); why.empty()) {
        s.output = Output::device;
    } else {
        OSD_Write("  ... Failure: %s\n", why.c_str());
        OSD_Warn("No sound device (%s); the game plays without sound.\n", why.c_str());
    }
    if (s.output != Output::none) {
        OSD_Write("  ... Success\n");
        s.started = true;
    }
    OSD_Write("Using \"%s\" output driver\n", outputname(s));
    loadwavebank();
    // The bank and the mixer are in place before the first callback.
    if (s.output == Output::device) SDL_PauseAudioDevice(s.device, 0);
}

void stopsound() {
    SoundState &s = state();
    if (s.output == Output::device) {
        SDL_CloseAudioDevice(s.device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.device = 0;
    } else if (s.output == Output::capture) {
        updatesound();
        s.capture.close();
    }
    s.output = Output::none;
    s.started = false;
    s.mixer = Mixer{};
    s.music.close();
    s.musicplaying = false;
    s.bank = WaveBank{};
    s.bankbytes.clear();
}

void loadwavebank() {
    SoundState &s = state();
    std::vector<uint8_t> bytes;
    intptr_t h = soundfileopen(WAVEBANKNAME);
    if (!h) {
        MixerLock lock;
        for (int32_t i = 0; i < SOUNDCHANNELS; i++) mixerstop(s.mixer, i);
        s.bank = WaveBank{};
        s.bankbytes.clear();
        return;
    }
    if (!readandclose(h, MAXBANKBYTES, bytes)) {
        OSD_Write("Wave bank \"%s\" refused: unreadable or larger than %d bytes\n", WAVEBANKNAME, MAXBANKBYTES);
        return;
    }
    static WaveBank parsed;
    const char *reason = nullptr;
    if (!parsewavebank(bytes.data(), bytes.size(), parsed, &reason)) {
        if (reason) OSD_Write("Wave bank \"%s\" refused: %s\n", WAVEBANKNAME, reason);
        return;
    }
    {
        MixerLock lock;
        // The voices point into the old bank.
        for (int32_t i = 0; i < SOUNDCHANNELS; i++) mixerstop(s.mixer, i);
        s.bankbytes = std::move(bytes);
        s.bank = parsed;
    }
    OSD_Write("Loaded %d waves\n", s.bank.count);
}

int32_t wavecount() { return state().bank.count; }

const char *wavename(int32_t i) {
    const SoundState &s = state();
    return i >= 0 && i < s.bank.count ? s.bank.names[i] : nullptr;
}

int32_t findwave(const char *name) {
    if (!name) return -1;
    const WaveBank &bank = state().bank;
    // Letters alone ignore case: "{" is not "[".
    auto fold = [](uint8_t c) { return c >= 97 && c <= 122 ? uint8_t(c - 32) : c; };
    for (int32_t i = bank.count - 1; i >= 0; i--) {
        int32_t k = 0;
        while (k < 16 && name[k] && fold(uint8_t(name[k])) == fold(uint8_t(bank.names[i][k]))) k++;
        if (k == 16 || !name[k]) return i;
    }
    return -1;
}

bool soundstarted() { return state().started; }

void playsound(const char *name, int32_t pitch, int32_t volume, const int32_t *, const int32_t *, int32_t) {
    startvoice(state(), name, pitch, volume);
}

void playsoundlevel(const char *name, int32_t pitch, int32_t a, int32_t b) {
    // The product is taken wide: its one caller passes values whose halved
    // product is past the volume range, which plays at full volume.
    int64_t level = (int64_t(a) * b) >> 1;
    startvoice(state(), name, pitch, level < 0 ? 0 : level > 255 ? 255 : int32_t(level));
}

void movelistener(int32_t, int32_t, int32_t, int32_t) { updatesound(); }

void openmusic(const char *name) {
    SoundState &s = state();
    if (!s.musicwanted || s.music.isopen()) return;
    std::vector<uint8_t> bytes;
    if (!readwholefile(name, MAXMUSICBYTES, bytes)) return;
    const char *reason = nullptr;
    MixerLock lock;
    if (!s.music.open(std::move(bytes), s.mixer.outputrate, &reason))
        OSD_Write("Music \"%s\" refused: %s\n", name ? name : "", reason);
}

void playmusic() {
    SoundState &s = state();
    if (!s.musicwanted || !s.music.isopen() || s.musicplaying) return;
    MixerLock lock;
    s.mixer.music = MusicStream::source;
    s.mixer.musiccontext = &s.music;
    s.musicplaying = true;
}

void haltmusic() {
    SoundState &s = state();
    if (!s.musicwanted || !s.music.isopen() || !s.musicplaying) return;
    MixerLock lock;
    s.mixer.music = nullptr;
    s.mixer.musiccontext = nullptr;
    s.musicplaying = false;
}

void updatesound() {
    SoundState &s = state();
    if (s.output != Output::capture) return;
    int64_t elapsed = int64_t(engineclock) - s.captureclock;
    int64_t wanted = elapsed * s.mixer.outputrate / TIMERRATE - s.capturedframes;
    if (wanted <= 0) return;
    int64_t limit = MAXCAPTURESECONDS * s.mixer.outputrate;
    if (wanted > limit) {
        s.capturedframes += wanted - limit;
        wanted = limit;
    }
    int16_t block[2 * 1024];
    while (wanted > 0) {
        int32_t n = wanted < 1024 ? int32_t(wanted) : 1024;
        mixframes(s.mixer, block, n);
        s.capture.append(block, n);
        wanted -= n;
        s.capturedframes += n;
    }
}
