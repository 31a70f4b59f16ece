// The masked pass: the gathered sprites sorted by depth (ties by distance
// from the eye's height, then by status) and painted back to front,
// interleaved with the queued see-through walls.
#include "masked.h"

#include "fixed.h"
#include "surface.h"
#include "tiles.h"

int16_t sortorder[MAXVIEWSPRITES];
int32_t sortdepth[MAXVIEWSPRITES + 1];
int32_t sortscreenx[MAXVIEWSPRITES];
int32_t sortcentrez[MAXVIEWSPRITES];
int16_t masktop[MAXSCREENCOLUMNS], maskbottom[MAXSCREENCOLUMNS];

namespace {

// Marks positions drawn early, beside a masked wall. The copy's parent is
// cleared as well, but a copy may arrive with a negative parent already;
// the gap closing must not count those as drawn.
uint8_t drawnearly[MAXVIEWSPRITES];

void swapposition(int a, int b) {
    swapvalues(&sortorder[a], &sortorder[b]);
    swapvalues(&sortscreenx[a], &sortscreenx[b]);
    swapvalues(&sortdepth[a], &sortdepth[b]);
}

void computedepths() {
    for (int i = viewspritecount - 1; i >= 0; i--) {
        const Sprite &p = viewsprites[sortorder[i]];
        const int32_t dx = wsub(p.worldx, eyex), dy = wsub(p.worldy, eyey);
        const int32_t depth = fixmuladd6(dx, eyecosspread, dy, eyesinspread);
        if (depth > 1024) {
            const int32_t lateral = fixmuladd6(dy, eyecos, wneg(dx), eyesin);
            sortscreenx[i] = muldiv(wadd(lateral, depth), viewwidth * 128, depth);
            sortdepth[i] = depth;
        } else if ((p.flags & SPRITEKIND) == SPRITEFACEON) {
            viewspritecount--;
            if (i != viewspritecount) {
                sortorder[i] = sortorder[viewspritecount];
                sortscreenx[i] = sortscreenx[viewspritecount];
                sortdepth[i] = sortdepth[viewspritecount];
            }
        } else {
            sortdepth[i] = depth;
            sortscreenx[i] = ANYSCREENX;
        }
    }
}

void shellsort(int n) {
    int gap = 1;
    while (gap < n) gap = gap * 2 + 1;
    for (gap >>= 1; gap > 0; gap >>= 1)
        for (int i = 0; i < n - gap; i++)
            for (int j = i; j >= 0 && sortdepth[j] > sortdepth[j + gap]; j -= gap) swapposition(j, j + gap);
}

// The vertical centre of a sprite's picture, or the eye's height when the
// picture reaches across it.
int32_t centreheight(const Sprite &p) {
    int64_t z = p.worldz;
    const int32_t tile = p.tile >= 0 && p.tile < TILELIMIT ? p.tile : -1;
    if ((p.flags & SPRITEKIND) != SPRITEFLOOR && tile >= 0) {
        z -= (int64_t(int8_t(tileanim[tile] >> 16)) + p.shifty) * p.stretchy * 4;
        const int64_t half = (int64_t(tileheight[tile]) * p.stretchy * 4) >> 1;
        if (!(p.flags & SPRITECENTRED)) z -= half;
        if ((z - eyez < 0 ? eyez - z : z - eyez) < half) z = eyez;
    }
    return clamp32(z);
}

int64_t eyedistance(int32_t z) { return z < eyez ? int64_t(eyez) - z : int64_t(z) - eyez; }

// The sort keys of one tie group, by position: what its exchange passes
// compare, read once instead of at every comparison.
int64_t tiekey[MAXVIEWSPRITES];

// One exchange pass over positions c .. k - 1 by tiekey. A group whose keys
// already ascend has nothing to exchange, as most groups of a board do.
template <class Swap> void exchangepass(int c, int k, Swap swap) {
    bool ascending = true;
    for (int m = c + 1; m < k && ascending; m++) ascending = tiekey[m - 1] <= tiekey[m];
    if (ascending) return;
    for (int l = c + 1; l < k; l++)
        for (int m = c; m < l; m++)
            if (tiekey[l] < tiekey[m]) {
                swap(l, m);
                swapvalues(&tiekey[l], &tiekey[m]);
            }
}

void breakties(int n) {
    if (n <= 0) return;
    sortdepth[n] = sortdepth[n - 1] ^ 1;
    int c = 0;
    for (int k = 1; k <= n; k++) {
        if (sortdepth[k] == sortdepth[k - 1]) continue;
        if (k - c >= 2) {
            for (int m = c; m < k; m++) {
                sortcentrez[m] = centreheight(viewsprites[sortorder[m]]);
                tiekey[m] = eyedistance(sortcentrez[m]);
            }
            exchangepass(c, k, [](int l, int m) {
                swapposition(l, m);
                swapvalues(&sortcentrez[l], &sortcentrez[m]);
            });
            for (int m = c; m < k; m++) tiekey[m] = viewsprites[sortorder[m]].status;
            exchangepass(c, k, swapposition);
        }
        c = k;
    }
}

bool insidecolumns(int32_t screenx, const ViewWall &e) {
    if (screenx == ANYSCREENX) return true;
    const int32_t col = screenx >> 8;
    return e.leftcol <= col && col <= e.rightcol;
}

// Draws every sprite that lies behind the masked wall of entry e and inside
// its columns, then closes the gaps they leave in the order.
void drawbehindwall(const ViewWall &e) {
    int lowest = -1, drawn = 0;
    for (int l = viewspritecount - 2; l >= 0; l--) {
        Sprite &p = viewsprites[sortorder[l]];
        if (!insidecolumns(sortscreenx[l], e) || spriteinfront(p, e.wall)) continue;
        drawviewsprite(l);
        p.parent = -1;
        drawnearly[l] = 1;
        lowest = l;
        drawn++;
    }
    if (!drawn) return;
    int to = lowest;
    for (int from = lowest; from < viewspritecount; from++) {
        if (drawnearly[from]) {
            drawnearly[from] = 0;
            continue;
        }
        sortorder[to] = sortorder[from];
        sortscreenx[to] = sortscreenx[from];
        sortdepth[to] = sortdepth[from];
        to++;
    }
    viewspritecount -= drawn;
}

} // namespace

