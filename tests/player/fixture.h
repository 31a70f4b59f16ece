// Small boards in memory and a single player standing in them.
#pragma once
#include <cstdint>
#include <vector>
#include "input.h"

namespace playertest {

struct Room {
    int32_t x0, y0, x1, y1;
    int32_t ceil = -16384, floor = 0;
};

// Empties the world, fills the lookup tables and adds the rooms; walls
// along a shared edge become portals.
void makeboard(const std::vector<Room> &rooms);
// One local player at the position, standing on the floor, with its sprite.
void placeplayer(int32_t x, int32_t y, int16_t angle, int16_t sector);
// Runs one tick of player 0 with the input.
void tick(const PlayerInput &in);
inline PlayerInput walk(int8_t forward, int8_t strafe = 0, int8_t turn = 0, uint16_t buttons = 0) {
    return PlayerInput{forward, strafe, turn, 0, buttons};
}

}  // namespace playertest
