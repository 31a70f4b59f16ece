// Small boards with a player, and the sprites the actor tests put in them.
#pragma once
#include <cstdint>
#include "../player/fixture.h"
#include "world.h"

namespace actortest {

using playertest::Room;

// A board of rooms with player 0 standing at (x, y) in the sector, tile
// sizes for the pictures the game measures, and tick 0.
void setup(const std::vector<Room> &rooms, int32_t x, int32_t y, int16_t angle = 0, int16_t sector = 0);
// A sprite of the tile in the list, standing on its sector's floor.
int put(int16_t sector, int16_t status, int16_t tile, int32_t x, int32_t y, uint8_t stretch = 64);
// Runs runactors for one tick.
void actortick();

}  // namespace actortest
