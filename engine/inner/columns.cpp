// Vertical runs of pixels: opaque, masked and translucent columns, the
// four-column loops, voxel runs and the screen-sprite column walks.
#include <cstring>

#include "inner.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

// Draws vertical runs of pixels into a frame buffer, one, two or four columns at a time. A set-up
// call stores shift, shade or pitch in static state, and the draw calls then step a 32-bit
// position down the texture column, look each texel up in a shade row and write the result one
// pitch further down. Texel 255 is a hole in the masked and translucent kinds. The quad and pair
// calls also take input from the shared variables below and leave their final positions there, so
// a caller must fill these first and cannot interleave two runs.
int32_t drawparama, drawparamb, drawparamc, drawparamd;
const uint8_t *drawshaderow;
const uint8_t *drawpairend;
const uint8_t *quadtexture[4];
const uint8_t *quadshade[4];
int32_t quadstep[4];
// Read at the start of a quad call and written at its end, so a following call carries on where
// the last one stopped.
int32_t quadpos[4];
int32_t slopeustep, slopevstep;
int32_t drawvariant;

namespace {

// Bytes from one row to the next, for everything here but the voxel runs, which have their own.
intptr_t pitch = 320;
// One height serves the opaque, masked and blended kinds alike, and each of their shift set-ups
// clears it. columnheight must therefore be called after the set-up, not before.
int32_t texheight;  // 0: no wrap needed
// The row is the top 32 - shift bits of the position: a shift of 25 leaves 7 bits, or 128 rows.
int opaqueshift = 16, maskedshift = 16, blendshift = 16, pairshift = 16;
const uint8_t *blendtab;
int32_t blendsource;  // 0: dest * 256 + src; 1: src * 256 + dest
const uint8_t *pairshade[2];

intptr_t voxelpitch = 320;
const uint8_t *voxelshade;

struct Walk {
    const uint8_t *shade;
    intptr_t colstep, colbytes;
    uint32_t colfrac;
    int32_t rowstep;
};
Walk walkopaque, walkmasked, walkblend;

// Shifting a 32-bit value by 32 or more, or by a negative amount, is undefined, so the range is
// forced to 0 to 31.
int clampshift(int32_t shift) { return shift < 0 ? 0 : shift > 31 ? 31 : int(shift); }

// A row index past the column's height wraps modulo it, so that no read
// leaves the column however the v position runs.
struct RowIndex {
    int shift;
    uint32_t height;  // 0: every index v >> shift is inside the column
    explicit RowIndex(int s) : shift(s), height(0) {
        // Wrapping is needed only if the shift can yield more rows than the column has. With shift
        // 25 and height 100 there are 128 indexes, so row 110 reads row 10. With height 128 the
        // 32-bit overflow of v already wraps exactly, and the modulo is skipped.
        if (texheight > 0 && (uint64_t(1) << (32 - s)) > uint64_t(texheight)) height = uint32_t(texheight);
    }
    uint32_t operator()(uint32_t v) const {
        uint32_t r = v >> shift;
        if (height != 0 && r >= height) r %= height;
        return r;
    }
};

// Without a table the source pixel simply replaces the destination. With one, src 3 over dst 10
// reads entry 778 in source order and 2563 in destination order.
inline uint8_t blend(uint8_t src, uint8_t dst) {
    if (!blendtab) return src;
    return blendsource ? blendtab[(unsigned(src) << 8) | dst] : blendtab[(unsigned(dst) << 8) | src];
}

// Wrap is a template argument so that the loop for the common heights carries no height test per
// pixel. The position returned is the one after the last pixel, ready for the next piece of the
// same column.
template <bool Wrap>
inline uint32_t opaquecolumn(uint32_t step, const uint8_t *shade, int32_t count, uint32_t v,
                             const uint8_t *tex, uint8_t *dest, const RowIndex &row) {
    const int s = row.shift;
    const intptr_t p = pitch;  // a byte store may alias the global: keep it in a register
    for (int32_t k = 0; k < count; k++, dest += p, v += step)
        *dest = shade[tex[Wrap ? row(v) : (v >> s)]];
    return v;
}

// Shift 0: the shift comes from row (any texture height).
template <bool Wrap, bool Bytes, int Shift = 0>
inline void opaquequad(int32_t count, uint8_t *dest, const RowIndex &row) {
    const int s = Shift ? Shift : row.shift;
    uint32_t v0 = uint32_t(quadpos[0]), v1 = uint32_t(quadpos[1]);
    uint32_t v2 = uint32_t(quadpos[2]), v3 = uint32_t(quadpos[3]);
    const uint32_t s0 = uint32_t(quadstep[0]), s1 = uint32_t(quadstep[1]);
    const uint32_t s2 = uint32_t(quadstep[2]), s3 = uint32_t(quadstep[3]);
    const uint8_t *t0 = quadtexture[0], *t1 = quadtexture[1], *t2 = quadtexture[2], *t3 = quadtexture[3];
    const uint8_t *h0 = quadshade[0], *h1 = quadshade[1], *h2 = quadshade[2], *h3 = quadshade[3];
    const intptr_t p = pitch;
    for (int32_t k = 0; k < count; k++, dest += p) {
        uint8_t px[4] = {h0[t0[Wrap ? row(v0) : v0 >> s]], h1[t1[Wrap ? row(v1) : v1 >> s]],
                         h2[t2[Wrap ? row(v2) : v2 >> s]], h3[t3[Wrap ? row(v3) : v3 >> s]]};
        // Both branches write the same four pixels, as single bytes or as one 4-byte copy; memcpy
        // puts no alignment demand on dest.
        if constexpr (Bytes) {
            dest[0] = px[0]; dest[1] = px[1]; dest[2] = px[2]; dest[3] = px[3];
        } else {
            std::memcpy(dest, px, 4);
        }
        v0 += s0; v1 += s1; v2 += s2; v3 += s3;
    }
    quadpos[0] = int32_t(v0); quadpos[1] = int32_t(v1);
    quadpos[2] = int32_t(v2); quadpos[3] = int32_t(v3);
}

// Four masked columns at one depth (a face-on sprite): one texel row and
// one shade row for all of them, few enough values to stay in registers.
template <bool Wrap, int Shift>
inline uint32_t maskedfacequad(int32_t count, uint8_t *dest, const RowIndex &row, uint32_t v, uint32_t step,
                               const uint8_t *shade) {
    const int s = Shift ? Shift : row.shift;
    const uint8_t *t0 = quadtexture[0], *t1 = quadtexture[1], *t2 = quadtexture[2], *t3 = quadtexture[3];
    const intptr_t p = pitch;
    // Draws one row at the given position. Each hole is tested by itself, so the pixel behind it
    // stays.
    auto one = [&](uint8_t *at, uint32_t pos) {
        const uint32_t r = Wrap ? row(pos) : pos >> s;
        const uint8_t a = t0[r], b = t1[r], c = t2[r], d = t3[r];
        if (a != 255) at[0] = shade[a];
        if (b != 255) at[1] = shade[b];
        if (c != 255) at[2] = shade[c];
        if (d != 255) at[3] = shade[d];
    };
    // An odd row is drawn first, so that the loop below can take two at a time and meet end
    // exactly. A count of 5 gives one single row and two pairs; a count of 1 leaves the loop
    // nothing.
    if (count & 1) {
        one(dest, v);
        v += step;
        dest += p;
    }
    uint8_t *const end = dest + (count & ~1) * p;
    const uint32_t step2 = step * 2;
    for (; dest != end; dest += 2 * p, v += step2) {
        one(dest, v);
        one(dest + p, v + step);
    }
    return v;
}

// Four masked columns side by side; the pointers and positions stay in
// registers (a byte store may alias the shared words).
template <bool Wrap, int Shift = 0>
inline void maskedquad(int32_t count, uint8_t *dest, const RowIndex &row) {
    const int s = Shift ? Shift : row.shift;
    uint32_t v0 = uint32_t(quadpos[0]), v1 = uint32_t(quadpos[1]);
    uint32_t v2 = uint32_t(quadpos[2]), v3 = uint32_t(quadpos[3]);
    const uint32_t s0 = uint32_t(quadstep[0]), s1 = uint32_t(quadstep[1]);
    const uint32_t s2 = uint32_t(quadstep[2]), s3 = uint32_t(quadstep[3]);
    const uint8_t *t0 = quadtexture[0], *t1 = quadtexture[1], *t2 = quadtexture[2], *t3 = quadtexture[3];
    const uint8_t *h0 = quadshade[0], *h1 = quadshade[1], *h2 = quadshade[2], *h3 = quadshade[3];
    const intptr_t p = pitch;
    // The one-row shortcut holds only if positions, steps and shade rows all agree; the textures
    // may still differ. All four positions then end up equal too.
    if (v0 == v1 && v0 == v2 && v0 == v3 && s0 == s1 && s0 == s2 && s0 == s3 && h0 == h1 && h0 == h2 && h0 == h3) {
        quadpos[0] = quadpos[1] = quadpos[2] = quadpos[3] = int32_t(maskedfacequad<Wrap, Shift>(count, dest, row, v0, s0, h0));
        return;
    }
    if (h0 == h1 && h0 == h2 && h0 == h3) {
        uint8_t *const end = dest + count * p;
        // Tests at the bottom, so count must be at least 1; drawmaskedcolumnquad sees to that.
        do {
            const uint8_t a = t0[Wrap ? row(v0) : v0 >> s], b = t1[Wrap ? row(v1) : v1 >> s];
            const uint8_t c = t2[Wrap ? row(v2) : v2 >> s], d = t3[Wrap ? row(v3) : v3 >> s];
            if (a != 255) dest[0] = h0[a];
            if (b != 255) dest[1] = h0[b];
            if (c != 255) dest[2] = h0[c];
            if (d != 255) dest[3] = h0[d];
            v0 += s0; v1 += s1; v2 += s2; v3 += s3;
            dest += p;
        } while (dest != end);
    } else {
        for (int32_t k = 0; k < count; k++, dest += p) {
            const uint8_t a = t0[Wrap ? row(v0) : v0 >> s], b = t1[Wrap ? row(v1) : v1 >> s];
            const uint8_t c = t2[Wrap ? row(v2) : v2 >> s], d = t3[Wrap ? row(v3) : v3 >> s];
            if (a != 255) dest[0] = h0[a];
            if (b != 255) dest[1] = h1[b];
            if (c != 255) dest[2] = h2[c];
            if (d != 255) dest[3] = h3[d];
            v0 += s0; v1 += s1; v2 += s2; v3 += s3;
        }
    }
    quadpos[0] = int32_t(v0); quadpos[1] = int32_t(v1);
    quadpos[2] = int32_t(v2); quadpos[3] = int32_t(v3);
}

// Two translucent columns side by side, the blend order fixed per loop.
template <bool Wrap, bool Table, int Source = 0>
inline void blendpair(int32_t vright, int32_t stepleft, const uint8_t *texleft, const uint8_t *texright,
                      int32_t vleft, uint8_t *dest, uintptr_t end, const RowIndex &row) {
    uint32_t vl = uint32_t(vleft), vr = uint32_t(vright);
    // The right column's step arrives in drawparama, which is overwritten with the left column's
    // final position on the way out. It must be set again before each pair.
    const uint32_t sl = uint32_t(stepleft), sr = uint32_t(drawparama);
    const uint8_t *hl = pairshade[0], *hr = pairshade[1];
    const uint8_t *tab = blendtab;
    const intptr_t p = pitch;
    const int s = row.shift;
    // The choice of table order is made at compile time, so the loops do not test blendsource per
    // pixel as blend() does.
    auto mix = [&](uint8_t src, uint8_t dst) -> uint8_t {
        if constexpr (!Table) return src;
        else return Source ? tab[(unsigned(src) << 8) | dst] : tab[(unsigned(dst) << 8) | src];
    };
    if (vl == vr && sl == sr && hl == hr) {
        // Both columns at one depth (a face-on sprite): one texel row.
        do {
            const uint32_t r = Wrap ? row(vl) : vl >> s;
            const uint8_t a = texleft[r], b = texright[r];
            if (a != 255) dest[0] = mix(hl[a], dest[0]);
            if (b != 255) dest[1] = mix(hl[b], dest[1]);
            vl += sl;
            dest += p;
        } while (reinterpret_cast<uintptr_t>(dest) < end);
        // With equal starts and steps both columns finish at the same position.
        drawparama = drawparamb = int32_t(vl);
        return;
    }
    // At least one row is drawn, whatever end is; after that, rows go on while dest lies below it.
    do {
        const uint8_t a = texleft[Wrap ? row(vl) : vl >> s], b = texright[Wrap ? row(vr) : vr >> s];
        if (a != 255) dest[0] = mix(hl[a], dest[0]);
        if (b != 255) dest[1] = mix(hr[b], dest[1]);
        vl += sl;
        vr += sr;
        dest += p;
    } while (reinterpret_cast<uintptr_t>(dest) < end);
    drawparama = int32_t(vl);
    drawparamb = int32_t(vr);
}

// Column walk: count - 1 pixels, the texture pointer stepping along a line.
template <int Kind>  // 0 opaque, 1 masked, 2 translucent
void walkcolumn(const Walk &w, uint32_t rowacc, int32_t count, uint32_t colacc,
                const uint8_t *tex, uint8_t *dest) {
    // Also draws nothing while the matching set-up has not supplied a shade row.
    if (count <= 1 || !w.shade) return;
    intptr_t off = 0;
    // Splits the 16.16 row step: the fraction goes to the top of a 32-bit accumulator, whose
    // overflow is the carry into the whole part. A step of 0x18000 (1.5) from zero moves the
    // offset through 0, 1, 3, 4.
    const uint32_t rowlow = uint32_t(w.rowstep) << 16;
    const intptr_t rowwhole = intptr_t(w.rowstep >> 16);
    for (;;) {
        uint32_t before = colacc;
        colacc += w.colfrac;
        // Unsigned addition that wraps gives a sum smaller than before, and that is how the carry
        // is detected.
        bool colcarry = colacc < before;
        // The count drops before the pixel is drawn, which is why a count of 5 draws 4 pixels.
        if (--count == 0) break;
        uint8_t t = tex[off];
        if (Kind == 0) *dest = w.shade[t];
        else if (t != 255) *dest = Kind == 1 ? w.shade[t] : blend(w.shade[t], *dest);
        dest += pitch;
        before = rowacc;
        rowacc += rowlow;
        // The column carry was taken before this pixel but moves the pointer only now, together
        // with the row step, so the first pixel is read at tex itself.
        off += w.colstep + rowwhole + (rowacc < before ? 1 : 0) + (colcarry ? w.colbytes : 0);
    }
}

} // namespace

