// Compressed record streams and the LZW block coder behind them.
//
// Codes are variable-width and start at 8 bits. Both sides drop a code's top
// bit when its low bits already exceed those of the highest code that could
// be meant, so a code's width depends on its value and the next free code.
#include "compress.h"

#include <cstring>

#include "cache.h"
#include "resource.h"

namespace {

// The five work buffers live in the cache between stream operations.
struct WorkBuffer {
    // The cache writes null here when it evicts the block, which is how holdbuffers knows it must
    // allocate again.
    void *data;
    int32_t bytes;
    uint8_t lock;
};
WorkBuffer codechars{nullptr, STREAMPACKED, 0};
WorkBuffer codelinks1{nullptr, STREAMPACKED * 2, 0};
WorkBuffer codelinks2{nullptr, STREAMPACKED * 2, 0};
WorkBuffer unpackedblock{nullptr, STREAMBLOCK, 0};
WorkBuffer packedblock{nullptr, STREAMPACKED, 0};
WorkBuffer *const workbuffers[] = {&codechars, &codelinks1, &codelinks2, &unpackedblock, &packedblock};
// The cacheepoch under which the data pointers above were obtained.
uint32_t buffersepoch;
int holddepth;

// Never evicted while a stream operation runs, the cheapest to evict after.
constexpr uint8_t HELDLOCK = 200, IDLELOCK = 1;

// Holds may nest: only the outermost one checks the epoch, raises the locks and allocates.
void holdbuffers() {
    if (holddepth++ > 0) return;
    if (buffersepoch != cacheepoch) {
        // A new cache forgot the old blocks without telling their owners.
        for (WorkBuffer *b : workbuffers) b->data = nullptr;
        buffersepoch = cacheepoch;
    }
    // Every lock goes up before the first allocation, so making room for one buffer cannot evict
    // another that is still resident. allocache also refuses a lock of 0, which is what these
    // start with.
    for (WorkBuffer *b : workbuffers) b->lock = HELDLOCK;
    for (WorkBuffer *b : workbuffers)
        if (!b->data) allocache(&b->data, b->bytes, &b->lock);
}

void releasebuffers() {
    if (--holddepth > 0) return;
    // The data pointers stay, so the next hold reuses whatever survived. Contents need not
    // survive, because packwith and unpackwith set up their tables on each call.
    for (WorkBuffer *b : workbuffers) b->lock = IDLELOCK;
}

// Ties the hold to a scope, so the early error returns release the buffers too.
struct Held {
    Held() { holdbuffers(); }
    ~Held() { releasebuffers(); }
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;
};

// These pointers are good only during a hold; afterwards the cache may evict the blocks.
uint8_t *chars() { return static_cast<uint8_t *>(codechars.data); }
int16_t *links1() { return static_cast<int16_t *>(codelinks1.data); }
int16_t *links2() { return static_cast<int16_t *>(codelinks2.data); }
uint8_t *unpacked() { return static_cast<uint8_t *>(unpackedblock.data); }
uint8_t *packed() { return static_cast<uint8_t *>(packedblock.data); }

void put16(uint8_t *at, int32_t v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}
// The result is signed: stored values from 0x8000 up come back negative, and callers reject them
// with their lower bounds.
int32_t get16(const uint8_t *at) { return int16_t(uint16_t(at[0] | at[1] << 8)); }

// The bits past a block's end read as zero, as the writer left them.
uint32_t wordat(const uint8_t *in, int32_t length, int32_t byte) {
    uint32_t w = 0;
    for (int32_t i = 3; i >= 0; i--) w = w << 8 | (byte + i < length ? in[byte + i] : 0u);
    return w;
}

// Appends codes low bit first. bit starts at 32 to leave room for the four header bytes; limit is
// 1 << width.
struct CodeWriter {
    uint8_t *out;
    int32_t bit = 32, width = 8, limit = 256;

