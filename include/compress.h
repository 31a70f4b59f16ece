// Compressed record streams: arrays of equal records written as the first
// record and then byte-wise differences, cut into blocks of at most
// STREAMBLOCK bytes, each packed with the engine's LZW coder.
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int32_t STREAMBLOCK = 16384;
// The packed-block buffer: a block never grows beyond STREAMBLOCK + 4 bytes
// (stored form), and the coder's code tables hold this many entries.
constexpr int32_t STREAMPACKED = 17408;

// Packs length (0..STREAMBLOCK) bytes; out must hold STREAMPACKED bytes.
// Returns the packed length.
int32_t packblock(const uint8_t *in, int32_t length, uint8_t *out);
// Unpacks one block into out (STREAMBLOCK bytes). Returns the unpacked
// length, or -1 when the block is damaged (nothing past out's end is written).
int32_t unpackblock(const uint8_t *packed, int32_t packedlength, uint8_t *out);

// Each returns 0, or -1 when a write failed or the stream is short or
// damaged. A count below 1 still transfers the first record.
int writecompressed(const void *records, int32_t recordsize, int32_t count, std::FILE *stream);
int readcompressed(void *records, int32_t recordsize, int32_t count, int slot);
int readcompressedfile(void *records, int32_t recordsize, int32_t count, std::FILE *stream);
