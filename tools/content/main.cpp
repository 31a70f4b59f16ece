// contentc <data source folder> <output folder>: compiles the game data.
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "compile.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: contentc <data source folder> <output folder>\n");
        return 2;
    }
    std::vector<NamedFile> files;
    std::string error;
    if (!compileall(argv[1], files, error)) {
        std::fprintf(stderr, "contentc: %s\n", error.c_str());
        return 1;
    }
    std::string dir = argv[2];
    mkdir(dir.c_str(), 0777);
    for (const auto &[name, bytes] : files) {
        // Written to a temporary name and renamed, so an interrupted build
        // never leaves a half-written file that looks complete.
        std::string path = dir + "/" + name, temporary = path + ".part";
        FILE *f = std::fopen(temporary.c_str(), "wb");
        bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (f && std::fclose(f) != 0) ok = false;
        if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
            std::fprintf(stderr, "contentc: cannot write %s\n", path.c_str());
            std::remove(temporary.c_str());
            return 1;
        }
    }
    return 0;
}
