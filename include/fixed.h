// Fixed-point and block memory routines. Everything here is 32-bit integer
// arithmetic with 64-bit intermediates; the results are bit-exact on every
// machine because the renderer's edges and the simulation depend on them.
//
// Conventions: signed right shifts are arithmetic (floor), the result is the
// low 32 bits of the 64-bit value, divisions truncate toward zero.
//
// Divisions are total. A zero divisor or a quotient that does not fit in
// 32 bits never traps: the result saturates to INT32_MAX or INT32_MIN in the
// direction of the exact quotient (0 / 0 gives 0). Callers should still keep
// their operands in range; the saturated value only keeps a bad frame sane.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

#include "tables.h"

namespace fixeddetail {

constexpr int32_t lowword(int64_t v) { return static_cast<int32_t>(static_cast<uint64_t>(v)); }

constexpr int32_t mulshift(int32_t a, int32_t b, int n) {
    return lowword((int64_t(a) * int64_t(b)) >> n);
}

// The 64-bit sum of two products can exceed int64 only at (-2^31)^2 * 2;
// summing as unsigned makes that wrap instead of overflowing.
constexpr int32_t muladdshift(int32_t a, int32_t b, int32_t p, int32_t q, int n) {
    uint64_t sum = uint64_t(int64_t(a) * int64_t(b)) + uint64_t(int64_t(p) * int64_t(q));
    return lowword(static_cast<int64_t>(sum) >> n);
}

// Total 64-by-32 division: truncates toward zero, saturates when the
// quotient does not fit or the divisor is zero.
constexpr int32_t divide64(int64_t dividend, int32_t divisor) {
    if (divisor == 0)
        return dividend > 0 ? INT32_MAX : dividend < 0 ? INT32_MIN : 0;
    if (divisor == -1 && dividend == INT64_MIN) return INT32_MAX;
    int64_t q = dividend / divisor;
    if (q > INT32_MAX) return INT32_MAX;
    if (q < INT32_MIN) return INT32_MIN;
    return int32_t(q);
}

constexpr int32_t divshift(int32_t a, int32_t b, int n) {
    // a * 2^n fits in int64 for every n up to 32.
    return divide64(int64_t(a) * (int64_t(1) << n), b);
}

} // namespace fixeddetail

#define TESSEL_FIXMUL(N) \
    constexpr int32_t fixmul##N(int32_t a, int32_t b) { return fixeddetail::mulshift(a, b, N); }
#define TESSEL_FIXMULADD(N) \
    constexpr int32_t fixmuladd##N(int32_t a, int32_t b, int32_t p, int32_t q) { \
        return fixeddetail::muladdshift(a, b, p, q, N); }
#define TESSEL_FIXDIV(N) \
    constexpr int32_t fixdiv##N(int32_t a, int32_t b) { return fixeddetail::divshift(a, b, N); }

TESSEL_FIXMUL(1) TESSEL_FIXMUL(2) TESSEL_FIXMUL(3) TESSEL_FIXMUL(4) TESSEL_FIXMUL(5)
TESSEL_FIXMUL(6) TESSEL_FIXMUL(7) TESSEL_FIXMUL(8) TESSEL_FIXMUL(9) TESSEL_FIXMUL(10)
TESSEL_FIXMUL(11) TESSEL_FIXMUL(12) TESSEL_FIXMUL(13) TESSEL_FIXMUL(14) TESSEL_FIXMUL(15)
TESSEL_FIXMUL(16) TESSEL_FIXMUL(17) TESSEL_FIXMUL(18) TESSEL_FIXMUL(19) TESSEL_FIXMUL(20)
TESSEL_FIXMUL(21) TESSEL_FIXMUL(22) TESSEL_FIXMUL(23) TESSEL_FIXMUL(24) TESSEL_FIXMUL(25)
TESSEL_FIXMUL(26) TESSEL_FIXMUL(27) TESSEL_FIXMUL(28) TESSEL_FIXMUL(29) TESSEL_FIXMUL(30)
TESSEL_FIXMUL(31) TESSEL_FIXMUL(32)

TESSEL_FIXMULADD(2) TESSEL_FIXMULADD(3) TESSEL_FIXMULADD(6) TESSEL_FIXMULADD(8)
TESSEL_FIXMULADD(9) TESSEL_FIXMULADD(10) TESSEL_FIXMULADD(12) TESSEL_FIXMULADD(14)
TESSEL_FIXMULADD(15) TESSEL_FIXMULADD(16) TESSEL_FIXMULADD(17) TESSEL_FIXMULADD(18)
TESSEL_FIXMULADD(24) TESSEL_FIXMULADD(25) TESSEL_FIXMULADD(28) TESSEL_FIXMULADD(32)

