// What the effect modules share behind include/effects.h: the set-up and
// tick of each larger effect, called from the table scan and the tick.
#pragma once
#include <cstdint>

namespace effects {

// Says on the console that a board holds more than a table takes.
void refuse(const char *table, const char *kind, int index);

void setupdrift(int sector);
void setupswingdoors(int sector);
void setuprotating(int sector);
void setuptrain(int sector);

void rundrift();
void runswingdoors();
void runrotating();
void runtrains();

// Moves a player carried by a platform or train by (dx, dy), with its
// prediction and sprite.
void carryplayer(int player, int32_t dx, int32_t dy);

}  // namespace effects
