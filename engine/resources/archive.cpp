// Resource access: plain disk files first, then the entries of up to four
// group files. All slots that read one archive share its single OS handle,
// so the handle's position is remembered to skip seeks on sequential reads.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bytereader.h"
#include "console.h"
#include "platform.h"
#include "resource.h"

namespace {

constexpr char ARCHIVEMAGIC[12] = {'V', 'a', 'n', 't', 'r', 'e', 'l', 'l', 'P', 'a', 'c', 'k'};
constexpr int HEADERSIZE = 16;
constexpr int RECORDSIZE = 16;
constexpr int NAMESIZE = 12;
constexpr uint8_t DISKSOURCE = 255;

struct Archive {
    int handle = -1;
    int32_t count = 0;
    char (*names)[NAMESIZE + 1] = nullptr;
    int32_t *offsets = nullptr;  // count + 1 running sums of the entry sizes
    int64_t position = 0;        // OS position relative to the contents; -1 when unknown
};

struct Slot {
    uint8_t source = 0;
    int handle = -1;
    int64_t position = 0;
};

Archive archives[MAXGROUPFILES];
int groupcount = 0;
Slot slots[MAXOPENFILES];

[[noreturn]] void fatal(const char *message) {
    fatalmessage("%s", message);
    std::exit(EXIT_FAILURE);
}

bool readfully(int fd, void *buffer, size_t length) {
    auto *out = static_cast<uint8_t *>(buffer);
    while (length > 0) {
        ssize_t got = ::read(fd, out, length);
        if (got <= 0) return false;
        out += got;
        length -= size_t(got);
    }
    return true;
}

int64_t contentstart(const Archive &a) { return HEADERSIZE + int64_t(RECORDSIZE) * a.count; }

// Reads and checks the directory; false leaves the archive untouched.
bool loaddirectory(Archive &a, int fd, int32_t count, int64_t filesize) {
    int64_t dirbytes = int64_t(RECORDSIZE) * count;
    if (count < 0 || HEADERSIZE + dirbytes > filesize) return false;

    std::vector<uint8_t> records(static_cast<size_t>(dirbytes));
    if (!readfully(fd, records.data(), records.size())) return false;

    auto *names = static_cast<char(*)[NAMESIZE + 1]>(std::malloc(sizeof(*a.names) * size_t(count ? count : 1)));
    auto *offsets = static_cast<int32_t *>(std::malloc(sizeof(int32_t) * (size_t(count) + 1)));
    if (!names || !offsets) fatal("Not enough memory for file grouping system\n");

    ByteReader reader(records.data(), records.size());
    int64_t total = 0;
    offsets[0] = 0;
    for (int32_t i = 0; i < count; i++) {
        int32_t size = 0;
        reader.bytes(names[i], NAMESIZE);
        names[i][NAMESIZE] = 0;
        reader.s32(size);
        total += size;
        // Offsets are 32-bit: contents beyond that cannot be addressed.
        if (!reader.ok() || size < 0 || total > INT32_MAX || HEADERSIZE + dirbytes + total > filesize) {
            std::free(names);
            std::free(offsets);
            return false;
        }
        offsets[i + 1] = int32_t(total);
    }
    a.names = names;
    a.offsets = offsets;
    a.count = count;
    // The directory was read sequentially, so the handle now sits at the contents.
    a.position = 0;
    return true;
}

uint8_t upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? uint8_t(c - 'a' + 'A') : c; }

// Compares at most 13 positions: a request longer than 12 characters never matches.
bool namematches(const char *request, const char *entry) {
    for (int i = 0; i <= NAMESIZE; i++) {
        uint8_t want = upper(uint8_t(request[i])), have = upper(uint8_t(entry[i]));
        if (want != have) return false;
        if (want == 0) return true;
    }
    return false;
}

bool sameignoringcase(const char *a, const char *b) {
    for (;; a++, b++) {
        if (upper(uint8_t(*a)) != upper(uint8_t(*b))) return false;
        if (*a == 0) return true;
    }
}

int openregular(const char *path) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Data files are named without regard to case, but Linux file names are
// case-sensitive: try the exact name, then a case-insensitive match in the
// same directory, taking the byte-wise smallest name when several match.
int opendiskfile(const char *name) {
    int fd = openregular(name);
    if (fd >= 0 || *name == 0) return fd;

    const char *slash = std::strrchr(name, '/');
    std::string directory = slash ? std::string(name, size_t(slash - name) + 1) : std::string();
    const char *leaf = slash ? slash + 1 : name;
    if (*leaf == 0) return -1;

    DIR *dir = opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return -1;
    std::string best;
    while (const dirent *entry = readdir(dir)) {
        if (sameignoringcase(entry->d_name, leaf) && (best.empty() || std::strcmp(entry->d_name, best.c_str()) < 0))
            best = entry->d_name;
    }
    closedir(dir);
    return best.empty() ? -1 : openregular((directory + best).c_str());
}

Slot *openslot(int slot) {
    if (slot < 0 || slot >= MAXOPENFILES || slots[slot].handle < 0) return nullptr;
    return &slots[slot];
}

int32_t entrysize(const Archive &a, int entry) { return a.offsets[entry + 1] - a.offsets[entry]; }

}  // namespace

