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
template <auto Column, auto Quad, class Job>
void drawcolumngroups(int32_t x, int32_t x2, Job job) {
    auto single = [](int32_t c, const ColumnJob &j) {
        Column(j.vstep, j.shade, j.y2 - j.y1 - 1, j.v, j.tex, viewbase + rowoffset[j.y1] + c);
    };
    ColumnJob one, q[4] = {};
    // Groups of four start at view columns that are multiples of four, so
    // the pixels never depend on where the frame lies in memory.
    for (; x <= x2 && (x & 3); x++)
        if (job(x, one)) single(x, one);
    for (; x + 3 <= x2; x += 4) {
        int good = 0;
#pragma GCC unroll 4
        for (int c = 0; c < 4; c++) good |= job(x + c, q[c]) << c;
        if (!good) continue;
        if (good != 15) {
            for (int c = 0; c < 4; c++)
                if (good >> c & 1) single(x + c, q[c]);
            continue;
        }
        int32_t u4 = q[0].y1, d4 = q[0].y2;
#pragma GCC unroll 4
        for (int c = 1; c < 4; c++) {
            if (q[c].y1 > u4) u4 = q[c].y1;
            if (q[c].y2 < d4) d4 = q[c].y2;
        }
        if (u4 >= d4) {
            for (int c = 0; c < 4; c++) single(x + c, q[c]);
            continue;
        }
#pragma GCC unroll 4
        for (int c = 0; c < 4; c++) {
            int32_t v = q[c].v;
            if (q[c].y1 < u4)
                v = Column(q[c].vstep, q[c].shade, u4 - q[c].y1 - 1, v, q[c].tex, viewbase + rowoffset[q[c].y1] + x + c);
            quadtexture[c] = q[c].tex;
            quadshade[c] = q[c].shade;
            quadstep[c] = q[c].vstep;
            quadpos[c] = v;
        }
        Quad(d4 - u4, viewbase + rowoffset[u4] + x);
#pragma GCC unroll 4
        for (int c = 0; c < 4; c++)
            if (q[c].y2 > d4)
                Column(q[c].vstep, q[c].shade, q[c].y2 - d4 - 1, quadpos[c], q[c].tex, viewbase + rowoffset[d4] + x + c);
    }
    for (; x <= x2; x++)
        if (job(x, one)) single(x, one);
}
