// Interim definitions until the console lands; its owner deletes each one it replaces.
#include <cstdarg>
#include <cstdio>
#include "console.h"

void OSD_Write(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}
