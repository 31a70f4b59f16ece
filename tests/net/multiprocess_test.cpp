// Whole games over loopback: several headless game processes, each with its
// own network file and scripted keys, must simulate the same ticks from
// the same inputs, also when datagrams are lost, duplicated or reordered
// and when a slave stalls, and must all end when one of them quits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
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
#include "game.h"
#include "nettesting.h"
#include "world.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using testfiles::readfile;
using testfiles::readlines;

void writetinyboard(const std::string &path) { testfiles::writesquareroom(path, 4096, 1024, false); }

// Ports free right now; the games bind them moments later. They lie below
// the range the system hands out to sockets that ask for any port, as the
// tests running beside these do all the time, and each process starts its
// search elsewhere. The sockets are all held until the end so that no port
// comes back twice.
std::vector<int> freeports(int count) {
    constexpr int FIRST = 20000, SPAN = 12000;
    std::vector<int> held, ports;
    for (int k = 0; int(ports.size()) < count && k < SPAN; k++) {
        int port = FIRST + int((unsigned(getpid()) * 7919u + unsigned(k)) % SPAN);
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        local.sin_port = htons(uint16_t(port));
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) == 0) ports.push_back(port);
        if (fd >= 0) held.push_back(fd);
    }
    for (int fd : held) close(fd);
    return ports;
}

// Headless game processes in a temporary folder each, with network files,
// scripts and state logs.
class GameProcesses : public ::testing::Test {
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

    // Machine i's folder with the board and a network file listing the
    // players at these ports (as machine i reaches them). The demo board
    // comes with the built data; otherwise a one-room board.
    void preparemachine(int i, const std::vector<int> &ports, bool demo = false) {
        fs::create_directories(machine(i));
        demo_ = demo;
        if (demo) {
            fs::copy_file(fs::path(TESSEL_BUILD_DIR) / "data" / "stuff.dat", machine(i) / "stuff.dat");
            std::ofstream(machine(i) / "game.cfg") << "resolution = 0\nmusic = 0\n";
        } else {
            writetinyboard((machine(i) / "tiny.map").string());
        }
        std::ofstream net(machine(i) / "net.txt");
        net << "port " << ports[size_t(i)] << "\n";
        for (int port : ports) net << "player 127.0.0.1:" << port << "\n";
        net << "thisplayer " << i << "\n";
    }
    // Each machine holds its own keys in its own rhythm; extra lines follow.
    void writescript(int i, const std::string &extra = "") {
        static const int keys[] = {200, 203, 205, 208};
        std::ofstream script(machine(i) / "script.txt");
        int period = 23 + 17 * i;
        for (int s = 1 + i; s < 6000; s += period) {
            script << s << " down " << keys[i % 4] << "\n";
            script << s + period / 2 << " up " << keys[i % 4] << "\n";
        }
        if (demo_) {
            // Fire in bursts, changing weapon between them.
            for (int s = 7 + 5 * i, k = i; s < 6000; s += 61 + 7 * i, k++) {
                script << s << " down " << 2 + k % 5 << "\n" << s + 1 << " up " << 2 + k % 5 << "\n";
                script << s + 2 << " down 29\n" << s + 30 << " up 29\n";
            }
        }
        script << extra;
    }

