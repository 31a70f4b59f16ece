// The per-sector and per-status sprite lists. Both kinds share one shape:
// a head per list (entry 1024 heads the free list) and prev/next links per
// sprite. Because sprites enter and leave both free lists together, the two
// free lists always hold the same sprites in the same order.
#include "world.h"

namespace {

constexpr int16_t FREELIST = 1024;

struct ListKind {
    int16_t *first;
    int16_t *prev;
    int16_t *next;
    int16_t Sprite::*field;
};

const ListKind sectorlists{firstinsector, previnsector, nextinsector, &Sprite::sector};
const ListKind statuslists{firstinstatus, previnstatus, nextinstatus, &Sprite::status};

bool validlist(int list) { return list >= 0 && list < FREELIST; }
bool validsprite(int sprite) { return sprite >= 0 && sprite < SPRITELIMIT; }

int linkin(const ListKind &kind, int list) {
    if (!validlist(list)) return -1;
    int16_t i = kind.first[FREELIST];
    if (i < 0) return -1;

    int16_t freehead = kind.next[i];
    kind.first[FREELIST] = freehead;
    if (freehead >= 0) kind.prev[freehead] = -1;

    int16_t oldhead = kind.first[list];
    kind.prev[i] = -1;
    kind.next[i] = oldhead;
    if (oldhead >= 0) kind.prev[oldhead] = i;
    kind.first[list] = i;

    sprites[i].*kind.field = int16_t(list);
    return i;
}

int unlinkfrom(const ListKind &kind, int sprite) {
    if (!validsprite(sprite)) return -1;
    int16_t list = sprites[sprite].*kind.field;
    // A field the game overwrote with garbage must not index the heads.
    if (!validlist(list)) return -1;

    int16_t before = kind.prev[sprite], after = kind.next[sprite];
    if (kind.first[list] == sprite) kind.first[list] = after;
    if (before >= 0) kind.next[before] = after;
    if (after >= 0) kind.prev[after] = before;

    int16_t freehead = kind.first[FREELIST];
    if (freehead >= 0) kind.prev[freehead] = int16_t(sprite);
    kind.next[sprite] = freehead;
    kind.prev[sprite] = -1;
    kind.first[FREELIST] = int16_t(sprite);

    sprites[sprite].*kind.field = FREELIST;
    return 0;
}

int move(const ListKind &kind, int sprite, int list) {
    if (!validlist(list)) return -1;
    if (!validsprite(sprite)) return -1;
    if (sprites[sprite].*kind.field == list) return 0;
    if (!validlist(sprites[sprite].*kind.field)) return -1;
    // Removal pushes the sprite onto the free head, so the insertion takes it straight back.
    unlinkfrom(kind, sprite);
    return linkin(kind, list) < 0 ? -1 : 0;
}

}  // namespace

void resetspritelists() {
    for (int list = 0; list < FREELIST; list++) firstinsector[list] = firstinstatus[list] = -1;
    firstinsector[FREELIST] = firstinstatus[FREELIST] = 0;
    for (int i = 0; i < SPRITELIMIT; i++) {
        previnsector[i] = previnstatus[i] = int16_t(i - 1);
        nextinsector[i] = nextinstatus[i] = int16_t(i + 1 < SPRITELIMIT ? i + 1 : -1);
        sprites[i].sector = sprites[i].status = FREELIST;
    }
}

int linkinsector(int sector) { return linkin(sectorlists, sector); }
int linkinstatus(int status) { return linkin(statuslists, status); }
int unlinkfromsector(int sprite) { return unlinkfrom(sectorlists, sprite); }
int unlinkfromstatus(int sprite) { return unlinkfrom(statuslists, sprite); }

int16_t allocsprite(int sector, int status) {
    // Both list numbers are checked first: a half-done allocation would put
    // the sprite on one list only and split the two free lists apart.
    if (!validlist(sector) || !validlist(status) || firstinstatus[FREELIST] < 0) return -1;
    linkinstatus(status);
    return int16_t(linkinsector(sector));
}

int freesprite(int sprite) {
    if (!validsprite(sprite)) return -1;
    if (!validlist(sprites[sprite].sector) || !validlist(sprites[sprite].status)) return -1;
    unlinkfromstatus(sprite);
    return unlinkfromsector(sprite);
}

int setspritesector(int sprite, int sector) { return move(sectorlists, sprite, sector); }
int setspritestatus(int sprite, int status) { return move(statuslists, sprite, status); }
