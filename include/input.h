// One player's controls for one tick: the unit of the input queue, the
// recording, saved games and game messages.
#pragma once
#include <cstdint>

#pragma pack(push, 1)
struct PlayerInput {
    int8_t forward;    // -128..127, negative = backward
    int8_t strafe;     // positive = to the left
    int8_t turn;       // positive = clockwise (increasing angle)
    uint8_t spare;     // always 0
    uint16_t buttons;  // BUTTON* bits; bits 13..15 the selected weapon
};
#pragma pack(pop)
static_assert(sizeof(PlayerInput) == 6, "PlayerInput is stored and sent as 6 bytes");

constexpr uint16_t BUTTONSTANDHIGH = 1 << 0;
constexpr uint16_t BUTTONSTANDLOW = 1 << 1;
constexpr uint16_t BUTTONLOOKUP = 1 << 2;
constexpr uint16_t BUTTONLOOKDOWN = 1 << 3;
constexpr uint16_t BUTTONZOOMIN = 1 << 4;
constexpr uint16_t BUTTONZOOMOUT = 1 << 5;
constexpr uint16_t BUTTONRUN = 1 << 8;
constexpr uint16_t BUTTONMASTER = 1 << 9;
constexpr uint16_t BUTTONUSE = 1 << 10;
constexpr uint16_t BUTTONFIRE = 1 << 11;
constexpr uint16_t BUTTON2DMODE = 1 << 12;
constexpr int BUTTONWEAPONSHIFT = 13;

inline int inputweapon(const PlayerInput &in) { return in.buttons >> BUTTONWEAPONSHIFT; }
inline bool sameinput(const PlayerInput &a, const PlayerInput &b) {
    return a.forward == b.forward && a.strafe == b.strafe && a.turn == b.turn &&
           a.spare == b.spare && a.buttons == b.buttons;
}
