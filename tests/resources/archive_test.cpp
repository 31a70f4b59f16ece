/*
 * Builds small archive files byte by byte in a scratch directory, registers them with addgroupfile
 * and checks what can be found and read through the resource calls. The Archives suite registers
 * its files once, in its setup, and keeps the results in static members that its first test
 * checks; the other tests then look up, seek in and read from the same table. Resource names are
 * relative, so the suite works with the scratch directory as current directory. The last test
 * stands outside the suite and needs the table empty when it starts, because it fills, closes and
 * refills it itself.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "resource.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Lays out a 16-byte header (12 bytes of magic, then the count), one 16-byte record per entry (12
// bytes of name, then the size) and the contents back to back. No offsets are stored: an entry's
// position is the sum of the sizes before it. For "one" and "two!" the directory ends at 48, the
// contents start at 48 and 51, and the file is 55 bytes long.
std::vector<uint8_t> archivebytes(const Entries &entries) {
    std::vector<uint8_t> out(16 + 16 * entries.size(), 0);
    std::memcpy(out.data(), "VantrellPack", 12);
    int32_t count = int32_t(entries.size());
    std::memcpy(&out[12], &count, 4);
    for (size_t i = 0; i < entries.size(); i++) {
        // Shorter names keep the zero padding from the vector's initial fill; a 12-character name
        // fills the field and has no terminator.
        std::memcpy(&out[16 + 16 * i], entries[i].first.data(), std::min<size_t>(12, entries[i].first.size()));
        int32_t size = int32_t(entries[i].second.size());
        std::memcpy(&out[16 + 16 * i + 12], &size, 4);
        // Appending may move the buffer, so the directory addresses above are worked out afresh
        // from out in each round.
        out.insert(out.end(), entries[i].second.begin(), entries[i].second.end());
    }
    return out;
}

void store(const std::string &file, const std::vector<uint8_t> &bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}
void store(const std::string &file, const std::string &text) { store(file, std::vector<uint8_t>(text.begin(), text.end())); }

void patch32(std::vector<uint8_t> &bytes, size_t at, int32_t value) { std::memcpy(&bytes[at], &value, 4); }

// The bytes repeat every 23 characters, so base 'a' gives only a to w and base 'A' only A to W.
// Bytes read from the wrong entry or a wrong offset therefore show up in a comparison.
std::string pattern(int n, char base) {
    std::string s;
    for (int i = 0; i < n; i++) s += char(base + i % 23);
    return s;
}

// Reads a whole resource; "<missing>" when it cannot be opened.
std::string contents(const char *name, uint8_t archiveonly) {
    // The slot is closed again before returning, which the test expecting the highest free slot
    // relies on. A failed read gives an empty string, distinct from "<missing>".
    int slot = openresource(name, archiveonly);
    if (slot < 0) return "<missing>";
    std::string out(size_t(resourcelength(slot)), '\0');
    int32_t got = readresource(slot, out.data(), int32_t(out.size()));
    closeresource(slot);
    out.resize(size_t(got < 0 ? 0 : got));
    return out;
}

// One set of archives serves every test of a run: damaged ones (refused,
// not counted), then A, B, a missing file and C. Closing them empties the
// table, so a repeated run sets them up again.
class Archives : public ::testing::Test {
protected:
    static inline std::string dir, oldcwd;
    static inline std::vector<int> damagedresults;
    static inline int first, second, missing, third, fifth;

    // The order of the addgroupfile calls matters: seven damaged files come first, so if a refused
    // one took up a place, the table of four would be full before a.grp. The results are only
    // recorded here and checked in a test.
    static void SetUpTestSuite() {
        damagedresults.clear();
        char tmpl[] = "/tmp/archivetestXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        oldcwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);

        const Entries sample = {{"ONE.DAT", "one"}, {"TWO.DAT", "two!"}};
        struct Damage { const char *what; std::function<void(std::vector<uint8_t> &)> apply; };
        // Offsets follow the layout of archivebytes: 12 is the count, 28 the size of the first
        // entry and 44 that of the second. Setting the second size to 5 where "two!" has 4 bytes
        // runs one byte past the end; cutting to 14 bytes ends the file inside the count.
        const Damage damages[] = {
            {"wrong magic", [](auto &b) { b[0] = 'v'; }},
            {"negative count", [](auto &b) { patch32(b, 12, -1); }},
            {"count beyond the file", [](auto &b) { patch32(b, 12, 1000); }},
            {"negative size", [](auto &b) { patch32(b, 28, -3); }},
            {"entry past the end", [](auto &b) { patch32(b, 44, 5); }},
            {"header cut short", [](auto &b) { b.resize(14); }},
        };
        for (const Damage &d : damages) {
            std::vector<uint8_t> bytes = archivebytes(sample);
            d.apply(bytes);
            store("damaged.grp", bytes);
            damagedresults.push_back(addgroupfile("damaged.grp"));
        }
        // Contents past 2 GiB, which 32-bit offsets cannot reach (a sparse file).
        std::vector<uint8_t> huge = archivebytes({{"LOW.DAT", ""}, {"HIGH.DAT", ""}});
        // The two sizes add up to 0x80000100, exactly the length added below, so the directory
        // agrees with the file and only the 2 GiB limit is left as a reason to refuse it.
        patch32(huge, 28, 0x7ffffff0);
        patch32(huge, 44, 0x110);
        store("damaged.grp", huge);
        std::filesystem::resize_file("damaged.grp", huge.size() + 0x80000100ull);
        damagedresults.push_back(addgroupfile("damaged.grp"));
        std::filesystem::remove("damaged.grp");

        store("a.grp", archivebytes({{"TILES000.ART", "archive tiles"},
                                     {"TWELVECHARSX", "twelve"},
                                     {"DUP.DAT", "old"},
                                     {"BOTH.DAT", "from A"},
                                     {"DUP.DAT", "new"},
                                     {"DATA.BIN", pattern(300, 'a')},
                                     {"SECOND.BIN", pattern(200, 'A')},
                                     {"\xe9T\xc9.DAT", "accented"}}));
        store("b.grp", archivebytes({{"BOTH.DAT", "from B"}}));
        store("c.grp", archivebytes({{"ONLYC.DAT", "from C"}}));
        first = addgroupfile("a.grp");
        second = addgroupfile("b.grp");
        missing = addgroupfile("no-such.grp");
        third = addgroupfile("c.grp");
        // A valid file, yet refused: A, B, the missing file and C have used the four places, so a
        // file that cannot be opened still takes one.
        fifth = addgroupfile("a.grp");
    }
    // The current directory is restored before the scratch directory is deleted, so the process is
    // not left in a removed one.
    static void TearDownTestSuite() {
        closegroupfiles();
        std::filesystem::current_path(oldcwd);
        std::filesystem::remove_all(dir);
    }
};

TEST_F(Archives, DamagedDirectoriesAreRefusedAndTheTableHoldsFour) {
    for (size_t i = 0; i < damagedresults.size(); i++) EXPECT_EQ(damagedresults[i], -1) << "damage " << i;
    EXPECT_GE(first, 0);
    EXPECT_GE(second, 0);
    EXPECT_EQ(missing, -1);
    EXPECT_GE(third, 0);
    EXPECT_EQ(fifth, -1);
}

// Without archiveonly the archive added last wins, and with it only the first one is searched;
// within one archive the later duplicate wins. Names match over their full length, neither cut to
// 12 characters nor as a prefix. Case is ignored for ASCII letters only, so the bytes E9 and C9
// stay different.
TEST_F(Archives, LookupRules) {
    struct Case { const char *name; uint8_t archiveonly; const char *expected; };
    const Case cases[] = {
        {"tiles000.art", 0, "archive tiles"},
        {"Tiles000.Art", 1, "archive tiles"},
        {"twelvecharsx", 0, "twelve"},
        {"twelvecharsxy", 0, "<missing>"},
        {"twelvechars", 0, "<missing>"},
        {"dup.dat", 0, "new"},
        {"both.dat", 0, "from B"},
        {"both.dat", 1, "from A"},
        {"onlyc.dat", 0, "from C"},
        {"onlyc.dat", 1, "<missing>"},
        {"\xe9t\xc9.dat", 0, "accented"},
        {"\xc9T\xc9.DAT", 0, "<missing>"},
        {"", 0, "<missing>"},
    };
    for (const Case &c : cases) EXPECT_EQ(contents(c.name, c.archiveonly), c.expected) << c.name << " " << int(c.archiveonly);
}

TEST_F(Archives, DiskFilesComeFirstAndAreFoundInAnyCase) {
    store("tiles000.art", std::string("disk tiles"));
    EXPECT_EQ(contents("tiles000.art", 0), "disk tiles");
    EXPECT_EQ(contents("tiles000.art", 1), "archive tiles");
    // Left in place, this file would hide the archive's entry from LookupRules if that test ran
    // later.
    std::filesystem::remove("tiles000.art");

    std::filesystem::create_directory("Sub");
    store("Sub/Mixed.TXT", std::string("mixed"));
    store("Dual.txt", std::string("lower"));
    // Needs a file system that tells case apart. "DUAL.txt" sorts before "Dual.txt" because 'U' is
    // 0x55 and 'u' 0x75, but an exact match is taken before any search without case.
    store("DUAL.txt", std::string("upper"));
    struct Case { const char *name; const char *expected; };
    const Case cases[] = {
        {"Sub/Mixed.TXT", "mixed"},
        {"Sub/mixed.txt", "mixed"},
        {"sub/Mixed.TXT", "<missing>"},  // only the file name itself is matched without case
        {"dual.TXT", "upper"},           // several matches: the byte-wise smallest name
        {"Dual.txt", "lower"},
        {"Sub", "<missing>"},            // a directory is not a resource
    };
    for (const Case &c : cases) EXPECT_EQ(contents(c.name, 0), c.expected) << c.name;
    EXPECT_EQ(contents("sub/mixed.txt", 1), "<missing>");
}

TEST_F(Archives, SeeksAndReadsAtTheEndOfAnEntry) {
    int slot = openresource("data.bin", 0);
    ASSERT_EQ(slot, MAXOPENFILES - 1) << "the highest free slot is used";
    char buffer[100];
    EXPECT_EQ(resourcelength(slot), 300);
    EXPECT_EQ(seekresource(slot, 0, 2), 300);
    EXPECT_EQ(readresource(slot, buffer, 100), 0);
    EXPECT_EQ(seekresource(slot, -10, 2), 290);
    EXPECT_EQ(readresource(slot, buffer, 100), 10);
    EXPECT_EQ(std::string(buffer, 10), pattern(300, 'a').substr(290));
    EXPECT_EQ(tellresource(slot), 300);
    EXPECT_EQ(readresource(slot, buffer, 100), 0);
    EXPECT_EQ(seekresource(slot, 1000, 0), 1000) << "positions past the end are kept";
    EXPECT_EQ(readresource(slot, buffer, 100), 0);
    // Before the start would read the previous entry: refused, position kept.
    EXPECT_EQ(seekresource(slot, -1, 0), -1);
    // From position 1000 this would land on -1000; the refusal leaves the position at 1000.
    EXPECT_EQ(seekresource(slot, -2000, 1), -1);
    EXPECT_EQ(tellresource(slot), 1000);
    EXPECT_EQ(seekresource(slot, 5, 7), 1000) << "an unknown origin leaves the position";
    EXPECT_EQ(readresource(slot, buffer, -1), -1);
    closeresource(slot);
    EXPECT_EQ(readresource(slot, buffer, 1), -1) << "closed slot";
    closeresource(-1);
}

TEST_F(Archives, TwoSlotsOnOneArchiveReadTheirOwnBytes) {
    int a = openresource("data.bin", 0), b = openresource("second.bin", 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    std::string fromA, fromB;
    char buffer[7];
    // Reads alternate between two entries of a.grp, so each slot must keep its own position. Forty
    // rounds of 7 bytes give 280 of the first entry's 300; the second runs out in round 29 with 4
    // bytes, after which reads return 0 and add nothing.
    for (int round = 0; round < 40; round++) {
        int32_t got = readresource(a, buffer, 7);
        fromA.append(buffer, size_t(got));
        got = readresource(b, buffer, 7);
        fromB.append(buffer, size_t(got));
    }
    EXPECT_EQ(fromA, pattern(280, 'a'));
    EXPECT_EQ(fromB, pattern(200, 'A'));
    closeresource(a);
    closeresource(b);
}

// The statement runs in a child process, so the slots it leaves open do not affect the other
// tests. EXPECT_EXIT matches the child's standard error, hence the redirection.
TEST_F(Archives, The65thOpenResourceEndsTheProgram) {
    EXPECT_EXIT(
        {
            dup2(2, 1);  // the fatal message goes to standard output
            for (int i = 0; i < 65; i++) openresource("dup.dat", 0);
        },
        ::testing::ExitedWithCode(1), "TOO MANY FILES OPEN IN FILE GROUPING SYSTEM!");
}

TEST(ArchivesAgain, ClosingEmptiesTheTableAndItsSlots) {
    const std::string old = std::filesystem::current_path();
    char scratch[] = "/tmp/tessel-archives-XXXXXX";
    ASSERT_NE(mkdtemp(scratch), nullptr);
    std::filesystem::current_path(scratch);
    store("a.grp", archivebytes({{"ONE.DAT", "one"}, {"TWO.DAT", "two"}}));
    store("b.grp", archivebytes({{"THREE.DAT", "three"}}));
    ASSERT_GE(addgroupfile("a.grp"), 0);
    // Opened from the first archive and kept open across the close on purpose: with b.grp in the
    // same place afterwards, a slot that survived could read the wrong archive's bytes.
    int stale = openresource("TWO.DAT", 1);
    ASSERT_GE(stale, 0);
    closegroupfiles();
    ASSERT_GE(addgroupfile("b.grp"), 0);
    char buffer[8];
    EXPECT_EQ(readresource(stale, buffer, 8), -1) << "a slot of a closed archive is closed with it";
    EXPECT_EQ(contents("THREE.DAT", 1), "three") << "the new archive is the first again";
    EXPECT_EQ(contents("ONE.DAT", 0), "<missing>");
    // With b.grp already in, three more fill the four places; the same file may be added
    // repeatedly, each time taking a place of its own.
    for (int i = 0; i < 3; i++) EXPECT_GE(addgroupfile("a.grp"), 0);
    EXPECT_EQ(addgroupfile("a.grp"), -1) << "still four at a time";
    closegroupfiles();
    std::filesystem::current_path(old);
    std::filesystem::remove_all(scratch);
}

}  // namespace
