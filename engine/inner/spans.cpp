// Horizontal runs of pixels (flat surfaces, floor sprites, the map, rotated
// screen sprites) and the perspective-corrected columns of sloped surfaces.
#include <bit>
#include <cstring>

#include "inner.h"
#include "tables.h"

namespace {

int clampbits(int32_t bits) { return bits < 1 ? 1 : bits > 15 ? 15 : int(bits); }

struct SpanTexture {
    int xbits = 1, ybits = 1;
    uint32_t texel(uint32_t u, uint32_t v) const {
        return ((u >> (32 - xbits)) << ybits) + (v >> (32 - ybits));
    }
};

SpanTexture spanopaque, spanmasked, spanblend;
const uint8_t *spantex;
const uint8_t *spantable;
int32_t preloadedu, preloadedv;

int slopexbits = 1, slopeybits = 1;
const uint8_t *slopetex;
intptr_t sloperowstep;

struct WalkRow {
    const uint8_t *shade;
    uint32_t colfrac, rowfrac;
    intptr_t intstep, colbytes;
};
WalkRow walkrowopaque, walkrowmasked, walkrowstraight;

// Four lanes of texture coordinates, stepped together. Two lanes are read
// back as one 64-bit word, lane 0 in its low half.
typedef uint32_t Lanes __attribute__((vector_size(16)));
static_assert(std::endian::native == std::endian::little);

// Calls pixel(i, offset) for i = 0 .. n - 1 with the texel offset of the
// coordinates (u + i * us, v + i * vs), modulo 2^32: the per-pixel rule's
// own arithmetic, so every pixel is the same as stepping one at a time.
// Eight pixels at a time: the coordinates of eight neighbours sit in the
// lanes of two vectors, their offsets come from one set of shifts, and the
// look-ups of the eight do not wait on each other. XB and YB 0: the sizes
// come as arguments.
template <int XB, int YB, class Pixel>
inline void texelwalk(int32_t n, uint32_t u, uint32_t v, uint32_t us, uint32_t vs, int xbits, int ybits,
                      Pixel pixel) {
    const int xs = 32 - (XB ? XB : xbits), yb = YB ? YB : ybits, ys = 32 - yb;
    int32_t i = 0;
    if (n >= 8) {
        Lanes U = {u, u + us, u + 2 * us, u + 3 * us}, V = {v, v + vs, v + 2 * vs, v + 3 * vs};
        const Lanes US = {4 * us, 4 * us, 4 * us, 4 * us}, VS = {4 * vs, 4 * vs, 4 * vs, 4 * vs};
        Lanes U2 = U + US, V2 = V + VS;
        const Lanes US8 = US + US, VS8 = VS + VS;
        for (; n - i >= 8; i += 8) {
            const Lanes t = ((U >> xs) << yb) + (V >> ys);
            const Lanes t2 = ((U2 >> xs) << yb) + (V2 >> ys);
            uint64_t at[4];
            std::memcpy(at, &t, 16);
            std::memcpy(at + 2, &t2, 16);
            pixel(i, uint32_t(at[0]));
            pixel(i + 1, uint32_t(at[0] >> 32));
            pixel(i + 2, uint32_t(at[1]));
            pixel(i + 3, uint32_t(at[1] >> 32));
            pixel(i + 4, uint32_t(at[2]));
            pixel(i + 5, uint32_t(at[2] >> 32));
            pixel(i + 6, uint32_t(at[3]));
            pixel(i + 7, uint32_t(at[3] >> 32));
            U += US8;
            V += VS8;
            U2 += US8;
            V2 += VS8;
        }
        u = U[0];
        v = V[0];
    }
    for (; i < n; i++, u += us, v += vs) pixel(i, ((u >> xs) << yb) + (v >> ys));
}

// Right to left: stepping back is stepping by the negated steps.
template <int XB, int YB>
inline void spanloop(int32_t countless1, const uint8_t *shade, const uint8_t *tex, uint32_t u, uint32_t v,
                     uint32_t us, uint32_t vs, uint8_t *dest, int xbits = XB, int ybits = YB) {
    texelwalk<XB, YB>(countless1 + 1, u, v, 0u - us, 0u - vs, xbits, ybits,
                      [=](int32_t i, uint32_t at) { dest[-i] = shade[tex[at]]; });
}

// Left to right; a hole (texel 255) leaves its pixel as it was. Blend: 0
// plain, 1 through the table in the destination order, 2 in the source
// order (the table and order read once per span, not per pixel).
template <int Blend>
void maskedspan(const SpanTexture &t, const uint8_t *texture, uint32_t u, int32_t countshifted,
                uint32_t v, uint8_t *dest, const uint8_t *table = nullptr) {
    const uint8_t *shade = drawshaderow;
    if (!shade || !texture) return;
    const int32_t count = int32_t(uint32_t(countshifted) >> 16) + 1;
    const uint32_t us = uint32_t(drawparama), vs = uint32_t(drawparamb);
    auto put = [=](int32_t i, uint32_t at) {
        const uint8_t c = texture[at];
        if constexpr (Blend == 1) {
            if (c != 255) dest[i] = table[(unsigned(dest[i]) << 8) | shade[c]];
        } else if constexpr (Blend == 2) {
            if (c != 255) dest[i] = table[(unsigned(shade[c]) << 8) | dest[i]];
        } else {
            // A select rather than a branch: holes come and go along a row.
            const uint8_t s = shade[c], d = dest[i];
            dest[i] = c != 255 ? s : d;
        }
    };
    texelwalk<0, 0>(count, u, v, us, vs, t.xbits, t.ybits, put);
}

template <bool Masked>
void walkrow(const WalkRow &w, int32_t count, const uint8_t *tex, uint32_t colacc, uint32_t rowacc,
             uint8_t *destend) {
    if (count <= 0 || !w.shade) return;
    intptr_t off = 0;
    uint8_t *dest = destend - 1;
    for (int32_t i = 0; i < count; i++, dest--) {
        uint8_t t = tex[off];
        uint32_t before = colacc;
        colacc -= w.colfrac;
        bool colborrow = colacc > before;
        before = rowacc;
        rowacc -= w.rowfrac;
        off -= w.intstep + (rowacc > before ? 1 : 0) + (colborrow ? w.colbytes : 0);
        if (!Masked || t != 255) *dest = w.shade[t];
    }
}

} // namespace