TESSEL_FIXDIV(7) TESSEL_FIXDIV(9) TESSEL_FIXDIV(12) TESSEL_FIXDIV(14) TESSEL_FIXDIV(15)
TESSEL_FIXDIV(16) TESSEL_FIXDIV(17) TESSEL_FIXDIV(18) TESSEL_FIXDIV(19) TESSEL_FIXDIV(20)
TESSEL_FIXDIV(21) TESSEL_FIXDIV(24) TESSEL_FIXDIV(26) TESSEL_FIXDIV(28) TESSEL_FIXDIV(30)
TESSEL_FIXDIV(32)

#undef TESSEL_FIXMUL
#undef TESSEL_FIXMULADD
#undef TESSEL_FIXDIV

// Shift counts outside the documented ranges are masked, never undefined.
constexpr int32_t fixmulvar(int32_t a, int32_t b, int32_t n) { return fixeddetail::mulshift(a, b, n & 63); }
constexpr int32_t fixdivvar(int32_t a, int32_t b, int32_t n) { return fixeddetail::divshift(a, b, n & 31); }

constexpr int32_t muldiv(int32_t a, int32_t b, int32_t d) {
    return fixeddetail::divide64(int64_t(a) * int64_t(b), d);
}

// -2^31 stays -2^31 (as the hardware negation leaves it).
constexpr int32_t absval(int32_t a) {
    uint32_t u = uint32_t(a);
    return int32_t(a < 0 ? 0u - u : u);
}

constexpr int32_t signof(int32_t a) { return (a > 0) - (a < 0); }

// Integer square root of a from the tables of the engine set-up.
inline int32_t fastsqrt(uint32_t a) {
    uint16_t s = a < (1u << 24) ? sqrtshift[a >> 12] : sqrtshift[4096 + (a >> 24)];
    uint32_t b = a >> ((s & 0xff) & 31);
    return int32_t(sqrttable[b & 4095] >> (s >> 8));
}

// About 2^30 / a to 11 bits, from the float's mantissa and exponent.
inline int32_t fastrecip(int32_t a) {
    uint32_t f = std::bit_cast<uint32_t>(static_cast<float>(a));
    uint32_t m = (f >> 12) & 2047;
    uint32_t e = ((f - 0x3f800000u) >> 23) & 31;
    int32_t r = recipvalues[m] >> e;
    return a < 0 ? ~r : r;
}

// entry k = (a + k * step) >> 16, the sum wrapping at 32 bits. Eight
// entries at a time: each is the high half of its 32-bit sum, so the odd
// 16-bit lanes of eight sums are the eight entries.
inline void filllerp16(int16_t *dest, int32_t n, int32_t a, int32_t step) {
    typedef uint32_t Sums __attribute__((vector_size(16)));
    typedef int16_t Halves __attribute__((vector_size(16)));
    uint32_t v = uint32_t(a);
    const uint32_t s = uint32_t(step);
    int32_t k = 0;
    if (n >= 8) {
        Sums lo = {v, v + s, v + 2 * s, v + 3 * s};
        Sums hi = lo + 4 * s;
        for (; n - k >= 8; k += 8, lo += 8 * s, hi += 8 * s) {
            const Halves e = __builtin_shufflevector(Halves(lo), Halves(hi), 1, 3, 5, 7, 9, 11, 13, 15);
            std::memcpy(dest + k, &e, sizeof e);
        }
        v = lo[0];
    }
    for (; k < n; k++, v += s) dest[k] = int16_t(int32_t(v) >> 16);
}
inline void filllerp32(int32_t *dest, int32_t n, int32_t a, int32_t step) {
    uint32_t v = uint32_t(a);
    for (int32_t k = 0; k < n; k++, v += uint32_t(step)) dest[k] = int32_t(v) >> 16;
}

// Block routines; counts of 0 or less do nothing, overlapping blocks are safe.
inline void fillwords(int32_t *dest, int32_t n, int32_t value) {
    for (int32_t k = 0; k < n; k++) dest[k] = value;
}
inline void copywords(const void *src, void *dest, int32_t n) {
    if (n > 0) std::memmove(dest, src, size_t(n) * 4);
}
inline void copybytes(const void *src, void *dest, int32_t n) {
    if (n > 0) std::memmove(dest, src, size_t(n));
}
inline void fillbytes(void *dest, int32_t n, int32_t value) {
    if (n > 0) std::memset(dest, value & 0xff, size_t(n));
}

template <typename T> inline void swapvalues(T *a, T *b) { T t = *a; *a = *b; *b = t; }
inline void swapint(int32_t *a, int32_t *b) { swapvalues(a, b); }
inline void swapint(uint32_t *a, uint32_t *b) { swapvalues(a, b); }
inline void swapshort(int16_t *a, int16_t *b) { swapvalues(a, b); }
inline void swapshort(uint16_t *a, uint16_t *b) { swapvalues(a, b); }
inline void swapbyte(int8_t *a, int8_t *b) { swapvalues(a, b); }
inline void swapbyte(uint8_t *a, uint8_t *b) { swapvalues(a, b); }
