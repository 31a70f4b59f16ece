// What the loader fuzz targets share: a scratch working directory holding
// the input as a file among chosen files of the built data folder, and the
// engine started headless with the view drawn into memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace fuzzing {

// Once per process: makes a scratch directory the working directory, links
// the named files of the data folder into it and silences the developer
// traces on standard output.
void enterscratch(std::initializer_list<const char *> datafiles);
// Replaces the named file of the scratch directory with the input's bytes.
void writescratch(const char *name, const uint8_t *data, size_t size);
// Starts the platform headless and the engine with its tables and palette.
void startengine();
// The engine as the game starts it for a board, in 320 x 200: the tiles,
// both voxel models, the permanent pictures, the slime tables, the transport.
// The scratch directory must hold the tile and voxel files.
void startgame();
// Plays `ticks` ticks with inputs steered by the input's last bytes (varied
// but repeatable), with a frame after them.
void playsteered(const uint8_t *data, size_t size, int ticks);
// Draws the view from one eye into a small frame of memory, sprites included.
void drawfrom(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon, int sector);
// Draws the view from inside each of up to `count` sectors spread over the
// board into a small frame of memory.
void drawfromsectors(int count);

}  // namespace fuzzing
