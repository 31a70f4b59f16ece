// State shared by the console's own files (print, editor, drawing). Nothing
// outside console/ includes this; the public interface is console.h.
#pragma once
#include <cstdint>
#include <cstdio>

namespace osd {

constexpr int32_t TEXTBYTES = 16384;
constexpr int32_t EDITMAX = 512;
constexpr int32_t HISTORYLINES = 16;

struct TextState {
    bool started = false;
    bool visible = false;
    char text[TEXTBYTES];          // newest line first, `columns` bytes per line
    int32_t columns = 60;
    int32_t linelimit = TEXTBYTES / 60;
    int32_t linecount = 0;
    int32_t printcolumn = 0;
    uint32_t rows = 20;            // the "osdrows" variable
    int32_t rowlimit = 20;
    int32_t scrollback = 0;
    FILE *log = nullptr;
};

struct EditState {
    char line[EDITMAX + 1] = {};
    int32_t length = 0;
    int32_t cursor = 0;
    int32_t windowstart = 0;       // first shown character; `columns` - 4 are shown
    int32_t overwrite = 0;
    int32_t shiftheld = 0;
    int32_t ctrlheld = 0;
    int32_t capslock = 0;
    char history[HISTORYLINES][EDITMAX + 1] = {};
    int32_t historycount = 0;
    int32_t historypos = -1;
    int32_t pending = 0;
    int32_t lasttime = 0;
};

TextState &text();

// Lines holding text: the completed ones and the line being printed. The
// line count alone would leave the oldest printed line out of view.
inline int32_t storedlines(const TextState &t) {
    return t.linecount < t.linelimit ? t.linecount + 1 : t.linelimit;
}
EditState &edit();

// Shows the edit line from its start.
void resetwindow();

}  // namespace osd
