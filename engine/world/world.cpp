// The global world arrays. Every part of the engine and game reads them.
#include "world.h"

Sector sectors[SECTORLIMIT];
Wall walls[WALLLIMIT];
Sprite sprites[SPRITELIMIT];
int16_t sectorcount, wallcount;
int32_t boardversion = BOARDVERSION;

int16_t firstinsector[SECTORLIMIT + 1], previnsector[SPRITELIMIT], nextinsector[SPRITELIMIT];
int16_t firstinstatus[STATUSLIMIT + 1], previnstatus[SPRITELIMIT], nextinstatus[SPRITELIMIT];

uint8_t seensectors[SECTORLIMIT / 8], seenwalls[WALLLIMIT / 8], seensprites[SPRITELIMIT / 8];

namespace {
// The world starts empty, with every sprite free on both free lists, so the
// list operations are sound even before the first board is read.
const bool spritelistsready = (resetspritelists(), true);
}  // namespace
