/*
 * Checks the engine's lookup tables, both those it computes and those read from "tables.dat", and
 * how start-up and shutdown use them. A test writes a made-up file into the scratch directory,
 * runs the loader or the whole start-up, and compares entries with values worked out by hand. The
 * tables and processor settings are globals shared by the tests, so the fixture releases the
 * tables around each test, and tests that change the settings put them back.
 */
#include <gtest/gtest.h>

#include "engine.h"
#include "inner.h"
#include "platform.h"
#include "scratchfiles.h"
#include "tables.h"

namespace {

// The entries are simple formulas rather than real sines or fonts, so a wrong offset or byte order
// shows at once. The parts take 4096 + 1280 + 3 * 1024 = 8448 bytes.
std::vector<uint8_t> tablesfile() {
    Bytes f;
    for (int i = 0; i < 2048; i++) f.s16(i * 7 - 5000);
    for (int i = 0; i < 640; i++) f.s16(i * 3);
    for (int i = 0; i < 1024; i++) f.u8(i & 0x7f);        // bigfont
    for (int i = 0; i < 1024; i++) f.u8(255 - (i & 0x7f)); // smallfont
    // Sixteen rows of 64: row 15 returns its input, row 0 is all zero, and those between scale by
    // row / 15.
    for (int i = 0; i < 1024; i++) f.u8((i & 63) * (i >> 6) / 15);  // curves
    return f.b;
}

class Tables : public ::testing::Test {
protected:
    void SetUp() override {
        releaseenginetables();
        // Cleared by hand because several tests take a zero here as the sign that no file was
        // read.
        std::fill(std::begin(sinetable), std::end(sinetable), int16_t(0));
    }
    void TearDown() override { releaseenginetables(); }
    ScratchDir scratch;
};

TEST_F(Tables, ComputedTables) {
    loadenginetables();
    // An entry packs two numbers, one in each byte. In the values checked here the high one drops
    // by 1 as the low one rises by 2, from 10 and 0 to 0 and 20.
    EXPECT_EQ(sqrtshift[0], (10 << 8) + 0);
    for (int i = 1; i <= 3; i++) EXPECT_EQ(sqrtshift[i], (9 << 8) + 2);
    EXPECT_EQ(sqrtshift[4], (8 << 8) + 4);
    EXPECT_EQ(sqrtshift[4095], (4 << 8) + 12);
    EXPECT_EQ(sqrtshift[4096], (4 << 8) + 12);
    EXPECT_EQ(sqrtshift[4097], (3 << 8) + 14);
    EXPECT_EQ(sqrtshift[4351], (0 << 8) + 20);
    // Twice the whole root of i * 2^18 + 2^17: for entry 0 the root of 131072 is 362, giving 724.
    EXPECT_EQ(sqrttable[0], 724);
    EXPECT_EQ(sqrttable[4095], 2 * 32765);  // 32766^2 is just above 4095 * 2^18 + 2^17
    EXPECT_EQ(recipvalues[0], 1 << 30);
    // Entry i is 2^41 / (2048 + i), so the first is exactly 2^30 and the last divides by 4095.
    EXPECT_EQ(recipvalues[2047], int32_t((int64_t(1) << 41) / 4095));
    // The division table has its own fill call, which loadenginetables() is not relied on to make.
    filldivtable();
    EXPECT_EQ(divtable[1], 0xffffff);
    EXPECT_EQ(divtable[1023], 0xffffff / 1023);
    // Without "tables.dat" the file's tables stay zero.
    EXPECT_EQ(sinetable[512], 0);
}

TEST_F(Tables, ReadsTablesFileAndMirrorsArctangent) {
    writefile("tables.dat", tablesfile());
    loadenginetables();
    EXPECT_EQ(sinetable[0], -5000);
    EXPECT_EQ(sinetable[2047], 2047 * 7 - 5000);
    EXPECT_EQ(atantable[639], 639 * 3);
    // The file holds 640 arctangents; the upper half mirrors them with the sign turned, entry 1279
    // - i being minus entry i. So 640 mirrors 639, and 1278 mirrors 1.
    EXPECT_EQ(atantable[640], -639 * 3);
    EXPECT_EQ(atantable[1279], 0);
    EXPECT_EQ(atantable[1278], -3);
    EXPECT_EQ(bigfont[129], 1);
    EXPECT_EQ(smallfont[1023], 128);
    EXPECT_EQ(brighttable[15][63], 63);
    // Once loaded, a changed file is not read again.
    writefile("tables.dat", std::vector<uint8_t>(8448, 0));
    // The new file has the full length of 8448 bytes, so a second read would be accepted and turn
    // the first sine to 0.
    loadenginetables();
    EXPECT_EQ(sinetable[0], -5000);
}

TEST_F(Tables, ShortTablesFileIsNotUsed) {
    std::vector<uint8_t> file = tablesfile();
    // One missing byte is enough to reject the file, yet the engine still counts its tables as
    // loaded.
    file.resize(file.size() - 1);
    writefile("tables.dat", file);
    testing::internal::CaptureStdout();
    loadenginetables();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("tables.dat is too short"), std::string::npos);
    EXPECT_EQ(sinetable[0], 0);
    EXPECT_TRUE(enginetablesloaded());
}

