// Voxel models drawn in place of sprites: columns of voxel runs walked from
// back to front as seen from the eye, one screen rectangle per run.
#include "masked.h"

void drawvoxelsprite(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                     const int16_t *, const int16_t *) {}
