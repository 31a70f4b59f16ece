/*
 * Exercises the block packer and the record stream built on it, through real temporary files and
 * in-memory blocks. A test usually makes records, turns them into stream bytes with write, then
 * either walks the blocks to look at their headers and contents or passes the bytes, whole or
 * altered, to read. Blocks under test directly go through packblock and unpackblock without a
 * file. The coder takes its work buffers from the cache, so initcache has to run before any
 * packing, and the fixture does this ahead of each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cache.h"
#include "compress.h"

namespace {

// Block offsets in the cache are multiples of 16, so a base aligned to 16 keeps each allocation
// aligned too.
alignas(16) uint8_t cachememory[1 << 20];

using Bytes = std::vector<uint8_t>;

class Streams : public ::testing::Test {
protected:
    void SetUp() override { initcache(cachememory, sizeof cachememory); }

    // The length comes from the file position after writing, so ftell must run before the rewind.
    // A count of 0 still needs one whole record in the input, because the writer sends one anyway.
    static Bytes write(const Bytes &records, int32_t recordsize, int32_t count) {
        std::FILE *f = std::tmpfile();
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(writecompressed(records.data(), recordsize, count, f), 0);
        Bytes out(size_t(std::ftell(f)));
        std::rewind(f);
        EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
        std::fclose(f);
        return out;
    }
    // Reads a stream back; -1 when refused. Also says whether every byte was used.
    static int read(const Bytes &stream, Bytes &records, int32_t recordsize, int32_t count, bool *consumed = nullptr) {
        // The caller sizes the records beforehand, since the reader writes straight into them. The
        // end-of-file probe follows the read: one byte left over makes fgetc return it, and
        // consumed becomes false.
        std::FILE *f = std::tmpfile();
        if (!stream.empty()) std::fwrite(stream.data(), 1, stream.size(), f);
        std::rewind(f);
        int result = readcompressedfile(records.data(), recordsize, count, f);
        if (consumed) *consumed = std::fgetc(f) == EOF;
        std::fclose(f);
        return result;
    }
    // One decoded block. The packed length leaves out the two-byte prefix but includes the four
    // header bytes; a code count of 0 means the bytes are stored unpacked.
    struct Block {
        int32_t packedlength, unpackedlength, codecount;
        Bytes unpacked;
    };
    // Splits a stream that write produced, low byte first in each field. The header is read before
    // anything is checked, so damaged streams belong in read instead. Ending exactly at the
    // stream's size shows that the prefixes add up.
    static std::vector<Block> blocks(const Bytes &stream) {
        std::vector<Block> out;
        size_t at = 0;
        while (at + 2 <= stream.size()) {
            int32_t length = stream[at] | stream[at + 1] << 8;
            const uint8_t *p = stream.data() + at + 2;
            Block b{length, p[0] | p[1] << 8, p[2] | p[3] << 8, Bytes(STREAMBLOCK)};
            int32_t got = unpackblock(p, length, b.unpacked.data());
            EXPECT_EQ(got, b.unpackedlength);
            // A refused block returns -1, which would turn into an enormous size if it were not
            // clamped to 0.
            b.unpacked.resize(size_t(got < 0 ? 0 : got));
            out.push_back(b);
            at += 2 + size_t(length);
        }
        EXPECT_EQ(at, stream.size());
        return out;
    }
};

// The same seed gives the same bytes on each run. The top byte is taken because the low bits of
// such a generator repeat after short periods.
Bytes pseudorandom(size_t n, uint32_t seed) {
    Bytes b(n);
    for (auto &x : b) {
        seed = seed * 1664525u + 1013904223u;
        x = uint8_t(seed >> 24);
    }
    return b;
}

// Records that differ a little from each other, as world arrays do.
Bytes similarrecords(int32_t recordsize, int32_t count) {
    // Only byte 3 depends on the record: in record 2 it is 21 + 2 = 23. Records of one byte have
    // no byte 3, so they come out all zero.
    Bytes b(size_t(recordsize) * size_t(count));
    for (int32_t i = 0; i < count; i++)
        for (int32_t j = 0; j < recordsize; j++) b[size_t(i * recordsize + j)] = uint8_t(j * 7 + (j == 3 ? i : 0));
    return b;
}

// Worked by hand from the coder's rules: codes 0, 256, 257, 258, 259 for
// runs of 1..5 bytes, then the last byte and its never-read repeat.
// Sixteen zeros: every code is 9 bits after the first (none may drop a bit).
// Sixteen 0x80s: the lone byte codes after the first drop their top bit.
TEST_F(Streams, SmallBlocksPackToHandWorkedBits) {
    struct Case {
        uint8_t fill;
        Bytes expected;
    };
    // Codes are laid down lowest bit first after the four header bytes. The first takes 8 bits and
    // 256 to 259 take 9 each, ending at bit 44. A final 0x80 in 8 bits sets bit 51, and its repeat
    // sets bit 59: the two closing 0x08 bytes.
    const Case cases[] = {
        {0x00, {0x10, 0x00, 0x06, 0x01, 0x00, 0x00, 0x03, 0x0A, 0x1C, 0x08, 0x00, 0x00}},
        {0x80, {0x10, 0x00, 0x06, 0x01, 0x80, 0x00, 0x03, 0x0A, 0x1C, 0x08, 0x08, 0x08}},
    };
    for (const Case &c : cases) {
        Bytes in(16, c.fill), out(STREAMPACKED);
        int32_t length = packblock(in.data(), 16, out.data());
        ASSERT_EQ(length, int32_t(c.expected.size()));
        out.resize(size_t(length));
        EXPECT_EQ(out, c.expected) << int(c.fill);
        Bytes back(STREAMBLOCK);
        // Unpacks the hand-worked bytes, not the packer's output, so an error shared by both
        // directions cannot cancel out.
        ASSERT_EQ(unpackblock(c.expected.data(), length, back.data()), 16);
        back.resize(16);
        EXPECT_EQ(back, in);
    }
}

TEST_F(Streams, IncompressibleAndOneByteBlocksAreStored) {
    for (int32_t n : {1, 3, 4096, STREAMBLOCK}) {
        Bytes in = pseudorandom(size_t(n), uint32_t(n)), out(STREAMPACKED);
        ASSERT_EQ(packblock(in.data(), n, out.data()), n + 4) << n;
        EXPECT_EQ(out[0] | out[1] << 8, n);
        EXPECT_EQ(out[2] | out[3] << 8, 0);
        EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin() + 4));
    }
}

TEST_F(Streams, IdenticalRecordsBecomeTheFirstRecordAndZeros) {
    Bytes records;
    Bytes one = pseudorandom(44, 9);
    for (int i = 0; i < 10; i++) records.insert(records.end(), one.begin(), one.end());
    auto b = blocks(write(records, 44, 10));
    ASSERT_EQ(b.size(), 1u);
    ASSERT_EQ(b[0].unpacked.size(), 440u);
    EXPECT_TRUE(std::equal(one.begin(), one.end(), b[0].unpacked.begin()));
    EXPECT_TRUE(std::all_of(b[0].unpacked.begin() + 44, b[0].unpacked.end(), [](uint8_t x) { return x == 0; }));
    // A stored block would show a count of 0 here.
    EXPECT_GT(b[0].codecount, 256) << "runs of zeros are packed";
}

// A block is flushed once another record would not fit in 16384 bytes, so
// every block but the last holds the most whole records that fit.
TEST_F(Streams, BlocksEndBeforeTheRecordThatWouldNotFit) {
    struct Case {
        int32_t recordsize, count;
    };
    for (Case c : {Case{100, 400}, Case{44, 1000}, Case{4096, 9}, Case{16384, 3}, Case{8192, 3}}) {
        Bytes records = similarrecords(c.recordsize, c.count);
        auto b = blocks(write(records, c.recordsize, c.count));
        // For 100-byte records this is 163, so 400 of them make blocks of 163, 163 and 74 records,
        // the last holding 7400 bytes.
        int32_t perblock = STREAMBLOCK / c.recordsize;
        size_t expectedblocks = size_t((c.count + perblock - 1) / perblock);
        ASSERT_EQ(b.size(), expectedblocks) << c.recordsize;
        for (size_t i = 0; i + 1 < b.size(); i++) EXPECT_EQ(b[i].unpackedlength, perblock * c.recordsize);
        EXPECT_EQ(b.back().unpackedlength, (c.count - perblock * int32_t(expectedblocks - 1)) * c.recordsize);
    }
}

TEST_F(Streams, RecordsAboveABlockTravelAsBytes) {
    const int32_t size = 20000, count = 2;
    Bytes records = pseudorandom(size_t(size * count), 5);
    auto b = blocks(write(records, size, count));
    ASSERT_EQ(b.size(), 3u);  // 40000 bytes: two full blocks and the rest
    EXPECT_EQ(b[0].unpackedlength, STREAMBLOCK);
    EXPECT_EQ(b[1].unpackedlength, STREAMBLOCK);
    EXPECT_EQ(b[2].unpackedlength, size * count - 2 * STREAMBLOCK);
}

TEST_F(Streams, RoundTrips) {
    struct Case {
        const char *name;
        Bytes records;
        int32_t recordsize, count;
    };
    const Case cases[] = {
        {"count 0 still carries one record", pseudorandom(12, 1), 12, 0},
        {"one byte", {0x5a}, 1, 1},
        {"zeros", Bytes(100000, 0), 100, 1000},
        {"random bytes", pseudorandom(50000, 2), 1, 50000},
        {"random records", pseudorandom(44 * 900, 3), 44, 900},
        {"similar records", similarrecords(40, 4096), 40, 4096},
        {"records larger than a block", pseudorandom(3 * 17000, 4), 17000, 3},
        {"exactly one block", pseudorandom(STREAMBLOCK, 6), STREAMBLOCK, 1},
        {"exactly one block of bytes", similarrecords(1, STREAMBLOCK), 1, STREAMBLOCK},
    };
    for (const Case &c : cases) {
        Bytes stream = write(c.records, c.recordsize, c.count);
        // The 0xee fill makes bytes the reader never wrote stand out.
        Bytes back(c.records.size(), 0xee);
        bool consumed = false;
        ASSERT_EQ(read(stream, back, c.recordsize, c.count, &consumed), 0) << c.name;
        EXPECT_TRUE(consumed) << c.name;
        EXPECT_EQ(back, c.records) << c.name;
    }
}

TEST_F(Streams, EveryTruncationIsRefused) {
    Bytes records = similarrecords(40, 1200);
    Bytes stream = write(records, 40, 1200);
    // With several blocks, some cuts fall exactly between two of them, where what remains is well
    // formed but too short.
    ASSERT_GT(blocks(stream).size(), 1u);
    for (size_t cut = 0; cut < stream.size(); cut++) {
        Bytes part(stream.begin(), stream.begin() + long(cut)), back(records.size());
        EXPECT_EQ(read(part, back, 40, 1200), -1) << cut;
    }
}

// Damaged bytes must never be followed outside the buffers; a damaged
// unpacked length or code count is refused.
TEST_F(Streams, DamagedBytesStayInsideTheBuffers) {
    Bytes records = similarrecords(40, 1200);
    Bytes stream = write(records, 40, 1200);
    for (size_t at = 0; at < stream.size(); at++) {
        for (uint8_t flip : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xff)}) {
            Bytes damaged = stream, back(records.size());
            damaged[at] ^= flip;
            // Outside the header fields checked below either result is accepted, as a changed data
            // byte may still decode to other valid bytes.
            int result = read(damaged, back, 40, 1200);
            // The first block's unpacked length and code count.
            if (at >= 2 && at < 6) {
                EXPECT_EQ(result, -1) << at;
            }
        }
    }
}

TEST_F(Streams, HostileBlocksAreRefused) {
    struct Case {
        const char *name;
        Bytes block;
    };
    // Lengths and counts are low byte first: 0x8000 is negative in 16 bits, 0x4001 is 16385, one
    // more than a block holds, and 0x0110 asks for 272 codes from a single data byte.
    const Case cases[] = {
        {"shorter than its header", {0x01, 0x00, 0x00}},
        {"stored bytes missing", {0x08, 0x00, 0x00, 0x00, 1, 2, 3}},
        {"negative length", {0x00, 0x80, 0x00, 0x00}},
        {"longer than a block", {0x01, 0x40, 0x00, 0x00}},
        {"more codes than bytes", {0x02, 0x00, 0x06, 0x01, 0, 0, 0, 0}},
        {"code count past the tables", {0x00, 0x40, 0x00, 0x44, 0, 0, 0, 0}},
        {"bits run out", {0x10, 0x00, 0x10, 0x01, 0x00}},
    };
    for (const Case &c : cases) {
        Bytes out(STREAMBLOCK);
        EXPECT_EQ(unpackblock(c.block.data(), int32_t(c.block.size()), out.data()), -1) << c.name;
    }
}

// The work buffers stay in the cache between calls; a new cache (a second
// start-up frees the old block) must not leave them pointing into the old one.
TEST_F(Streams, WorkBuffersSurviveANewCache) {
    // The first cache lives on the heap so that it can really be freed. Writing leaves the work
    // buffers inside it, and the read after the second initcache must obtain new ones.
    std::vector<uint8_t> *first = new std::vector<uint8_t>(1 << 19);
    initcache(first->data(), int32_t(first->size()));
    Bytes records = similarrecords(40, 100);
    Bytes stream = write(records, 40, 100);
    delete first;
    initcache(cachememory, sizeof cachememory);
    Bytes back(records.size());
    ASSERT_EQ(read(stream, back, 40, 100), 0);
    EXPECT_EQ(back, records);
}

}  // namespace
