// Voxel model files: loaded beside another model in a small cache, then
// checked for what the loader promises the renderer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cache.h"
#include "fuzzsupport.h"
#include "tiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = false;
    if (!ready) {
        fuzzing::enterscratch({"tables.dat", "palette.dat", "voxel001.qvx"});
        fuzzing::startengine();
        ready = true;
    }
    fuzzing::writescratch("voxel000.qvx", data, size);
    if (loadpics("tiles000.art", 262144) != 0) return 0;
    loadvoxelmodel(1, "voxel001.qvx");
    if (loadvoxelmodel(0, "voxel000.qvx") == 0) {
        for (int l = 0; l < VOXELLEVELS; l++)
            if ((voxeldata[0][l] == nullptr) != (voxelbytes[0][l] == 0)) std::abort();
        // The model left room for the game's own pictures.
        if (!makepermanenttile(34, 128, 128)) std::abort();
    }
    // A second load replaces the first in place.
    loadvoxelmodel(0, "voxel000.qvx");
    return 0;
}
