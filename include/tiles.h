// Tiles: numbered 8-bit column-major pictures, their directories from the
// tile files, their pixels in the memory cache; permanent tiles; voxel models.
#pragma once
#include <cstdint>

constexpr int TILELIMIT = 9216;
constexpr int VOXELMODELLIMIT = 512;
constexpr int VOXELLEVELS = 5;

extern int16_t tilewidth[TILELIMIT];   // 0: no tile
extern int16_t tileheight[TILELIMIT];
extern int32_t tileanim[TILELIMIT];    // frames 0-5, type 6-7, x 8-15, y 16-23, speed 24-27
extern uint8_t tilefileof[TILELIMIT];
extern int32_t tileoffset[TILELIMIT];
extern uint8_t tilesizelog[TILELIMIT]; // low nibble width log, high nibble height log
extern uint8_t *tilepixels[TILELIMIT]; // cache owner: cleared when the cache evicts
extern uint8_t tilelock[TILELIMIT];    // 199 loaded, 255 permanent
extern uint8_t drawntiles[TILELIMIT / 8];
extern int32_t tilefilecount;

// The clock the animation frames follow: the engine clock when the current
// view started.
extern int32_t frameclock;

// Voxel model levels, cache owners under lock 200 (never evicted).
extern uint8_t *voxeldata[VOXELMODELLIMIT][VOXELLEVELS];
extern int32_t voxelbytes[VOXELMODELLIMIT][VOXELLEVELS];  // size of each level's data
extern uint8_t voxellock[VOXELMODELLIMIT][VOXELLEVELS];

// Reads the directories of name ("tiles000.art", digits at 5..7) and its
// successors, sets up the cache of at least cachebytes. 0 or -1.
int loadpics(const char *name, int32_t cachebytes);
void fetchtile(int32_t tile);
uint8_t *makepermanenttile(int32_t tile, int32_t width, int32_t height);
void blittile(int32_t srctile, int32_t sx, int32_t sy, int32_t width, int32_t height,
              int32_t desttile, int32_t dx, int32_t dy);
int loadvoxelmodel(int32_t index, const char *name);
int32_t tileframeoffset(int32_t tile);
// 1..15 for a size, as stored in each nibble of tilesizelog.
int32_t sizelog(int32_t size);
void closetilefile();
// Bytes of the tile cache started by loadpics (0 before).
int32_t tilecachebytes();
// Clears every tile reference, voxel slot and the tile-file state.
void resettiles();

// The renderer marks every tile it draws: the drawn bit, and the lock held
// at 199 so that the cache's decay keeps it (permanent tiles stay at 255).
inline void marktiledrawn(int32_t tile) {
    if (tile < 0 || tile >= TILELIMIT) return;
    drawntiles[tile >> 3] = uint8_t(drawntiles[tile >> 3] | (1 << (tile & 7)));
    if (tilelock[tile] < 200) tilelock[tile] = 199;
}
