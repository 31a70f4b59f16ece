// A board made in memory (rooms, a long corridor, slopes, sky) with its own
// tiles and shade tables, for timing the view without the data files.
#pragma once
#include <cstdint>

struct BenchStart {
    int32_t x, y, z;
    int16_t angle, sector;
    bool steady = false;  // the camera keeps its heading along the path
};

// Fills the sine, arctangent and shade tables when the data files left
// them empty.
void fillmissingtables();
BenchStart buildsyntheticboard();
