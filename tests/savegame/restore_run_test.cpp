// The built game on the demo board, headless: saved with Ctrl+S while the
// player walks, turns and fires among the monsters, played on, restored with
// Ctrl+L and played on with the same inputs. Every tick after the restore
// hashes like the tick of the same clock before it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "../support/testfiles.h"

namespace {

namespace fs = std::filesystem;

struct LogLine {
    long tick, clock;
    std::string hash;
};

std::vector<LogLine> readlog(const fs::path &p) {
    std::vector<LogLine> lines;
    for (const std::string &text : testfiles::readlines(p)) {
        std::istringstream in(text);
        LogLine l;
        if (in >> l.tick >> l.clock >> l.hash) lines.push_back(l);
    }
    return lines;
}

TEST(RestoreRun, TheRestoredGameReplaysTheSameTicks) {
    const fs::path dir = fs::temp_directory_path() / ("quillmoor_restore_" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The archive holds everything; the settings come from the shipped defaults.
    for (const char *name : {"stuff.dat", "default.cfg"})
        fs::copy_file(fs::path(TESSEL_BUILD_DIR "/data") / name, dir / name, fs::copy_options::overwrite_existing);
    // Forward, turning right and firing (Left Ctrl) throughout; S and L are
    // pressed while Ctrl is held for the save at sample 300 and the restore
    // at sample 700; the inputs after the restore are those after the save.
    std::ofstream(dir / "script.txt") << "1 down 200\n1 down 205\n1 down 29\n300 down 31\n302 up 31\n"
                                         "700 down 38\n702 up 38\n1200 quit\n";
    const std::string command = "cd '" + dir.string() +
                                "' && TESSEL_HEADLESS=1 TESSEL_FASTCLOCK=1 TESSEL_SCRIPT=script.txt "
                                "TESSEL_STATELOG=state.log timeout 120 '" TESSEL_BUILD_DIR
                                "/quillmoor' nukeland.map 2>stderr.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testfiles::readfile(dir / "stderr.txt");
    EXPECT_TRUE(fs::exists(dir / "save0000.gam"));

    const std::vector<LogLine> log = readlog(dir / "state.log");
    ASSERT_GT(log.size(), 800u);
    std::map<long, std::string> before;
    size_t restored = 0;
    for (size_t i = 0; i < log.size(); i++) {
        if (i > 0 && log[i].clock < log[i - 1].clock) {
            restored = i;
            break;
        }
        before[log[i].clock] = log[i].hash;
    }
    ASSERT_GT(restored, 0u) << "the game clock went back at the restore";
    size_t compared = 0;
    for (size_t i = restored; i < log.size(); i++) {
        auto it = before.find(log[i].clock);
        if (it == before.end()) break;
        ASSERT_EQ(log[i].hash, it->second) << "tick " << log[i].tick << ", clock " << log[i].clock;
        compared++;
    }
    EXPECT_GT(compared, 300u) << "the ticks from the save to the restore were replayed";
    fs::remove_all(dir);
}

}  // namespace