void setrowpitch(int32_t newpitch) { pitch = newpitch; }
int32_t currentrowpitch() { return int32_t(pitch); }

// Picks the byte-store loops when CPUID leaf 1 reports a base family (bits 8 to 11) of 6 or more.
// In other cases, and on other processors, drawvariant keeps the value it had.
void selectdrawvariants() {
#if defined(__x86_64__) || defined(__i386__)
    if (__get_cpuid_max(0, nullptr) == 0) return;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return;
    if (((a >> 8) & 15) >= 6) drawvariant = 1;
#endif
}

void setdrawvariant(int32_t variant) { drawvariant = variant ? 1 : 0; }

// Zero or a negative height turns wrapping off.
void columnheight(int32_t height) { texheight = height > 0 ? height : 0; }

// A shift set-up starts a new texture: the height of the previous one must
// not wrap the rows of a caller that never names its own.
void columnshift(int32_t shift) {
    opaqueshift = clampshift(shift);
    texheight = 0;
}

// The count is passed less one: 0 draws one pixel, and a negative value draws none and returns v
// unchanged.
int32_t drawcolumn(int32_t vstep, const uint8_t *shaderow, int32_t countless1, int32_t v,
                   const uint8_t *texcolumn, uint8_t *dest) {
    if (countless1 < 0) return v;
    RowIndex row(opaqueshift);
    int32_t count = countless1 + 1;
    uint32_t r = row.height ? opaquecolumn<true>(uint32_t(vstep), shaderow, count, uint32_t(v), texcolumn, dest, row)
                            : opaquecolumn<false>(uint32_t(vstep), shaderow, count, uint32_t(v), texcolumn, dest, row);
    return int32_t(r);
}