TEST_F(Tables, BrightnessLevelsReachThePlatform) {
    writefile("tables.dat", tablesfile());
    loadenginetables();
    startplatform();
    uint8_t palette[768];
    for (int i = 0; i < 768; i++) palette[i] = uint8_t(i % 64);
    // Sets a level and reads back what the platform now holds: 256 entries of four bytes, with
    // blue, green and red in the first three.
    auto shown = [&](int32_t level) {
        setbrightnesslevel(level, palette);
        std::vector<uint8_t> entries(1024);
        readpalette(0, 256, entries.data());
        return entries;
    };
    std::vector<uint8_t> full = shown(15);
    EXPECT_EQ(full[5 * 4 + 0], brighttable[15][palette[5 * 3 + 2]]);  // blue first
    EXPECT_EQ(full[5 * 4 + 2], brighttable[15][palette[5 * 3 + 0]]);
    // Entry 40 has green 121 % 64 = 57, which row 3 turns into 57 * 3 / 15 = 11.
    std::vector<uint8_t> dim = shown(3);
    EXPECT_EQ(dim[40 * 4 + 1], brighttable[3][palette[40 * 3 + 1]]);
    // Levels above 15 are held at 15 (the low byte is taken first).
    EXPECT_EQ(shown(20), full);
    EXPECT_EQ(shown(256 + 3), dim);
}

TEST_F(Tables, StartupOrderWithP6Disabled) {
    writefile("tables.dat", tablesfile());
    setenv("TESSEL_NOP6", "true", 1);
    // Starts enabled, so the 0 checked below must come from start-up heeding the variable.
    p6enabled = 1;
    setdrawvariant(0);
    testing::internal::CaptureStdout();
    enginestartup();
    std::string out = testing::internal::GetCapturedStdout();
    // Removed before the checks, so that a later test does not inherit it.
    unsetenv("TESSEL_NOP6");
    EXPECT_NE(out.find("Disabling P6 optimizations.\n"), std::string::npos);
    EXPECT_EQ(p6enabled, 0);
    EXPECT_EQ(drawvariant, 0);
    EXPECT_TRUE(enginetablesloaded());
    EXPECT_EQ(sinetable[0], -5000);
    EXPECT_EQ(divtable[2], 0xffffff / 2);
    EXPECT_FALSE(basepaletteloaded());  // no "palette.dat": quietly unloaded
    engineshutdown();
    EXPECT_FALSE(enginetablesloaded());
    p6enabled = 1;
}

TEST_F(Tables, SecondStartupKeepsThePalettesTables) {
    Bytes palette;
    // Every colour is black, so a nearest-colour search could not produce the 248 checked below.
    // It has to come from the shade table, which maps 7 to 255 - 7.
    palette.fill(768, 0).s16(1);
    for (int c = 0; c < 256; c++) palette.u8(255 - c);
    writefile("palette.dat", palette.fill(65536, 0).b);
    testing::internal::CaptureStdout();
    enginestartup();
    enginestartup();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(basepaletteloaded());
    ASSERT_NE(remaptables[0], nullptr);
    uint8_t identity[256];
    for (int c = 0; c < 256; c++) identity[c] = uint8_t(c);
    makeremap(16, identity, 0, 0, 0, 1);
    ASSERT_NE(remaptables[16], nullptr);
    EXPECT_EQ(remaptables[16][7], 248);
    engineshutdown();
}

#if defined(__x86_64__)
TEST_F(Tables, StartupPicksTheSecondVariantsOnThisProcessor) {
    // Every 64-bit x86 reports family 6 or later.
    unsetenv("TESSEL_NOP6");
    // The flag must be on and the variable unset for the second variants to be chosen. Variant 0
    // is set first so that the 1 below shows a change.
    p6enabled = 1;
    setdrawvariant(0);
    testing::internal::CaptureStdout();
    enginestartup();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Disabling P6"), std::string::npos);
    EXPECT_EQ(drawvariant, 1);
    engineshutdown();
    // Puts the first variants back for the tests that follow.
    setdrawvariant(0);
}
#endif

} // namespace
