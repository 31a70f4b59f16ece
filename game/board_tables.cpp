// The tables board preparation fills or empties for the modules that run
// the board: sector effects, tracked values and old sprite positions.
#include "actors.h"
#include "doors.h"
#include "effects.h"
#include "game.h"
#include "world.h"

int16_t slimesectors[SLIMESECTORLIMIT], slimesectorcount;
int16_t teleportsectors[TELEPORTLIMIT], teleportcount;
int16_t panningsectors[PANNINGSECTORLIMIT], panningsectorcount;
int16_t panningwalls[PANNINGWALLLIMIT], panningwallcount;
int16_t spinningsprites[SPINNINGLIMIT], spinningcount;
int16_t driftcount, swingdoorcount, rotatingcount, traincount;

int32_t animationcount, trackedcount, trackedfixed;
SpritePosition spriteoldpos[SPRITELIMIT];

namespace {

// Appends to a table while it has room; a board with more is refused the extra entries.
template <size_t N> void append(int16_t (&table)[N], int16_t &count, int value) {
    if (count >= 0 && size_t(count) < N) table[count++] = int16_t(value);
}

void registertables() {
    registerstateblock(slimesectors, sizeof slimesectors);
    registerstateblock(&slimesectorcount, sizeof slimesectorcount);
    registerstateblock(teleportsectors, sizeof teleportsectors);
    registerstateblock(&teleportcount, sizeof teleportcount);
    registerstateblock(panningsectors, sizeof panningsectors);
    registerstateblock(&panningsectorcount, sizeof panningsectorcount);
    registerstateblock(panningwalls, sizeof panningwalls);
    registerstateblock(&panningwallcount, sizeof panningwallcount);
    registerstateblock(spinningsprites, sizeof spinningsprites);
    registerstateblock(&spinningcount, sizeof spinningcount);
    registerstateblock(spriteoldpos, sizeof spriteoldpos);
}

}  // namespace

void cleareffecttables() {
    slimesectorcount = teleportcount = panningsectorcount = panningwallcount = spinningcount = 0;
    driftcount = swingdoorcount = rotatingcount = traincount = 0;
    registertables();
}

void addsectoreffect(int s) {
    if (s < 0 || s >= sectorcount) return;
    switch (sectors[s].tagkind) {
    case 4: append(slimesectors, slimesectorcount, s); break;
    case 10: append(teleportsectors, teleportcount, s); break;
    case 11: append(panningsectors, panningsectorcount, s); break;
    default: break;  // the moving effects are set up by their own module
    }
}

void addpanningwall(int w) { append(panningwalls, panningwallcount, w); }
void addspinningsprite(int s) { append(spinningsprites, spinningcount, s); }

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
