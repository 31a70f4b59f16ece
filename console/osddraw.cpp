// Drawing the console over the view through a table of replaceable routines.
#include <algorithm>
#include <cstring>
#include "console.h"
#include "osdstate.h"
#include "platform.h"
#include "render.h"
#include "tables.h"
#include "text.h"

namespace {

// Shade and palette pairs passed on to the drawing routines. The default routines ignore them and
// use textcolour() instead.
struct Appearance {
    int32_t promptshade, promptpal, editshade, editpal, textshade, textpal;
} appearance{};

// The brightest palette entry (largest red + green + blue, the first such),
// looked up once the palette exists.
int32_t textcolour() {
    // -1 means not searched yet. Until the palette is loaded the answer is 255 and is not kept, so
    // a later call searches; once found, the index stays even if the palette changes.
    static int32_t found = -1;
    if (found >= 0) return found;
    if (!basepaletteloaded()) return 255;
    int32_t best = 0, bestsum = -1;
    for (int32_t i = 0; i < 256; i++) {
        int32_t sum = basepalette[3 * i] + basepalette[3 * i + 1] + basepalette[3 * i + 2];
        if (sum > bestsum) { bestsum = sum; best = i; }
    }
    found = best;
    return found;
}

// The console's cells are 8 pixels wide, so its text uses the 8 x 8 font.
void defaultchar(int32_t column, int32_t row, char c, int32_t, int32_t) {
    char s[2] = {c, 0};
    printscreentext(8 * column + 4, 8 * row + 4, textcolour(), -1, s, FONTBIG);
}

// A scroll-back row has no terminator and runs straight into the next one, so the given length
// decides what is copied. A negative length draws nothing, and anything past 1023 characters is
// cut.
void defaulttext(int32_t column, int32_t row, const char *text, int32_t length, int32_t, int32_t) {
    char s[1024];
    size_t n = length < 0 ? 0 : length > 1023 ? 1023 : size_t(length);
    std::memcpy(s, text, n);
    s[n] = 0;
    printscreentext(8 * column + 4, 8 * row + 4, textcolour(), -1, s, FONTBIG);
}

// Two pixels lower than the text of the same row; the shape shows whether typing overwrites or
// inserts.
void defaultcursor(int32_t column, int32_t row, int32_t overwrite, int32_t) {
    printscreentext(8 * column + 4, 8 * row + 6, textcolour(), -1, overwrite ? "#" : "_", FONTBIG);
}

// One column is given up for the 4-pixel margin: a width of 640 gives 79 columns, which end at
// pixel 4 + 79 * 8 = 636.
int32_t defaultcolumns(int32_t width) { return width / 8 - 1; }
int32_t defaultrows(int32_t height) { return height / 8; }
// A dark backdrop behind the console's rows, so its text stays readable
// over any picture: the pixels there are darkened through the shade table
// (black without one).
void defaultclear(int32_t columns, int32_t rows) {
    if (!framebase || screenwidth <= 0 || screenheight <= 0 || columns <= 0 || rows <= 0) return;
    // Worked out in 64 bits so that a large column count cannot overflow before it is cut to the
    // screen. 79 columns give 79 * 8 + 8 = 640 pixels.
    const int64_t right = std::min<int64_t>(screenwidth, int64_t(columns) * 8 + 8);
    const int64_t bottom = std::min<int64_t>(screenheight, int64_t(rows) * 8 + 4);
    const uint8_t *dark = nullptr;
    // Each shade table is 256 bytes, one per colour; this picks the one three quarters along,
    // number 24 of 32.
    if (remaptables[0] && shadecount > 1) dark = remaptables[0] + 256 * ((shadecount * 3) / 4);
    for (int64_t y = 0; y < bottom; y++) {
        uint8_t *row = framebase + y * rowpitch;
        for (int64_t x = 0; x < right; x++) row[x] = dark ? dark[row[x]] : 0;
    }
}
int32_t defaulttime() { return 0; }
void defaultshowhide(int32_t) {}

// Filled by position, so the order must match the fields of OSDDrawRoutines.
const OSDDrawRoutines defaults{defaultchar,    defaulttext, defaultcursor, defaultcolumns,
                               defaultrows,    defaultclear, defaulttime,  defaultshowhide};
OSDDrawRoutines routines = defaults;

}  // namespace

