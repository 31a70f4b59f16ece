// The console's US keyboard map by scan code: unshifted and shifted halves,
// 0 for keys that type nothing.
#pragma once
#include <cstdint>

namespace osd {

struct KeyMap {
    char plain[256];
    char shifted[256];
};

constexpr KeyMap makekeymap() {
    KeyMap m{};
    // Fills consecutive scan codes from first on. Both strings must be equally long, since only
    // the plain one ends the loop.
    auto row = [&m](int first, const char *plain, const char *shifted) {
        for (int i = 0; plain[i]; i++) {
            m.plain[first + i] = plain[i];
            m.shifted[first + i] = shifted[i];
        }
    };
    row(2, "1234567890-=", "!@#$%^&*()_+");
    row(16, "qwertyuiop[]", "QWERTYUIOP{}");
    // The twelve keys run from 30 to 41, so the quote is 40 and the backquote 41.
    row(30, "asdfghjkl;'`", "ASDFGHJKL:\"~");
    row(43, "\\zxcvbnm,./", "|ZXCVBNM<>?");
    const int keypadops[] = {55, 74, 78, 83, 181};
    const char keypadchars[] = "*-+./";
    for (int i = 0; i < 5; i++) m.plain[keypadops[i]] = m.shifted[keypadops[i]] = keypadchars[i];
    m.plain[57] = m.shifted[57] = ' ';
    // Keypad digits exist only in the shifted half; unshifted these keys type nothing.
    m.shifted[71] = '7'; m.shifted[72] = '8'; m.shifted[73] = '9';
    m.shifted[75] = '4'; m.shifted[76] = '5'; m.shifted[77] = '6';
    m.shifted[79] = '1'; m.shifted[80] = '2'; m.shifted[81] = '3'; m.shifted[82] = '0';
    // The editor handles these keys before it consults the map.
    const int controls[] = {1, 14, 15, 28, 156};
    const char controlchars[] = {27, 8, 9, 13, 13};
    for (int i = 0; i < 5; i++) m.plain[controls[i]] = m.shifted[controls[i]] = controlchars[i];
    return m;
}

// Built at compile time, and inline so that including files share one table.
inline constexpr KeyMap keymap = makekeymap();

}  // namespace osd
