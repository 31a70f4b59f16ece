// The wave bank: its layout, damaged banks refused whole, and finding waves
// by name.
#include "soundfixture.h"

namespace {

// Wave 0 plays once; wave 1 loops from 10 for 40 samples, ending exactly at its length of 50. As a
// bank they take 8 + 64 + 150 = 222 bytes, and the damage cases below count on these sizes.
std::vector<TestWave> twowaves() {
    return {{"DOOROPEN.WAV", std::vector<uint8_t>(100, 200), 0, 0},
            {"DOORSHUT.WAV", std::vector<uint8_t>(50, 60), 10, 40}};
}

TEST(WaveBankLayout, AGoodBankGivesNamesLengthsLoopsAndData) {
    std::vector<uint8_t> bytes = bankbytes(twowaves());
    WaveBank bank;
    // The starting text shows that a successful parse clears the reason rather than leaving it
    // alone.
    const char *reason = "unset";
    ASSERT_TRUE(parsewavebank(bytes.data(), bytes.size(), bank, &reason));
    EXPECT_EQ(reason, nullptr);
    ASSERT_EQ(bank.count, 2);
    // The name field may lack a closing zero, so the string is built from an explicit length.
    EXPECT_EQ(std::string(bank.names[1], 12), "DOORSHUT.WAV");
    EXPECT_EQ(bank.samples[0].length, 100);
    EXPECT_EQ(bank.samples[0].looplength, 0);
    EXPECT_EQ(bank.samples[1].loopstart, 10);
    EXPECT_EQ(bank.samples[1].looplength, 40);
    // The samples point into the caller's buffer, just past the header and two 32-byte entries.
    // They are not a copy, so the bytes must outlive the bank.
    EXPECT_EQ(bank.samples[0].data, bytes.data() + 8 + 64);
    EXPECT_EQ(bank.samples[1].data[0], 60);
}

TEST(WaveBankLayout, AOneShotWaveIgnoresItsLoopStart) {
    // Wave 0 plays once; its loop start sits at offset 28.
    for (uint32_t loopstart : {uint32_t(-1), 5000u, 0x80000000u}) {
        std::vector<uint8_t> bytes = bankbytes(twowaves());
        // Offset 28 is the 8-byte header, the 16-byte name and the 4-byte length. The loop length
        // after it stays 0, which is what makes the wave a one-shot.
        for (int i = 0; i < 4; i++) bytes[28 + size_t(i)] = uint8_t(loopstart >> 8 * i);
        WaveBank bank;
        const char *reason = nullptr;
        ASSERT_TRUE(parsewavebank(bytes.data(), bytes.size(), bank, &reason)) << loopstart << ": " << reason;
        EXPECT_EQ(bank.count, 2);
        EXPECT_EQ(bank.samples[0].looplength, 0);
        // The stored value is not passed on: a one-shot reports a loop start of 0 whatever the
        // file holds.
        EXPECT_EQ(bank.samples[0].loopstart, 0);
    }
}

struct DamageCase {
    const char *what;
    std::vector<uint8_t> bytes;
    const char *reason;  // nullptr: refused without a message
};

// Overwrites four bytes of the good bank, low byte first, and keeps its size. The offset must
// leave room for all four. One step too far is enough for a refusal: a length of 51 at offset 56
// needs 72 + 100 + 51 = 223 bytes of 222, and a loop length of 41 at offset 64 ends at 10 + 41 =
// 51 in a wave of 50.
std::vector<uint8_t> patched(size_t offset, uint32_t value) {
    std::vector<uint8_t> b = bankbytes(twowaves());
    for (int i = 0; i < 4; i++) b[offset + size_t(i)] = uint8_t(value >> 8 * i);
    return b;
}

// Keeps the first bytes of the good bank with its header unchanged, so the table promises more
// than is there: cut to 8 + 64 + 120, the file has 120 of its 150 sample bytes.
std::vector<uint8_t> cut(size_t size) {
    std::vector<uint8_t> b = bankbytes(twowaves());
    b.resize(size);
    return b;
}

// Offsets: count 4; wave 1's entry at 40, its length at 56, loop start 60, loop length 64.
const DamageCase damagecases[] = {
    {"another format", patched(0, 1), nullptr},
    {"negative count", patched(4, uint32_t(-1)), "wave count out of range"},
    {"count past the table", patched(4, 257), "wave count out of range"},
    {"count past the file", patched(4, 200), "wave table cut short"},
    {"negative length", patched(56, uint32_t(-50)), "negative sample length"},
    {"length past the data", patched(56, 51), "sample data past the end of the file"},
    {"huge length", patched(56, 0x7FFFFFFF), "sample data past the end of the file"},
    {"loop end past the wave", patched(64, 41), "loop points past the sample data"},
    {"loop start past the wave", patched(60, 60), "loop points past the sample data"},
    {"negative loop start", patched(60, uint32_t(-1)), "loop points past the sample data"},
    {"loop sum overflowing", patched(60, 0x7FFFFFFF), "loop points past the sample data"},
    {"empty file", {}, "too short for its header"},
    {"header cut", cut(6), "too short for its header"},
    {"data cut", cut(8 + 64 + 120), "sample data past the end of the file"},
};

// Two cases guard the arithmetic itself. A loop start of 0x7FFFFFFF plus the loop length 40 does
// not fit in 32 signed bits, so a plain sum would wrap negative and pass; a count of 200 is within
// range, but its table alone needs 6400 bytes.
class DamagedBank : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedBank, IsRefusedWhole) {
    WaveBank bank;
    bank.count = 77;  // what was there stays
    // Lets the last check tell a quiet refusal, which sets the reason to nullptr, from a parser
    // that did not touch it.
    const char *reason = "unset";
    EXPECT_FALSE(parsewavebank(GetParam().bytes.data(), GetParam().bytes.size(), bank, &reason));
    EXPECT_EQ(bank.count, 77);
    if (GetParam().reason) EXPECT_STREQ(reason, GetParam().reason);
    else EXPECT_EQ(reason, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedBank, ::testing::ValuesIn(damagecases),
                         [](const auto &param) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the spaces are replaced. The descriptions must also stay
                             // distinct.
                             std::string n = param.param.what;
                             for (char &c : n) if (c == ' ') c = '_';
                             return n;
                         });

