// A scratch directory that the resource interface reads from, and little-
// endian byte builders for the files the tests write into it.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Makes a new directory the process's current one for as long as the object lives, so relative
// file names lead there. Copying is ruled out because two destructors would restore the path and
// delete the same directory.
class ScratchDir {
public:
    ScratchDir() {
        old_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "tessel-tables-XXXXXX").string();
        // mkdtemp fills in the X's in place. If it fails, the empty path makes the next line
        // throw.
        dir_ = mkdtemp(pattern.data()) ? pattern : std::string();
        std::filesystem::current_path(dir_);
    }
    ~ScratchDir() {
        // Leaves the directory before deleting it; the error code keeps a failed removal from
        // throwing out of the destructor.
        std::filesystem::current_path(old_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

private:
    std::filesystem::path old_, dir_;
};

// Each builder call returns the object, so a file's fields can be chained in order.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes &u8(int v) { b.push_back(uint8_t(v)); return *this; }
    Bytes &s16(int v) { u8(v & 0xff); return u8((v >> 8) & 0xff); }
    Bytes &s32(int64_t v) {
        // Shifting the unsigned form keeps negative values in two's complement: -1 becomes four FF
        // bytes.
        for (int i = 0; i < 4; i++) u8(int((uint64_t(v) >> (8 * i)) & 0xff));
        return *this;
    }
    Bytes &append(const std::vector<uint8_t> &more) { b.insert(b.end(), more.begin(), more.end()); return *this; }
    Bytes &fill(size_t n, int v) { b.insert(b.end(), n, uint8_t(v)); return *this; }
    size_t size() const { return b.size(); }
};

inline void writefile(const std::string &name, const std::vector<uint8_t> &bytes) {
    FILE *f = std::fopen(name.c_str(), "wb");
    if (!f) std::abort();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}
