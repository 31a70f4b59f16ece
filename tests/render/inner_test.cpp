// The column and span loops against the per-pixel rules they implement.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "inner.h"
#include "scene.h"
#include "tables.h"

namespace {

// Draws small columns, spans and runs into buffers filled with a background value and compares
// every byte with a plain per-pixel formula or with a simpler loop, so wrong pixels and stray
// writes both fail. The loops take much of their input from shared globals: the row pitch, shift,
// texture height, blend table, draw parameters and the four-column arrays. Set-up calls therefore
// come before each draw, with the height named after the shift, and tests put back the shared
// settings that later ones could trip over. Positions are 32-bit fractions of the texture whose
// top bits pick the texel, so they wrap by plain overflow.
constexpr uint8_t BACK = 0xEE;

// A shade table that maps each value to itself, so a drawn pixel equals its texel and can be
// compared with the texture directly.
std::vector<uint8_t> identityrow() {
    std::vector<uint8_t> r(256);
    for (int i = 0; i < 256; i++) r[size_t(i)] = uint8_t(i);
    return r;
}

// Neighbouring texels differ by 13 modulo 251, so a read that is off by one shows. Values stay
// within 0 to 250, so 255, the hole value of the masked loops, appears only where a test writes
// it.
std::vector<uint8_t> patterntexture(int n) {
    std::vector<uint8_t> t(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; i++) t[size_t(i)] = uint8_t(i * 13 % 251);
    return t;
}

// Textures are stored column after column, each 1 << yb texels long. The top xb bits of u pick the
// column and the top yb bits of v the row: with 6 and 6 bits, u = 1 << 26 and v = 2 << 26 give 64
// + 2 = 66. Both bit counts must be 1 to 31, because a 32-bit shift by 32 is undefined.
uint32_t texel(uint32_t u, uint32_t v, int xb, int yb) { return ((u >> (32 - xb)) << yb) + (v >> (32 - yb)); }

// The offset is the rightmost pixel of the span, where u and v apply, so it must be at least count
// - 1 for the span to fit in the line.
struct SpanCase {
    int32_t count, offset, xbits, ybits;
    uint32_t u, v, ustep, vstep;
};

TEST(Spans, DrawExactlyTheirPixelsRightToLeft) {
    const SpanCase cases[] = {
        {1, 10, 6, 6, 0, 0, 1u << 26, 0},           {9, 10, 6, 6, 123456, 999, 1u << 26, 1u << 20},
        {9, 11, 6, 6, 5, 7, 3u << 24, 5u << 24},    {17, 20, 8, 4, 0xfff0000u, 0x1234567u, 0x9876543u, 0x3456789u},
        {64, 70, 6, 6, 0, 0, 1u << 26, 0},          {200, 201, 10, 3, 0x80000000u, 0, 0x00123456u, 0xfedcba98u},
        // Every size with its own loop, runs of eight and what is left over,
        // steps that wrap around the texture in both directions.
        {7, 10, 6, 6, 0x12345678u, 0x9abcdef0u, 0x01234567u, 0xfedcba98u},
        {8, 10, 5, 5, 0xffffffffu, 1, 0x07ffffffu, 0xf8000001u},
        {15, 20, 7, 7, 0x0badf00du, 0xdeadbeefu, 0x02468aceu, 0x13579bdfu},
        {23, 30, 8, 8, 0xf0000000u, 0x0fffffffu, 0xff000001u, 0x00ffffffu},
        {100, 120, 12, 12, 0x55555555u, 0xaaaaaaaau, 0x00100001u, 0xffefffffu},
    };
    const std::vector<uint8_t> shade = identityrow();
    for (const SpanCase &c : cases) {
        // The texture has exactly as many texels as the bit counts can address, so a correctly
        // masked index cannot leave it.
        const std::vector<uint8_t> tex = patterntexture(1 << (c.xbits + c.ybits));
        std::vector<uint8_t> want(512, BACK);
        // Going left subtracts the steps, in unsigned arithmetic so that going below zero wraps to
        // the far side of the texture. In the second case pixel 10 shows column 0 and pixel 9
        // shows column 63, since 123456 - (1 << 26) wraps.
        for (int32_t i = 0; i < c.count; i++)
            want[size_t(c.offset - i)] = tex[texel(c.u - uint32_t(i) * c.ustep, c.v - uint32_t(i) * c.vstep, c.xbits, c.ybits)];
        // All four combinations of draw variant and step preloading must give the same bytes.
        for (int variant : {0, 1})
            for (int preload : {0, 1}) {
                std::vector<uint8_t> line(512, BACK);
                setdrawvariant(variant);
                spantexture(c.xbits, c.ybits, tex.data());
                spanshadetable(shade.data());
                drawparama = int32_t(c.ustep);
                drawparamb = int32_t(c.vstep);
                if (preload) spansteps(int32_t(c.ustep), int32_t(c.vstep));
                // The loop takes the pixel count less one, v ahead of u, and the address of the
                // rightmost pixel.
                drawspan(c.count - 1, preload ? SPANPRELOADED : 0, 0, c.v, c.u, line.data() + c.offset);
                EXPECT_EQ(line, want) << c.count << " variant " << variant << " preload " << preload;
            }
    }
    setdrawvariant(0);
}

TEST(Spans, AWholeColumnStepShowsConsecutiveColumnsAndRepeats) {
    std::vector<uint8_t> tex(64 * 64);
    // Every texel holds its column number, so the drawn line reads as a list of columns.
    for (int x = 0; x < 64; x++) std::memset(&tex[size_t(x) * 64], x, 64);
    const std::vector<uint8_t> shade = identityrow();
    std::vector<uint8_t> line(200, BACK);
    spantexture(6, 6, tex.data());
    spanshadetable(shade.data());
    drawparama = 1 << 26;
    drawparamb = 0;
    // The start 127u << 26 loses its top bit and becomes column 63. Pixel 127 therefore shows
    // column 63, pixel 64 column 0 and pixel 63 column 63 again, which puts i % 64 at pixel i.
    drawspan(127, 0, 0, 0, 127u << 26, line.data() + 127);
    for (int i = 0; i < 128; i++) EXPECT_EQ(line[size_t(i)], i % 64);
    EXPECT_EQ(line[128], BACK);
}

TEST(Spans, MaskedAndTranslucentSpansSkipHoles) {
    std::vector<uint8_t> tex(16 * 16);
    // Columns 0, 3, 6, 9, 12 and 15 are all holes; the other texels stay below 200 and cannot be
    // mistaken for one.
    for (size_t i = 0; i < tex.size(); i++) tex[i] = (i / 16) % 3 == 0 ? 255 : uint8_t(i % 200);
    std::vector<uint8_t> shade = identityrow();
    std::vector<uint8_t> blend(65536);
    // Exclusive or is symmetric, so both table orders give the same result here.
    // BlendOrdersReadTransposedEntries uses an asymmetric table to tell them apart.
    for (int d = 0; d < 256; d++)
        for (int s = 0; s < 256; s++) blend[size_t(d) * 256 + size_t(s)] = uint8_t(d ^ s);
    setblendtable(blend.data());
    for (int32_t count : {1, 2, 7, 16, 33})
        for (int kind : {0, 1, 2}) {
            std::vector<uint8_t> line(64, 3), want(64, 3);
            const uint32_t ustep = 1u << 28, vstep = 3u << 26;
            // These spans run left to right from pixel 5, unlike the solid ones. Each pixel moves
            // one column and three quarters of a row: at i = 4 that is column 4, row 3, so pixel 9
            // takes texel 4 * 16 + 3 = 67.
            for (int32_t i = 0; i < count; i++) {
                uint8_t t = tex[texel(uint32_t(i) * ustep, uint32_t(i) * vstep, 4, 4)];
                if (t == 255) continue;
                want[size_t(5 + i)] = kind == 0 ? t : kind == 1 ? uint8_t(3 ^ t) : uint8_t(t ^ 3);
            }
            drawparama = int32_t(ustep);
            drawparamb = int32_t(vstep);
            drawshaderow = shade.data();
            if (kind == 0) {
                maskedspansetup(4, 4);
                // The count less one sits in the upper 16 bits. The 0x1234 below it must make no
                // difference to the pixels drawn.
                drawmaskedspan(tex.data(), 0, (count - 1) << 16 | 0x1234, 0, 0, line.data() + 5);
            } else {
                kind == 1 ? blenddestrow() : blendsourcerow();
                blendspansetup(4, 4);
                drawblendspan(tex.data(), 0, (count - 1) << 16, 0, 0, line.data() + 5);
            }
            EXPECT_EQ(line, want) << count << " kind " << kind;
        }
    blenddestrow();
    // The table is a local vector, so the shared pointer has to be dropped before the vector is
    // freed.
    setblendtable(nullptr);
}

TEST(Slopes, ReciprocalAndColumnLength) {
    scene::reset();
    // The result is 2^33 divided by the argument: 2^33 / 8 = 2^30 and 2^33 / 1024 = 2^23. A
    // negative argument gives the bitwise complement of the positive result, which is one below
    // its plain negation.
    EXPECT_EQ(sloperecip(8.0f), 1 << 30);
    EXPECT_EQ(sloperecip(1024.0f), 1 << 23);
    EXPECT_EQ(sloperecip(-1024.0f), ~(1 << 23));
    for (int32_t count : {1, 3, 8, 9, 20}) {
        std::vector<uint8_t> tex = patterntexture(64 * 64), shade = identityrow();
        std::vector<const uint8_t *> rows(32, shade.data());
        const int32_t pitch = 7;
        std::vector<uint8_t> frame(size_t(pitch) * 32, BACK);
        drawparama = -3000;
        slopesetup(6 + 256 * 6, tex.data(), -pitch);
        drawparamc = 50000;
        slopeustep = 1 << 16;
        slopevstep = 1 << 15;
        // The negative pitch makes the column climb from row 30, so a count of 20 covers rows 30
        // down to 11 in column 2. Only which pixels change is checked, not their colours.
        drawslopecolumn(frame.data() + 30 * pitch + 2, 1 << 20, rows.data() + 30, count, 0, 0);
        for (int32_t y = 0; y < 32; y++)
            for (int32_t x = 0; x < pitch; x++) {
                const bool drawn = x == 2 && y <= 30 && y > 30 - count;
                EXPECT_EQ(frame[size_t(y * pitch + x)] != BACK, drawn) << count << " " << x << "," << y;
            }
    }
}

TEST(Columns, FourColumnLoopMatchesSingleColumns) {
    std::vector<uint8_t> shades(4 * 256);
    // Each column's shades are moved on by 50, so a quad that mixes up its columns' tables gives
    // different pixels.
    for (int c = 0; c < 4; c++)
        for (int i = 0; i < 256; i++) shades[size_t(c) * 256 + size_t(i)] = uint8_t((i + c * 50) % 256);
    for (int shift : {24, 25, 26, 27, 30})
    for (int variant : {0, 1}) {
        // The shift leaves 32 - shift bits for the row: 26 gives columns of 64 texels, 24 gives
        // 256 and 30 gives 4.
        const int colsize = 1 << (32 - shift);
        const std::vector<uint8_t> tex = patterntexture(4 * colsize);
        setdrawvariant(variant);
        const int32_t pitch = 13;
        std::vector<uint8_t> a(size_t(pitch) * 40, BACK), b(size_t(pitch) * 40, BACK);
        setrowpitch(pitch);
        columnshift(shift);
        // The height must follow columnshift, which forgets any height set before it.
        columnheight(colsize);
        int32_t ends[4];
        for (int c = 0; c < 4; c++) {
            const int32_t step = (c + 1) * 0x1234567, v = c * 0x7654321;
            // The single-column loop takes the row count less one, 29, where the quad loop takes
            // the full 30. Both start at row 3, in pixels 4 to 7.
            ends[c] = drawcolumn(step, &shades[size_t(c) * 256], 29, v, &tex[size_t(c * colsize)], a.data() + 3 * pitch + 4 + c);
            quadtexture[c] = &tex[size_t(c * colsize)];
            quadshade[c] = &shades[size_t(c) * 256];
            quadstep[c] = step;
            quadpos[c] = v;
        }
        drawcolumnquad(30, b.data() + 3 * pitch + 4);
        EXPECT_EQ(a, b) << shift << " " << variant;
        // The quad loop leaves each column's next position in quadpos, matching what drawcolumn
        // returns, so a caller can carry on from there.
        for (int c = 0; c < 4; c++) EXPECT_EQ(quadpos[c], ends[c]);
    }
    setdrawvariant(0);
    setrowpitch(320);
}

// Texel row (v + k * step) >> shift of each column, holes (255) left alone:
// four columns at one depth, at one shade with different steps, and at four
// shades, over odd and even row counts.
TEST(Columns, MaskedFourColumnLoopFollowsTheRowRule) {
    constexpr int SHIFT = 26, H = 64, PITCH = 9, ROWS = 40;
    std::vector<uint8_t> tex = patterntexture(4 * H), shades(4 * 256);
    for (size_t i = 0; i < tex.size(); i += 5) tex[i] = 255;
    for (int c = 0; c < 4; c++)
        for (int i = 0; i < 256; i++) shades[size_t(c) * 256 + size_t(i)] = uint8_t((i + c * 50) % 256);
    struct Case {
        const char *what;
        bool samestep, sameshade;
    };
    const Case cases[] = {{"one depth", true, true}, {"one shade", false, true}, {"four shades", false, false}};
    setrowpitch(PITCH);
    maskedcolumnshift(SHIFT);
    for (const Case &k : cases)
        for (int32_t count : {1, 2, 7, 30}) {
            std::vector<uint8_t> frame(size_t(PITCH) * ROWS, BACK);
            uint32_t v[4], step[4];
            for (int c = 0; c < 4; c++) {
                // One depth means that all four columns share both step and start; otherwise each
                // has its own.
                step[c] = k.samestep ? 0x2345678u : uint32_t(c + 1) * 0x1234567u;
                v[c] = k.samestep ? 0x3000000u : uint32_t(c) * 0x7654321u;
                quadtexture[c] = &tex[size_t(c * H)];
                quadshade[c] = &shades[size_t(k.sameshade ? 0 : c) * 256];
                quadstep[c] = int32_t(step[c]);
                quadpos[c] = int32_t(v[c]);
            }
            drawmaskedcolumnquad(count, frame.data() + PITCH + 2);
            for (int32_t y = 0; y < ROWS; y++)
                for (int32_t x = 0; x < PITCH; x++) {
                    const int c = x - 2, k2 = y - 1;
                    uint8_t want = BACK;
                    if (c >= 0 && c < 4 && k2 >= 0 && k2 < count) {
                        // The sum wraps at 2^32, which keeps the row within 0 to 63. For one
                        // depth, column 0 begins on texel 0, a hole, so its first pixel stays as
                        // it was; the next position, 0x5345678, is row 1 with texel 13.
                        const uint8_t t = tex[size_t(c * H) + ((v[c] + uint32_t(k2) * step[c]) >> SHIFT)];
                        if (t != 255) want = shades[size_t(k.sameshade ? 0 : c) * 256 + t];
                    }
                    ASSERT_EQ(frame[size_t(y * PITCH + x)], want) << k.what << " count " << count << " at " << x << "," << y;
                }
            // Positions advance over holes as well, by one step for every row counted.
            for (int c = 0; c < 4; c++) EXPECT_EQ(uint32_t(quadpos[c]), v[c] + uint32_t(count) * step[c]) << k.what;
        }
    setrowpitch(320);
}

// Two translucent columns through the table, at one depth and at two.
TEST(Columns, TranslucentPairFollowsTheRowRule) {
    constexpr int SHIFT = 26, H = 64, PITCH = 4, ROWS = 12;
    std::vector<uint8_t> tex = patterntexture(2 * H), blend(65536);
    for (size_t i = 0; i < tex.size(); i += 3) tex[i] = 255;
    for (int d = 0; d < 256; d++)
        for (int s = 0; s < 256; s++) blend[size_t(d) * 256 + size_t(s)] = uint8_t(d * 3 + s * 5);
    const std::vector<uint8_t> left = identityrow();
    std::vector<uint8_t> right(256);
    for (int i = 0; i < 256; i++) right[size_t(i)] = uint8_t(255 - i);
    setblendtable(blend.data());
    blenddestrow();
    setrowpitch(PITCH);
    for (bool onedepth : {true, false}) {
        const uint8_t *shader = onedepth ? left.data() : right.data();
        const uint32_t vl = 0x1000000u, sl = 0x2345678u;
        const uint32_t vr = onedepth ? vl : 0x5000000u, sr = onedepth ? sl : 0x3456789u;
        std::vector<uint8_t> frame(size_t(PITCH) * ROWS);
        // A varied background makes each result depend on the pixel beneath it. The copy keeps
        // those values, as drawing overwrites them.
        for (size_t i = 0; i < frame.size(); i++) frame[i] = uint8_t(i * 7);
        const std::vector<uint8_t> before = frame;
        const int32_t rows = 9;
        blendpairsetup(SHIFT, left.data(), shader);
        columnheight(H);
        drawparama = int32_t(sr);
        // The end address is the right column's pixel in the last row: the first 1 is the left
        // column's offset, the second steps to its neighbour.
        drawpairend = frame.data() + (rows - 1) * PITCH + 1 + 1;
        drawblendcolumnpair(int32_t(vr), int32_t(sl), &tex[0], &tex[H], int32_t(vl), frame.data() + 1);
        for (int32_t y = 0; y < ROWS; y++)
            for (int32_t x = 0; x < PITCH; x++) {
                const size_t at = size_t(y * PITCH + x);
                uint8_t want = before[at];
                if ((x == 1 || x == 2) && y < rows) {
                    const bool r = x == 2;
                    const uint8_t t = tex[size_t(r ? H : 0) + (((r ? vr : vl) + uint32_t(y) * (r ? sr : sl)) >> SHIFT)];
                    // At x = 1, y = 2 with one depth, the position 0x568acf0 picks texel 1, which
                    // is 13. The pixel beneath is 9 * 7 = 63, so the result is 63 * 3 + 13 * 5 =
                    // 254.
                    if (t != 255) want = blend[size_t(before[at]) * 256 + (r ? shader : left.data())[t]];
                }
                ASSERT_EQ(frame[at], want) << onedepth << " at " << x << "," << y;
            }
        // On entry drawparama holds the right column's step, but on return it holds the left
        // column's position, so it must be set again before every call.
        EXPECT_EQ(uint32_t(drawparama), vl + uint32_t(rows) * sl);
        EXPECT_EQ(uint32_t(drawparamb), vr + uint32_t(rows) * sr);
    }
    setblendtable(nullptr);
    setrowpitch(320);
    columnheight(0);
}

// A column whose height is not a power of two wraps inside its own bytes.
TEST(Columns, RowsPastAnOddHeightWrap) {
    const int32_t h = 40;
    std::vector<uint8_t> tex = patterntexture(h);  // exactly the column: reads past it would be caught
    const std::vector<uint8_t> shade = identityrow();
    setrowpitch(1);
    for (int kind : {0, 1, 2}) {
        std::vector<uint8_t> out(300, BACK);
        const int32_t step = 1 << 25;  // one row per pixel at shift 26 (64 rows)
        uint32_t v = 0;
        if (kind == 0) { columnshift(26); columnheight(h); v = uint32_t(drawcolumn(step, shade.data(), 199, 0, tex.data(), out.data())); }
        if (kind == 1) { maskedcolumnshift(26); columnheight(h); v = uint32_t(drawmaskedcolumn(step, shade.data(), 199, 0, tex.data(), out.data())); }
        // With no blend table the translucent loop is expected to write the shaded texel itself,
        // so all three kinds share one check.
        if (kind == 2) { setblendtable(nullptr); blendcolumnshift(26); columnheight(h); v = uint32_t(drawblendcolumn(step, shade.data(), 199, 0, tex.data(), out.data())); }
        EXPECT_EQ(v, 200u * uint32_t(step));
        for (int i = 0; i < 200; i++) {
            // A step of 1 << 25 is half a row, so each row covers two pixels. Pixel 79 shows row
            // 39 and pixel 80 wraps to row 0. At pixel 128 the position itself passes 2^32 and
            // restarts at row 0, although pixel 127 was only at row 63 % 40 = 23.
            const uint32_t row = ((uint32_t(i) * uint32_t(step)) >> 26) % uint32_t(h);
            ASSERT_EQ(out[size_t(i)], tex[row]) << kind << " " << i;
        }
        EXPECT_EQ(out[200], BACK);
    }
    columnheight(0);
    setrowpitch(320);
}

// A texture height named for one surface never wraps the next surface's
// columns: a shift set-up forgets it.
TEST(Columns, AShiftSetUpForgetsTheLastHeight) {
    const std::vector<uint8_t> tex = patterntexture(64), shade = identityrow();
    setrowpitch(1);
    setblendtable(nullptr);
    for (int kind : {0, 1, 2}) {
        std::vector<uint8_t> out(64, BACK);
        // Set ahead of the shift on purpose. If the 40 survived, pixel 40 would show row 0, with
        // value 0, instead of row 40, with value 18.
        columnheight(40);
        const int32_t step = 1 << 26;  // one row per pixel at shift 26
        if (kind == 0) { columnshift(26); drawcolumn(step, shade.data(), 63, 0, tex.data(), out.data()); }
        if (kind == 1) { maskedcolumnshift(26); drawmaskedcolumn(step, shade.data(), 63, 0, tex.data(), out.data()); }
        if (kind == 2) { blendcolumnshift(26); drawblendcolumn(step, shade.data(), 63, 0, tex.data(), out.data()); }
        for (int i = 0; i < 64; i++) ASSERT_EQ(out[size_t(i)], tex[size_t(i)]) << kind << " " << i;
    }
    setrowpitch(320);
}

TEST(Columns, MaskedQuadOfNoRowsAndVoxelRects) {
    setrowpitch(16);
    std::vector<uint8_t> frame(16 * 16, BACK);
    const std::vector<uint8_t> shade = identityrow(), column = patterntexture(64);
    maskedcolumnshift(26);
    for (int c = 0; c < 4; c++) {
        quadtexture[c] = column.data();
        quadshade[c] = shade.data();
        quadstep[c] = (c + 1) << 26;  // columns at different depths, one shade row
        quadpos[c] = 0;
    }
    // The count is 16 bits wide: 65536 rows are none, and so is a negative count.
    for (int32_t count : {0, 65536, -1}) drawmaskedcolumnquad(count, frame.data());
    for (uint8_t b : frame) EXPECT_EQ(b, BACK);
    for (int32_t width : {0, 1, 2, 3, 4, 7}) {
        std::fill(frame.begin(), frame.end(), BACK);
        voxelrunsetup(16, shade.data());
        // The step is 3 texels in 16.16 fixed point, so the five rows show texels 0, 3, 6, 9 and
        // 12, each repeated across the width.
        drawvoxelrun(width, 0, 5, 3 << 16, column.data(), frame.data() + 16 + 1);
        // A width of 0 still draws one pixel per row.
        const int32_t w = width < 1 ? 1 : width;
        for (int32_t y = 0; y < 16; y++)
            for (int32_t x = 0; x < 16; x++) {
                const bool inside = y >= 1 && y < 6 && x >= 1 && x < 1 + w;
                EXPECT_EQ(frame[size_t(y * 16 + x)], inside ? column[size_t((y - 1) * 3)] : BACK) << width;
            }
    }
    setrowpitch(320);
}

TEST(Walks, CountsBelowOneDrawNothing) {
    const std::vector<uint8_t> shade = identityrow(), tex = patterntexture(64);
    std::vector<uint8_t> line(32, BACK);
    walkrowsetup(0, 0, 1, shade.data(), 8);
    drawwalkrow(0, tex.data() + 32, 0, 0, 0, line.data() + 16);
    drawwalkrow(-4, tex.data() + 32, 0, 0, 0, line.data() + 16);
    for (uint8_t b : line) EXPECT_EQ(b, BACK);
    // The address is one past the right end of the run: three pixels fill 15, 14 and 13 while the
    // texture is read backwards from texel 32.
    drawwalkrow(3, tex.data() + 32, 0, 0, 0, line.data() + 16);
    EXPECT_EQ(line[15], tex[32]);
    EXPECT_EQ(line[14], tex[31]);
    EXPECT_EQ(line[13], tex[30]);
    EXPECT_EQ(line[12], BACK);
    EXPECT_EQ(line[16], BACK);
}

} // namespace