void spantexture(int32_t xbits, int32_t ybits, const uint8_t *texture) {
    spanopaque.xbits = clampbits(xbits);
    spanopaque.ybits = clampbits(ybits);
    spantex = texture;
}

void spanshadetable(const uint8_t *table) { spantable = table; }
const uint8_t *currentspanshadetable() { return spantable; }

// Only the first variant keeps steps between calls; the second reads them
// from the parameter words every time.
void spansteps(int32_t ustep, int32_t vstep) {
    if (drawvariant) return;
    preloadedu = ustep;
    preloadedv = vstep;
}

void drawspan(int32_t countless1, int32_t preloaded, int32_t shadeoffset, uint32_t v, uint32_t u,
              uint8_t *dest) {
    if (countless1 < 0 || !spantex || !spantable) return;
    uint32_t us = uint32_t(drawparama), vs = uint32_t(drawparamb);
    if (!drawvariant && (preloaded & SPANPRELOADED)) {
        us = uint32_t(preloadedu);
        vs = uint32_t(preloadedv);
    }
    const uint8_t *shade = spantable + shadeoffset;
    const int xb = spanopaque.xbits, yb = spanopaque.ybits;
    // The usual texture sizes get loops with constant shifts.
    if (xb == yb && xb >= 5 && xb <= 8) {
        switch (xb) {
        case 5: spanloop<5, 5>(countless1, shade, spantex, u, v, us, vs, dest); return;
        case 6: spanloop<6, 6>(countless1, shade, spantex, u, v, us, vs, dest); return;
        case 7: spanloop<7, 7>(countless1, shade, spantex, u, v, us, vs, dest); return;
        default: spanloop<8, 8>(countless1, shade, spantex, u, v, us, vs, dest); return;
        }
    }
    spanloop<0, 0>(countless1, shade, spantex, u, v, us, vs, dest, xb, yb);
}

void maskedspansetup(int32_t xbits, int32_t ybits) {
    spanmasked.xbits = clampbits(xbits);
    spanmasked.ybits = clampbits(ybits);
}
void drawmaskedspan(const uint8_t *texture, uint32_t u, int32_t countshifted, int32_t, uint32_t v,
                    uint8_t *dest) {
    maskedspan<0>(spanmasked, texture, u, countshifted, v, dest);
}
void blendspansetup(int32_t xbits, int32_t ybits) {
    spanblend.xbits = clampbits(xbits);
    spanblend.ybits = clampbits(ybits);
}
void drawblendspan(const uint8_t *texture, uint32_t u, int32_t countshifted, int32_t, uint32_t v,
                   uint8_t *dest) {
    const uint8_t *table = currentblendtable();
    if (!table) maskedspan<0>(spanblend, texture, u, countshifted, v, dest);
    else if (blendorder() == 0) maskedspan<1>(spanblend, texture, u, countshifted, v, dest, table);
    else maskedspan<2>(spanblend, texture, u, countshifted, v, dest, table);
}

