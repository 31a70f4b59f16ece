// Voxel model files: loaded beside another model in a small cache, checked
// for what the loader promises the renderer, then drawn as sprites near and
// far (each level of detail), turned, and around the eye.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzzsupport.h"
#include "tiles.h"
#include "world.h"

namespace {

constexpr int32_t SIDE = 65536;

// One large square room; sprites of model 0 in a row away from the
// corner the eye starts at.
void buildroom() {
    resetspritelists();
    sectorcount = 1;
    wallcount = 4;
    const int32_t corners[4][2] = {{0, 0}, {SIDE, 0}, {SIDE, SIDE}, {0, SIDE}};
    for (int i = 0; i < 4; i++) {
        walls[i] = Wall{};
        walls[i].startx = corners[i][0];
        walls[i].starty = corners[i][1];
        walls[i].loopnext = int16_t((i + 1) % 4);
        walls[i].otherwall = walls[i].othersector = -1;
    }
    sectors[0] = Sector{};
    sectors[0].firstwall = 0;
    sectors[0].nwalls = 4;
    sectors[0].ceilheight = -65536;
    sectors[0].floorheight = 65536;
    const int32_t distances[] = {0, 300, 1500, 4000, 9000, 20000, 40000};
    int k = 0;
    for (int32_t d : distances) {
        int s = allocsprite(0, 0);
        Sprite &p = sprites[s];
        p.worldx = 2048 + d;
        p.worldy = 2048 + d / 3;
        p.worldz = 32768 - 4096 * k;
        p.flags = int16_t(0x30 | (k & 1 ? 0x80 : 0));  // voxel kind; every other one centred
        p.tile = 0;
        p.stretchx = uint8_t(16 + 40 * k);
        p.stretchy = uint8_t(64 - 6 * k);
        p.heading = int16_t(k * 300);
        k++;
    }
}

}  // namespace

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
    buildroom();
    fuzzing::drawfromsectors(1);
    fuzzing::drawfrom(2048, 2048, 0, 100, 60, 0);  // inside the nearest model's footprint
    fuzzing::drawfrom(2048, 2048, -60000, 900, 100, 0);  // far above
    return 0;
}