using WaveBankFile = SoundTest;

TEST_F(WaveBankFile, LoadsThroughTheResourceInterfaceAndFindsByName) {
    std::vector<TestWave> waves = twowaves();
    waves.push_back({"SIXTEENCHARSLONG", std::vector<uint8_t>(4, 128), 0, 0});
    writefile("WAVES.QWV", bankbytes(waves));
    loadwavebank();
    EXPECT_NE(printed().find("Loaded 3 waves\n"), std::string::npos) << printed();
    ASSERT_EQ(wavecount(), 3);
    // A search matches the start of a name, and the last match wins: "door" fits waves 0 and 1 and
    // gives 1. At most 16 characters count, so "SIXTEENCHARSLONGER" still finds wave 2, while
    // "DOOROPEN.WAVX" has one character more than the stored name and finds nothing.
    const struct { const char *name; int32_t wave; } cases[] = {
        {"door", 1}, {"DOOROPEN", 0}, {"dooropen.wav", 0}, {"doorshut.wav", 1}, {"", 2},
        {"sixteencharslong", 2}, {"SIXTEENCHARSLONGER", 2}, {"DOOROPEN.WAVX", -1}, {"window", -1}, {nullptr, -1},
    };
    for (auto &c : cases) EXPECT_EQ(findwave(c.name), c.wave) << (c.name ? c.name : "(null)");
}

TEST_F(WaveBankFile, OnlyLettersIgnoreCase) {
    // Each lower-case letter is its capital 32 below; "{" (123) is not "[" (91),
    // nor "`" (96) "@" (64).
    writefile("WAVES.QWV", bankbytes({{"[", {128}, 0, 0}, {"@", {128}, 0, 0}, {"AZ", {128}, 0, 0}}));
    loadwavebank();
    ASSERT_EQ(wavecount(), 3);
    const struct { const char *name; int32_t wave; } cases[] = {
        {"[", 0}, {"{", -1}, {"@", 1}, {"`", -1}, {"az", 2}, {"aZ", 2},
    };
    for (auto &c : cases) EXPECT_EQ(findwave(c.name), c.wave) << c.name;
}

TEST_F(WaveBankFile, ADamagedBankIsRefusedWithAMessageAndLoadsNothing) {
    // Wave 1 now claims 5000 samples where 50 are left. Wave 0 is still sound, yet it must not be
    // loaded either.
    writefile("WAVES.QWV", patched(56, 5000));
    loadwavebank();
    EXPECT_EQ(wavecount(), 0);
    EXPECT_NE(printed().find("Wave bank \"WAVES.QWV\" refused: sample data past the end of the file\n"),
              std::string::npos)
        << printed();
    writefile("WAVES.QWV", patched(0, 1));
    // Opening the log again has to start it afresh, since the last check wants no trace of the
    // first refusal in it.
    OSD_OpenLog("console.txt");
    loadwavebank();
    EXPECT_EQ(wavecount(), 0);
    EXPECT_EQ(printed(), "");  // another format: quietly nothing
}

TEST_F(WaveBankFile, NoBankMeansNoWavesAndSoundsPlayNothing) {
    // The scratch directory is new and holds no WAVES.QWV.
    loadwavebank();
    EXPECT_EQ(wavecount(), 0);
    // Nothing is compared after these calls; the test is that both return when the name matches no
    // wave.
    playsound("door", 4096, 255);
    playsoundlevel("door", 4096, 63, 63);
}

}  // namespace