    void emit(int32_t code, int32_t next) {
        uint8_t *at = out + (bit >> 3);
        uint32_t w = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
        w |= uint32_t(code) << (bit & 7);
        at[0] = uint8_t(w), at[1] = uint8_t(w >> 8), at[2] = uint8_t(w >> 16), at[3] = uint8_t(w >> 24);
        bit += width;
        // With next 257 and limit 512 the highest possible code is 256, whose low eight bits are
        // 0. Code 65 has low bits above that, so its ninth bit must be 0 and is dropped; code 256
        // keeps all nine.
        if ((code & (limit / 2 - 1)) > ((next - 1) & (limit / 2 - 1))) bit--;
    }
};

// Grows a tree of strings: child leads to the first one-byte extension of a code, sibling to the
// next alternative, and ch holds the byte added. Returns the packed size including the header, or
// length + 4 when the bytes are stored plain.
int32_t packwith(const uint8_t *in, int32_t length, uint8_t *out) {
    uint8_t *ch = chars();
    int16_t *child = links1(), *sibling = links2();
    for (int32_t b = 0; b < 256; b++) {
        ch[b] = uint8_t(b);
        sibling[b] = int16_t((b + 1) & 255);
        child[b] = -1;
    }
    // emit ORs into what is already there, so the output must start as zeros. This clears more
    // than length bytes, 116 for a length of 100, and the caller's buffer must have that room.
    std::memset(out, 0, size_t((length + 18) / 4) * 4);

    CodeWriter writer{out};
    int32_t next = 256, pos = 0, code = 0;
    if (length > 0) {
        do {
            code = in[pos];
            for (;;) {
                if (++pos >= length) break;
                if (child[code] < 0) {
                    child[code] = int16_t(next);
                    break;
                }
                int32_t n = child[code];
                while (ch[n] != in[pos] && sibling[n] >= 0) n = sibling[n];
                if (ch[n] != in[pos]) {
                    sibling[n] = int16_t(next);
                    break;
                }
                code = n;
            }
            // The byte that ended the match completes the new entry and also starts the next code,
            // since pos has not moved past it.
            if (pos < length) ch[next] = in[pos];
            child[next] = sibling[next] = -1;
            writer.emit(code, next);
            if (++next > writer.limit) writer.width++, writer.limit *= 2;
        } while (pos < length && writer.bit < 8 * length);
        // Never read back: the reader stops after the counted codes.
        writer.emit(code, next);
    }

    put16(out, length);
    int32_t bytes = (writer.bit + 7) / 8;
    // The loop above may give up before the input ends, but only once bit has reached 8 * length.
    // Then bytes is at least length, so a partial coding is never returned.
    if (length > 0 && bytes < length) {
        put16(out + 2, next);
        return bytes;
    }
    // A code count of 0 marks a plain copy; a coded block always has a count above 256.
    put16(out + 2, 0);
    if (length > 0) std::memcpy(out + 4, in, size_t(length));
    return length + 4;
}

// Rebuilds the writer's strings from the codes alone and returns the unpacked length, or -1 for
// malformed input, in which case out may already be partly written.
int32_t unpackwith(const uint8_t *in, int32_t length, uint8_t *out) {
    if (length < 4) return -1;
    const int32_t goal = get16(in), codes = get16(in + 2);
    if (goal < 0 || goal > STREAMBLOCK) return -1;
    if (codes == 0) {
        if (length - 4 < goal) return -1;
        std::memcpy(out, in + 4, size_t(goal));
        return goal;
    }
    // Every code yields at least one byte, and the tables end at STREAMPACKED.
    if (codes <= 256 || codes - 256 > goal || codes >= STREAMPACKED) return -1;

    uint8_t *last = chars();
    int16_t *prefix = links1();
    uint8_t *pending = reinterpret_cast<uint8_t *>(links2());
    for (int32_t b = 0; b < 256; b++) prefix[b] = int16_t(b), last[b] = uint8_t(b);
    const int64_t bits = int64_t(length) * 8;
    int32_t current = 256, bit = 32, width = 8, limit = 256, done = 0;
    do {
        int32_t value = int32_t((wordat(in, length, bit >> 3) >> (bit & 7)) & uint32_t(limit - 1));
        bit += width;
        if ((value & (limit / 2 - 1)) > ((current - 1) & (limit / 2 - 1))) {
            value &= limit / 2 - 1;
            bit--;
        }
        // A code names only what exists, so every chain below shortens.
        if (bit > bits || value >= current) return -1;
        prefix[current] = int16_t(value);
        int32_t depth = 0;
        // Following prefixes yields the string backwards, so its bytes are stacked in pending and
        // popped in order after the root byte.
        while (value >= 256) {
            pending[depth++] = last[value];
            value = prefix[value];
        }
        if (done + 1 + depth > goal) return -1;
        out[done++] = uint8_t(value);
        while (depth > 0) out[done++] = pending[--depth];
        // An entry's last byte is the first byte of the following string, so it is settled one
        // code late. The value for last[current] is provisional, for when the next code names that
        // very entry: in a run of 97s, code 256 right after code 97 needs last[256] to be 97
        // already.
        last[current - 1] = uint8_t(value);
        last[current] = uint8_t(value);
        if (++current > limit) width++, limit *= 2;
    } while (current < codes);
    return done == goal ? goal : -1;
}

// An array above one block is carried as bytes.
void asbytesifhuge(int32_t &recordsize, int64_t &count) {
    if (recordsize > STREAMBLOCK) {
        count *= recordsize;
        recordsize = 1;
    }
}

// Writes one block as a two-byte packed length followed by the packed bytes, and empties the fill
// count even if the write fails.
bool flush(int32_t &fill, std::FILE *stream) {
    int32_t length = packwith(unpacked(), fill, packed());
    uint8_t head[2];
    put16(head, length);
    fill = 0;
    return std::fwrite(head, 1, 2, stream) == 2 && std::fwrite(packed(), 1, size_t(length), stream) == size_t(length);
}

using ReadBytes = bool (*)(void *source, void *buffer, int32_t length);

// Unpacks the next block; returns its length or -1.
int32_t nextblock(ReadBytes read, void *source) {
    uint8_t head[2];
    if (!read(source, head, 2)) return -1;
    int32_t length = get16(head);
    if (length < 4 || length > STREAMPACKED || !read(source, packed(), length)) return -1;
    return unpackwith(packed(), length, unpacked());
}

// Undoes writecompressed: the first record is plain, later ones are differences from their
// predecessor. Returns 0 or -1; on failure, records may be partly filled.
int readstream(void *records, int32_t recordsize, int32_t count, ReadBytes read, void *source) {
    if (!records || recordsize <= 0) return -1;
    Held held;
    int64_t total = count;
    asbytesifhuge(recordsize, total);
    uint8_t *rec = static_cast<uint8_t *>(records);
    const size_t size = size_t(recordsize);
    int32_t goal = nextblock(read, source);
    if (goal < recordsize) return -1;
    std::memcpy(rec, unpacked(), size);
    int32_t k = recordsize;
    for (int64_t i = 1; i < total; i++) {
        if (k >= goal) {
            goal = nextblock(read, source);
            if (goal < 0) return -1;
            k = 0;
        }
        // The writer never splits a record across blocks, so one that would cross the end means a
        // damaged stream or a different recordsize.
        if (k + recordsize > goal) return -1;
        uint8_t *now = rec + size_t(i) * size;
        const uint8_t *before = now - size, *delta = unpacked() + k;
        // Differences wrap modulo 256: going from 250 to 3 is stored as 9, and 250 + 9 wraps back
        // to 3. The predecessor comes from the caller's array, so this works across block
        // boundaries too.
        for (size_t j = 0; j < size; j++) now[j] = uint8_t(before[j] + delta[j]);
        k += recordsize;
    }
    return 0;
}

bool fromslot(void *source, void *buffer, int32_t length) {
    return readresource(*static_cast<int *>(source), buffer, length) == length;
}
bool fromfile(void *source, void *buffer, int32_t length) {
    return std::fread(buffer, 1, size_t(length), static_cast<std::FILE *>(source)) == size_t(length);
}

}  // namespace

