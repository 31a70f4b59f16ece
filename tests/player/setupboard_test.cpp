// A board read from its file becomes the same start state every time.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include "../support/testfiles.h"
#include "board.h"
#include "fixture.h"
#include "geometry.h"
#include "player.h"
#include "render.h"
#include "world.h"

namespace {

using namespace playertest;

// Writes a small board out, then loads it twice with the globals disturbed before each load. The
// second pass also starts with the sprite and tables the first one left behind, so equal hashes
// show that nothing from an earlier game leaks into the start state.
TEST(SetupBoard, EveryPlayerSlotStartsAtTheStartAndTheStateIsRepeatable) {
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / ("quillmoor_player_" + std::to_string(getpid()) + ".map");
    // The second room shares the edge x = 4096 with the first; the third begins at 20000, well
    // past 8192, so no wall joins it to the others.
    makeboard({{0, 0, 4096, 4096}, {4096, 0, 8192, 4096}, {20000, 0, 24096, 4096}});
    sectors[1].floortile = WATERTILE;
    ASSERT_EQ(writeboard(file.c_str(), 1000, 2000, -8192, 512, 0), 0);

    uint64_t hashes[2];
    for (uint64_t &hash : hashes) {
        // These values differ from the ones expected after loading (17, 0 and 100), so a setup
        // that left them alone would fail below.
        randstate = 99;
        gameclock = 300;
        plrhealth[7] = 3;
        setupboard(file.c_str());
        for (int p = 0; p < MAXPLAYERS; p++) {
            EXPECT_EQ(plrx[p], 1000) << p;
            EXPECT_EQ(plry[p], 2000) << p;
            EXPECT_EQ(plrangle[p], 512) << p;
            EXPECT_EQ(plrhealth[p], 100) << p;
            EXPECT_EQ(plrsprite[p], -1) << p;
            EXPECT_EQ(plroldx[p], 1000) << p;
        }
        EXPECT_EQ(randstate, 17);
        EXPECT_EQ(gameclock, 0);
        EXPECT_EQ(watercount, 1);
        EXPECT_EQ(viewsize, screenwidth);
        // Bit n of the row stands for sector n: 2 is 1 << 1 and 4 is 1 << 2.
        EXPECT_TRUE(seensectors[0] & 2);   // sector 1 is reachable
        EXPECT_FALSE(seensectors[0] & 4);  // sector 2 stands apart
        ASSERT_GE(spawnplayersprite(0), 0);
        EXPECT_EQ(spawnplayersprite(0), plrsprite[0]);  // made once
        hash = hashgamestate();
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    fs::remove(file);
}

TEST(SetupBoard, ThePlayerTableIsInTheStateHashAndTheStateLog) {
    namespace fs = std::filesystem;
    makeboard({{0, 0, 4096, 4096}});
    placeplayer(1000, 2000, 512, 0);
    registerplayerstate();
    const uint64_t base = hashgamestate();
    plrpitch[5] = 7;  // every slot counts, in the chain or not
    EXPECT_NE(hashgamestate(), base);
    // Putting the old value back must restore the hash exactly, which shows it depends on the
    // current state alone and not on how often it was taken.
    plrpitch[5] = PITCHLEVEL;
    EXPECT_EQ(hashgamestate(), base);
    predx += 5;  // the local prediction does not
    EXPECT_EQ(hashgamestate(), base);

    const fs::path log = fs::temp_directory_path() / ("quillmoor_player_" + std::to_string(getpid()) + ".log");
    openstatelog(log.c_str());
    writestatelog();
    closestatelog();
    const std::string text = testfiles::readfile(log);
    // The fields are x, y, eye height, angle, sector and health; -8192 is the standing eye over a
    // floor at 0.
    EXPECT_NE(text.find(" P=1000,2000,-8192,512,0,100\n"), std::string::npos) << text;
    fs::remove(log);
}

}  // namespace
