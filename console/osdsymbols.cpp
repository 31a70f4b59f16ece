// The symbol table of console commands and variables, the tokenizer and
// the dispatch of one command line.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include "console.h"
#include "osdstate.h"

namespace {

// Keeps console commands and variables in one linked list, in registration order, and runs a line
// of text against it. Registration checks the name, refuses one already in use and appends a
// symbol. OSD_RunCommand copies the line, cuts the copy into tokens with OSD_NextToken, looks up
// the first one without regard to case, then calls the handler, shows the variable or sets it. The
// tokens point into that copy, so it is freed last. The list has no lock, so calls must come from
// one thread at a time.
ConsoleSymbol *allsymbols = nullptr, *lastsymbol = nullptr;

// Used when a variable is added without a validator, so setvariable can call one without a null
// test. A negative result rejects, anything else accepts.
int32_t acceptall(void *) { return 0; }

// The casts to uint8_t matter: tolower is undefined for negative values, which a plain char above
// 127 may have.
bool sameignoringcase(const char *a, const char *b) {
    for (; *a && *b; a++, b++)
        if (std::tolower(uint8_t(*a)) != std::tolower(uint8_t(*b))) return false;
    // The loop stops at the end of the shorter string, so the two are equal only if both stand on
    // their terminator: "osd" and "osdrows" differ here.
    return *a == *b;
}

// An empty prefix matches every name; a name shorter than the prefix fails on its terminator.
bool beginswithignoringcase(const char *name, const char *prefix) {
    for (; *prefix; name++, prefix++)
        if (!*name || std::tolower(uint8_t(*name)) != std::tolower(uint8_t(*prefix))) return false;
    return true;
}

// The registration messages go to standard output; what is said decides by
// the first offending character, so the checks run in order.
bool namefits(const char *name, const char *kind) {
    if (!name) {
        std::printf("OSD_RegisterFunction(): may not register a %s with a null name\n", kind);
        return false;
    }
    if (!name[0]) {
        std::printf("OSD_RegisterFunction(): may not register a %s with no name\n", kind);
        return false;
    }
    for (const char *c = name; *c; c++) {
        // A digit is refused in first place only: "2x" fails here, "x2" passes.
        if (c == name && *c >= '0' && *c <= '9') {
            std::printf("OSD_RegisterFunction(): first character of %s name \"%s\" must not be a numeral\n",
                        kind, name);
            return false;
        }
        bool allowed = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') ||
                       *c == '_';
        if (!allowed) {
            std::printf("OSD_RegisterFunction(): illegal character in %s name \"%s\"\n", kind, name);
            return false;
        }
    }
    return true;
}

// Functions and variables share one set of names, and the lookup ignores case, so "Quit" is
// refused once "quit" exists.
bool nametaken(const char *name) {
    const ConsoleSymbol *existing = OSD_LookupExact(name);
    if (!existing) return false;
    std::printf("OSD_RegisterFunction(): \"%s\" is already defined as a %s\n", name,
                existing->kind == OSD_FUNCTION ? "function" : "variable");
    return true;
}

// A zeroed symbol already at the end of the table; null (with the message)
// when memory ran out.
ConsoleSymbol *appendsymbol(const char *name, int32_t kind) {
    ConsoleSymbol *s = new (std::nothrow) ConsoleSymbol{};
    if (!s) {
        std::printf("OSD_RegisterFunction(): Failed registering %s \"%s\"\n",
                    kind == OSD_FUNCTION ? "function" : "variable", name);
        return nullptr;
    }
    // The name is kept by pointer, so the caller's string must live as long as the symbol.
    s->name = name;
    s->kind = kind;
    // Appending at the tail keeps registration order, which is the order in which prefix lookups
    // find their matches.
    if (lastsymbol) lastsymbol->next = s; else allsymbols = s;
    lastsymbol = s;
    return s;
}

void freesymbols() {
    for (ConsoleSymbol *s = allsymbols; s;) {
        // The link has to be read before the node that holds it is deleted.
        ConsoleSymbol *next = s->next;
        delete s;
        s = next;
    }
    // Both ends are cleared, or the next append would link onto a deleted symbol.
    allsymbols = lastsymbol = nullptr;
}

// Whole text as a 32-bit number: base 16 after "0x", base 8 after a leading
// "0", else base 10. Out-of-range values are clamped to the variable's
// range rather than wrapped, so a typo cannot turn big into small.
bool parsenumber(const char *text, bool issigned, uint32_t &out) {
    const char *c = text;
    bool negative = false;
    // The sign comes before the base prefix, so "-0x10" is read as minus 16.
    if (*c == '-' || *c == '+') negative = *c++ == '-';
    unsigned base = 10;
    if (c[0] == '0' && (c[1] == 'x' || c[1] == 'X')) { base = 16; c += 2; }
    else if (c[0] == '0') base = 8;
    // Rejects empty text, a lone sign and a bare "0x". A plain "0" gets through, as its digit has
    // not been skipped.
    if (!*c) return false;
    uint64_t value = 0;
    for (; *c; c++) {
        unsigned digit;
        if (*c >= '0' && *c <= '9') digit = unsigned(*c - '0');
        else if (*c >= 'a' && *c <= 'f') digit = unsigned(*c - 'a' + 10);
        else if (*c >= 'A' && *c <= 'F') digit = unsigned(*c - 'A' + 10);
        else return false;
        // "010" gives 8, while "08" is no number at all, since 8 is not an octal digit.
        if (digit >= base) return false;
        value = value * base + digit;
        if (value > 0xFFFFFFFFull) value = 0x100000000ull;  // saturate, keep reading digits
    }
    // For a signed variable "3000000000" becomes 2147483647 and "-3000000000" becomes -2147483648.
    if (issigned) {
        int64_t v = negative ? -int64_t(value) : int64_t(value);
        if (v > INT32_MAX) v = INT32_MAX;
        if (v < INT32_MIN) v = INT32_MIN;
        out = uint32_t(int32_t(v));
    } else {
        if (value > 0xFFFFFFFFull) value = 0xFFFFFFFFull;
        // As the C library does for unsigned text: a minus sign negates modulo 2^32.
        out = negative ? uint32_t(0u - uint32_t(value)) : uint32_t(value);
    }
    return true;
}

void printhelp(const ConsoleSymbol *s) { OSD_Write("%s\n", s->help); }

// A value that does not parse or that the validator rejects leaves the storage as it was, with no
// message from here.
void setvariable(const ConsoleSymbol *s, const char *argument) {
    if (s->minargs == OSD_INTEGER) {
        uint32_t value;
        if (!parsenumber(argument, s->extra != 0, value)) return;
        // The validator gets the address of the local copy, so a change it makes there is what
        // gets stored.
        if (s->validator(&value) < 0) return;
        std::memcpy(s->storage, &value, sizeof value);
        return;
    }
    int32_t capacity = s->extra;
    if (capacity <= 0) return;
    char *candidate = static_cast<char *>(std::calloc(size_t(capacity), 1));
    if (!candidate) return;
    // At most capacity - 1 characters are taken: with a capacity of 8, "abcdefghij" is stored as
    // "abcdefg" and a terminator. The whole buffer is copied back, so the tail of the old string
    // is overwritten with zeros.
    std::strncpy(candidate, argument, size_t(capacity - 1));
    candidate[capacity - 1] = 0;
    if (s->validator(candidate) >= 0) std::memcpy(s->storage, candidate, size_t(capacity));
    std::free(candidate);
}

void showvariable(const ConsoleSymbol *s) {
    if (s->minargs == OSD_STRING) {
        const char *text = static_cast<const char *>(s->storage);
        // A string that filled its storage without a terminator is shown cut.
        size_t shown = s->extra > 0 ? strnlen(text, size_t(s->extra)) : 0;
        OSD_Write("%s[%d] = \"%.*s\"\n", s->name, s->extra, int(shown), text);
    } else if (s->extra) {
        int32_t v;
        std::memcpy(&v, s->storage, sizeof v);
        OSD_Write("%s = %d\n", s->name, v);
    } else {
        uint32_t v;
        std::memcpy(&v, s->storage, sizeof v);
        OSD_Write("%s = %u\n", s->name, v);
    }
}

}  // namespace

