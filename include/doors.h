// Doors, switches and triggers: the running animations and the values
// blended between ticks for drawing.
#pragma once
#include <cstdint>

constexpr int ANIMATIONLIMIT = 512;
constexpr int TRACKEDLIMIT = 1024;

extern int32_t animationcount;  // running animations
extern int32_t trackedcount;    // values blended for drawing
extern int32_t trackedfixed;    // the first this many stay tracked for the whole board

// Operates one sector by its tagkind; every object joined by a channel.
void usesector(int sector);
void triggerchannel(int channel);
