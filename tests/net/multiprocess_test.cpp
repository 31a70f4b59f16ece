// Whole games over loopback: several headless game processes, each with its
// own network file and scripted keys, must simulate the same ticks from
// the same inputs, also when datagrams are lost, duplicated or reordered
// and when a slave stalls, and must all end when one of them quits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/testfiles.h"
#include "nettesting.h"
#include "world.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using testfiles::readfile;
using testfiles::readlines;

void writetinyboard(const std::string &path) { testfiles::writesquareroom(path, 4096, 1024, false); }

// Ports the system reports free right now; the games bind them moments later.
// The peers are all held until the end so that no port comes back twice.
std::vector<int> freeports(int count) {
    std::vector<std::unique_ptr<RawPeer>> held;
    std::vector<int> ports;
    for (int i = 0; i < count; i++) {
        held.push_back(std::make_unique<RawPeer>());
        ports.push_back(held.back()->port());
    }
    return ports;
}

struct GameCase {
    const char *what;
    int players;
    int quitter;        // the machine whose script presses Escape
    int quitsample;
    int losspercent;    // TESSEL_NETLOSS, 0 for none
    int stopped;        // a slave stopped for two seconds, or -1
    int handover;       // sample at which machine 1 asks for the master's place, or 0
    bool demo = false;  // the demo board, fighting: monsters, shots and pick-ups in play
};

void PrintTo(const GameCase &c, std::ostream *out) { *out << c.what; }

class NetworkGame : public ::testing::TestWithParam<GameCase> {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("quillmoor_netgame_" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        for (pid_t pid : pids_)
            if (pid > 0) kill(pid, SIGKILL);
        if (!HasFailure()) fs::remove_all(root_);
    }

    fs::path machine(int i) const { return root_ / ("m" + std::to_string(i)); }

    void prepare(const GameCase &c) {
        std::vector<int> ports = freeports(c.players);
        for (int i = 0; i < c.players; i++) {
            fs::create_directories(machine(i));
            if (c.demo) {
                fs::copy_file(fs::path(TESSEL_BUILD_DIR) / "data" / "stuff.dat", machine(i) / "stuff.dat");
                std::ofstream(machine(i) / "game.cfg") << "resolution = 0\nmusic = 0\n";
            } else
                writetinyboard((machine(i) / "tiny.map").string());
            std::ofstream net(machine(i) / "net.txt");
            net << "port " << ports[size_t(i)] << "\n";
            for (int p = 0; p < c.players; p++) net << "player 127.0.0.1:" << ports[size_t(p)] << "\n";
            net << "thisplayer " << i << "\n";
            // Each machine holds its own keys in its own rhythm.
            static const int keys[] = {200, 203, 205, 208};
            std::ofstream script(machine(i) / "script.txt");
            int period = 23 + 17 * i;
            for (int s = 1 + i; s < 6000; s += period) {
                script << s << " down " << keys[i % 4] << "\n";
                script << s + period / 2 << " up " << keys[i % 4] << "\n";
            }
            if (c.demo) {
                // Fire in bursts, changing weapon between them.
                for (int s = 7 + 5 * i, k = i; s < 6000; s += 61 + 7 * i, k++) {
                    script << s << " down " << 2 + k % 5 << "\n" << s + 1 << " up " << 2 + k % 5 << "\n";
                    script << s + 2 << " down 29\n" << s + 30 << " up 29\n";
                }
            }
            if (i == 1 && c.handover) script << c.handover << " down 50\n" << c.handover + 150 << " up 50\n";
            if (i == c.quitter) script << c.quitsample << " quit\n";
        }
    }

