// The sprite positions board preparation keeps for the frame blend, and the
// spawn rule every sprite the game makes follows.
#include "actors.h"
#include "game.h"
#include "world.h"

// Drawing only, like the tracked values: not part of the state hash.
SpritePosition spriteoldpos[SPRITELIMIT];

void keepspriteoldposition(int i) {
    if (i < 0 || i >= SPRITELIMIT) return;
    spriteoldpos[i] = {sprites[i].worldx, sprites[i].worldy, sprites[i].worldz};
}

void applyspawnrule(int i) {
    if (i < 0 || i >= SPRITELIMIT) return;
    keepspriteoldposition(i);
    int s = sprites[i].sector;
    bool seen = s >= 0 && s < SECTORLIMIT && (seensectors[s >> 3] & (1 << (s & 7)));
    uint8_t bit = uint8_t(1 << (i & 7));
    seensprites[i >> 3] = uint8_t(seen ? seensprites[i >> 3] | bit : seensprites[i >> 3] & ~bit);
}
