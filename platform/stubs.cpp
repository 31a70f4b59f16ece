// Interim definitions until the platform layer lands; its owner deletes each one it replaces.
#include <cstdarg>
#include <cstdio>
#include "console.h"
#include "platform.h"

void startupprint(const char *format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    OSD_Write("%s", line);
}
