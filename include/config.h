// Settings read once from "game.cfg" at start-up.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr const char *CONFIGFILENAME = "game.cfg";

extern int32_t cfgfullscreen;      // the first video mode is full-screen
extern int32_t cfgresolution;      // the game's resolution index, 0..15
extern int32_t cfg2dresolution;    // the 2D resolution index, 0..15
extern int32_t cfgaspectcorrect;   // classic modes shown at 4:3 (1) or filling the window (0)
extern int32_t cfgvsync;           // presents wait for the display's refresh
extern uint8_t cfgsamplerate;      // sample-rate index times 16
extern int32_t cfgmusic, cfgmouse;
extern double cfgmousesensitivity;
extern int32_t cfgsound;           // handed to the sound start-up
extern int32_t cfgnetwork;         // the game's network flag, set again from the command line
extern int32_t cfgtransportspare;  // spare argument of the transport start-up

// Key bindings by scan code, in the order of the configuration keys.
enum KeyBinding {
    BINDFORWARD, BINDBACKWARD, BINDTURNLEFT, BINDTURNRIGHT, BINDRUN, BINDSTRAFE,
    BINDFIRE, BINDUSE, BINDSTANDHIGH, BINDSTANDLOW, BINDLOOKUP, BINDLOOKDOWN,
    BINDSTRAFELEFT, BINDSTRAFERIGHT, BIND2DMODE, BINDVIEWCYCLE, BIND2DZOOMIN,
    BIND2DZOOMOUT, BINDCHAT, BINDINGCOUNT
};
extern uint8_t keybindings[BINDINGCOUNT];
extern const char *const keybindingnames[BINDINGCOUNT];  // "keyforward", ...

// Puts every setting back to its built-in default.
void resetconfig();
// 0, or -1 when the file cannot be opened (nothing changed then).
int readconfig(const char *name);
// The same on text already in memory (the file's bytes).
void applyconfigtext(const uint8_t *text, size_t size);

// Finds the first line "key = value" (key compared without case) and copies
// at most size - 1 characters of the value; the length copied, 0 = none.
int findconfigvalue(const uint8_t *text, size_t textsize, const char *key, char *out, int size);

// The sample rate in Hz for cfgsamplerate; indices past the table give the highest rate.
int32_t configsamplerate();
