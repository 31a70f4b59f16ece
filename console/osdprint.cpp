// The program's print routine: the scroll-back buffer and the log copy.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "console.h"
#include "osdstate.h"

namespace osd {

TextState &text() {
    static TextState state;
    return state;
}

}  // namespace osd

using osd::text;

namespace {

void newline() {
    osd::TextState &t = text();
    // One block move per line keeps printing allocation-free; the oldest
    // line simply falls off the end.
    std::memmove(t.text + t.columns, t.text, size_t(osd::TEXTBYTES - t.columns));
    std::memset(t.text, ' ', size_t(t.columns));
    if (t.linecount < t.linelimit) t.linecount++;
}

void putcharacter(char c) {
    osd::TextState &t = text();
    if (c == '\r') { t.printcolumn = 0; return; }
    if (c == '\n') { t.printcolumn = 0; newline(); return; }
    t.text[t.printcolumn] = c;
    if (++t.printcolumn >= t.columns) { t.printcolumn = 0; newline(); }
}

}  // namespace

void OSD_Start() {
    osd::TextState &t = text();
    std::memset(t.text, ' ', sizeof t.text);
    t.linecount = 0;
    t.started = true;
    OSD_RegisterBuiltins();
}

void OSD_OpenLog(const char *name) {
    osd::TextState &t = text();
    if (t.log) { std::fclose(t.log); t.log = nullptr; }
    if (name) t.log = std::fopen(name, "w");
}

namespace {

constexpr size_t PRINTLIMIT = 1024;

// Formats once (longer output is cut) and prints to the log and the
// scroll-back; false when the format fails.
bool print(char (&out)[PRINTLIMIT], const char *format, va_list args) {
    if (std::vsnprintf(out, sizeof out, format, args) < 0) return false;
    osd::TextState &t = osd::text();
    if (!t.started) OSD_Start();
    size_t length = std::strlen(out);
    if (t.log) {
        std::fwrite(out, 1, length, t.log);
        // Flushed at once so that a crash loses nothing already printed.
        std::fflush(t.log);
    }
    for (size_t i = 0; i < length; i++) putcharacter(out[i]);
    return true;
}

}  // namespace

void OSD_Write(const char *format, ...) {
    char text[PRINTLIMIT];
    va_list args;
    va_start(args, format);
    print(text, format, args);
    va_end(args);
}

void OSD_Warn(const char *format, ...) {
    char text[PRINTLIMIT];
    va_list args;
    va_start(args, format);
    bool printed = print(text, format, args);
    va_end(args);
    if (!printed) return;
    std::fprintf(stderr, "quillmoor: %s", text);
    std::fflush(stderr);
}

void OSD_FitScreen(int32_t width, int32_t height) {
    osd::TextState &t = text();
    if (!t.started) OSD_Start();
    int32_t newcolumns = OSD_ColumnsForWidth(width);
    // A width too narrow for the prompt and one character would leave no
    // line at all; the smallest usable console keeps four columns.
    if (newcolumns < 5) newcolumns = 5;
    if (newcolumns > osd::TEXTBYTES) newcolumns = osd::TEXTBYTES;
    int32_t newlimit = osd::TEXTBYTES / newcolumns;
    static char fresh[osd::TEXTBYTES];
    std::memset(fresh, ' ', sizeof fresh);
    int32_t keeplines = newlimit < t.linelimit ? newlimit : t.linelimit;
    int32_t keepwidth = newcolumns < t.columns ? newcolumns : t.columns;
    for (int32_t k = 0; k < keeplines; k++)
        std::memcpy(fresh + k * newcolumns, t.text + k * t.columns, size_t(keepwidth));
    std::memcpy(t.text, fresh, sizeof fresh);
    t.columns = newcolumns;
    t.linelimit = newlimit;
    if (t.linecount > newlimit) t.linecount = newlimit;
    t.rowlimit = OSD_RowsForHeight(height) - 2;
    if (t.rowlimit < 1) t.rowlimit = 1;
    if (t.rows > uint32_t(t.rowlimit)) t.rows = uint32_t(t.rowlimit);
    t.printcolumn = 0;
    t.scrollback = 0;
    osd::resetwindow();
}