int spriteinfront(const Sprite &sprite, int wall) {
    if (wall < 0 || wall >= wallcount) return 1;
    const Wall &w = walls[wall];
    const Wall &w2 = walls[w.loopnext >= 0 && w.loopnext < wallcount ? w.loopnext : wall];
    const int64_t a = (int64_t(w2.startx) - w.startx) * (int64_t(sprite.worldy) - w.starty);
    const int64_t b = (int64_t(sprite.worldx) - w.startx) * (int64_t(w2.starty) - w.starty);
    return a - b >= 0 ? 1 : 0;
}

void drawmaskedpass() {
    if (viewspritecount > MAXVIEWSPRITES) viewspritecount = MAXVIEWSPRITES;
    if (maskedwallcount > MAXMASKEDWALLS) maskedwallcount = MAXMASKEDWALLS;
    if (viewspritecount < 0) viewspritecount = 0;
    if (maskedwallcount < 0) maskedwallcount = 0;
    for (int i = 0; i < viewspritecount; i++) {
        sortorder[i] = int16_t(i);
        drawnearly[i] = 0;
    }
    computedepths();
    shellsort(viewspritecount);
    breakties(viewspritecount);

    beginframe();
    if (!drawbase || screenstate != SCREENREADY) {
        viewspritecount = 0;
        maskedwallcount = 0;
        endframe();
        return;
    }
    viewbase = drawbase + viewoffset;
    while (viewspritecount > 0 && maskedwallcount > 0) {
        const int entry = maskedwalls[maskedwallcount - 1];
        const ViewWall &e = scanwalls[entry >= 0 && entry < MAXSCANWALLS ? entry : 0];
        if (!spriteinfront(viewsprites[sortorder[viewspritecount - 1]], e.wall)) {
            viewspritecount--;
            drawviewsprite(viewspritecount);
            continue;
        }
        drawbehindwall(e);
        maskedwallcount--;
        drawmaskedwall(maskedwallcount);
    }
    while (viewspritecount > 0) {
        viewspritecount--;
        drawviewsprite(viewspritecount);
    }
    while (maskedwallcount > 0) {
        maskedwallcount--;
        drawmaskedwall(maskedwallcount);
    }
    endframe();
}
