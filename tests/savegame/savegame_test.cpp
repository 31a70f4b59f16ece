// The saved game on the demo board: restored at once it is the same game,
// saved again it is the same file, and a damaged file changes nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../support/testfiles.h"
#include "actors.h"
#include "cache.h"
#include "compress.h"
#include "doors.h"
#include "effects.h"
#include "game.h"
#include "game/savegame.h"
#include "geometry.h"
#include "net.h"
#include "platform.h"
#include "player.h"
#include "resource.h"
#include "tables.h"
#include "tiles.h"
#include "world.h"

namespace {

namespace fs = std::filesystem;
alignas(16) uint8_t cachememory[1 << 20];

class SavedGames : public ::testing::Test {
protected:
    fs::path dir, kept;

    void SetUp() override {
        kept = fs::current_path();
        dir = fs::temp_directory_path() / ("quillmoor_save_" + std::to_string(getpid()));
        fs::create_directories(dir);
        // A folder with the data's archive is where the game writes.
        std::ofstream(dir / "stuff.dat").put('\0');
        fs::current_path(dir);
        initcache(cachememory, sizeof cachememory);
        int32_t x, y, z;
        int16_t heading, sector;
        ASSERT_EQ(readboard(TESSEL_BUILD_DIR "/data/nukeland.map", &x, &y, &z, &heading, &sector), 0);
        playercount = 1, myplayer = firstplayer = 0;
        for (int p = 0; p < MAXPLAYERS; p++) nextplayer[p] = -1, resetplayer(p);
        plrx[0] = x, plry[0] = y, plrz[0] = z, plrangle[0] = heading, plrsector[0] = sector;
        ASSERT_GE(spawnplayersprite(0), 0);
        // Standing still: the blend positions, which a restore takes from the
        // restored ones, are where the player is.
        plroldx[0] = x, plroldy[0] = y, plroldz[0] = z, plroldangle[0] = heading;
        plroldpitch[0] = plrpitch[0], plroldmapzoom[0] = plrmapzoom[0];
        viewplayer = 0;
        shadecount = 32;
        std::snprintf(boardname, sizeof boardname, "nukeland.map");
        networkwanted = 0;
        cleareffecttables();
        for (int s = 0; s < sectorcount; s++) addsectoreffect(s);
        animationcount = 0;
        // A game in motion: an animation running, the random state moved.
        startanimation(floorref(1), sectors[1].floorheight - 4096, 32, 4);
        randstate = 12345;
        gameclock = 999;
        registerplayerstate();
        registerdoorstate();
        registeractorstate();
    }
    void TearDown() override {
        fs::current_path(kept);
        fs::remove_all(dir);
    }

