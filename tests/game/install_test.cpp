// The game installed with cmake --install into a read-only prefix and started
// by its launcher from another folder: it reads its data from the install and
// writes its log, captures and settings in the player's XDG folders.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include "../support/testfiles.h"

namespace {

namespace fs = std::filesystem;
using testfiles::readfile;

int shell(const std::string &command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Installed : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quillmoor_install_" + std::to_string(getpid()));
        fs::create_directories(dir / "elsewhere");
    }
    void TearDown() override {
        shell("chmod -R u+w '" + dir.string() + "'");
        fs::remove_all(dir);
    }
};

TEST_F(Installed, LauncherPlaysFromAnyFolderAndWritesInTheXdgFolders) {
    if (!fs::exists(fs::path(TESSEL_BUILD_DIR) / "data" / "stuff.dat")) GTEST_SKIP() << "no game data built";
    const fs::path prefix = dir / "prefix";
    ASSERT_EQ(shell("cmake --install '" TESSEL_BUILD_DIR "' --prefix '" + prefix.string() + "' >'" +
                    (dir / "install.log").string() + "' 2>&1"), 0)
        << readfile(dir / "install.log");
    const fs::path launcher = prefix / "bin" / "quillmoor";
    ASSERT_TRUE(fs::exists(launcher));
    std::ofstream(dir / "elsewhere" / "script.txt") << "1 down 200\n10 capture\n20 quit\n";
    // Nothing may be written in the install or in the folder the game starts from.
    ASSERT_EQ(shell("chmod -R a-w '" + prefix.string() + "' '" + (dir / "elsewhere").string() + "'"), 0);

    const struct {
        const char *name;
        std::string env;
        fs::path files, config;
    } cases[] = {
        {"home only", "-u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME='" + (dir / "home").string() + "'",
         dir / "home" / ".local" / "share" / "quillmoor", dir / "home" / ".config" / "quillmoor"},
        {"XDG folders", "HOME=/nonexistent XDG_DATA_HOME='" + (dir / "data").string() + "' XDG_CONFIG_HOME='" +
                            (dir / "config").string() + "'",
         dir / "data" / "quillmoor", dir / "config" / "quillmoor"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path err = dir / (std::string(c.name) + ".err");
        int code = shell("cd '" + (dir / "elsewhere").string() + "' && env -u TESSEL_LOGSTDOUT " + c.env +
                         " TESSEL_HEADLESS=1 TESSEL_FASTCLOCK=1 TESSEL_SCRIPT=script.txt timeout 60 '" +
                         launcher.string() + "' 2>'" + err.string() + "'");
        EXPECT_EQ(code, 0) << readfile(err);
        EXPECT_NE(readfile(c.files / "console.txt").find("Loaded "), std::string::npos);
        EXPECT_TRUE(fs::exists(c.files / "capt0000.tga"));
        EXPECT_EQ(readfile(c.config / "game.cfg"), readfile(prefix / "share" / "quillmoor" / "default.cfg"));
        // The player is told where the files went.
        EXPECT_NE(readfile(err).find(c.files.string()), std::string::npos) << readfile(err);
    }
    int entries = 0;
    for (const auto &entry : fs::directory_iterator(dir / "elsewhere")) entries += entry.path().filename() != "script.txt";
    EXPECT_EQ(entries, 0);
}

}  // namespace
