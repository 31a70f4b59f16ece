// The doors of the compiled demo board, used in place: each opens, moves
// into its open position and shuts again exactly where it started.
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <string>
#include <vector>
#include "doors.h"
#include "effects.h"
#include "fixture.h"
#include "game.h"
#include "world.h"

namespace {

bool readdemoboard() {
    std::string dir = std::string(TESSEL_BUILD_DIR) + "/data";
    char here[4096];
    if (access((dir + "/nukeland.map").c_str(), R_OK) != 0 || !getcwd(here, sizeof here)) return false;
    if (chdir(dir.c_str()) != 0) return false;
    doortest::clearboard();
    int32_t x, y, z;
    int16_t heading, sector;
    int read = readboard("nukeland.map", &x, &y, &z, &heading, &sector);
    return chdir(here) == 0 && read == 0;
}

// What a door moves: its heights and every wall point of its sector.
std::vector<int32_t> doorstate(int s) {
    std::vector<int32_t> out = {sectors[s].ceilheight, sectors[s].floorheight};
    for (int w = sectors[s].firstwall; w < sectors[s].firstwall + sectors[s].nwalls; w++) {
        out.push_back(walls[w].startx);
        out.push_back(walls[w].starty);
    }
    return out;
}

void runticks(int n) {
    for (int i = 0; i < n; i++) {
        gameclock += 3;
        runanimations();
        runsectoreffects();
    }
}

TEST(DemoBoardDoors, EveryDoorOpensAndShutsBackWhereItStarted) {
    if (!readdemoboard()) GTEST_SKIP() << "the game data has not been built";
    doortest::scaneffects();
    firstplayer = -1;  // nobody stands in a door's way
    traincount = 0;    // nor does the train work the door on its link
    std::vector<int16_t> kinds;
    for (int s = 0; s < sectorcount; s++) {
        int16_t kind = sectors[s].tagkind;
        if (kind != 6 && kind != 7 && kind != 8 && kind != 9 && kind != 13 && kind != 16) continue;
        kinds.push_back(kind);
        std::vector<int32_t> shut = doorstate(s);
        usesector(s);
        runticks(120);
        std::vector<int32_t> open = doorstate(s);
        EXPECT_NE(open, shut) << "sector " << s << " of kind " << kind << " did not open";
        if (kind == 6 || kind == 7 || kind == 8) {
            EXPECT_GE(sectors[s].floorheight - sectors[s].ceilheight, 16384) << "sector " << s << " opened too little";
        }
        usesector(s);
        runticks(120);
        EXPECT_EQ(doorstate(s), shut) << "sector " << s << " of kind " << kind;
        EXPECT_EQ(animationcount, 0);
    }
    for (int16_t kind : {6, 7, 8, 9, 13, 16})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << "no door of kind " << kind;
}

}  // namespace
