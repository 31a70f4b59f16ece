// The board source read into its sectors, loops and sprites, before any of
// the geometry is worked out: every value checked, every line remembered.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "world.h"

struct SourceWall {
    int32_t x = 0, y = 0;
    Wall rec{};
    bool autostretch = true;
    int line = 0;
};
struct SourceLoop {
    std::vector<SourceWall> points;
    int line = 0;
    int lastline = 0;
    bool hole = false, closed = false;
};
struct SourceSector {
    std::string name;
    int line = 0;
    Sector rec{};
    bool hasfloor = false, hasceil = false;
    Wall defaults{};
    bool defaultautostretch = true;
    std::vector<SourceLoop> loops;
};
struct SourceSprite {
    Sprite rec{};
    int line = 0;
    bool hasz = false;
    int32_t z = 0, height = 0;
};

struct BoardSource {
    std::vector<SourceSector> sectors;
    std::vector<SourceSprite> sprites;
    bool hasstart = false;
    int startline = 0;
    int32_t startx = 0, starty = 0, startheading = 0;
    std::string startsector;
};

bool parseboardsource(const std::string &file, const std::string &text, BoardSource &out, std::string &error);
