// The console: the program's print routine and log, the symbol table of
// commands and variables, the line editor and the drawing over the view.
#pragma once
#include <cstdint>

// ---- Print routine and log ------------------------------------------------

// Appends to the console scroll-back and "console.txt".
void OSD_Write(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The same for a warning or an error: also copied to standard error, where
// a player who started the game from a terminal sees it.
void OSD_Warn(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Closes an open log; with a name, creates or truncates it. The game calls
// this with "console.txt" before anything is printed.
void OSD_OpenLog(const char *name);
void OSD_Start();

// ---- Symbols and dispatch -------------------------------------------------

struct CommandArgs {
    int32_t count;        // arguments after the command name
    const char **args;    // `count` argument texts
    const char *line;     // the whole line as the dispatcher received it
};
// 1 asks the dispatcher to print the help text.
using OSDHandler = int32_t (*)(const CommandArgs *args);
// Sees a new value before it is stored; negative rejects. An integer
// validator gets an int32_t* or uint32_t* it may change; a string validator
// gets the candidate text.
using OSDValidator = int32_t (*)(void *value);

constexpr int32_t OSD_FUNCTION = 0, OSD_VARIABLE = 1;
constexpr int32_t OSD_INTEGER = 0, OSD_STRING = 1;
constexpr int32_t OSD_MAXARGS = 512;

struct ConsoleSymbol {
    const char *name;           // kept by reference
    ConsoleSymbol *next;        // all symbols, registration order
    int32_t kind;
    int32_t minargs;            // function; variable: value type
    const char *help;           // function
    void *storage;              // variable
    OSDHandler handler;         // function
    int32_t extra;              // integer: non-zero = signed; string: capacity
    OSDValidator validator;     // variable
};

int OSD_RegisterFunction(const char *name, int32_t minargs, const char *help, OSDHandler handler);
int OSD_AddVariable(const char *name, int32_t type, void *storage, int32_t extra, OSDValidator validator);
int OSD_RunCommand(const char *line);
const ConsoleSymbol *OSD_LookupExact(const char *name);
const ConsoleSymbol *OSD_LookupPrefix(const char *prefix, const ConsoleSymbol *start);
// Splits a line in place; a call with no text continues at *cursor.
char *OSD_NextToken(char *text, char **cursor);
const ConsoleSymbol *OSD_FirstSymbol();
void OSD_FreeSymbols();
// Registers "dumptesselinfo", "listsymbols", "help" and "osdrows".
void OSD_RegisterBuiltins();

// ---- Editor, queue and display ----------------------------------------------

// Every keyboard event and key repeat goes here first: returns the scan code
// when the game should see the key, 0 when the console took it.
int OSD_KeyEvent(int32_t key, int32_t pressed);
void OSD_SetVisible(int32_t flag);
int OSD_IsVisible();
// Runs the lines entered since the last call, oldest first; once per frame.
void OSD_RunQueued();
// Draws the console into the locked frame; once per frame before it is shown.
void OSD_Render();
void OSD_FitScreen(int32_t width, int32_t height);

struct OSDDrawRoutines {
    void (*drawchar)(int32_t column, int32_t row, char c, int32_t shade, int32_t palette);
    void (*drawtext)(int32_t column, int32_t row, const char *text, int32_t length, int32_t shade, int32_t palette);
    void (*drawcursor)(int32_t column, int32_t row, int32_t overwrite, int32_t lasttime);
    int32_t (*columnsforwidth)(int32_t width);
    int32_t (*rowsforheight)(int32_t height);
    void (*clearbackground)(int32_t columns, int32_t rows);
    int32_t (*gettime)();
    void (*onshowhide)(int32_t visible);
};
// Any absent routine means the default.
void OSD_SetDrawRoutines(const OSDDrawRoutines &routines);
void OSD_SetColours(int32_t promptshade, int32_t promptpal, int32_t editshade, int32_t editpal,
                    int32_t textshade, int32_t textpal);
void OSD_SetToggleKey(int32_t scancode);
int32_t OSD_GetToggleKey();
int32_t OSD_ColumnsForWidth(int32_t width);
int32_t OSD_RowsForHeight(int32_t height);
int32_t OSD_Time();

// ---- Read-only views for the tests and the automation -------------------------

int32_t OSD_Columns();
int32_t OSD_LineLimit();
int32_t OSD_LineCount();
uint32_t OSD_Rows();
// Line k of the scroll-back, newest first, without trailing spaces; "" past the end.
const char *OSD_Line(int32_t k);
// The edit line, its cursor and the history (k = 0 newest).
const char *OSD_EditLine();
int32_t OSD_EditCursor();
int32_t OSD_HistoryCount();
const char *OSD_HistoryLine(int32_t k);
// Back to the state of a fresh start: empty scroll-back, editor, history
// and symbol table, hidden, default width.
void OSD_Reset();
void OSD_ResetEditor();