// Packs at most STREAMBLOCK bytes; anything beyond is ignored. Empty input still produces a
// four-byte header.
int32_t packblock(const uint8_t *in, int32_t length, uint8_t *out) {
    if (length < 0) length = 0;
    if (length > STREAMBLOCK) length = STREAMBLOCK;
    Held held;
    return packwith(in, length, out);
}

// The header decides the length, so out needs room for STREAMBLOCK bytes unless the caller knows
// the block is shorter.
int32_t unpackblock(const uint8_t *packedbytes, int32_t packedlength, uint8_t *out) {
    Held held;
    return unpackwith(packedbytes, packedlength, out);
}

int writecompressed(const void *records, int32_t recordsize, int32_t count, std::FILE *stream) {
    if (!records || recordsize <= 0 || !stream) return -1;
    Held held;
    int64_t total = count;
    asbytesifhuge(recordsize, total);
    const uint8_t *rec = static_cast<const uint8_t *>(records);
    const size_t size = size_t(recordsize);
    // The first record goes in whole before count is consulted, and readstream mirrors this.
    std::memcpy(unpacked(), rec, size);
    int32_t k = recordsize;
    bool ok = true;
    // Flushes as soon as another whole record would not fit. Were a block 100 bytes, 30-byte
    // records would flush at 90, since 90 > 70.
    if (k > STREAMBLOCK - recordsize) ok = flush(k, stream);
    for (int64_t i = 1; i < total && ok; i++) {
        const uint8_t *now = rec + size_t(i) * size, *before = now - size;
        uint8_t *delta = unpacked() + k;
        for (size_t j = 0; j < size; j++) delta[j] = uint8_t(now[j] - before[j]);
        k += recordsize;
        if (k > STREAMBLOCK - recordsize) ok = flush(k, stream);
    }
    if (ok && k > 0) ok = flush(k, stream);
    return ok ? 0 : -1;
}

int readcompressed(void *records, int32_t recordsize, int32_t count, int slot) {
    return readstream(records, recordsize, count, fromslot, &slot);
}

int readcompressedfile(void *records, int32_t recordsize, int32_t count, std::FILE *stream) {
    if (!stream) return -1;
    return readstream(records, recordsize, count, fromfile, stream);
}
