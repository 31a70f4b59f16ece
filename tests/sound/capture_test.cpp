// End to end through the file capture: a known wave at its natural rate,
// pitch, level, voice limits, and the music looping without a gap or click.
#include <cmath>
#include <filesystem>
#include "oggsynth.h"
#include "sound/music.h"
#include "platform.h"
#include "soundfixture.h"

namespace {

constexpr int32_t RATE = 44100;

struct Capture {
    int32_t rate = 0, channels = 0, bits = 0;
    std::vector<int16_t> left;
};

Capture readcapture(const std::string &path) {
    std::vector<uint8_t> b = readbytes(path);
    Capture c;
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 36, "data", 4) != 0)
        return c;
    auto u32 = [&](size_t at) { return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24); };
    c.channels = b[22];
    c.rate = int32_t(u32(24));
    c.bits = b[34];
    uint32_t bytes = u32(40);
    if (bytes > b.size() - 44) return c;
    for (size_t i = 44; i + 3 < 44 + size_t(bytes); i += 4) c.left.push_back(int16_t(b[i] | b[i + 1] << 8));
    return c;
}

// Frames from one rising crossing of zero to the tenth after it.
int32_t tenperiods(const std::vector<int16_t> &s, size_t from) {
    std::vector<size_t> rises;
    for (size_t i = from + 1; i < s.size() && rises.size() < 11; i++)
        if (s[i - 1] <= 0 && s[i] > 0) rises.push_back(i);
    return rises.size() == 11 ? int32_t(rises[10] - rises[0]) : -1;
}

class CaptureTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        setenv("TESSEL_AUDIOCAPTURE", "capture.wav", 1);
        // A square wave of 20 samples a period (551.25 Hz), 0.2 seconds.
        TestWave beep{"BEEP.WAV", {}, 0, 0};
        for (int32_t i = 0; i < 2205; i++) beep.samples.push_back(i % 20 < 10 ? 200 : 56);
        TestWave hum{"HUM.WAV", {}, 0, 0};
        for (int32_t i = 0; i < 110; i++) hum.samples.push_back(i % 22 < 11 ? 160 : 96);
        hum.loopstart = 0;
        hum.looplength = 110;
        writefile("WAVES.QWV", bankbytes({beep, hum}));
    }
    // Runs the engine clock forward and mixes up to it.
    void advance(int32_t units) {
        while (units > 0) {
            int32_t step = units < 3 ? units : 3;
            engineclock += step;
            units -= step;
            updatesound();
        }
    }
    Capture finish() {
        stopsound();
        return readcapture("capture.wav");
    }
};

// Where the sound is: first and one past the last non-silent frame.
std::pair<size_t, size_t> extent(const std::vector<int16_t> &s) {
    size_t first = 0, last = 0;
    while (first < s.size() && s[first] == 0) first++;
    for (size_t i = first; i < s.size(); i++)
        if (s[i] != 0) last = i + 1;
    return {first, last};
}

TEST_F(CaptureTest, AWaveAppearsAtItsNaturalRate) {
    startsound(1, 0, RATE);
    ASSERT_TRUE(soundstarted());
    EXPECT_NE(printed().find("Loaded 2 waves\n"), std::string::npos) << printed();
    advance(14);  // a tenth of a second of silence first
    playsound("beep", NATURALPITCH, 255);
    advance(140);
    Capture c = finish();
    ASSERT_EQ(c.rate, RATE);
    ASSERT_EQ(c.channels, 2);
    ASSERT_EQ(c.bits, 16);
    EXPECT_NEAR(double(c.left.size()), 154.0 / 140 * RATE, 2);
    auto [first, last] = extent(c.left);
    EXPECT_NEAR(double(first), 0.1 * RATE, 2);
    // 2205 samples at 11025 Hz last 0.2 s: 8820 frames; a period of 20 samples is 80 frames.
    EXPECT_NEAR(double(last - first), 8820, 4);
    EXPECT_NEAR(tenperiods(c.left, first), 800, 2);
    EXPECT_EQ(c.left[first + 5], (200 - 128) * 255 >> 1);
}

TEST_F(CaptureTest, PitchAndLevelShapeWhatIsHeard) {
    startsound(1, 0, RATE);
    playsound("BEEP", 2 * NATURALPITCH, 128);
    advance(140);
    Capture c = finish();
    auto [first, last] = extent(c.left);
    EXPECT_NEAR(double(last - first), 4410, 4);
    EXPECT_NEAR(tenperiods(c.left, first), 400, 2);
    EXPECT_EQ(c.left[first + 5], (200 - 128) * 128 >> 1);
}

