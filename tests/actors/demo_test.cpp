// A game on the demo board, tick by tick through the game's own tick: the
// player gathers the armory's pick-ups, kills a monster with each weapon,
// is shot by a monster until it dies, comes back after the death
// countdown, and sees every item it took come back after its delay. The
// state log's health field tells the story; a capture is taken at each step.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "../support/testfiles.h"
#include "actors.h"
#include "game.h"
#include "geometry.h"
#include "player.h"
#include "render.h"
#include "tables.h"
#include "tiles.h"
#include "world.h"

namespace {

namespace fs = std::filesystem;

struct DemoGame : ::testing::Test {
    fs::path dir, start;
    std::vector<int32_t> health;  // from the state log, one per tick
    std::vector<std::string> steps;

    void SetUp() override {
        start = fs::current_path();
        dir = fs::temp_directory_path() / ("quillmoor_demo_" + std::to_string(getpid()));
        fs::create_directories(dir);
        fs::current_path(fs::path(TESSEL_BUILD_DIR) / "data");
        loadenginetables();
        loadbasepalette();
        ASSERT_EQ(loadpics("tiles000.art", 1 << 20), 0);
        firstplayer = 0, nextplayer[0] = -1, playercount = 1, myplayer = 0, networkactive = 0;
        // The tick count and the capture numbers start afresh, also in a
        // repeated run of this program.
        resetgamestate();
        capturecount = 0;
        setupboard("nukeland.map");
        ASSERT_GE(spawnplayersprite(0), 0);
        openstatelog((dir / "state.log").c_str());
    }
    void TearDown() override {
        closestatelog();
        fs::current_path(start);
        // QUILLMOOR_KEEPDEMO keeps the captures and the log to look at.
        if (!HasFailure() && !std::getenv("QUILLMOOR_KEEPDEMO")) fs::remove_all(dir);
    }

    void tick(const PlayerInput &in) {
        inputqueue[queuetail & (INPUTQUEUESIZE - 1)][0] = in;
        runtick();
    }
    void capture(const std::string &what) {
        steps.push_back(what);
        composeframe(0, 65536);
        capturescreen((dir / "captxxxx.tga").c_str(), 0);
    }

