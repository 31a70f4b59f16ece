/*
 * Lays out a known board, puts sprites on it and advances its actors tick by tick. Setup comes
 * first: put reads the sector's floor height, and setup also fixes the tile sizes and the tick the
 * actors start from. A sprite from put has no parent.
 */
#include "fixture.h"
#include "actors.h"
#include "game.h"
#include "player.h"
#include "tiles.h"

namespace actortest {

void setup(const std::vector<Room> &rooms, int32_t x, int32_t y, int16_t angle, int16_t sector) {
    playertest::makeboard(rooms);
    for (int t = 0; t < TILELIMIT; t++) tilewidth[t] = tileheight[t] = 0;
    const struct { int16_t tile, width, height; } sizes[] = {
        {76, 16, 16}, {77, 32, 32}, {78, 64, 32}, {79, 16, 24}, {98, 16, 16}, {100, 16, 16}, {101, 32, 24},
        {105, 32, 32}, {110, 64, 64}, {114, 32, 32}, {115, 32, 32}, {120, 64, 64}, {148, 32, 32},
        {162, 32, 32}, {167, 16, 16}, {168, 32, 24}, {169, 16, 16}, {171, 32, 24},
    };
    for (const auto &s : sizes) tilewidth[s.tile] = s.width, tileheight[s.tile] = s.height;
    playertest::placeplayer(x, y, angle, sector);
    tickcount = 0;
    tickinput[0] = PlayerInput{};
}

int put(int16_t sector, int16_t status, int16_t tile, int32_t x, int32_t y, uint8_t stretch) {
    Sprite s{};
    s.sector = sector, s.status = status;
    s.worldx = x, s.worldy = y, s.worldz = sectors[sector].floorheight;
    s.tile = tile;
    s.stretchx = s.stretchy = stretch;
    s.cliprad = 16;
    s.parent = -1;
    return spawnsprite(s);
}

void actortick() {
    // Counting first makes the first call after setup run as tick 1, which the tests' cadence sums
    // rely on.
    tickcount++;
    runactors();
}

}  // namespace actortest
