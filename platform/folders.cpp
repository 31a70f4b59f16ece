// Where the game finds its data and where it may write. The working folder
// serves as long as it holds the data and can be written; an installed copy
// reads its data beside the program and writes in the player's own folders.
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include "platform.h"

namespace {

bool exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

// Root may write anywhere; a folder that has no write bits at all is
// read-only by intent (an installed copy), whoever runs the game.
bool writable(const std::string &folder) {
    struct stat st;
    const std::string f = folder.empty() ? "." : folder;
    return stat(f.c_str(), &st) == 0 && (st.st_mode & 0222) != 0 && access(f.c_str(), W_OK) == 0;
}

std::string programfolder() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    path[n] = 0;
    char *slash = std::strrchr(path, '/');
    if (!slash) return "";
    slash[1] = 0;
    return path;
}

// An XDG base folder: the variable when it holds an absolute path, else the
// given place under the home folder; "" when there is neither.
std::string basefolder(const char *variable, const char *underhome) {
    const char *v = std::getenv(variable);
    if (v && v[0] == '/') return v;
    const char *home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/" + underhome;
    return "";
}

// mkdir -p; the base folders the player does not have yet are private ones.
bool makefolders(const std::string &path) {
    for (size_t at = 1; at <= path.size(); at++) {
        if (at < path.size() && path[at] != '/') continue;
        std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

GameFolders decide() {
    GameFolders f;
    if (!exists("stuff.dat")) {
        std::string installed = programfolder() + QUILLMOOR_DATA_FROM_PROGRAM;
        char resolved[PATH_MAX];
        if (installed.size() > 1 && realpath(installed.c_str(), resolved) && exists(std::string(resolved) + "/stuff.dat"))
            f.data = std::string(resolved) + "/";
    }
    if (writable(f.data)) {
        f.files = f.config = f.data;
        return f;
    }
    std::string files = basefolder("XDG_DATA_HOME", ".local/share"), config = basefolder("XDG_CONFIG_HOME", ".config");
    files += files.empty() ? "" : "/quillmoor/";
    config += config.empty() ? "" : "/quillmoor/";
    if (files.empty() || config.empty() || !makefolders(files) || !makefolders(config)) {
        f.problem = "The data folder " + (f.data.empty() ? std::string(".") : f.data) +
                    " cannot be written, nor a folder for the game's files under $XDG_DATA_HOME and "
                    "$XDG_CONFIG_HOME (or $HOME)";
        return f;
    }
    f.files = files;
    f.config = config;
    return f;
}

}  // namespace

const GameFolders &gamefolders() {
    static const GameFolders folders = decide();
    return folders;
}

std::string userfilepath(const char *name) { return gamefolders().files + name; }