void drawcolumnquad(int32_t count, uint8_t *dest) {
    if (count <= 0) return;
    RowIndex row(opaqueshift);
    // The wrap decision is made once per call, and the shift is read from RowIndex at run time in
    // that case.
    if (row.height) {
        if (drawvariant) opaquequad<true, true>(count, dest, row);
        else opaquequad<true, false>(count, dest, row);
        return;
    }
    // Tiles 64, 128 and 256 high get loops with constant shifts.
    switch (row.shift) {
    case 24: drawvariant ? opaquequad<false, true, 24>(count, dest, row) : opaquequad<false, false, 24>(count, dest, row); return;
    case 25: drawvariant ? opaquequad<false, true, 25>(count, dest, row) : opaquequad<false, false, 25>(count, dest, row); return;
    case 26: drawvariant ? opaquequad<false, true, 26>(count, dest, row) : opaquequad<false, false, 26>(count, dest, row); return;
    default: drawvariant ? opaquequad<false, true>(count, dest, row) : opaquequad<false, false>(count, dest, row); return;
    }
}

void maskedcolumnshift(int32_t shift) {
    maskedshift = clampshift(shift);
    texheight = 0;
}

namespace {

template <bool Wrap>
inline uint32_t maskedcolumn(uint32_t step, const uint8_t *shade, int32_t count, uint32_t v, const uint8_t *tex,
                             uint8_t *dest, const RowIndex &row) {
    const int s = row.shift;
    const intptr_t p = pitch;
    for (int32_t k = 0; k < count; k++, dest += p, v += step) {
        const uint8_t t = tex[Wrap ? row(v) : v >> s];
        if (t != 255) *dest = shade[t];
    }
    return v;
}

} // namespace