// A null entry selects the default routine, not the one installed before, so the rest of the code
// can call through the table without checks.
void OSD_SetDrawRoutines(const OSDDrawRoutines &r) {
    routines.drawchar = r.drawchar ? r.drawchar : defaults.drawchar;
    routines.drawtext = r.drawtext ? r.drawtext : defaults.drawtext;
    routines.drawcursor = r.drawcursor ? r.drawcursor : defaults.drawcursor;
    routines.columnsforwidth = r.columnsforwidth ? r.columnsforwidth : defaults.columnsforwidth;
    routines.rowsforheight = r.rowsforheight ? r.rowsforheight : defaults.rowsforheight;
    routines.clearbackground = r.clearbackground ? r.clearbackground : defaults.clearbackground;
    routines.gettime = r.gettime ? r.gettime : defaults.gettime;
    routines.onshowhide = r.onshowhide ? r.onshowhide : defaults.onshowhide;
}

void OSD_SetColours(int32_t promptshade, int32_t promptpal, int32_t editshade, int32_t editpal,
                    int32_t textshade, int32_t textpal) {
    appearance = {promptshade, promptpal, editshade, editpal, textshade, textpal};
}

int32_t OSD_ColumnsForWidth(int32_t width) { return routines.columnsforwidth(width); }
int32_t OSD_RowsForHeight(int32_t height) { return routines.rowsforheight(height); }
int32_t OSD_Time() { return routines.gettime(); }

void OSD_SetVisible(int32_t flag) {
    osd::TextState &t = osd::text();
    osd::EditState &e = osd::edit();
    t.visible = flag != 0;
    // While the console is hidden OSD_KeyEvent ignores releases, so a modifier still marked as
    // held here could stay stuck until its next press.
    e.ctrlheld = e.shiftheld = 0;
    routines.onshowhide(t.visible);
}

void OSD_Render() {
    const osd::TextState &t = osd::text();
    const osd::EditState &e = osd::edit();
    if (!t.visible || !t.started) return;
    lockframe();
    const int32_t rows = int32_t(t.rows);
    // One row more than the text, for the edit line below it.
    routines.clearbackground(t.columns, rows + 1);
    int32_t n = osd::storedlines(t) - t.scrollback;
    if (n > rows) n = rows;
    for (int32_t i = 0; i < n; i++)
        routines.drawtext(0, rows - 1 - i, t.text + (t.scrollback + i) * t.columns, t.columns,
                          appearance.textshade, appearance.textpal);
    // Column 0 holds the caps lock mark, 1 the shift mark, 2 the prompt, and the typed text starts
    // at 3.
    routines.drawchar(2, rows, '>', appearance.promptshade, appearance.promptpal);
    if (e.capslock) routines.drawchar(0, rows, 'C', appearance.promptshade, appearance.promptpal);
    if (e.shiftheld) routines.drawchar(1, rows, 'H', appearance.promptshade, appearance.promptpal);
    // Only the visible window of the line is drawn. The limit must agree with windowwidth() in the
    // editor, or the cursor would leave the drawn part: 79 columns show 75 characters.
    for (int32_t i = 0; i < t.columns - 4 && e.windowstart + i < e.length; i++)
        routines.drawchar(3 + i, rows, e.line[e.windowstart + i], appearance.editshade, appearance.editpal);
    routines.drawcursor(e.cursor - e.windowstart + 3, rows, e.overwrite, e.lasttime);
    unlockframe();
}
