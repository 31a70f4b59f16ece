// The walk over a wall's view columns shared by the solid and the masked
// walls: single columns up to a multiple of four, then groups of four whose
// common rows go through the four-column loop, then the rest singly.
#pragma once
#include <cstdint>

#include "inner.h"
#include "render.h"

struct ColumnJob {
    int32_t y1, y2;  // rows y1 .. y2 - 1
    const uint8_t *shade, *tex;
    int32_t vstep, v;
};

// job(x, j) fills j for column x and is false when the column shows
// nothing; Column and Quad are the matching one- and four-column loops.
// The job is called from one place only, so that it is inlined into the
// walk: it runs for every column of every wall.
template <auto Column, auto Quad, class Job>
void drawcolumngroups(int32_t x, int32_t x2, Job job) {
    ColumnJob q[4];
    int good = 0;  // bit c: column c of the current group shows rows
    for (; x <= x2; x++) {
        // Groups of four start at view columns that are multiples of four,
        // so the pixels never depend on where the frame lies in memory. A
        // group is drawn when its last column is known: at the fourth, or
        // at x2 for a group cut short (whose columns go singly).
        const int c = x & 3;
        good |= job(x, q[c]) << c;
        if (c != 3 && x != x2) continue;
        uint8_t *const at = viewbase + (x - c);
        if (good != 15) {
            for (int k = 0; k <= c; k++)
                if (good >> k & 1) Column(q[k].vstep, q[k].shade, q[k].y2 - q[k].y1 - 1, q[k].v, q[k].tex, at + rowoffset[q[k].y1] + k);
            good = 0;
            continue;
        }
        good = 0;
        int32_t u4 = q[0].y1, d4 = q[0].y2;
#pragma GCC unroll 4
        for (int k = 1; k < 4; k++) {
            if (q[k].y1 > u4) u4 = q[k].y1;
            if (q[k].y2 < d4) d4 = q[k].y2;
        }
        if (u4 >= d4) {
#pragma GCC unroll 4
            for (int k = 0; k < 4; k++) Column(q[k].vstep, q[k].shade, q[k].y2 - q[k].y1 - 1, q[k].v, q[k].tex, at + rowoffset[q[k].y1] + k);
            continue;
        }
#pragma GCC unroll 4
        for (int k = 0; k < 4; k++) {
            int32_t v = q[k].v;
            if (q[k].y1 < u4) v = Column(q[k].vstep, q[k].shade, u4 - q[k].y1 - 1, v, q[k].tex, at + rowoffset[q[k].y1] + k);
            quadtexture[k] = q[k].tex;
            quadshade[k] = q[k].shade;
            quadstep[k] = q[k].vstep;
            quadpos[k] = v;
        }
        Quad(d4 - u4, at + rowoffset[u4]);
#pragma GCC unroll 4
        for (int k = 0; k < 4; k++)
            if (q[k].y2 > d4) Column(q[k].vstep, q[k].shade, q[k].y2 - d4 - 1, quadpos[k], q[k].tex, at + rowoffset[d4] + k);
    }
}