int32_t drawmaskedcolumn(int32_t vstep, const uint8_t *shaderow, int32_t countless1, int32_t v,
                         const uint8_t *texcolumn, uint8_t *dest) {
    if (countless1 < 0) return v;
    RowIndex row(maskedshift);
    const int32_t count = countless1 + 1;
    return int32_t(row.height ? maskedcolumn<true>(uint32_t(vstep), shaderow, count, uint32_t(v), texcolumn, dest, row)
                              : maskedcolumn<false>(uint32_t(vstep), shaderow, count, uint32_t(v), texcolumn, dest, row));
}

void drawmaskedcolumnquad(int32_t count, uint8_t *dest) {
    // The row count is 16 bits wide; the loops below draw at least one row.
    if (count <= 0) return;
    // A count of 65536 becomes 0 here and is stopped by the next test, before it can reach a loop
    // that draws first and checks afterwards.
    count &= 0xffff;
    if (count == 0) return;
    RowIndex row(maskedshift);
    if (row.height) {
        maskedquad<true>(count, dest, row);
        return;
    }
    switch (row.shift) {
    case 24: maskedquad<false, 24>(count, dest, row); return;
    case 25: maskedquad<false, 25>(count, dest, row); return;
    case 26: maskedquad<false, 26>(count, dest, row); return;
    default: maskedquad<false>(count, dest, row); return;
    }
}

