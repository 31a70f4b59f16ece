// The sound layer's file access, routed through the resource interface so
// that the wave bank and the music may sit inside the archive.
#include "resource.h"
#include "sound.h"

intptr_t soundfileopen(const char *name) {
    if (!name) return 0;
    return intptr_t(openresource(name, 0)) + 1;  // a failed open (-1) gives 0
}

void soundfileclose(intptr_t handle) {
    if (handle > 0) closeresource(int(handle - 1));
}

int32_t soundfileread(void *buffer, int32_t size, intptr_t handle) {
    if (handle <= 0 || size <= 0) return 0;
    int32_t got = readresource(int(handle - 1), buffer, size);
    return got < 0 ? 0 : got;
}

int32_t soundfileseek(intptr_t handle, int32_t position, int32_t mode) {
    if (handle <= 0 || mode < 0 || mode > 2) return -1;
    return seekresource(int(handle - 1), position, mode);
}

int32_t soundfiletell(intptr_t handle) {
    if (handle <= 0) return -1;
    return tellresource(int(handle - 1));
}
