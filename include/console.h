// The console: the program's print routine and log.
#pragma once

// Appends to the console scroll-back and "console.txt".
void OSD_Write(const char *format, ...) __attribute__((format(printf, 1, 2)));