void slopesetup(int32_t sizes, const uint8_t *texture, int32_t rowstep) {
    slopexbits = clampbits(sizes & 255);
    slopeybits = clampbits((sizes >> 8) & 255);
    slopetex = texture;
    sloperowstep = rowstep;
    drawparamb = std::bit_cast<int32_t>(float(drawparama));
}

int32_t sloperecip(float z) {
    const uint32_t f = std::bit_cast<uint32_t>(z);
    const uint32_t e = (f >> 23) & 255, m = (f >> 12) & 2047;
    const int32_t r = recipvalues[m] >> ((e - 2) & 31);
    return (f & 0x80000000u) ? ~r : r;
}

// Texture coordinates are linear in 1/z along the column: exact every 8
// pixels, linear in between.
void drawslopecolumn(uint8_t *dest, int32_t firstrecip, const uint8_t *const *shadeptr,
                     int32_t count, uint32_t u, uint32_t v) {
    if (count <= 0 || !slopetex || !shadeptr) return;
    const float zstep = std::bit_cast<float>(drawparamb);
    float z = float(drawparamc) + zstep;
    const uint32_t us = uint32_t(slopeustep), vs = uint32_t(slopevstep);
    uint32_t rp = uint32_t(firstrecip);
    uint32_t U = u + 8u * rp * us, V = v + 8u * rp * vs;
    const int xb = slopexbits, yb = slopeybits;
    const int ushift = 32 - xb - yb, vshift = 32 - yb;
    const uint32_t umask = ((1u << (xb + yb)) - 1) & ~((1u << yb) - 1);
    const uint8_t *tex = slopetex;
    const intptr_t step = sloperowstep;
    for (int32_t remaining = count; remaining > 0; remaining -= 8) {
        const uint32_t r = uint32_t(sloperecip(z));
        const uint32_t du = us * (r - rp), dv = vs * (r - rp);
        rp = r;
        z += zstep;
        const int32_t n = remaining < 8 ? remaining : 8;
        for (int32_t i = 0; i < n; i++) {
            *dest = (*shadeptr)[tex[((U >> ushift) & umask) + (V >> vshift)]];
            shadeptr--;
            dest += step;
            U += du;
            V += dv;
        }
    }
    drawparamd = 0;
}

void walkrowsetup(uint32_t colfrac, uint32_t rowfrac, int32_t intstep, const uint8_t *shaderow,
                  int32_t colbytes) {
    walkrowopaque = {shaderow, colfrac, rowfrac, intstep, colbytes};
}
void drawwalkrow(int32_t count, const uint8_t *texptr, int32_t, uint32_t colacc, uint32_t rowacc,
                 uint8_t *destend) {
    walkrow<false>(walkrowopaque, count, texptr, colacc, rowacc, destend);
}
void maskedwalkrowsetup(uint32_t colfrac, uint32_t rowfrac, int32_t intstep,
                        const uint8_t *shaderow, int32_t colbytes) {
    walkrowmasked = {shaderow, colfrac, rowfrac, intstep, colbytes};
}
void drawmaskedwalkrow(int32_t count, const uint8_t *texptr, int32_t, uint32_t colacc,
                       uint32_t rowacc, uint8_t *destend) {
    walkrow<true>(walkrowmasked, count, texptr, colacc, rowacc, destend);
}
void straightwalkrowsetup(int32_t, uint32_t rowfrac, int32_t intstep, const uint8_t *shaderow) {
    walkrowstraight = {shaderow, 0, rowfrac, intstep, 0};
}

// The first count mod 4 pixels step singly; the rest go in pairs whose
// second texel is one whole step back, after which the pointer and the row
// fraction move two steps at once as one 64-bit quantity.
void drawstraightwalkrow(int32_t count, const uint8_t *texptr, int32_t, int32_t, uint32_t rowacc,
                         uint8_t *destend) {
    const WalkRow &w = walkrowstraight;
    if (count <= 0 || !w.shade) return;
    intptr_t off = 0;
    uint8_t *dest = destend - 1;
    int32_t i = 0;
    for (; i < (count & 3); i++, dest--) {
        uint8_t t = texptr[off];
        uint32_t before = rowacc;
        rowacc -= w.rowfrac;
        off -= w.intstep + (rowacc > before ? 1 : 0);
        *dest = w.shade[t];
    }
    for (; i < count; i += 2, dest -= 2) {
        dest[0] = w.shade[texptr[off]];
        dest[-1] = w.shade[texptr[off - w.intstep]];
        uint32_t before = rowacc;
        rowacc -= w.rowfrac;
        off -= w.intstep + (rowacc > before ? 1 : 0);
        before = rowacc;
        rowacc -= w.rowfrac;
        off -= w.intstep + (rowacc > before ? 1 : 0);
    }
}
