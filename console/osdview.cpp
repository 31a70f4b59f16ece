// Read-only views of the console state and the reset used between runs.
#include <cstring>
#include "console.h"
#include "osdstate.h"

// Gives read access to the console's text and edit state, and puts the console back to a fresh
// start.
int32_t OSD_Columns() { return osd::text().columns; }
int32_t OSD_LineLimit() { return osd::text().linelimit; }
int32_t OSD_LineCount() { return osd::text().linecount; }
uint32_t OSD_Rows() { return osd::text().rows; }
int OSD_IsVisible() { return osd::text().visible; }

// Returns line k without its trailing spaces, or an empty string when k is out of range. The
// buffer is static, so the next call overwrites it.
const char *OSD_Line(int32_t k) {
    static char line[osd::TEXTBYTES + 1];
    const osd::TextState &t = osd::text();
    line[0] = 0;
    if (!t.started || k < 0 || k >= t.linelimit) return line;
    int32_t n = t.columns;
    std::memcpy(line, t.text + k * t.columns, size_t(n));
    while (n > 0 && line[n - 1] == ' ') n--;
    line[n] = 0;
    return line;
}

const char *OSD_EditLine() { return osd::edit().line; }
int32_t OSD_EditCursor() { return osd::edit().cursor; }
int32_t OSD_HistoryCount() { return osd::edit().historycount; }
const char *OSD_HistoryLine(int32_t k) {
    const osd::EditState &e = osd::edit();
    return k >= 0 && k < e.historycount ? e.history[k] : "";
}

void OSD_Reset() {
    osd::TextState &t = osd::text();
    // The log handle is carried over the wipe, so an open log stays in use.
    FILE *log = t.log;
    OSD_FreeSymbols();
    t = osd::TextState{};
    t.log = log;
    OSD_SetDrawRoutines(OSDDrawRoutines{});
    OSD_ResetEditor();
    OSD_Start();
}