void setblendtable(const uint8_t *table) { blendtab = table; }
const uint8_t *currentblendtable() { return blendtab; }
void blenddestrow() { blendsource = 0; }
void blendsourcerow() { blendsource = 1; }
int32_t blendorder() { return blendsource; }
uint8_t blendpixel(uint8_t src, uint8_t dst) { return blend(src, dst); }
void blendcolumnshift(int32_t shift) {
    blendshift = clampshift(shift);
    texheight = 0;
}

// Takes the count less one, as drawcolumn does. The wrap and table order are looked up per pixel
// here, unlike in the pair loops.
int32_t drawblendcolumn(int32_t vstep, const uint8_t *shaderow, int32_t countless1, int32_t v,
                        const uint8_t *texcolumn, uint8_t *dest) {
    RowIndex row(blendshift);
    uint32_t pos = uint32_t(v);
    for (int32_t k = 0; k <= countless1; k++, dest += pitch, pos += uint32_t(vstep)) {
        uint8_t t = texcolumn[row(pos)];
        if (t != 255) *dest = blend(shaderow[t], *dest);
    }
    return int32_t(pos);
}

void blendpairsetup(int32_t shift, const uint8_t *shadeleft, const uint8_t *shaderight) {
    pairshift = clampshift(shift);
    texheight = 0;
    pairshade[0] = shadeleft;
    pairshade[1] = shaderight;
}