    // Stands the player at (x, y) facing angle, on the floor, as a respawn does.
    void standat(int32_t x, int32_t y, int16_t angle) {
        int16_t s = plrsector[0];
        tracksector(x, y, &s);
        ASSERT_GE(s, 0) << x << " " << y;
        plrx[0] = x, plry[0] = y, plrsector[0] = s, plrangle[0] = angle;
        plrz[0] = floorzat(s, x, y) - 8192;
        plrzspeed[0] = 0;
        placesprite(plrsprite[0], x, y, plrz[0] + 8192);
        setspritesector(plrsprite[0], s);
        keepplayeroldvalues(0);
    }
    // The turn input that brings the player's facing toward (x, y).
    int8_t turntoward(int32_t x, int32_t y) {
        int32_t want = vectorangle(x - plrx[0], y - plry[0]);
        int32_t delta = ((want - plrangle[0] + 1024) & 2047) - 1024;
        int32_t turn = delta * 16 / 3;
        return int8_t(turn > 111 ? 111 : turn < -112 ? -112 : turn);
    }
    int spriteat(int16_t tile, int32_t x, int32_t y) {
        for (int i = 0; i < SPRITELIMIT; i++)
            if (sprites[i].status < STATUSLIMIT && sprites[i].tile == tile && sprites[i].worldx == x &&
                sprites[i].worldy == y)
                return i;
        return -1;
    }
    void readhealth() {
        std::ifstream in(dir / "state.log");
        std::string line;
        health.clear();
        while (std::getline(in, line)) health.push_back(std::stoi(line.substr(line.rfind(',') + 1)));
    }
};

TEST_F(DemoGame, FightDieComeBackAndSeeTheItemsReturn) {
    capture("start");
    // The armory's two rows of pick-ups, walked along eastward.
    struct Item { int16_t tile; int32_t x, y, delay; int sprite = -1; int32_t takenat = -1; };
    std::vector<Item> items = {
        {76, 22016, 16384, 7200}, {77, 23040, 16384, 21600}, {79, 24064, 16384, 14400},
        {101, 25088, 16384, 128 * 60}, {148, 26112, 16384, 128 * 120},
        {168, 22016, 18432, 128 * 120}, {171, 23040, 18432, 128 * 90},
    };
    for (Item &it : items) {
        it.sprite = spriteat(it.tile, it.x, it.y);
        ASSERT_GE(it.sprite, 0) << it.tile;
    }
    plrhealth[0] = 50;  // room for every health item to count
    for (int32_t row : {16384, 18432}) {
        standat(21300, row, 0);
        for (int t = 0; t < 200 && plrx[0] < 26300; t++) {
            tick(PlayerInput{80, 0, 0, 0, 0});
            for (Item &it : items)
                if (it.takenat < 0 && sprites[it.sprite].status == LISTWAITING) it.takenat = tickcount;
        }
    }
    for (const Item &it : items) EXPECT_GE(it.takenat, 0) << "tile " << it.tile << " taken";
    EXPECT_EQ(plrhealth[0], 50 + 5 + 25 + 15);
    EXPECT_EQ(plrbombs[0], 64);
    EXPECT_EQ(plrmissiles[0], 64);
    EXPECT_EQ(plrgrabbers[0], 64);
    capture("armory emptied");

    // The four monsters of the board and a fifth like them, each killed by
    // one weapon from 2500 units away. Monsters that wake shoot back.
    std::vector<int> monsters;
    for (int i = 0; i < SPRITELIMIT; i++)
        if (sprites[i].status < STATUSLIMIT && sprites[i].tile == TILEMONSTER) monsters.push_back(i);
    ASSERT_EQ(monsters.size(), 4u);
    {
        Sprite fifth = sprites[monsters[0]];
        fifth.worldx = 12800, fifth.worldy = 29696;
        tracksector(fifth.worldx, fifth.worldy, &fifth.sector);
        fifth.status = LISTWAIT;
        int k = spawnsprite(fifth);
        ASSERT_GE(k, 0);
        monsters.push_back(k);
    }
    plrhealth[0] = 999;  // the fights are not what ends this player
    int hurtbymonster = 0;
    for (int weapon = 0; weapon < 5; weapon++) {
        int m = monsters[size_t(weapon)];
        Sprite &target = sprites[m];
        int16_t sector = target.sector;
        int32_t x = target.worldx - 2500, y = target.worldy;
        int16_t s = sector;
        tracksector(x, y, &s);
        if (s < 0) x = target.worldx + 2500;
        standat(x, y, int16_t(vectorangle(target.worldx - x, 0)));
        for (int t = 0; t < 3000 && target.tile == TILEMONSTER; t++) {
            int32_t before = plrhealth[0];
            uint16_t fire = (weapon == 0 || t % 8 < 4) ? BUTTONFIRE : 0;
            tick(PlayerInput{0, 0, turntoward(target.worldx, target.worldy), 0,
                             uint16_t(fire | (weapon << BUTTONWEAPONSHIFT))});
            if (plrhealth[0] == before - 16) hurtbymonster++;
        }
        EXPECT_EQ(target.tile, TILECORPSE) << "weapon " << weapon;
        capture("monster killed with weapon " + std::to_string(weapon));
    }
    EXPECT_GT(hurtbymonster, 0) << "a monster's shot takes 16";

    // A corpse is eaten for fixmul8(64, 64) = 16 (a grabber may have eaten
    // some already for its owner).
    {
        int eaten = -1;
        for (int m : monsters)
            if (eaten < 0 && sprites[m].status == LISTGONE && sprites[m].tile == TILECORPSE) eaten = m;
        ASSERT_GE(eaten, 0) << "a corpse is left";
        standat(sprites[eaten].worldx - 600, sprites[eaten].worldy, 0);
        int32_t before = plrhealth[0] = 100;
        for (int t = 0; t < 60 && sprites[eaten].status == LISTGONE; t++) tick(PlayerInput{40, 0, 0, 0, 0});
        EXPECT_GE(sprites[eaten].status, STATUSLIMIT) << "a corpse does not come back";
        EXPECT_EQ(plrhealth[0], before + 16);
        capture("corpse eaten");
    }

    // A fresh monster that sees the player shoots it to death.
    int killer = -1;
    {
        Sprite m = sprites[monsters[4]];
        m.tile = TILEMONSTER, m.tagkind = 128, m.flags = int16_t(1 | 128 | 256);
        m.worldx = 14336, m.worldy = 28160, m.heading = 1024, m.gameword = 1024;
        tracksector(m.worldx, m.worldy, &m.sector);
        m.worldz = floorzat(m.sector, m.worldx, m.worldy) - 64 * 64 * 2;
        m.status = LISTCHASE;
        killer = spawnsprite(m);
        ASSERT_GE(killer, 0);
    }
    standat(12000, 28160, 0);
    plrhealth[0] = 40;
    int32_t death = -1;
    for (int t = 0; t < 20000 && death < 0; t++) {
        tick(PlayerInput{0, 0, turntoward(sprites[killer].worldx, sprites[killer].worldy), 0, 0});
        if (plrhealth[0] < 0) death = tickcount;
    }
    ASSERT_GE(death, 0) << "the monster kills the player";
    EXPECT_EQ(plrhealth[0], -1);
    EXPECT_EQ(sprites[plrsprite[0]].tile, 113);
    capture("dead");
    // -1, then 3 less a tick, back at -160 or less: 53 ticks later.
    int32_t back = -1;
    for (int t = 0; t < 100 && back < 0; t++) {
        tick(PlayerInput{});
        if (plrhealth[0] == 100) back = tickcount;
    }
    EXPECT_EQ(back - death, 53);
    EXPECT_EQ(plrdeaths[0], 1);
    EXPECT_EQ(plrbombs[0], 0);
    capture("back");

    // Every item taken comes back once its delay, counted down by 3 a tick
    // from the tick it was taken in (the actors run after the touch), falls
    // below 0.
    std::map<int, int32_t> returned;
    for (int t = 0; t < 7300 && returned.size() < items.size(); t++) {
        tick(PlayerInput{});
        for (const Item &it : items)
            if (!returned.count(it.sprite) && sprites[it.sprite].status == LISTSTILL) returned[it.sprite] = tickcount;
    }
    for (const Item &it : items) {
        ASSERT_TRUE(returned.count(it.sprite)) << "tile " << it.tile;
        EXPECT_EQ(returned[it.sprite] - it.takenat, it.delay / 3) << "tile " << it.tile;
        EXPECT_FALSE(sprites[it.sprite].flags & FLAGHIDDEN);
    }
    capture("items back");

    // The state log shows it all in the health field.
    readhealth();
    ASSERT_EQ(int32_t(health.size()), tickcount);
    EXPECT_EQ(health[size_t(death - 1)], -1);
    EXPECT_EQ(health[size_t(back - 2)], -1 - 3 * 52);
    EXPECT_EQ(health[size_t(back - 1)], 100);
    for (size_t i = 0; i < steps.size(); i++) {
        char name[32];
        std::snprintf(name, sizeof name, "capt%04zu.tga", i);
        EXPECT_TRUE(fs::exists(dir / name)) << steps[i];
    }
}

}  // namespace
