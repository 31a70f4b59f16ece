// This machine's controls: keys and mouse gathered into localinput, the
// chat line and the local view settings. Nothing here is simulated state.
#pragma once
#include <cstdint>

// The speed accumulators behind localinput, and the second local player's.
extern int32_t controlforward, controlstrafe, controlturn;
extern int32_t secondforward, secondstrafe, secondturn;
extern int32_t weaponsel;  // 0..7, the weapon this machine asks for
extern uint16_t prevmousebuttons;

constexpr int TYPEDLIMIT = 159;
extern uint8_t typing;
extern char typedtext[TYPEDLIMIT + 1];
extern int32_t typedlength;

extern int32_t tiltangle;        // view roll, 0..2047
extern int32_t cameradistance;   // third-person camera, 16.16; negative = off
extern int32_t cameraangle;
extern int32_t cameraclock;

// Forgets the accumulated speeds (a respawn of this machine's player).
void clearcontrolaccumulators();
// Resets every local control value to its start (board preparation).
void resetcontrols();

// Scan code to character: [0..127] unshifted, [128..255] shifted.
extern const char keycharacters[256];
