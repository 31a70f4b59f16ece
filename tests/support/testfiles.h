// Small helpers shared by the tests: reading back what the code under test
// wrote, and making a one-room board for the built game to play on.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>
#include "world.h"

namespace testfiles {

// The whole file; empty when it cannot be read.
inline std::string readfile(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<uint8_t> readbytes(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::string> readlines(const std::filesystem::path &p) {
    std::vector<std::string> lines;
    std::istringstream in(readfile(p));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A closed square room from (lo, lo) to (hi, hi) between the given heights,
// started from (start, start). With a sprite, one stands in the room's
// middle so the board also carries a sprite record.
inline void writeroom(const std::string &path, int32_t lo, int32_t hi, int32_t ceiling, int32_t floor,
                      int32_t start, bool withsprite) {
    resetspritelists();
    sectorcount = 1;
    wallcount = 4;
    const int32_t corners[4][2] = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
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
    sectors[0].ceilheight = ceiling;
    sectors[0].floorheight = floor;
    if (withsprite) {
        int s = allocsprite(0, 1);
        ASSERT_GE(s, 0);
        sprites[s].worldx = sprites[s].worldy = int32_t((int64_t(lo) + hi) / 2);
    }
    ASSERT_EQ(writeboard(path.c_str(), start, start, 0, 0, 0), 0);
}

// A closed square room of the given side with its corner at the origin.
inline void writesquareroom(const std::string &path, int32_t side, int32_t start, bool withsprite) {
    writeroom(path, 0, side, -16384, 8192, start, withsprite);
}

}  // namespace testfiles