int addgroupfile(const char *path) {
    if (groupcount >= MAXGROUPFILES) return -1;
    Archive &a = archives[groupcount];

    int fd = path ? openregular(path) : -1;
    if (fd < 0) {
        groupcount++;  // the slot stays taken with no handle; searches skip it
        return -1;
    }

    uint8_t header[HEADERSIZE];
    struct stat info;
    int32_t count = 0;
    ByteReader reader(header, sizeof header);
    bool ok = fstat(fd, &info) == 0 && readfully(fd, header, sizeof header) &&
              reader.skip(sizeof ARCHIVEMAGIC) && reader.s32(count) &&
              std::memcmp(header, ARCHIVEMAGIC, sizeof ARCHIVEMAGIC) == 0;
    if (!ok) {
        OSD_Warn("%s is not a group file; it is not used\n", path);
        ::close(fd);
        return -1;
    }
    if (!loaddirectory(a, fd, count, int64_t(info.st_size))) {
        OSD_Warn("%s has a damaged directory; it is not used\n", path);
        ::close(fd);
        return -1;
    }
    a.handle = fd;
    groupcount++;
    return fd;
}

void closegroupfiles() {
    for (int i = groupcount - 1; i >= 0; i--) {
        Archive &a = archives[i];
        if (a.handle < 0) continue;
        std::free(a.names);
        std::free(a.offsets);
        a.names = nullptr;
        a.offsets = nullptr;
        a.count = 0;
        ::close(a.handle);
        a.handle = -1;
    }
    // The table empties so that archives can be added again (tools that
    // read many of them); slots opened on the closed ones go with them, or
    // their entry numbers would read the new archives.
    for (Slot &s : slots)
        if (s.handle >= 0 && s.source != DISKSOURCE) s.handle = -1;
    groupcount = 0;
}

int openresource(const char *name, uint8_t archiveonly) {
    int slot = MAXOPENFILES - 1;
    while (slot >= 0 && slots[slot].handle >= 0) slot--;
    if (slot < 0) fatal("TOO MANY FILES OPEN IN FILE GROUPING SYSTEM!");
    if (!name) return -1;

    if (archiveonly == 0) {
        int fd = opendiskfile(name);
        if (fd >= 0) {
            slots[slot] = Slot{DISKSOURCE, fd, 0};
            return slot;
        }
    }

    for (int k = archiveonly ? 0 : groupcount - 1; k >= 0; k--) {
        const Archive &a = archives[k];
        if (a.handle < 0) continue;
        for (int entry = a.count - 1; entry >= 0; entry--) {
            if (namematches(name, a.names[entry])) {
                slots[slot] = Slot{uint8_t(k), entry, 0};
                return slot;
            }
        }
    }
    return -1;
}

int32_t readresource(int slot, void *buffer, int32_t length) {
    Slot *s = openslot(slot);
    if (!s || length < 0 || (!buffer && length > 0)) return -1;
    if (s->source == DISKSOURCE) return int32_t(::read(s->handle, buffer, size_t(length)));

    Archive &a = archives[s->source];
    if (a.handle < 0) return 0;
    int32_t size = entrysize(a, s->handle);
    if (s->position >= size) return 0;
    if (length > size - s->position) length = int32_t(size - s->position);

    int64_t wanted = a.offsets[s->handle] + s->position;
    if (wanted != a.position) {
        a.position = -1;
        if (lseek(a.handle, off_t(wanted + contentstart(a)), SEEK_SET) < 0) return -1;
        a.position = wanted;
    }
    ssize_t got = ::read(a.handle, buffer, size_t(length));
    if (got < 0) {
        a.position = -1;  // the OS position is no longer known
        return -1;
    }
    s->position += got;
    a.position += got;
    return int32_t(got);
}

int32_t seekresource(int slot, int32_t offset, int whence) {
    Slot *s = openslot(slot);
    if (!s) return -1;
    if (s->source == DISKSOURCE) {
        static const int osorigin[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
        if (whence < 0 || whence > 2) return -1;
        return int32_t(lseek(s->handle, off_t(offset), osorigin[whence]));
    }
    const Archive &a = archives[s->source];
    if (a.handle < 0) return -1;
    int64_t target = s->position;
    if (whence == 0) target = offset;
    if (whence == 1) target = s->position + offset;
    if (whence == 2) target = int64_t(entrysize(a, s->handle)) + offset;
    // Like the OS, refuse a position before the start: reading there would
    // return bytes of the preceding entry or of the directory.
    if (target < 0 || target > INT32_MAX) return -1;
    s->position = target;
    return int32_t(target);
}

int32_t resourcelength(int slot) {
    Slot *s = openslot(slot);
    if (!s) return -1;
    if (s->source == DISKSOURCE) {
        struct stat info;
        if (fstat(s->handle, &info) != 0 || info.st_size > INT32_MAX) return -1;
        return int32_t(info.st_size);
    }
    const Archive &a = archives[s->source];
    return a.handle < 0 ? -1 : entrysize(a, s->handle);
}

int32_t tellresource(int slot) {
    Slot *s = openslot(slot);
    if (!s) return -1;
    if (s->source == DISKSOURCE) return int32_t(lseek(s->handle, 0, SEEK_CUR));
    return archives[s->source].handle < 0 ? -1 : int32_t(s->position);
}

void closeresource(int slot) {
    Slot *s = openslot(slot);
    if (!s) return;
    if (s->source == DISKSOURCE) ::close(s->handle);
    s->handle = -1;
}
