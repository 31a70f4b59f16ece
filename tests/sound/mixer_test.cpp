// The mixer on synthetic waves: level, pitch, loops, one-shot ends and
// voice stealing.
#include <gtest/gtest.h>
#include <vector>
#include "sound.h"

namespace {

// Checks the mixer by rendering a few frames from hand-made waves and comparing exact values. Ramp
// builds a wave whose bytes count upward, mix renders interleaved stereo, and played turns the
// left channel back into sample numbers, so the pitch and loop tests read as lists of positions.
// The tests that expect sound set outputrate before mixerstart, which refuses a voice while the
// rate is zero.
std::vector<int16_t> mix(Mixer &m, int32_t frames) {
    std::vector<int16_t> out(size_t(2 * frames));
    mixframes(m, out.data(), frames);
    return out;
}

// A wave whose sample i is 128 + i, so the output tells which sample played.
struct Ramp {
    std::vector<uint8_t> bytes;
    WaveSample sample;
    explicit Ramp(int32_t length, int32_t loopstart = 0, int32_t looplength = 0) {
        for (int32_t i = 0; i < length; i++) bytes.push_back(uint8_t(128 + i));
        // sample points into bytes, so it is filled only after the last push_back, which could
        // move the buffer; the Ramp must outlive the voices playing it.
        sample = {bytes.data(), length, loopstart, looplength};
    }
};

// Which ramp sample each output frame played (full volume, left channel).
std::vector<int32_t> played(const std::vector<int16_t> &out) {
    std::vector<int32_t> which;
    // Undoes i * 255 >> 1, rounding up to win back the dropped half: sample 3 gives 382, and (764
    // + 254) / 255 is 3. Silence also reads as 0, and only samples up to 127 come back right.
    for (size_t i = 0; i < out.size(); i += 2) which.push_back((out[i] * 2 + 254) / 255);
    return which;
}

TEST(Mixer, PitchGivesTheFrequency) {
    // The frequency is pitch * 11025 / 4096 with the fraction dropped, so 2048 gives 5512 from
    // 5512.5; the last case needs a 64-bit product.
    const struct { int32_t pitch, hz; } cases[] = {
        {4096, 11025}, {8192, 22050}, {2048, 5512}, {3968, 10680}, {0, 0}, {-4096, -11025}, {1 << 30, int32_t((int64_t(1) << 30) * 11025 / 4096)},
    };
    for (auto &c : cases) EXPECT_EQ(pitchfrequency(c.pitch), c.hz) << c.pitch;
}

TEST(Mixer, LevelFollowsSampleAndVolumeOnBothChannels) {
    // The level is (value - 128) * volume >> 1, so 127 * 128 >> 1 is 8128. Volume 999 is held to
    // 255 and matches the first case.
    const struct { uint8_t value; int32_t volume; int16_t out; } cases[] = {
        {255, 255, 16192}, {255, 128, 8128}, {128, 255, 0}, {0, 255, -16320}, {0, 0, 0}, {255, 999, 16192},
    };
    for (auto &c : cases) {
        std::vector<uint8_t> bytes(64, c.value);
        WaveSample s{bytes.data(), 64, 0, 0};
        Mixer m;
        m.outputrate = 11025;
        mixerstart(m, 0, &s, 11025, c.volume);
        std::vector<int16_t> out = mix(m, 8);
        for (int16_t v : out) ASSERT_EQ(v, c.out) << int(c.value) << " at " << c.volume;
    }
}

TEST(Mixer, Pitch8192PlaysTwiceAsFast) {
    Ramp r(40);
    Mixer m;
    m.outputrate = 11025;
    mixerstart(m, 3, &r.sample, pitchfrequency(8192), 255);
    std::vector<int32_t> which = played(mix(m, 8));
    EXPECT_EQ(which, (std::vector<int32_t>{0, 2, 4, 6, 8, 10, 12, 14}));
    m = Mixer{};
    m.outputrate = 44100;  // at four times the wave's rate each sample lasts four frames
    mixerstart(m, 0, &r.sample, pitchfrequency(4096), 255);
    EXPECT_EQ(played(mix(m, 9)), (std::vector<int32_t>{0, 0, 0, 0, 1, 1, 1, 1, 2}));
}

TEST(Mixer, ALoopWrapsFromItsEndToItsStart) {
    Ramp r(10, 4, 4);  // plays 0..7, then 4..7 for ever
    Mixer m;
    m.outputrate = 11025;
    mixerstart(m, 0, &r.sample, 11025, 255);
    EXPECT_EQ(played(mix(m, 16)), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7, 4, 5, 6, 7}));
    EXPECT_TRUE(mixerplaying(m, 0));
    EXPECT_EQ(mixerposition(m, 0), 4);
    mixerstart(m, 0, &r.sample, 11025 * 3, 255);  // a step longer than one sample still wraps
    // From 6 a step of 3 reaches 9, past the loop end at 8, and wraps by the loop length to 5;
    // then 8 becomes 4.
    EXPECT_EQ(played(mix(m, 6)), (std::vector<int32_t>{0, 3, 6, 5, 4, 7}));
}

