// Settings read once from "game.cfg" at start-up.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr const char *CONFIGFILENAME = "game.cfg";
// The commented settings as shipped, beside the data; copied to a player's
// "game.cfg" only where there is none.
constexpr const char *DEFAULTCONFIGNAME = "default.cfg";

extern int32_t cfgfullscreen;      // the first video mode is full-screen
extern int32_t cfgresolution;      // the game's resolution index, 0..15
extern int32_t cfg2dresolution;    // the 2D resolution index, 0..15
extern int32_t cfgaspectcorrect;   // classic modes shown at 4:3 (1) or filling the window (0)
extern int32_t cfgvsync;           // presents wait for the display's refresh
extern int32_t cfgframecap;        // frames per second when presents do not wait; 0 for no cap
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
// 0, or -1 when the file cannot be opened (nothing changed then). Each line
// that cannot be used (not a setting, an unknown key, a repeated key, a bad
// or out-of-range value) gets a warning naming the line and changes nothing.
int readconfig(const char *name);
// The same on text already in memory (the file's bytes); `file` names it in warnings.
void applyconfigtext(const uint8_t *text, size_t size, const char *file = CONFIGFILENAME);

// Finds the first line "key = value" (key compared without case) and copies
// at most size - 1 characters of the value; the length copied, 0 = none.
int findconfigvalue(const uint8_t *text, size_t textsize, const char *key, char *out, int size);

// Where `path` does not exist, makes it a copy of `defaultpath` (never
// replacing a file). 1 when it made one, 0 when there was nothing to do or
// copy, -1 when the copy could not be written.
int adoptdefaultconfig(const char *path, const char *defaultpath);

// The sample rate in Hz for cfgsamplerate; indices past the table give the highest rate.
int32_t configsamplerate();