    pid_t launch(int i, int losspercent = 0) {
        pid_t pid = fork();
        if (pid != 0) {
            pids_.push_back(pid);
            return pid;
        }
        if (chdir(machine(i).c_str()) != 0) _exit(126);
        setenv("TESSEL_HEADLESS", "1", 1);
        setenv("TESSEL_FASTCLOCK", "1", 1);
        setenv("TESSEL_SCRIPT", "script.txt", 1);
        setenv("TESSEL_STATELOG", "state.log", 1);
        unsetenv("TESSEL_LOGSTDOUT");
        if (losspercent) setenv("TESSEL_NETLOSS", (std::to_string(losspercent) + "," + std::to_string(7 + i)).c_str(), 1);
        int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, 2);
        execl(TESSEL_BUILD_DIR "/quillmoor", "quillmoor", demo_ ? "nukeland" : "tiny", "-net", "net.txt",
              static_cast<char *>(nullptr));
        _exit(127);
    }

    // Exit codes, or -1 for a machine that had to be killed. With
    // whileticking the deadline moves on whenever a machine still running
    // logs another tick: a small or loaded machine runs the games slowly,
    // and only games that log nothing for that long are stuck.
    std::vector<int> waitall(int seconds, bool whileticking = false) {
        std::vector<int> codes(pids_.size(), -1);
        size_t left = 0;
        for (pid_t pid : pids_) left += pid > 0;
        auto deadline = Clock::now() + std::chrono::seconds(seconds);
        uintmax_t logged = 0;
        while (left && Clock::now() < deadline) {
            uintmax_t now = 0;
            for (size_t i = 0; i < pids_.size(); i++) {
                int status = 0;
                if (pids_[i] > 0 && waitpid(pids_[i], &status, WNOHANG) == pids_[i]) {
                    codes[i] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                    pids_[i] = -1;
                    left--;
                }
                std::error_code ignored;
                if (pids_[i] > 0) now += fs::file_size(machine(int(i)) / "state.log", ignored) + 1;
            }
            if (whileticking && now != logged) {
                logged = now;
                deadline = Clock::now() + std::chrono::seconds(seconds);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return codes;
    }

    // Sends the signal and reaps the process at once.
    void signal(int i, int sig) {
        kill(pids_[size_t(i)], sig);
        if (sig == SIGKILL) {
            waitpid(pids_[size_t(i)], nullptr, 0);
            pids_[size_t(i)] = -1;
        }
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

    // The machines' logs agree on every tick all of them ran.
    void expectsameticks(const std::vector<int> &which) {
        std::vector<std::vector<std::string>> logs;
        size_t shortest = SIZE_MAX;
        for (int i : which) {
            logs.push_back(readlines(machine(i) / "state.log"));
            shortest = std::min(shortest, logs.back().size());
        }
        for (size_t k = 1; k < logs.size(); k++)
            for (size_t t = 0; t < shortest; t++)
                if (logs[k][t] != logs[0][t]) {
                    ADD_FAILURE() << "machine " << which[k] << " differs at tick " << t + 1 << ": " << logs[k][t]
                                  << " against " << logs[0][t];
                    break;
                }
    }

    fs::path root_;
    std::vector<pid_t> pids_;
    bool demo_ = false;
};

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

class NetworkGame : public GameProcesses, public ::testing::WithParamInterface<GameCase> {
protected:
    void prepare(const GameCase &c) {
        std::vector<int> ports = freeports(c.players);
        for (int i = 0; i < c.players; i++) {
            preparemachine(i, ports, c.demo);
            std::ostringstream extra;
            if (i == 1 && c.handover) extra << c.handover << " down 50\n" << c.handover + 150 << " up 50\n";
            if (i == c.quitter) extra << c.quitsample << " quit\n";
            writescript(i, extra.str());
        }
    }
};

TEST_P(NetworkGame, EveryMachineRunsTheSameTicks) {
    const GameCase &c = GetParam();
    prepare(c);
    for (int i = 0; i < c.players; i++) launch(i, c.losspercent);
    if (c.stopped >= 0) {
        ASSERT_TRUE(logged(c.stopped, 300, 60));
        kill(pids_[size_t(c.stopped)], SIGSTOP);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        kill(pids_[size_t(c.stopped)], SIGCONT);
    }
    // What counts is that the machines agree, not how fast they get there.
    std::vector<int> codes = waitall(60, true);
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

namespace {

struct VanishCase {
    const char *what;
    int victim;
};

class VanishedPlayer : public GameProcesses, public ::testing::WithParamInterface<VanishCase> {};

// A machine that dies sends no leave message: the others wait a while,
// showing whom they wait for, then end as after a leave, saying why.
TEST_P(VanishedPlayer, TheOthersEndWithinTwelveSecondsAndSayWhy) {
    const VanishCase &c = GetParam();
    std::vector<int> ports = freeports(3);
    for (int i = 0; i < 3; i++) {
        preparemachine(i, ports);
        writescript(i);
        launch(i);
    }
    ASSERT_TRUE(logged(c.victim, 500, 60));
    signal(c.victim, SIGKILL);
    std::vector<int> codes = waitall(12);
    const std::string name = "player " + std::to_string(c.victim + 1);
    std::vector<int> survivors;
    for (int i = 0; i < 3; i++) {
        if (i == c.victim) continue;
        survivors.push_back(i);
        std::string err = readfile(machine(i) / "stderr.txt");
        EXPECT_EQ(codes[size_t(i)], EXITPLAYERLOST) << "machine " << i << ": " << err;
        EXPECT_NE(err.find("Player " + std::to_string(c.victim + 1) + " stopped answering; the game ends."),
                  std::string::npos)
            << "machine " << i << ": " << err;
        // The master hears every slave, a slave only the master.
        if (i == 0 || c.victim == 0) {
            EXPECT_NE(readfile(machine(i) / "console.txt").find("Waiting for " + name + "..."), std::string::npos)
                << "machine " << i;
        }
    }
    expectsameticks(survivors);
}

INSTANTIATE_TEST_SUITE_P(Loopback, VanishedPlayer,
                         ::testing::Values(VanishCase{"slave_killed", 2}, VanishCase{"master_killed", 0}),
                         [](const ::testing::TestParamInfo<VanishCase> &param) { return std::string(param.param.what); });

class TerminatedGame : public GameProcesses {};

// A termination request is a quit like Escape: the game announces that it
// leaves, and the other machine ends as after any leave.
TEST_F(TerminatedGame, LeavesThroughItsNormalEnd) {
    std::vector<int> ports = freeports(2);
    for (int i = 0; i < 2; i++) {
        preparemachine(i, ports);
        writescript(i);
        launch(i);
    }
    ASSERT_TRUE(logged(1, 300, 60));
    signal(1, SIGTERM);
    std::vector<int> codes = waitall(20);
    EXPECT_EQ(codes[1], 0) << readfile(machine(1) / "stderr.txt");
    EXPECT_EQ(codes[0], 0) << readfile(machine(0) / "stderr.txt");
    EXPECT_NE(readfile(machine(0) / "stderr.txt").find("Player 2 left the game."), std::string::npos);
    expectsameticks({0, 1});
}

// Stands between a master and its slave, forwarding every datagram, and
// turns some of the slave's input messages into tick messages (which only
// the master may send), as a damaged or hostile slave would.
class Forger {
public:
    Forger(int masterport, int slaveport) : masterport_(masterport), slaveport_(slaveport) {
        facingslave_ = opensocket();
        facingmaster_ = opensocket();
        thread_ = std::thread([this] { run(); });
    }
    ~Forger() {
        stop_ = true;
        thread_.join();
        close(facingslave_);
        close(facingmaster_);
    }
    // Where the slave reaches the master, and the master the slave.
    int masterface() const { return portof(facingmaster_); }
    int slaveface() const { return portof(facingslave_); }
    int forged() const { return forged_; }

private:
    static int opensocket() {
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local);
        return fd;
    }
    static int portof(int fd) {
        sockaddr_in local{};
        socklen_t size = sizeof local;
        getsockname(fd, reinterpret_cast<sockaddr *>(&local), &size);
        return ntohs(local.sin_port);
    }
    static void sendto(int fd, const Bytes &d, int port) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(uint16_t(port));
        ::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    }
    // Input messages under every sixteenth number become tick messages; the
    // checksum is made anew, so the master sees a sound datagram.
    bool forge(Bytes &d) {
        if (d.size() < 5) return false;
        size_t pos = 5;
        bool changed = false;
        for (int k = 0; k < d[4] && pos + 3 <= d.size(); k++) {
            size_t length = size_t(d[pos + 1]) + 1;
            if (pos + 3 + length > d.size()) break;
            if ((d[pos + 2] & 3) == 0 && d[pos + 3] == 1 && d[pos] % 16 == 5) {
                d[pos + 3] = 0;
                changed = true;
            }
            pos += 3 + length;
        }
        if (changed) d = withcrc(Bytes(d.begin() + 4, d.end()));
        return changed;
    }
    void run() {
        while (!stop_) {
            pollfd fds[2] = {{facingslave_, POLLIN, 0}, {facingmaster_, POLLIN, 0}};
            if (poll(fds, 2, 20) <= 0) continue;
            for (int f = 0; f < 2; f++) {
                if (!(fds[f].revents & POLLIN)) continue;
                Bytes d(2048);
                ssize_t n = recv(fds[f].fd, d.data(), d.size(), 0);
                if (n <= 0) continue;
                d.resize(size_t(n));
                // What the slave sends to the master's face reaches the
                // master from the slave's face, and the other way round.
                if (fds[f].fd == facingmaster_) {
                    if (forge(d)) forged_++;
                    sendto(facingslave_, d, masterport_);
                } else {
                    sendto(facingmaster_, d, slaveport_);
                }
            }
        }
    }

    int masterport_, slaveport_;
    int facingslave_ = -1, facingmaster_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> forged_{0};
    std::thread thread_;
};

class ForgingSlave : public GameProcesses {};

TEST_F(ForgingSlave, KeepsPlayingInSyncAndItsLeaveIsHeard) {
    std::vector<int> ports = freeports(2);
    Forger forger(ports[0], ports[1]);
    preparemachine(0, {ports[0], forger.slaveface()});
    preparemachine(1, {forger.masterface(), ports[1]});
    writescript(0);
    writescript(1, "1500 quit\n");
    launch(0);
    launch(1);
    std::vector<int> codes = waitall(60, true);
    EXPECT_GT(forger.forged(), 0);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(codes[size_t(i)], 0) << "machine " << i << ": " << readfile(machine(i) / "stderr.txt");
        EXPECT_EQ(readfile(machine(i) / "console.txt").find("OUT OF SYNC!"), std::string::npos) << "machine " << i;
    }
    EXPECT_NE(readfile(machine(0) / "stderr.txt").find("Player 2 left the game."), std::string::npos);
    EXPECT_GE(readlines(machine(1) / "state.log").size(), 100u);
    expectsameticks({0, 1});
}

}  // namespace