TEST_F(CaptureTest, TheLevelCallHoldsItsVolumeToTheRange) {
    startsound(1, 0, RATE);
    playsoundlevel("beep", NATURALPITCH, 63, 63);
    advance(3);
    Capture c = finish();
    EXPECT_EQ(c.left[5], (200 - 128) * 255 >> 1);
}

TEST_F(CaptureTest, ALoopingWaveKeepsPlayingUntilStolen) {
    startsound(1, 0, RATE);
    playsound("hum", NATURALPITCH, 255);
    advance(280);
    Capture c = finish();
    auto [first, last] = extent(c.left);
    EXPECT_EQ(first, 0u);
    EXPECT_GE(last, c.left.size() - 2);
    EXPECT_NEAR(tenperiods(c.left, RATE), 880, 2);  // still the same pitch a second in
}

TEST_F(CaptureTest, SeventeenSoundsStillMakeSixteenVoices) {
    startsound(1, 0, RATE);
    for (int i = 0; i < 17; i++) {
        playsound("beep", NATURALPITCH, 16);
        advance(3);
    }
    Capture c = finish();
    int32_t peak = 0;
    for (int16_t v : c.left) peak = std::max<int32_t>(peak, v);
    EXPECT_LE(peak, 16 * ((200 - 128) * 16 >> 1));
}

TEST_F(CaptureTest, WithoutAnyOutputTheGameRunsSilent) {
    unsetenv("TESSEL_AUDIOCAPTURE");
    setenv("TESSEL_HEADLESS", "1", 1);
    startsound(1, 1, RATE);
    unsetenv("TESSEL_HEADLESS");
    EXPECT_FALSE(soundstarted());
    EXPECT_EQ(wavecount(), 2);  // the bank is still read
    playsound("beep", NATURALPITCH, 255);
    openmusic("neatsong.ogg");
    playmusic();
    advance(30);
    haltmusic();
    EXPECT_NE(printed().find("Using \"No Sound\" output driver\n"), std::string::npos) << printed();
}

TEST_F(CaptureTest, ASampleRateOutsideTheRangeIsHeldToIt) {
    startsound(1, 0, 100);
    advance(140);
    EXPECT_EQ(finish().rate, 6000);
    startsound(1, 0, 1 << 30);
    advance(3);
    EXPECT_EQ(finish().rate, 48000);
}

// The music file: the built game data when it is there, else a synthetic
// stream of exactly 441 periods of a 441 Hz tone in one second.
std::vector<uint8_t> musicbytes(bool &synthetic) {
    std::string built = std::string(TESSEL_BUILD_DIR) + "/data/neatsong.ogg";
    synthetic = !std::filesystem::exists(built);
    if (!synthetic) return readbytes(built);
    std::vector<uint8_t> out;
    oggsynth::encode(44100, 44100, [](int32_t i) { return 0.5 * std::sin(2 * M_PI * 441 * i / 44100.0); }, out);
    return out;
}

TEST_F(CaptureTest, TheMusicLoopsWithoutAGapOrAClickAtTheSeam) {
    bool synthetic = false;
    std::vector<uint8_t> song = musicbytes(synthetic);
    if (song.empty()) GTEST_SKIP() << "no music stream and no encoder to make one";
    writefile("neatsong.ogg", song);
    startsound(1, 1, RATE);
    openmusic("neatsong.ogg");
    playmusic();
    // The stream's length from the decoder itself, for where the seam falls.
    MusicStream probe;
    const char *reason = nullptr;
    ASSERT_TRUE(probe.open(song, RATE, &reason)) << reason;
    int64_t seam = probe.sourceframes() * RATE / probe.sourcerate();
    ASSERT_GT(seam, 100);
    int32_t units = int32_t((seam * 2 + RATE / 2) * 140 / RATE);
    if (units > 140 * 120) GTEST_SKIP() << "the song is too long to capture twice";
    advance(units);
    haltmusic();
    Capture c = finish();
    ASSERT_GT(int64_t(c.left.size()), seam + 2000);
    auto stepat = [&](int64_t from, int64_t to) {
        int32_t most = 0;
        for (int64_t i = from + 1; i < to; i++) most = std::max(most, std::abs(c.left[i] - c.left[i - 1]));
        return most;
    };
    int32_t body = stepat(100, seam - 100);
    int32_t atseam = stepat(seam - 100, seam + 100);
    EXPECT_GT(body, 0);
    EXPECT_LE(atseam, body) << "a click at the seam";
    // No gap: the second pass repeats the first, frame for frame up to the
    // decoder's rounding.
    int32_t apart = 0;
    for (int64_t i = 1000; i < 2000; i++) apart = std::max(apart, std::abs(c.left[seam + i] - c.left[i]));
    EXPECT_LE(apart, synthetic ? 64 : body);
    if (synthetic) {
        int32_t silent = 0, longest = 0;
        for (int64_t i = seam - 500; i < seam + 500; i++) {
            silent = std::abs(c.left[i]) < 200 ? silent + 1 : 0;
            longest = std::max(longest, silent);
        }
        EXPECT_LT(longest, 10) << "a gap at the seam";
    }
}

}  // namespace

