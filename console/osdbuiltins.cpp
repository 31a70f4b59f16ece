// The console's own commands and its one variable.
#include <cstdlib>
#include "console.h"
#include "osdstate.h"

// The build system may hand in its facts; without them the compiler's own
// knowledge stands in.
#ifndef TESSEL_BUILD_CFLAGS
#  ifdef __OPTIMIZE__
#    define TESSEL_OPTIMISE "-O"
#  else
#    define TESSEL_OPTIMISE "-O0"
#  endif
#  ifdef __SANITIZE_ADDRESS__
#    define TESSEL_SANITIZE " -fsanitize=address,undefined"
#  else
#    define TESSEL_SANITIZE ""
#  endif
#  ifdef NDEBUG
#    define TESSEL_NDEBUG " -DNDEBUG"
#  else
#    define TESSEL_NDEBUG ""
#  endif
// The pieces are adjacent string literals that the compiler joins, so each optional one brings its
// own leading space: an unoptimised build with neither sanitizer nor NDEBUG reads "-O0
// -std=c++20".
#  define TESSEL_BUILD_CFLAGS TESSEL_OPTIMISE TESSEL_SANITIZE TESSEL_NDEBUG " -std=c++20"
#endif
#ifndef TESSEL_BUILD_LIBS
#  define TESSEL_BUILD_LIBS "SDL2 vorbisfile"
#endif
#ifndef TESSEL_BUILD_HOST
#  define TESSEL_BUILD_HOST "(unknown)"
#endif
#ifdef __clang__
// Clang defines __GNUC__ too, so it is tested first; otherwise it would be reported as gcc.
#  define TESSEL_COMPILER "clang " __clang_version__
#elif defined(__GNUC__)
#  define TESSEL_COMPILER "gcc " __VERSION__
#else
#  define TESSEL_COMPILER "(unknown)"
#endif

namespace {

int32_t dumptesselinfo(const CommandArgs *) {
    OSD_Write("Tessel engine compilation:\n  CFLAGS: %s\n  LIBS: %s\n  Host: %s\n  Compiler: %s\n  Built: %s\n",
              TESSEL_BUILD_CFLAGS, TESSEL_BUILD_LIBS, TESSEL_BUILD_HOST, TESSEL_COMPILER, __DATE__ " " __TIME__);
    return 0;
}

int32_t listsymbols(const CommandArgs *) {
    OSD_Write("Symbol listing\n  Functions:\n");
    // The symbols form one linked list of both kinds, so it is walked once for each heading.
    for (const ConsoleSymbol *s = OSD_FirstSymbol(); s; s = s->next)
        if (s->kind == OSD_FUNCTION) OSD_Write("     %s\n", s->name);
    OSD_Write("\n  Variables:\n");
    for (const ConsoleSymbol *s = OSD_FirstSymbol(); s; s = s->next)
        if (s->kind == OSD_VARIABLE) OSD_Write("     %s\n", s->name);
    return 0;
}

// Reads args[0] without a check, so the caller must supply one argument; an unknown name is
// reported and still returns 0.
int32_t help(const CommandArgs *call) {
    const ConsoleSymbol *s = OSD_LookupExact(call->args[0]);
    if (!s) {
        OSD_Write("Help Error: \"%s\" is not a defined variable or function\n", call->args[0]);
    } else if (s->kind == OSD_VARIABLE) {
        OSD_Write("\"%s\" is a", s->name);
        // For a variable, minargs holds the type, not an argument count.
        OSD_Write(s->minargs == OSD_INTEGER ? "n integer" : " string");
        OSD_Write(" variable\n");
    } else {
        OSD_Write("%s\n", s->help);
    }
    return 0;
}

// Clamps the row count in place to 1..rowlimit: with a limit of 58, 0 becomes 1 and 200 becomes
// 58. The pointer must refer to a uint32_t.
int32_t validaterows(void *value) {
    uint32_t &rows = *static_cast<uint32_t *>(value);
    uint32_t limit = uint32_t(osd::text().rowlimit);
    if (rows == 0) rows = 1;
    if (rows > limit) rows = limit;
    return 0;
}

// At exit the table goes and the console counts as not started again.
void atprogramexit() {
    OSD_FreeSymbols();
    // Printing after this starts the console again through OSD_Start, which registers the builtins
    // anew.
    osd::text().started = false;
}

}  // namespace

void OSD_RegisterBuiltins() {
    static bool exithook = false;
    // OSD_Start can run more than once, so the flag keeps the exit hook single; if atexit fails
    // the flag stays false and the next call tries again.
    if (!exithook) exithook = std::atexit(atprogramexit) == 0;
    OSD_RegisterFunction("dumptesselinfo", 0, "dumptesselinfo: outputs engine compilation information", dumptesselinfo);
    OSD_RegisterFunction("listsymbols", 0, "listsymbols: lists all the recognized symbols", listsymbols);
    OSD_RegisterFunction("help", 1, "help: displays help on the named symbol", help);
    OSD_AddVariable("osdrows", OSD_INTEGER, &osd::text().rows, 0, validaterows);
}
