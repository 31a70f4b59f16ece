// Keys by their physical position: the USB HID keyboard usage, which the
// windowed back end receives for every key whatever the layout, to the
// scan code (set 1, plus 128 for the extended keys) the game reads.
#include <array>
#include <cstddef>
#include <cstdint>
#include "platforminternal.h"

namespace {

struct KeyPair {
    uint16_t usage;
    uint8_t code;
};

constexpr KeyPair keypairs[] = {
    // Letters in usage order, A (4) to Z (29).
    {4, 30}, {5, 48}, {6, 46}, {7, 32}, {8, 18}, {9, 33}, {10, 34}, {11, 35}, {12, 23}, {13, 36},
    {14, 37}, {15, 38}, {16, 50}, {17, 49}, {18, 24}, {19, 25}, {20, 16}, {21, 19}, {22, 31},
    {23, 20}, {24, 22}, {25, 47}, {26, 17}, {27, 45}, {28, 21}, {29, 44},
    // Digits 1..9, 0.
    {30, 2}, {31, 3}, {32, 4}, {33, 5}, {34, 6}, {35, 7}, {36, 8}, {37, 9}, {38, 10}, {39, 11},
    {40, 28},  // Enter
    {41, 1},   // Escape
    {42, 14},  // Backspace
    {43, 15},  // Tab
    {44, 57},  // Space
    {45, 12}, {46, 13}, {47, 26}, {48, 27}, {49, 43},  // - = [ ] backslash
    {50, 43},  // the key beside Enter on ISO boards sits where backslash does
    {51, 39}, {52, 40}, {53, 41}, {54, 51}, {55, 52}, {56, 53},  // ; ' ` , . /
    {57, 58},  // Caps Lock
    {58, 59}, {59, 60}, {60, 61}, {61, 62}, {62, 63}, {63, 64}, {64, 65}, {65, 66}, {66, 67},
    {67, 68}, {68, 87}, {69, 88},  // F1..F12
    {70, 183},  // Print Screen
    {71, 70},   // Scroll Lock
    {72, 197},  // Pause: never delivered as a key, see the event pump
    {73, 210}, {74, 199}, {75, 201}, {76, 211}, {77, 207}, {78, 209},  // Ins Home PgUp Del End PgDn
    {79, 205}, {80, 203}, {81, 208}, {82, 200},  // Right Left Down Up
    {83, 69},   // Num Lock
    {84, 181}, {85, 55}, {86, 74}, {87, 78}, {88, 156},  // keypad / * - + Enter
    {89, 79}, {90, 80}, {91, 81}, {92, 75}, {93, 76}, {94, 77}, {95, 71}, {96, 72}, {97, 73},
    {98, 82}, {99, 83},  // keypad 1..9, 0, .
    {100, 86},  // the extra key beside left Shift on ISO boards
    {101, 221}, // Application (menu)
    {102, 222}, // Power
    {103, 141}, // keypad =
    {104, 100}, {105, 101}, {106, 102},  // F13..F15
    {135, 115}, {136, 112}, {137, 125}, {138, 121}, {139, 123},  // Ro, Kana, Yen, Convert, NoConvert
    {224, 29}, {225, 42}, {226, 56}, {227, 219},    // left Ctrl Shift Alt GUI
    {228, 157}, {229, 54}, {230, 184}, {231, 220},  // right Ctrl Shift Alt GUI
};

constexpr int USAGES = 256;

constexpr std::array<uint8_t, USAGES> buildkeymap() {
    std::array<uint8_t, USAGES> map{};
    for (const KeyPair &p : keypairs) map[p.usage] = p.code;
    return map;
}

constexpr std::array<uint8_t, USAGES> keymap = buildkeymap();

}  // namespace

int scancodeforusage(int usage) {
    if (usage < 0 || usage >= USAGES) return 0;
    return keymap[std::size_t(usage)];
}
