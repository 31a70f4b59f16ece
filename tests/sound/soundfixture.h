// Sound tests run in a scratch directory holding the files they write, with
// the sound layer stopped before and after.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include "../support/testfiles.h"
#include "console.h"
#include "sound.h"

struct TestWave {
    std::string name;
    std::vector<uint8_t> samples;
    int32_t loopstart = 0, looplength = 0;
};

// Writes the least significant byte first. The multiplication binds before the shift, so byte i is
// v >> (8 * i): 0xDEADBEEF goes out as EF BE AD DE.
inline void put32(std::vector<uint8_t> &out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> 8 * i));
}

// The bank's bytes as the file lays them out.
inline std::vector<uint8_t> bankbytes(const std::vector<TestWave> &waves, uint32_t format = 0) {
    // Eight bytes of header come first, then a 32-byte entry per wave (16 of name, four numbers),
    // then the samples in the same order. The entry for wave i starts at 8 + 32 * i. No sample
    // offset is stored, so a reader has to add up the lengths before it.
    std::vector<uint8_t> out;
    put32(out, format);
    put32(out, uint32_t(waves.size()));
    for (const TestWave &w : waves) {
        char name[16] = {};
        // A name of 16 characters or more fills the field and leaves no zero at its end; a shorter
        // one is padded with zeros.
        std::memcpy(name, w.name.data(), w.name.size() < 16 ? w.name.size() : 16);
        out.insert(out.end(), name, name + 16);
        put32(out, uint32_t(w.samples.size()));
        put32(out, uint32_t(w.loopstart));
        put32(out, uint32_t(w.looplength));
        put32(out, 0xDEADBEEF);
    }
    for (const TestWave &w : waves) out.insert(out.end(), w.samples.begin(), w.samples.end());
    return out;
}

inline void writefile(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

using testfiles::readbytes;

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        OSD_Reset();
        // Saved before chdir so that TearDown can return here.
        ASSERT_NE(getcwd(olddir, sizeof olddir), nullptr);
        std::string pattern = ::testing::TempDir() + "soundtestXXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        // mkdtemp replaces the X's in place, so it needs a writable buffer ending in zero.
        buffer.push_back(0);
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        dir = buffer.data();
        ASSERT_EQ(chdir(dir.c_str()), 0);
        // The name is relative, so the log must be opened after chdir to land in the scratch
        // directory, where printed() reads it.
        OSD_OpenLog("console.txt");
        stopsound();
    }
    void TearDown() override {
        stopsound();
        OSD_OpenLog(nullptr);
        unsetenv("TESSEL_AUDIOCAPTURE");
        EXPECT_EQ(chdir(olddir), 0);
    }
    // What the console printed since the log was opened.
    static std::string printed() {
        std::vector<uint8_t> b = readbytes("console.txt");
        return std::string(b.begin(), b.end());
    }
    char olddir[4096];
    std::string dir;
};