namespace {

TEST_F(CaptureTest, ADamagedMusicFileIsRefusedOrPlaysWhatItHas) {
    bool synthetic = false;
    std::vector<uint8_t> song = musicbytes(synthetic);
    if (song.empty()) GTEST_SKIP() << "no music stream and no encoder to make one";
    std::vector<uint8_t> garbage(5000);
    for (size_t i = 0; i < garbage.size(); i++) garbage[i] = uint8_t(i * 131 + 7);
    std::vector<uint8_t> flipped = song;
    for (size_t i = 200; i < flipped.size(); i += 97) flipped[i] ^= 0x5A;
    const std::vector<uint8_t> cases[] = {
        {}, garbage, std::vector<uint8_t>(song.begin(), song.begin() + long(song.size() / 2)), flipped,
        std::vector<uint8_t>(song.begin(), song.begin() + 60),
    };
    for (const auto &bytes : cases) {
        writefile("neatsong.ogg", bytes);
        startsound(1, 1, RATE);
        openmusic("neatsong.ogg");
        playmusic();
        advance(140);
        haltmusic();
        Capture c = finish();
        EXPECT_NEAR(double(c.left.size()), RATE, 2);
    }
    EXPECT_NE(printed().find("Music \"neatsong.ogg\" refused: not an Ogg Vorbis stream\n"), std::string::npos)
        << printed();
}

}  // namespace

namespace {

TEST_F(CaptureTest, ReloadingTheBankSilencesVoicesThatPointedIntoTheOldOne) {
    startsound(1, 0, RATE);
    playsound("hum", NATURALPITCH, 255);
    advance(30);
    writefile("WAVES.QWV", bankbytes({{"OTHER", std::vector<uint8_t>(10, 128), 0, 0}}));
    loadwavebank();  // the sanitizer sees any read of the old bank's bytes
    advance(30);
    playsound("hum", NATURALPITCH, 255);
    std::remove("WAVES.QWV");
    playsound("other", NATURALPITCH, 255);
    loadwavebank();
    EXPECT_EQ(wavecount(), 0);
    advance(30);
    Capture c = finish();
    EXPECT_EQ(c.left.back(), 0);
}

}  // namespace

namespace {

// The game's own bank, when the build has made it: every wave the game asks
// for is there and a one-shot one plays for its length at the natural rate.
TEST_F(CaptureTest, TheBuiltWaveBankPlaysTheGamesSounds) {
    std::string built = std::string(TESSEL_BUILD_DIR) + "/data/WAVES.QWV";
    std::vector<uint8_t> bytes = readbytes(built);
    if (bytes.empty()) GTEST_SKIP() << "the build has not made " << built;
    writefile("WAVES.QWV", bytes);
    WaveBank bank;
    const char *reason = nullptr;
    ASSERT_TRUE(parsewavebank(bytes.data(), bytes.size(), bank, &reason)) << reason;
    startsound(1, 0, RATE);
    for (const char *name : {"death.wav", "doh.wav", "ouch.wav", "slime.wav", "switch.wav", "water.wav",
                             "zipguns.wav", "getstuff.wav"})
        EXPECT_GE(findwave(name), 0) << name;
    int32_t wave = findwave("getstuff.wav");
    ASSERT_GE(wave, 0);
    const WaveSample &s = bank.samples[wave];
    ASSERT_EQ(s.looplength, 0);
    playsound("getstuff.wav", NATURALPITCH, 255);
    advance(int32_t(int64_t(s.length) * 140 / WAVERATE) + 30);
    Capture c = finish();
    auto [first, last] = extent(c.left);
    EXPECT_LE(double(last - first), double(s.length) * 4 + 4);
    EXPECT_GE(double(last - first), double(s.length) * 4 * 0.9);  // quiet tails may round to silence
}

}  // namespace
