// The demo board played headless by scripts that walk it: through every
// door, onto the lift and the train, past the switches and the trigger
// plates, the swinging door, the slime and the teleporter. The scripts are made by tools/demoroute
// against the board and the tick as they are; a change to either that
// moves where a walk goes needs them made again. The state log must show
// the player in the rooms behind the doors, and two machines on loopback
// must agree on every tick.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "../net/nettesting.h"
#include "../support/testfiles.h"
#include "geometry.h"
#include "tables.h"
#include "world.h"

namespace {

namespace fs = std::filesystem;
using testfiles::readfile;
using testfiles::readlines;

const fs::path DATA = fs::path(TESSEL_BUILD_DIR) / "data";
const fs::path SCRIPTS = fs::path(TESSEL_SOURCE_DIR) / "tests" / "demo" / "scripts";

// One line of the state log: the player's fields.
struct Place {
    int32_t x, y, z, angle, sector, health;
};

std::vector<Place> places(const fs::path &log) {
    std::vector<Place> out;
    for (const std::string &line : readlines(log)) {
        Place p{};
        size_t at = line.find(" P=");
        if (at == std::string::npos ||
            std::sscanf(line.c_str() + at, " P=%d,%d,%d,%d,%d,%d", &p.x, &p.y, &p.z, &p.angle, &p.sector, &p.health) != 6)
            continue;
        out.push_back(p);
    }
    return out;
}

// The sector of the compiled demo board holding a point, -1 for none.
int sectorat(int32_t x, int32_t y) {
    static bool read = false;
    if (!read) {
        char here[4096];
        if (!getcwd(here, sizeof here) || chdir(DATA.c_str()) != 0) return -1;
        loadenginetables();
        int32_t sx, sy, sz;
        int16_t heading, start;
        read = readboard("nukeland.map", &sx, &sy, &sz, &heading, &start) == 0;
        if (chdir(here) != 0) return -1;
    }
    for (int s = 0; s < sectorcount; s++)
        if (pointinsector(x, y, s) == 1) return s;
    return -1;
}

bool visited(const std::vector<Place> &run, int32_t x, int32_t y) {
    int s = sectorat(x, y);
    return s >= 0 && std::any_of(run.begin(), run.end(), [s](const Place &p) { return p.sector == s; });
}

int capturelines(const fs::path &script) {
    int n = 0;
    for (const std::string &line : readlines(script)) n += line.find(" capture") != std::string::npos;
    return n;
}

struct DemoRun : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        if (!fs::exists(DATA / "nukeland.map")) GTEST_SKIP() << "no game data built";
        dir = fs::temp_directory_path() / ("quillmoor_demo_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!HasFailure() && !dir.empty()) fs::remove_all(dir);
    }

    // A machine's folder: the data, a small screen (the simulation does not
    // depend on it) and the script.
    fs::path machine(const std::string &name, const std::string &script) {
        fs::path m = dir / name;
        fs::create_directories(m);
        for (const auto &entry : fs::directory_iterator(DATA))
            if (entry.is_regular_file()) fs::copy_file(entry.path(), m / entry.path().filename());
        std::ofstream(m / "game.cfg") << "resolution = 0\nmusic = 0\n";
        fs::copy_file(SCRIPTS / script, m / "script.txt");
        return m;
    }

