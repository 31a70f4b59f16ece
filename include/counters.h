// The player's counters: health with death, and the three kinds of
// ammunition. They change inside the tick; only the bar drawing is local.
#pragma once
#include <cstdint>

constexpr int32_t COUNTERMAX = 999;
constexpr int16_t DEADTILE = 113;

// 1 when the player is dead (health 0 or less) afterwards, else 0. A dead
// player's health is not changed.
int addhealth(int player, int32_t change);
void addbombs(int player, int32_t change);
void addmissiles(int player, int32_t change);
void addgrabbers(int player, int32_t change);
