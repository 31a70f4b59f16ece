// Voxel models: a source of boxes and ellipsoids (data/voxels), and the
// model file with every level of detail the format holds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "bytewriter.h"
#include "palettedata.h"
#include "tiles.h"

// Every level of detail the engine keeps per model.
constexpr int VOXELLODS = VOXELLEVELS;

struct VoxelGrid {
    int sizex = 0, sizey = 0, sizez = 0;  // z grows downwards, 0 is the top
    std::vector<uint8_t> colour;          // TRANSPARENT: empty
    uint8_t at(int x, int y, int z) const {
        if (x < 0 || y < 0 || z < 0 || x >= sizex || y >= sizey || z >= sizez) return TRANSPARENT;
        return colour[(size_t(x) * size_t(sizey) + size_t(y)) * size_t(sizez) + size_t(z)];
    }
    void set(int x, int y, int z, uint8_t c) {
        if (x < 0 || y < 0 || z < 0 || x >= sizex || y >= sizey || z >= sizez) return;
        colour[(size_t(x) * size_t(sizey) + size_t(y)) * size_t(sizez) + size_t(z)] = c;
    }
};

// size X Y Z, then box / ellipsoid lines (see data/voxels).
bool parsevoxels(const std::string &file, const std::string &text, VoxelGrid &out, std::string &error);
// Half the resolution on every axis: a cell takes the colour most of its
// filled voxels have (lowest index on ties), empty when none is filled.
VoxelGrid halvegrid(const VoxelGrid &grid);
// The data of one level: the header, the slice and column tables, the slabs.
Bytes writevoxellevel(const VoxelGrid &grid);
// Five levels, each a byte count and its data, then the 768-byte palette.
Bytes writevoxelfile(const VoxelGrid &grid, const Palette &palette);