    static std::unique_ptr<SavedGame> decode(const fs::path &file) {
        auto g = std::make_unique<SavedGame>();
        std::FILE *f = std::fopen(file.c_str(), "rb");
        EXPECT_NE(f, nullptr);
        bool ok = f != nullptr;
        saveentries(*g, [&](void *records, int32_t size, int32_t count, int32_t capacity) {
            if (ok) ok = count <= capacity && readcompressedfile(records, size, count, f) == 0;
        });
        EXPECT_TRUE(ok);
        if (f) std::fclose(f);
        return g;
    }
};

TEST_F(SavedGames, RestoredAtOnceItIsTheSameGame) {
    const uint64_t before = hashgamestate();
    const int32_t clock = gameclock, seed = randstate;
    ASSERT_EQ(storegame(), 0);
    EXPECT_STREQ(messagetext, "Game saved.");
    EXPECT_TRUE(fs::exists(dir / "save0000.gam"));
    EXPECT_FALSE(fs::exists(dir / "save0000.gam.part"));

    // Change the world, then restore.
    sectors[3].floorheight += 1024;
    randstate = 1;
    gameclock = 5;
    animationcount = 0;
    plrhealth[0] = 7;
    ASSERT_EQ(restoregame(), 0);
    EXPECT_STREQ(messagetext, "Game loaded.");
    EXPECT_EQ(hashgamestate(), before);
    EXPECT_EQ(gameclock, clock);
    EXPECT_EQ(randstate, seed);
    EXPECT_EQ(engineclock, clock) << "the clocks go on from the saved tick";
    EXPECT_EQ(sendclock, clock);
    EXPECT_EQ(trackedcount, 0) << "nothing is blended until it registers again";
}

// Stored, restored and stored again: every entry the same but the engine
// clock, which the restore sets from the game clock.
TEST_F(SavedGames, SavedAgainItIsTheSameFile) {
    engineclock = 4321;
    ASSERT_EQ(storegame(), 0);
    fs::copy_file(dir / "save0000.gam", dir / "first.gam");
    ASSERT_EQ(restoregame(), 0);
    ASSERT_EQ(storegame(), 0);
    auto a = decode(dir / "first.gam"), b = decode(dir / "save0000.gam");
    EXPECT_EQ(a->engineclock, 4321);
    EXPECT_EQ(b->engineclock, gameclock);
    a->engineclock = b->engineclock = 0;
    EXPECT_EQ(std::memcmp(a.get(), b.get(), sizeof(SavedGame)), 0);
}

// A cut or a damaged length leaves the running game as it was: cut at and
// beside every block boundary and every 31st byte between (the streams'
// own tests cut them at every byte), and every length field flipped.
TEST_F(SavedGames, DamagedFilesAreRefusedWholeAndChangeNothing) {
    ASSERT_EQ(storegame(), 0);
    const std::vector<uint8_t> good = testfiles::readbytes(dir / "save0000.gam");
    ASSERT_GT(good.size(), 100u);
    sectors[3].floorheight += 1024;
    randstate = 77;
    const uint64_t running = hashgamestate();
    auto tryrestore = [&](const std::vector<uint8_t> &bytes) {
        std::ofstream(dir / "save0000.gam", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        return restoregame();
    };
    // Each block's length, unpacked length and code count.
    std::vector<size_t> lengthbytes, cuts;
    for (size_t at = 0; at + 2 <= good.size();) {
        const size_t length = size_t(good[at] | good[at + 1] << 8);
        for (size_t k = 0; k < 6; k++) lengthbytes.push_back(at + k);
        for (size_t k : {at, at + 1, at + 2, at + 3}) cuts.push_back(k);
        at += 2 + length;
        cuts.push_back(at - 1);
    }
    for (size_t cut = 0; cut < good.size(); cut += 31) cuts.push_back(cut);
    cuts.push_back(good.size() - 1);
    for (size_t cut : cuts) {
        ASSERT_EQ(tryrestore(std::vector<uint8_t>(good.begin(), good.begin() + long(cut))), -1) << cut;
        ASSERT_EQ(hashgamestate(), running) << cut;
    }
    for (size_t k = 0; k < lengthbytes.size(); k++) {
        std::vector<uint8_t> damaged = good;
        const uint8_t flip = k & 1 ? 0x80 : 0x01;
        damaged[lengthbytes[k]] ^= flip;
        EXPECT_EQ(tryrestore(damaged), -1) << lengthbytes[k] << " ^ " << int(flip);
        ASSERT_EQ(hashgamestate(), running) << lengthbytes[k];
    }
    EXPECT_STREQ(messagetext, "Saved game damaged.");
    // Longer than a saved game.
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_EQ(tryrestore(longer), -1);
    EXPECT_EQ(tryrestore(good), 0) << "the intact file still restores";
}

// Decoded and checked as a board: a file whose streams are intact but
// whose contents name what does not exist is refused.
TEST_F(SavedGames, ContentsAreCheckedBeforeAnythingIsReplaced) {
    ASSERT_EQ(storegame(), 0);
    const uint64_t running = hashgamestate();
    struct Case {
        const char *name;
        void (*damage)(SavedGame &g);
    };
    const Case cases[] = {
        {"sector count", [](SavedGame &g) { g.sectorcount = 0; }},
        {"loop link", [](SavedGame &g) { g.walls[5].loopnext = int16_t(g.wallcount + 3); }},
        {"sprite list loop", [](SavedGame &g) { g.nextinsector[g.firstinsector[0]] = g.firstinsector[0]; }},
        {"sprite on no list", [](SavedGame &g) { g.firstinstatus[STATUSLIMIT] = -1; }},
        {"player sector", [](SavedGame &g) { g.sector[0] = int16_t(g.sectorcount); }},
        {"player chain", [](SavedGame &g) { g.nextplayer[0] = 0; }},
        {"another set of players", [](SavedGame &g) { g.playercount = 2, g.nextplayer[0] = 1; }},
        {"board name", [](SavedGame &g) { std::memset(g.boardname, 'a', sizeof g.boardname); }},
        {"animation count", [](SavedGame &g) { g.animationcount = ANIMATIONLIMIT + 1; }},
        {"animation target", [](SavedGame &g) { g.animtarget[0] = WALLREFBASE + int32_t(sizeof(Wall)) * g.wallcount; }},
        {"train count", [](SavedGame &g) { g.traincount = TRAINLIMIT + 1; }},
        {"swinging door wall", [](SavedGame &g) { g.swingcount = 1, g.swingwalls[0] = 9000; }},
        {"mirror", [](SavedGame &g) { g.mirrorcount = 1, g.mirrorwalls[0] = -5; }},
        {"shade levels", [](SavedGame &g) { g.shadecount = 3; }},
        {"weapon", [](SavedGame &g) { g.weaponsel = 8; }},
    };
    const auto good = decode(dir / "save0000.gam");
    auto writefile = [&](const SavedGame &g) {
        std::FILE *f = std::fopen((dir / "save0000.gam").c_str(), "wb");
        saveentries(const_cast<SavedGame &>(g), [&](void *records, int32_t size, int32_t count, int32_t) {
            writecompressed(records, size, count, f);
        });
        std::fclose(f);
    };
    for (const Case &c : cases) {
        auto g = std::make_unique<SavedGame>(*good);
        c.damage(*g);
        writefile(*g);
        EXPECT_EQ(restoregame(), -1) << c.name;
        EXPECT_EQ(hashgamestate(), running) << c.name;
    }
    writefile(*good);
    EXPECT_EQ(restoregame(), 0) << "the same file undamaged restores";
}

TEST_F(SavedGames, NoRestoreInANetworkGameAndNoFileNoChange) {
    EXPECT_EQ(restoregame(), -1) << "no saved game yet";
    ASSERT_EQ(storegame(), 0);
    networkwanted = 1;
    EXPECT_EQ(restoregame(), -1);
    networkwanted = 0;
}

// A save that cannot be written keeps the one before.
TEST_F(SavedGames, AFailedSaveKeepsThePreviousOne) {
    ASSERT_EQ(storegame(), 0);
    const std::vector<uint8_t> first = testfiles::readbytes(dir / "save0000.gam");
    fs::create_directory(dir / "save0000.gam.part");  // the temporary file cannot be made
    sectors[2].floorheight += 512;
    EXPECT_EQ(storegame(), -1);
    EXPECT_STRNE(messagetext, "Game saved.");
    EXPECT_EQ(testfiles::readbytes(dir / "save0000.gam"), first);
}

}  // namespace