    pid_t launch(int i, const GameCase &c) {
        pid_t pid = fork();
        if (pid != 0) return pid;
        if (chdir(machine(i).c_str()) != 0) _exit(126);
        setenv("TESSEL_HEADLESS", "1", 1);
        setenv("TESSEL_FASTCLOCK", "1", 1);
        setenv("TESSEL_SCRIPT", "script.txt", 1);
        setenv("TESSEL_STATELOG", "state.log", 1);
        unsetenv("TESSEL_LOGSTDOUT");
        if (c.losspercent) setenv("TESSEL_NETLOSS", (std::to_string(c.losspercent) + "," + std::to_string(7 + i)).c_str(), 1);
        int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, 2);
        execl(TESSEL_BUILD_DIR "/quillmoor", "quillmoor", c.demo ? "nukeland" : "tiny", "-net", "net.txt",
              static_cast<char *>(nullptr));
        _exit(127);
    }

    // Exit codes, or -1 for a machine that had to be killed.
    std::vector<int> waitall(int seconds) {
        std::vector<int> codes(pids_.size(), -1);
        size_t left = pids_.size();
        auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (left && Clock::now() < deadline) {
            for (size_t i = 0; i < pids_.size(); i++) {
                int status = 0;
                if (pids_[i] > 0 && waitpid(pids_[i], &status, WNOHANG) == pids_[i]) {
                    codes[i] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                    pids_[i] = -1;
                    left--;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return codes;
    }

    // Waits until machine i has logged at least n ticks.
    bool logged(int i, size_t n, int seconds) {
        auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < deadline) {
            if (readlines(machine(i) / "state.log").size() >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    fs::path root_;
    std::vector<pid_t> pids_;
};

TEST_P(NetworkGame, EveryMachineRunsTheSameTicks) {
    const GameCase &c = GetParam();
    prepare(c);
    for (int i = 0; i < c.players; i++) pids_.push_back(launch(i, c));
    if (c.stopped >= 0) {
        ASSERT_TRUE(logged(c.stopped, 300, 60));
        kill(pids_[size_t(c.stopped)], SIGSTOP);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        kill(pids_[size_t(c.stopped)], SIGCONT);
    }
    // The demo board's games are long and draw a real view: on a small
    // machine they need more time.
    std::vector<int> codes = waitall(c.demo ? 280 : 120);
    for (int i = 0; i < c.players; i++) {
        EXPECT_EQ(codes[size_t(i)], 0) << "machine " << i << ": " << readfile(machine(i) / "stderr.txt");
        EXPECT_EQ(readfile(machine(i) / "console.txt").find("OUT OF SYNC!"), std::string::npos) << "machine " << i;
    }

    // Every machine ran the same ticks in the same order; the last few
    // broadcasts before the leave message may reach only some of them.
    std::vector<std::vector<std::string>> logs;
    size_t shortest = SIZE_MAX, longest = 0;
    for (int i = 0; i < c.players; i++) {
        logs.push_back(readlines(machine(i) / "state.log"));
        shortest = std::min(shortest, logs.back().size());
        longest = std::max(longest, logs.back().size());
    }
    std::printf("%s: %zu to %zu ticks\n", c.what, shortest, longest);
    // The master samples only what it can queue, so its script counts ticks;
    // a slave samples on while it waits, so its count says little on a
    // loaded machine.
    EXPECT_GE(shortest, c.quitter == 0 && !c.handover ? size_t(c.quitsample) * 9 / 10 : 100u);
    if (c.demo) {
        EXPECT_GE(shortest, 5000u);
    }
    if (c.handover) {
        EXPECT_NE(readfile(machine(1) / "console.txt").find("Player 1 (Master)"), std::string::npos);
        for (int i = 0; i < c.players; i += 2)
            EXPECT_NE(readfile(machine(i) / "console.txt").find("(Slave)"), std::string::npos) << i;
    }
    EXPECT_LE(longest - shortest, 300u);
    for (int i = 1; i < c.players; i++)
        for (size_t t = 0; t < shortest; t++)
            if (logs[size_t(i)][t] != logs[0][t]) {
                ADD_FAILURE() << "machine " << i << " differs at tick " << t + 1 << ": " << logs[size_t(i)][t]
                              << " against " << logs[0][t];
                break;
            }
}

INSTANTIATE_TEST_SUITE_P(Loopback, NetworkGame,
                         ::testing::Values(GameCase{"two", 2, 0, 3000, 0, -1, 0},
                                           GameCase{"three_slave_quits", 3, 2, 2500, 0, -1, 0},
                                           GameCase{"four_lossy", 4, 0, 2000, 20, -1, 0},
                                           GameCase{"two_lossy_slave_stalls", 2, 0, 3000, 20, 1, 0},
                                           GameCase{"three_lossy_hand_over", 3, 1, 2000, 20, -1, 500},
                                           GameCase{"demo_two", 2, 0, 5400, 0, -1, 0, true},
                                           GameCase{"demo_four_lossy", 4, 0, 5400, 20, -1, 0, true}),
                         [](const ::testing::TestParamInfo<GameCase> &param) { return std::string(param.param.what); });

}  // namespace
