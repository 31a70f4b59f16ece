/*
 * Checks the fixed-point arithmetic, table-based reciprocal and root, interpolation fills, tile
 * marking and block routines against worked results. Exact operations are compared bit for bit,
 * while the table lookups are held to an error bound that scales with the result. The reciprocal
 * and root test loads the engine tables before its first lookup. The tile test works on global
 * arrays, so it sets the entries it later reads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include "fixed.h"
#include "tables.h"
#include "tiles.h"

namespace {

// Holds the call unevaluated, so it runs inside the checking loop and a mismatch is reported under
// its label while the remaining cases still run.
struct Case {
    const char *what;
    std::function<int32_t()> run;
    int32_t expected;
};

// Products keep their low 32 bits after the shift, but quotients saturate: 2^60 / 2^29 is 2^31,
// one too large, so INT32_MAX is expected. With a zero divisor the numerator's sign picks the
// limit, and 0 / 0 gives 0.
TEST(FixedPoint, EdgeCases) {
    const Case cases[] = {
        // The shift takes the floor; the division truncates toward zero.
        {"fixmul16(-1, 1)", [] { return fixmul16(-1, 1); }, -1},
        {"fixmul16(3, 65536)", [] { return fixmul16(3, 65536); }, 3},
        {"fixmul32 is the high word", [] { return fixmul32(-1, 1); }, -1},
        {"fixmul32(2^30, 8)", [] { return fixmul32(1 << 30, 8); }, 2},
        {"fixmul16 keeps the low 32 bits", [] { return fixmul16(INT32_MIN, INT32_MIN); }, 0},
        {"fixmulvar(-3, 1, 1)", [] { return fixmulvar(-3, 1, 1); }, -2},
        {"fixdiv16(-1, 131072)", [] { return fixdiv16(-1, 131072); }, 0},
        {"fixdiv16(-3, 2)", [] { return fixdiv16(-3, 2); }, -98304},
        {"fixdiv32(1, 4)", [] { return fixdiv32(1, 4); }, 1 << 30},
        {"fixdivvar(1, 3, 1)", [] { return fixdivvar(1, 3, 1); }, 0},
        {"fixmuladd16 cancels", [] { return fixmuladd16(65536, 65536, -65536, 65536); }, 0},
        {"fixmuladd2 floors the sum", [] { return fixmuladd2(-1, 1, 0, 0); }, -1},
        // (-2^31)^2 twice is 2^63: the 64-bit sum wraps rather than overflows.
        {"fixmuladd32 at the wrap", [] { return fixmuladd32(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN); }, INT32_MIN},
        {"muldiv truncates", [] { return muldiv(7, -3, 2); }, -10},
        {"muldiv with a 64-bit product", [] { return muldiv(1 << 30, 1 << 30, 1 << 30); }, 1 << 30},
        {"muldiv quotient too large", [] { return muldiv(1 << 30, 1 << 30, 1 << 29); }, INT32_MAX},
        // Total division: zero divisors and quotients that do not fit.
        {"fixdiv16 by zero, positive", [] { return fixdiv16(1, 0); }, INT32_MAX},
        {"fixdiv16 by zero, negative", [] { return fixdiv16(-1, 0); }, INT32_MIN},
        {"fixdiv16 zero by zero", [] { return fixdiv16(0, 0); }, 0},
        {"fixdiv16 too large", [] { return fixdiv16(INT32_MAX, 1); }, INT32_MAX},
        {"fixdiv16 too small", [] { return fixdiv16(INT32_MIN, 1); }, INT32_MIN},
        {"fixdiv32 of -2^63 by -1", [] { return fixdiv32(INT32_MIN, -1); }, INT32_MAX},
        {"muldiv of 2^31 by -1", [] { return muldiv(INT32_MIN, 1, -1); }, INT32_MAX},
        {"muldiv by zero", [] { return muldiv(5, -5, 0); }, INT32_MIN},
        {"absval(-5)", [] { return absval(-5); }, 5},
        {"absval of the most negative", [] { return absval(INT32_MIN); }, INT32_MIN},
        {"signof of the most negative", [] { return signof(INT32_MIN); }, -1},
        {"signof(0)", [] { return signof(0); }, 0},
        {"signof(INT32_MAX)", [] { return signof(INT32_MAX); }, 1},
    };
    for (const Case &c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
}

TEST(FixedPoint, ReciprocalAndRoot) {
    loadenginetables();
    EXPECT_EQ(fastrecip(1), 1 << 30);
    EXPECT_EQ(fastrecip(1024), 1 << 20);
    // A negative input gives the complement of the positive result, here -2^30 - 1, which is one
    // below the plain negation.
    EXPECT_EQ(fastrecip(-1), ~(1 << 30));
    for (int32_t a : {3, 7, 100, 4095, 65537, 1000000, INT32_MAX}) {
        double exact = 1073741824.0 / a;
        // The relative part covers table precision; the extra 1 covers rounding of small results,
        // such as INT32_MAX, whose exact value is about 0.5.
        EXPECT_NEAR(fastrecip(a), exact, exact / 1024 + 1) << a;
        EXPECT_EQ(fastrecip(-a), ~fastrecip(a)) << a;
    }
    // Every size class of the shift table, both halves.
    for (uint64_t a = 0; a <= UINT32_MAX; a = a * 3 + 1) {
        // The counter is 64 bits wide so that the step past UINT32_MAX ends the loop instead of
        // wrapping.
        double exact = std::floor(std::sqrt(double(a)));
        EXPECT_NEAR(fastsqrt(uint32_t(a)), exact, exact / 512 + 1) << a;
    }
    EXPECT_EQ(fastsqrt(0), 0);
    EXPECT_NEAR(fastsqrt(UINT32_MAX), 65535, 128);
}

TEST(FixedPoint, Interpolation) {
    int32_t wide[5];
    // Starts at 2.5 in 16.16 and steps by 1.0; the fraction is dropped from each entry.
    filllerp32(wide, 5, 0x28000, 65536);
    EXPECT_EQ(std::vector<int32_t>(wide, wide + 5), (std::vector<int32_t>{2, 3, 4, 5, 6}));
    // Signed shift of a wrapping 32-bit sum.
    filllerp32(wide, 3, INT32_MAX - 65535, 65536);
    EXPECT_EQ(std::vector<int32_t>(wide, wide + 3), (std::vector<int32_t>{32767, -32768, -32767}));

    // Odd start addresses give the same entries as aligned ones.
    alignas(4) int16_t narrow[9] = {};
    // Runs from -1.0 in steps of 0.5, so -0.5 floors to -1. The untouched zeros at both ends show
    // that nothing is written outside the seven entries.
    filllerp16(narrow + 1, 7, -65536, 32768);
    EXPECT_EQ(std::vector<int16_t>(narrow, narrow + 9), (std::vector<int16_t>{0, -1, -1, 0, 0, 1, 1, 2, 0}));
}

TEST(FixedPoint, MarkTileDrawn) {
    tilelock[10] = 255;
    tilelock[11] = 100;
    tilelock[12] = 199;
    drawntiles[1] = 0;
    for (int t : {10, 11, 12}) marktiledrawn(t);
    marktiledrawn(-1);
    marktiledrawn(TILELIMIT);
    EXPECT_EQ(tilelock[10], 255);
    EXPECT_EQ(tilelock[11], 199);
    EXPECT_EQ(tilelock[12], 199);
    // Tiles 10, 11 and 12 are bits 2, 3 and 4 of byte 1: 4 + 8 + 16 = 0x1c. Tile 10 is marked even
    // though its lock stays at 255.
    EXPECT_EQ(drawntiles[1], 0x1c);
}

TEST(FixedPoint, BlockRoutines) {
    uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    copybytes(bytes, bytes + 2, 5);  // overlapping
    // A plain forward byte copy would reread what it had just written and give 1 2 1 2 1 2 1 8.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), (std::vector<uint8_t>{1, 2, 1, 2, 3, 4, 5, 8}));
    fillbytes(bytes, 3, 0x1ff);
    fillbytes(bytes, -1, 0);
    // Only the low byte of 0x1ff is stored, and the fill with a negative count must not have
    // zeroed it.
    EXPECT_EQ(bytes[2], 0xff);
    int32_t words[3] = {};
    fillwords(words, 2, -7);
    copywords(words, words + 1, 2);
    EXPECT_EQ(std::vector<int32_t>(words, words + 3), (std::vector<int32_t>{-7, -7, -7}));
    int16_t a = 1, b = 2;
    swapshort(&a, &b);
    // Encodes both values in one number: 21 when swapped, 12 when not.
    EXPECT_EQ(a * 10 + b, 21);
}

} // namespace
