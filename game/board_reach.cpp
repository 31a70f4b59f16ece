// The part of the board connected to a sector: marked on the overhead map
// and its pictures made resident before they are needed.
#include <cstring>
#include "board.h"
#include "tiles.h"
#include "world.h"

namespace {

void mark(uint8_t *bits, int n) { bits[n >> 3] = uint8_t(bits[n >> 3] | (1 << (n & 7))); }
bool marked(const uint8_t *bits, int n) { return bits[n >> 3] & (1 << (n & 7)); }

void load(int tile) {
    if (tile >= 0 && tile < TILELIMIT && !tilepixels[tile]) fetchtile(tile);
}

void marksector(int s) {
    mark(seensectors, s);
    load(sectors[s].ceiltile);
    load(sectors[s].floortile);
}

}  // namespace

void markreachable(int start) {
    if (start < 0 || start >= sectorcount) return;
    std::memset(seensectors, 0, sizeof seensectors);
    std::memset(seenwalls, 0, sizeof seenwalls);
    std::memset(seensprites, 0, sizeof seensprites);

    // Each sector enters the queue once, when it is first marked.
    int16_t queue[SECTORLIMIT];
    int head = 0, tail = 0;
    marksector(start);
    queue[tail++] = int16_t(start);
    while (head < tail) {
        int s = queue[head++];
        int first = sectors[s].firstwall, count = sectors[s].nwalls;
        for (int w = first; w < first + count && w >= 0 && w < wallcount; w++) {
            mark(seenwalls, w);
            load(walls[w].tile);
            if (walls[w].masktile < 4096) load(walls[w].masktile);
            int other = walls[w].othersector;
            if (other >= 0 && other < sectorcount && !marked(seensectors, other) && tail < SECTORLIMIT) {
                marksector(other);
                queue[tail++] = int16_t(other);
            }
        }
        int i = firstinsector[s];
        for (int n = 0; i >= 0 && i < SPRITELIMIT && n < SPRITELIMIT; n++, i = nextinsector[i]) {
            mark(seensprites, i);
            load(sprites[i].tile);
        }
    }
}