int OSD_RegisterFunction(const char *name, int32_t minargs, const char *help, OSDHandler handler) {
    if (!namefits(name, "function")) return -1;
    if (!handler) {
        std::printf("OSD_RegisterFunction(): may not register a null function\n");
        return -1;
    }
    if (nametaken(name)) return -1;
    ConsoleSymbol *s = appendsymbol(name, OSD_FUNCTION);
    if (!s) return -1;
    // A negative minimum becomes 0, so the command runs with any number of arguments.
    s->minargs = minargs < 0 ? 0 : minargs;
    s->help = help ? help : "(no description for this function)";
    s->handler = handler;
    return 0;
}

int OSD_AddVariable(const char *name, int32_t type, void *storage, int32_t extra, OSDValidator validator) {
    if (!namefits(name, "variable")) return -1;
    if (type != OSD_INTEGER && type != OSD_STRING) {
        std::printf("OSD_RegisterFunction(): unrecognised variable type for \"%s\"\n", name);
        return -1;
    }
    if (!storage) {
        std::printf("OSD_RegisterFunction(): may not register a null variable\n");
        return -1;
    }
    if (nametaken(name)) return -1;
    ConsoleSymbol *s = appendsymbol(name, OSD_VARIABLE);
    if (!s) return -1;
    // For a variable the minargs field holds the type. The meaning of extra follows from it: the
    // size in bytes for a string, nonzero for signed in an integer.
    s->minargs = type;
    s->storage = storage;
    s->extra = extra;
    s->validator = validator ? validator : acceptall;
    return 0;
}

