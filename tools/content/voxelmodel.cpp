/*
 * Reads voxel models from text and writes them as binary data with several levels of detail.
 * parsevoxels paints the shapes into a VoxelGrid in source order, so a later shape overwrites an
 * earlier one. writevoxelfile encodes a grid with writevoxellevel, shrinks it with halvegrid and
 * repeats, then appends the palette. An empty voxel is TRANSPARENT at each stage: it casts no vote
 * when shrinking and leaves a gap between slabs when writing.
 */
#include "voxelmodel.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "sourcetext.h"

// Stops at the first bad line and returns false with the message in error; out is cleared on entry
// and may by then hold part of the model.
bool parsevoxels(const std::string &file, const std::string &text, VoxelGrid &out, std::string &error) {
    out = VoxelGrid();
    for (const SourceLine &line : splitsource(text)) {
        auto fail = [&](const std::string &message) {
            error = sourceerror(file, line.number, message);
            return false;
        };
        const std::string &kind = line.words[0];
        std::vector<int32_t> v;
        for (size_t i = 1; i < line.words.size(); i++) {
            int32_t n;
            if (!parseint(line.words[i], -1024, 1024, n)) return fail("'" + line.words[i] + "' is not a number");
            v.push_back(n);
        }
        if (kind == "size") {
            // sizex doubles as the sign that a size was read, which works because a size of 0 is
            // refused.
            if (out.sizex) return fail("the size is given twice");
            if (v.size() != 3) return fail("expected: size <x> <y> <z>");
            for (int32_t n : v)
                if (n < 1 || n > 64) return fail("sizes must be 1..64");
            out.sizex = v[0], out.sizey = v[1], out.sizez = v[2];
            out.colour.assign(size_t(v[0]) * size_t(v[1]) * size_t(v[2]), TRANSPARENT);
            continue;
        }
        if (!out.sizex) return fail("'size' must come first");
        if (v.size() != 8) return fail("expected: " + kind + " <6 numbers> <ramp> <shade>");
        if (v[6] < 0 || v[6] > 7 || v[7] < 0 || v[7] > 31) return fail("ramp must be 0..7 and shade 0..31");
        int ramp = v[6], shade = v[7];
        // Lit from above: the top of every shape is a little brighter.
        auto colourat = [&](int z, int top, int bottom) {
            // The span is at least 1, so a flat shape doesn't divide by zero. z grows downwards:
            // shade 16 over z = 0 to 12 gives 19 at the top, 16 in the middle and 13 at the
            // bottom.
            int span = bottom > top ? bottom - top : 1;
            return Palette::ramp(ramp, shade + 3 - 6 * (z - top) / span);
        };
        // Shapes may reach past the grid; only the part inside is filled.
        auto lo = [](int a, int limit) { return std::clamp(a, 0, limit); };
        if (kind == "box") {
            // lo may return the size itself, so a box wholly past the grid makes an empty loop.
            // The shade uses the unclipped ends and doesn't shift when a box is cut off.
            for (int x = lo(v[0], out.sizex); x <= std::min(v[3], out.sizex - 1); x++)
                for (int y = lo(v[1], out.sizey); y <= std::min(v[4], out.sizey - 1); y++)
                    for (int z = lo(v[2], out.sizez); z <= std::min(v[5], out.sizez - 1); z++) out.set(x, y, z, colourat(z, v[2], v[5]));
        } else if (kind == "ellipsoid") {
            int cx = v[0], cy = v[1], cz = v[2], rx = v[3], ry = v[4], rz = v[5];
            if (rx < 1 || ry < 1 || rz < 1 || rx > 64 || ry > 64 || rz > 64) return fail("radii must be 1..64");
            if (std::abs(cx) > 128 || std::abs(cy) > 128 || std::abs(cz) > 128) return fail("the centre must lie within 128 of the grid");
            for (int x = lo(cx - rx, out.sizex); x <= std::min(cx + rx, out.sizex - 1); x++)
                for (int y = lo(cy - ry, out.sizey); y <= std::min(cy + ry, out.sizey - 1); y++)
                    for (int z = lo(cz - rz, out.sizez); z <= std::min(cz + rz, out.sizez - 1); z++) {
                        int64_t dx = x - cx, dy = y - cy, dz = z - cz;
                        // The ellipsoid equation is multiplied through by the squared radii, which
                        // avoids fractions. With radii of 64 the right side is 2 to the power 36,
                        // too large for 32 bits.
                        int64_t a = int64_t(ry) * ry * rz * rz, b = int64_t(rx) * rx * rz * rz, c = int64_t(rx) * rx * ry * ry;
                        if (dx * dx * a + dy * dy * b + dz * dz * c <= a * rx * rx)
                            out.set(x, y, z, colourat(z, cz - rz, cz + rz));
                    }
        } else {
            return fail("unknown shape '" + kind + "' (size, box, ellipsoid)");
        }
    }
    if (!out.sizex) {
        error = file + ": no 'size' line";
        return false;
    }
    return true;
}

