// Boards written as text (data/*.board): sectors as polygons with holes,
// their surfaces and tags, sprites by position. The compiler orders and
// orients the loops, pairs the shared edges into portals, places sprites and
// the start in their sectors and checks the board's invariants; every error
// names the source line.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bytewriter.h"
#include "world.h"

struct CompiledBoard {
    int32_t startx = 0, starty = 0, startz = 0;
    int16_t startheading = 0, startsector = 0;
    std::vector<Sector> sectors;
    std::vector<Wall> walls;
    std::vector<Sprite> sprites;
    std::map<std::string, int> sectornames;  // name -> sector index
    std::vector<int> wallline;               // source line of each wall
};

bool compileboard(const std::string &file, const std::string &text, CompiledBoard &out, std::string &error);

// The invariants of a board's arrays: loops closed inside their sector's
// range, every loop with its interior on the inner side, portals paired both
// ways, ceilings not below floors, the start inside its sector, coordinates
// within 32767 of each other, sprite sectors and status lists in range.
bool checkboard(const CompiledBoard &board, std::string &error);

Bytes writeboardfile(const CompiledBoard &board);

// The engine's point-in-sector rule on the compiled arrays: 1 inside.
int pointinboardsector(const CompiledBoard &board, int32_t x, int32_t y, int sector);
// Floor and ceiling heights at a point, slopes included.
int32_t boardfloorz(const CompiledBoard &board, int sector, int32_t x, int32_t y);
int32_t boardceilz(const CompiledBoard &board, int sector, int32_t x, int32_t y);
