// Interim definitions until the geometry queries land; their owner deletes each one it replaces.
#include "geometry.h"
#include "world.h"

int pointinsector(int32_t, int32_t, int sector) { return (sector < 0 || sector >= sectorcount) ? -1 : 0; }
void tracksector(int32_t, int32_t, int16_t *) {}