VoxelGrid halvegrid(const VoxelGrid &g) {
    VoxelGrid h;
    // Rounding up keeps the last layer of an odd size: 5 becomes 3, and 1 stays 1.
    h.sizex = (g.sizex + 1) / 2, h.sizey = (g.sizey + 1) / 2, h.sizez = (g.sizez + 1) / 2;
    h.colour.assign(size_t(h.sizex) * size_t(h.sizey) * size_t(h.sizez), TRANSPARENT);
    for (int x = 0; x < h.sizex; x++)
        for (int y = 0; y < h.sizey; y++)
            for (int z = 0; z < h.sizez; z++) {
                std::map<uint8_t, int> votes;
                for (int i = 0; i < 8; i++) {
                    uint8_t c = g.at(2 * x + (i & 1), 2 * y + (i >> 1 & 1), 2 * z + (i >> 2));
                    if (c != TRANSPARENT) votes[c]++;
                }
                uint8_t best = TRANSPARENT;
                int count = 0;
                // Only filled voxels voted, so one among eight is enough to survive. The map is
                // sorted and the test strict, so a tie goes to the lower colour index.
                for (const auto &[c, n] : votes)
                    if (n > count) best = c, count = n;
                h.set(x, y, z, best);
            }
    return h;
}

Bytes writevoxellevel(const VoxelGrid &g) {
    // Slabs of each column: runs of filled voxels with the faces that open
    // onto empty space.
    std::vector<Bytes> columns(size_t(g.sizex) * size_t(g.sizey));
    for (int x = 0; x < g.sizex; x++)
        for (int y = 0; y < g.sizey; y++) {
            Bytes &col = columns[size_t(x) * size_t(g.sizey) + size_t(y)];
            int z = 0;
            while (z < g.sizez) {
                if (g.at(x, y, z) == TRANSPARENT) { z++; continue; }
                int top = z;
                while (z < g.sizez && z - top < 255 && g.at(x, y, z) != TRANSPARENT) z++;
                // Bits 16 and 32 are set for each slab; a side bit needs just one voxel of the run
                // with an empty neighbour on that side.
                uint8_t faces = 16 | 32;
                for (int k = top; k < z; k++) {
                    if (g.at(x - 1, y, k) == TRANSPARENT) faces |= 1;
                    if (g.at(x + 1, y, k) == TRANSPARENT) faces |= 2;
                    if (g.at(x, y - 1, k) == TRANSPARENT) faces |= 4;
                    if (g.at(x, y + 1, k) == TRANSPARENT) faces |= 8;
                }
                col.push_back(uint8_t(top));
                col.push_back(uint8_t(z - top));
                col.push_back(faces);
                for (int k = top; k < z; k++) col.push_back(g.at(x, y, k));
            }
        }
    Bytes out;
    ByteWriter w(out);
    w.s32(g.sizex);
    w.s32(g.sizey);
    w.s32(g.sizez);
    w.s32(g.sizex * 128);  // pivot at the centre, in 1/256 voxel
    w.s32(g.sizey * 128);
    w.s32(g.sizez * 128);
    // Offsets count from the start of this table, so the first one skips both tables: for 2 by 3
    // columns, 4 * 3 + 2 * 4 * 2 = 28. The extra entry at the end marks where the last column
    // stops.
    int32_t offset = 4 * (g.sizex + 1) + 2 * (g.sizey + 1) * g.sizex;
    for (int x = 0; x <= g.sizex; x++) {
        w.s32(offset);
        if (x < g.sizex)
            for (int y = 0; y < g.sizey; y++) offset += int32_t(columns[size_t(x) * size_t(g.sizey) + size_t(y)].size());
    }
    for (int x = 0; x < g.sizex; x++) {
        int32_t at = 0;
        // These offsets restart at 0 for each x and must fit 16 bits. A column of 64 voxels takes
        // at most 129 bytes, so 64 of them need 8256.
        for (int y = 0; y <= g.sizey; y++) {
            w.s16(at);
            if (y < g.sizey) at += int32_t(columns[size_t(x) * size_t(g.sizey) + size_t(y)].size());
        }
    }
    for (const Bytes &col : columns) w.bytes(col.data(), col.size());
    return out;
}

Bytes writevoxelfile(const VoxelGrid &grid, const Palette &palette) {
    Bytes out;
    ByteWriter w(out);
    VoxelGrid level = grid;
    for (int i = 0; i < VOXELLODS; i++) {
        Bytes data = writevoxellevel(level);
        w.s32(int32_t(data.size()));
        w.bytes(data.data(), data.size());
        level = halvegrid(level);
    }
    w.bytes(palette.rgb, sizeof palette.rgb);
    return out;
}
