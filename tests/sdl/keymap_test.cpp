// The keyboard map of the windowed back end: keys by physical position to
// the scan codes the game and "game.cfg" use.
#include <gtest/gtest.h>
#include <SDL_scancode.h>
#include <map>
#include "platform/platforminternal.h"

namespace {

struct KeyCase {
    int usage;
    int code;
};

TEST(KeyMap, KeysReachTheirScanCodes) {
    const KeyCase cases[] = {
        {SDL_SCANCODE_ESCAPE, 1},      {SDL_SCANCODE_1, 2},          {SDL_SCANCODE_0, 11},
        {SDL_SCANCODE_BACKSPACE, 14},  {SDL_SCANCODE_TAB, 15},       {SDL_SCANCODE_Q, 16},
        {SDL_SCANCODE_P, 25},          {SDL_SCANCODE_RETURN, 28},    {SDL_SCANCODE_LCTRL, 29},
        {SDL_SCANCODE_A, 30},          {SDL_SCANCODE_L, 38},         {SDL_SCANCODE_GRAVE, 41},
        {SDL_SCANCODE_LSHIFT, 42},     {SDL_SCANCODE_BACKSLASH, 43}, {SDL_SCANCODE_Z, 44},
        {SDL_SCANCODE_M, 50},          {SDL_SCANCODE_COMMA, 51},     {SDL_SCANCODE_PERIOD, 52},
        {SDL_SCANCODE_SLASH, 53},      {SDL_SCANCODE_RSHIFT, 54},    {SDL_SCANCODE_KP_MULTIPLY, 55},
        {SDL_SCANCODE_LALT, 56},       {SDL_SCANCODE_SPACE, 57},     {SDL_SCANCODE_CAPSLOCK, 58},
        {SDL_SCANCODE_F1, 59},         {SDL_SCANCODE_F4, 62},        {SDL_SCANCODE_F10, 68},
        {SDL_SCANCODE_NUMLOCKCLEAR, 69}, {SDL_SCANCODE_SCROLLLOCK, 70}, {SDL_SCANCODE_KP_7, 71},
        {SDL_SCANCODE_KP_MINUS, 74},   {SDL_SCANCODE_KP_5, 76},      {SDL_SCANCODE_KP_PLUS, 78},
        {SDL_SCANCODE_KP_0, 82},       {SDL_SCANCODE_KP_PERIOD, 83}, {SDL_SCANCODE_NONUSBACKSLASH, 86},
        {SDL_SCANCODE_F11, 87},        {SDL_SCANCODE_F12, 88},
        // The extended keys: 128 above the key they share a make code with.
        {SDL_SCANCODE_KP_ENTER, 156},  {SDL_SCANCODE_RCTRL, 157},    {SDL_SCANCODE_KP_DIVIDE, 181},
        {SDL_SCANCODE_PRINTSCREEN, 183}, {SDL_SCANCODE_RALT, 184},   {SDL_SCANCODE_HOME, 199},
        {SDL_SCANCODE_UP, 200},        {SDL_SCANCODE_PAGEUP, 201},   {SDL_SCANCODE_LEFT, 203},
        {SDL_SCANCODE_RIGHT, 205},     {SDL_SCANCODE_END, 207},      {SDL_SCANCODE_DOWN, 208},
        {SDL_SCANCODE_PAGEDOWN, 209},  {SDL_SCANCODE_INSERT, 210},   {SDL_SCANCODE_DELETE, 211},
        {SDL_SCANCODE_LGUI, 219},      {SDL_SCANCODE_RGUI, 220},     {SDL_SCANCODE_APPLICATION, 221},
        // Pause is mapped, but the pump delivers it as 89 on its release.
        {SDL_SCANCODE_PAUSE, 197},
        // No code, and outside the table.
        {SDL_SCANCODE_UNKNOWN, 0},     {SDL_SCANCODE_MUTE, 0},       {SDL_SCANCODE_AUDIONEXT, 0},
        {-1, 0},                       {256, 0},                     {100000, 0},
    };
    for (const KeyCase &c : cases) EXPECT_EQ(scancodeforusage(c.usage), c.code) << "usage " << c.usage;
}

// Two positions giving one code would make one key unbindable; only the key
// beside Enter on ISO boards shares the backslash position on purpose.
TEST(KeyMap, EveryCodeHasOnePosition) {
    std::map<int, int> seen;
    for (int usage = 0; usage < 256; usage++) {
        int code = scancodeforusage(usage);
        if (!code || usage == SDL_SCANCODE_NONUSHASH) continue;
        auto [it, fresh] = seen.emplace(code, usage);
        EXPECT_TRUE(fresh) << "code " << code << " from usages " << it->second << " and " << usage;
    }
    EXPECT_EQ(scancodeforusage(SDL_SCANCODE_NONUSHASH), scancodeforusage(SDL_SCANCODE_BACKSLASH));
}

}  // namespace