TEST(Mixer, AOneShotVoiceEndsAndFreesItsSlot) {
    Ramp r(5);
    Mixer m;
    m.outputrate = 11025;
    mixerstart(m, 2, &r.sample, 11025, 255);
    EXPECT_EQ(played(mix(m, 8)), (std::vector<int32_t>{0, 1, 2, 3, 4, 0, 0, 0}));
    EXPECT_FALSE(mixerplaying(m, 2));
    EXPECT_EQ(mixerchoosevoice(m), 0);
}

TEST(Mixer, VoicesAddAndTheSumIsClipped) {
    std::vector<uint8_t> loud(64, 255);
    WaveSample s{loud.data(), 64, 0, 0};
    Mixer m;
    m.outputrate = 11025;
    mixerstart(m, 0, &s, 11025, 255);
    mixerstart(m, 1, &s, 11025, 100);
    EXPECT_EQ(mix(m, 1)[0], 16192 + 6350);
    mixerstart(m, 2, &s, 11025, 255);
    // 16192 + 6350 + 16192 is 38734, over the int16_t limit, so the sum is held at 32767 instead
    // of wrapping negative.
    EXPECT_EQ(mix(m, 1)[0], 32767);
}

TEST(Mixer, StealingTakesTheFurthestPlayedOfSlotsOneToFifteen) {
    Ramp r(1000);
    Mixer m;
    m.outputrate = 11025;
    for (int32_t i = 0; i < SOUNDCHANNELS; i++) {
        EXPECT_EQ(mixerchoosevoice(m), i);
        mixerstart(m, i, &r.sample, 11025, 255);
    }
    EXPECT_EQ(mixerchoosevoice(m), 0);  // none has played past 0
    mix(m, 10);
    for (int32_t i = 0; i < SOUNDCHANNELS; i++)
        if (i != 7 && i != 11) mixerstart(m, i, &r.sample, 11025, 255);
    // Slots 7 and 11 move from 10 to 13 while the restarted ones reach only 3.
    mix(m, 3);
    EXPECT_EQ(mixerchoosevoice(m), 7);  // 7 and 11 have played furthest: the first wins
    mixerstart(m, 7, &r.sample, 11025, 255);
    EXPECT_EQ(mixerchoosevoice(m), 11);
    mixerstart(m, 11, &r.sample, 11025, 255);
    mixerstart(m, 0, &r.sample, 11025 * 4, 255);
    // Slot 0 steps four samples to 4, level with the slots that went from 3 to 4, so a search that
    // included it would return 0.
    mix(m, 1);
    EXPECT_EQ(mixerposition(m, 0), 4);
    EXPECT_EQ(mixerchoosevoice(m), 1);  // slot 0 is never the one stolen for its position
    mixerstop(m, 12);
    EXPECT_EQ(mixerchoosevoice(m), 12);
}

TEST(Mixer, WavesThatCannotPlayLeaveTheVoiceFree) {
    Ramp r(10);
    // The pointer is valid, so only the zero length can cause the refusal.
    WaveSample empty{r.bytes.data(), 0, 0, 0};
    Mixer m;
    mixerstart(m, 0, &r.sample, 0, 255);
    mixerstart(m, 1, &r.sample, -5, 255);
    mixerstart(m, 2, &empty, 11025, 255);
    mixerstart(m, 3, nullptr, 11025, 255);
    mixerstart(m, -1, &r.sample, 11025, 255);
    mixerstart(m, SOUNDCHANNELS, &r.sample, 11025, 255);
    for (int32_t i = 0; i < 4; i++) EXPECT_FALSE(mixerplaying(m, i));
    m.outputrate = 0;  // a mixer without a rate refuses rather than divides
    mixerstart(m, 0, &r.sample, 11025, 255);
    EXPECT_FALSE(mixerplaying(m, 0));
}

}  // namespace