// The length is not an argument: drawpairend must hold the address at which the rows stop before
// this is called.
void drawblendcolumnpair(int32_t vright, int32_t stepleft, const uint8_t *texleft,
                         const uint8_t *texright, int32_t vleft, uint8_t *dest) {
    RowIndex row(pairshift);
    const uintptr_t end = reinterpret_cast<uintptr_t>(drawpairend);
    if (!blendtab) blendpair<false, false>(vright, stepleft, texleft, texright, vleft, dest, end, row);
    else if (row.height)
        blendsource ? blendpair<true, true, 1>(vright, stepleft, texleft, texright, vleft, dest, end, row)
                    : blendpair<true, true, 0>(vright, stepleft, texleft, texright, vleft, dest, end, row);
    else
        blendsource ? blendpair<false, true, 1>(vright, stepleft, texleft, texright, vleft, dest, end, row)
                    : blendpair<false, true, 0>(vright, stepleft, texleft, texright, vleft, dest, end, row);
}

// The voxel pitch is separate, so setrowpitch does not change it and both must be set when the
// buffer changes.
void voxelrunsetup(int32_t newpitch, const uint8_t *shaderow) {
    voxelpitch = newpitch;
    voxelshade = shaderow;
}

// Every strip of the rectangle runs over the same v sequence, so a row is
// one value repeated across the width.
void drawvoxelrun(int32_t width, int32_t v, int32_t count, int32_t vstep, const uint8_t *column,
                  uint8_t *dest) {
    if (count <= 0 || !voxelshade) return;
    // A strip narrower than one pixel is still drawn one pixel wide. This also keeps a negative
    // width from turning into a huge size for memset.
    if (width < 1) width = 1;
    // The position is 16.16 and no height wraps it, so v and vstep must stay inside the column: a
    // step of 0x8000 shows each texel on two rows.
    uint32_t pos = uint32_t(v);
    for (int32_t k = 0; k < count; k++, dest += voxelpitch, pos += uint32_t(vstep))
        std::memset(dest, voxelshade[column[pos >> 16]], size_t(width));
}

// Each kind of walk keeps its own record, so an opaque set-up leaves the masked and translucent
// ones in force. The last argument is ignored.
void walkcolumnsetup(const uint8_t *shaderow, int32_t colstepbytes, int32_t colfrac,
                     int32_t colbytes, int32_t rowstep, int32_t) {
    walkopaque = {shaderow, colstepbytes, colbytes, uint32_t(colfrac), rowstep};
}
void drawwalkcolumn(int32_t, uint32_t rowacc, int32_t count, uint32_t colacc,
                    const uint8_t *texptr, uint8_t *dest) {
    walkcolumn<0>(walkopaque, rowacc, count, colacc, texptr, dest);
}
void maskedwalkcolumnsetup(const uint8_t *shaderow, int32_t colstepbytes, int32_t colfrac,
                           int32_t colbytes, int32_t rowstep, int32_t) {
    walkmasked = {shaderow, colstepbytes, colbytes, uint32_t(colfrac), rowstep};
}
void drawmaskedwalkcolumn(int32_t, uint32_t rowacc, int32_t count, uint32_t colacc,
                          const uint8_t *texptr, uint8_t *dest) {
    walkcolumn<1>(walkmasked, rowacc, count, colacc, texptr, dest);
}
void blendwalkcolumnsetup(const uint8_t *shaderow, int32_t colstepbytes, int32_t colfrac,
                          int32_t colbytes, int32_t rowstep, int32_t) {
    walkblend = {shaderow, colstepbytes, colbytes, uint32_t(colfrac), rowstep};
}
void drawblendwalkcolumn(int32_t, uint32_t rowacc, int32_t count, uint32_t colacc,
                         const uint8_t *texptr, uint8_t *dest) {
    walkcolumn<2>(walkblend, rowacc, count, colacc, texptr, dest);
}