namespace {

TEST(Columns, OnePixelAndFullyTransparentColumns) {
    const std::vector<uint8_t> shade = identityrow(), tex = patterntexture(64);
    const std::vector<uint8_t> clear(64, 255);
    setrowpitch(8);
    std::vector<uint8_t> frame(8 * 70, BACK);
    columnshift(26);
    columnheight(64);
    // A count argument of 0 means one pixel. The return value is the start, 5, plus one step.
    EXPECT_EQ(drawcolumn(1 << 20, shade.data(), 0, 5, tex.data(), frame.data() + 9), 5 + (1 << 20));
    for (size_t i = 0; i < frame.size(); i++) EXPECT_EQ(frame[i] != BACK, i == 9) << i;
    std::fill(frame.begin(), frame.end(), BACK);
    maskedcolumnshift(26);
    blendcolumnshift(26);
    // From here on each loop draws nothing but holes, in columns of its own, so a single check of
    // the whole frame covers them all.
    drawmaskedcolumn(1 << 26, shade.data(), 63, 0, clear.data(), frame.data());
    drawblendcolumn(1 << 26, shade.data(), 63, 0, clear.data(), frame.data() + 1);
    blendpairsetup(26, shade.data(), shade.data());
    drawparama = 1 << 26;
    drawpairend = frame.data() + 8 * 60;
    drawblendcolumnpair(0, 1 << 26, clear.data(), clear.data(), 0, frame.data() + 2);
    for (int c = 0; c < 4; c++) {
        quadtexture[c] = clear.data();
        quadshade[c] = shade.data();
        quadstep[c] = 1 << 26;
        quadpos[c] = 0;
    }
    drawmaskedcolumnquad(60, frame.data() + 4);
    walkcolumnsetup(shade.data(), 64, 0, 64, 1 << 16, 0);
    // This texture has no holes, so an unchanged frame means that the call drew no pixel at all.
    drawwalkcolumn(0, 0, 1, 0, tex.data(), frame.data() + 3);
    for (uint8_t b : frame) EXPECT_EQ(b, BACK);
    setrowpitch(320);
    columnheight(0);
}

TEST(Columns, BlendOrdersReadTransposedEntries) {
    std::vector<uint8_t> blend(65536);
    for (int d = 0; d < 256; d++)
        for (int s = 0; s < 256; s++) blend[size_t(d) * 256 + size_t(s)] = uint8_t(d * 3 + s * 5);
    const std::vector<uint8_t> shade = identityrow();
    const std::vector<uint8_t> tex(64, 7);
    setblendtable(blend.data());
    setrowpitch(1);
    blendcolumnshift(26);
    columnheight(64);
    for (int order : {0, 1}) {
        order ? blendsourcerow() : blenddestrow();
        uint8_t px[2] = {11, 11};
        // The pitch is 1, so px[1] is the row below and shows whether the loop ran past its single
        // pixel.
        drawblendcolumn(0, shade.data(), 0, 0, tex.data(), px);
        // The frame pixel is 11 and the texel 7: with the frame pixel choosing the table row the
        // result is 33 + 35 = 68, with the texel choosing it 21 + 55 = 76.
        EXPECT_EQ(px[0], order ? uint8_t(7 * 3 + 11 * 5) : uint8_t(11 * 3 + 7 * 5));
        EXPECT_EQ(px[1], 11);
    }
    blenddestrow();
    setblendtable(nullptr);
    setrowpitch(320);
    columnheight(0);
}

} // namespace
