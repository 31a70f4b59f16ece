// Board preparation: the lists made from the board, player sprites and the
// reachable map.
#pragma once
#include <cstdint>

constexpr int MIRRORLIMIT = 64, WATERLIMIT = 64;
constexpr int16_t MIRRORTILE = 4000;  // mirror n draws into tile 4000 + n
constexpr int16_t MIRRORMASKTILE = 165, WATERTILE = 166;

extern int16_t mirrorwalls[MIRRORLIMIT], mirrorsectors[MIRRORLIMIT], mirrorcount;
extern int16_t watersectors[WATERLIMIT], watercount;

// Marks on the overhead map everything connected to the sector and makes
// the pictures it uses resident. Nothing for a sector outside the board.
void markreachable(int sector);
// The scans of board preparation, in its order.
void scanboardsectors();
void scanboardwalls();
void prepareboardsprites();
// The player colours: remap table p maps 192..223 onto the player's range.
void makeplayerremap(int player);
