/*
 * Builds the archive in memory: a 12-byte signature, the entry count, a name and size for each
 * file, then the contents back to back.
 */
#include "archivewriter.h"

bool writearchive(const std::vector<NamedFile> &files, Bytes &out, std::string &error) {
    out.clear();
    ByteWriter w(out);
    w.bytes("VantrellPack", 12);
    w.s32(int32_t(files.size()));
    for (const auto &[name, bytes] : files) {
        if (name.empty() || name.size() > 12) {
            error = "stuff.dat: entry name '" + name + "' must have 1..12 characters";
            return false;
        }
        if (bytes.size() > 0x7fffffffu) {
            error = "stuff.dat: entry " + name + " is too large";
            return false;
        }
        std::string upper = name;
        for (char &c : upper)
            if (c >= 'a' && c <= 'z') c = char(c - 32);
        w.name(upper, 12);
        w.s32(int32_t(bytes.size()));
    }
    // No offsets are stored, so the contents must follow in directory order; an entry starts after
    // the sizes before it.
    for (const auto &[name, bytes] : files) w.bytes(bytes.data(), bytes.size());
    return true;
}