    int run(const fs::path &m) {
        std::string command = "cd '" + m.string() +
                              "' && TESSEL_FASTCLOCK=1 TESSEL_HEADLESS=1 TESSEL_SCRIPT=script.txt "
                              "TESSEL_STATELOG=state.log timeout 300 '" TESSEL_BUILD_DIR "/quillmoor' 2>stderr.txt";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    int captures(const fs::path &m) {
        int n = 0;
        for (const auto &entry : fs::directory_iterator(m)) n += entry.path().extension() == ".tga";
        return n;
    }
};

struct Room {
    const char *name;
    int32_t x, y;  // a point inside it
};

// Plays the script on one machine; the places of every tick, after
// checking that every room was entered and every capture written.
std::vector<Place> play(DemoRun &demo, const char *script, const std::vector<Room> &rooms) {
    fs::path m = demo.machine(script, script);
    EXPECT_EQ(demo.run(m), 0) << readfile(m / "stderr.txt");
    EXPECT_EQ(demo.captures(m), capturelines(m / "script.txt"));
    std::vector<Place> run = places(m / "state.log");
    EXPECT_FALSE(run.empty());
    for (const Room &r : rooms) EXPECT_TRUE(visited(run, r.x, r.y)) << r.name;
    return run;
}

// How far the player's coordinate ranged while in the sector at the point.
int32_t rangein(const std::vector<Place> &run, int32_t x, int32_t y, int32_t Place::*field) {
    int s = sectorat(x, y);
    int32_t low = INT32_MAX, high = INT32_MIN;
    for (const Place &p : run)
        if (p.sector == s) low = std::min(low, p.*field), high = std::max(high, p.*field);
    return high >= low ? high - low : 0;
}

TEST_F(DemoRun, EveryDoorKindTheLiftAndEverySwitchTakeThePlayerToTheRoomsBehindThem) {
    std::vector<Place> run = play(*this, "doors.txt",
                                  {{"the stairs room, behind the rising door", 8000, 10000},
                                   {"the ramp room, behind the lift", 14800, 8000},
                                   {"the secret room, behind the door the trigger opens", 18944, 2944},
                                   {"the switch room, behind the split door", 24064, 8000},
                                   {"the closet, behind the door its switches work", 24064, 2944},
                                   {"the armory, behind the door the one-shot switch opens", 24064, 20000}});
    EXPECT_GT(rangein(run, 17408, 12160, &Place::z), 2048) << "the lift carried the player up and down";
}

TEST_F(DemoRun, TheSlidingDoorsTheTrainItsSignalPlateAndTheSwingingDoor) {
    std::vector<Place> run = play(*this, "effects.txt",
                                  {{"the machine room, behind the centre sliding door", 12800, 21000},
                                   {"the train hall, behind the panel sliding door", 15000, 16000},
                                   {"the signal plate, which fires on entry", 19840, 17920},
                                   {"the swinging door's room, beyond the door", 16900, 24300}});
    EXPECT_GT(rangein(run, 15872, 19968, &Place::x), 2048) << "the train's car carried the player east";
}

TEST_F(DemoRun, TheSlimeAndTheTeleporterToTheVault) {
    std::vector<Place> run = play(*this, "slime.txt",
                                  {{"the passage round the arena", 4608, 23552},
                                   {"the slime", 3584, 26624},
                                   {"the vault, beyond the teleporter", 24320, 27648}});
    bool jumped = false;
    for (size_t t = 1; t < run.size(); t++) jumped = jumped || std::abs(run[t].x - run[t - 1].x) > 10000;
    EXPECT_TRUE(jumped) << "the teleporter moved the player across the board in one tick";
}

TEST_F(DemoRun, TwoMachinesOnLoopbackAgreeOnEveryTickWhileDoorsAndEffectsMove) {
    std::vector<int> ports;
    {
        RawPeer a, b;
        ports = {a.port(), b.port()};
    }
    const char *scripts[] = {"doors.txt", "effects.txt"};
    std::vector<fs::path> machines;
    std::vector<pid_t> pids;
    for (int i = 0; i < 2; i++) {
        fs::path m = machine("m" + std::to_string(i), scripts[i]);
        std::ofstream net(m / "net.txt");
        net << "port " << ports[size_t(i)] << "\n";
        for (int port : ports) net << "player 127.0.0.1:" << port << "\n";
        net << "thisplayer " << i << "\n";
        machines.push_back(m);
    }
    for (int i = 0; i < 2; i++) {
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(machines[size_t(i)].c_str()) != 0) _exit(126);
            setenv("TESSEL_HEADLESS", "1", 1);
            setenv("TESSEL_FASTCLOCK", "1", 1);
            setenv("TESSEL_SCRIPT", "script.txt", 1);
            setenv("TESSEL_STATELOG", "state.log", 1);
            int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0) dup2(err, 2);
            execl(TESSEL_BUILD_DIR "/quillmoor", "quillmoor", "-net", "net.txt", static_cast<char *>(nullptr));
            _exit(127);
        }
        pids.push_back(pid);
    }
    // The master's script ends the game for both.
    for (pid_t pid : pids) {
        int status = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while (waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (std::chrono::steady_clock::now() >= deadline) kill(pid, SIGKILL);
    }
    std::vector<std::string> a = readlines(machines[0] / "state.log"), b = readlines(machines[1] / "state.log");
    size_t common = std::min(a.size(), b.size());
    EXPECT_GE(common, 3000u);
    for (size_t t = 0; t < common; t++)
        if (a[t] != b[t]) {
            ADD_FAILURE() << "the machines differ at tick " << t + 1 << ": " << a[t] << " against " << b[t];
            break;
        }
    for (const fs::path &m : machines)
        EXPECT_EQ(readfile(m / "console.txt").find("OUT OF SYNC!"), std::string::npos) << m;
}

}  // namespace