const ConsoleSymbol *OSD_LookupExact(const char *name) {
    if (!name) return nullptr;
    for (const ConsoleSymbol *s = allsymbols; s; s = s->next)
        if (sameignoringcase(s->name, name)) return s;
    return nullptr;
}

// The search includes start itself, so to go on after a match pass that match's next. A null start
// means the head of the list: a caller that walks matches must stop when next is null, or it
// begins again.
const ConsoleSymbol *OSD_LookupPrefix(const char *prefix, const ConsoleSymbol *start) {
    if (!prefix) return nullptr;
    for (const ConsoleSymbol *s = start ? start : allsymbols; s; s = s->next)
        if (beginswithignoringcase(s->name, prefix)) return s;
    return nullptr;
}

const ConsoleSymbol *OSD_FirstSymbol() { return allsymbols; }

void OSD_FreeSymbols() { freesymbols(); }

// Cuts the text in place, writing terminators into it, so the buffer must be writable and outlive
// the tokens. Pass the text on the first call and null afterwards; the cursor turns null once the
// line is used up. An unquoted semicolon ends the line, and so does one inside quotes.
char *OSD_NextToken(char *text, char **cursor) {
    if (!cursor || (!text && !*cursor)) return nullptr;
    char *c = text ? text : *cursor;
    while (*c == ' ') c++;
    if (!*c || *c == ';') { *c = 0; *cursor = nullptr; return nullptr; }
    char *token;
    char *end;  // the character that ended the token
    if (*c == '"') {
        // Escapes shrink the text, so the token is rewritten over itself: out never gets ahead of
        // c. An empty pair of quotes gives an empty token, not null.
        token = ++c;
        char *out = c;
        while (*c && *c != '"' && *c != ';') {
            if (*c == '\\') {
                // A trailing backslash has nothing to escape: dropped.
                if (!c[1]) { c++; break; }
                c++;
                *out++ = *c == 'n' ? '\n' : *c == 'r' ? '\r' : *c;
                c++;
            } else {
                *out++ = *c++;
            }
        }
        end = *c == '"' ? c + 1 : c;
        // Must be worked out before the terminator is written: without escapes, out stands on the
        // closing quote itself.
        bool closed = *c == '"';
        *out = 0;
        if (!closed || !*end || *end == ';') { *cursor = nullptr; return token; }
    } else {
        token = c;
        while (*c && *c != ' ' && *c != ';') c++;
        end = c;
        if (!*end || *end == ';') { *end = 0; *cursor = nullptr; return token; }
    }
    *end = 0;
    *cursor = end + 1;
    return token;
}

// Returns -1 when there is no line, no memory for the copy or no symbol of that name. Once a
// symbol is found the result is 0, even if only its help was printed or a value was rejected.
int OSD_RunCommand(const char *line) {
    if (!line) return -1;
    // The built-ins arrive with the console's start; a command may come first.
    if (!osd::text().started) OSD_Start();
    char *copy = strdup(line);
    if (!copy) return -1;
    char *cursor = copy;
    char *name = OSD_NextToken(copy, &cursor);
    const ConsoleSymbol *s = name ? OSD_LookupExact(name) : nullptr;
    if (!s) {
        // A line of spaces has no name to complain about: it runs nothing.
        if (name) OSD_Write("Error: \"%s\" is not a defined variable or function\n", name);
        std::free(copy);
        return -1;
    }
    static const char *args[OSD_MAXARGS];
    int32_t count = 0;
    while (cursor) {
        char *token = OSD_NextToken(nullptr, &cursor);
        if (!token) break;
        // Tokens beyond OSD_MAXARGS are still read but dropped.
        if (count < OSD_MAXARGS) args[count++] = token;
    }
    if (s->kind == OSD_FUNCTION) {
        if (count < s->minargs) {
            printhelp(s);
        } else {
            // The argument array is reused by a command run from inside a
            // handler; each handler gets its own copy of the references.
            const char **mine = static_cast<const char **>(std::malloc(sizeof(char *) * size_t(count ? count : 1)));
            if (mine) {
                std::memcpy(mine, args, sizeof(char *) * size_t(count));
                // The handler also gets the line as it was passed in, since the copy has been cut
                // up by now.
                CommandArgs call{count, mine, line};
                // A handler returns 1 to have its help text printed.
                if (s->handler(&call) == 1) printhelp(s);
                std::free(mine);
            }
        }
    } else if (count == 0) {
        showvariable(s);
    } else {
        // Only the first argument is used; further ones are ignored.
        setvariable(s, args[0]);
    }
    std::free(copy);
    return 0;
}
