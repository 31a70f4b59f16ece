// Little-endian output of the data files, whatever the host order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

class ByteWriter {
public:
    explicit ByteWriter(Bytes &out) : out_(out) {}

    void u8(uint32_t v) { out_.push_back(uint8_t(v)); }
    void u16(uint32_t v) { u8(v); u8(v >> 8); }
    void u32(uint32_t v) { u16(v); u16(v >> 16); }
    void s16(int32_t v) { u16(uint32_t(v)); }
    void s32(int32_t v) { u32(uint32_t(v)); }
    void bytes(const void *data, size_t n) {
        const uint8_t *p = static_cast<const uint8_t *>(data);
        out_.insert(out_.end(), p, p + n);
    }
    // A name in a fixed field, padded with NUL bytes; a name of exactly the
    // field's length has no terminator.
    void name(const std::string &text, size_t field) {
        for (size_t i = 0; i < field; i++) u8(i < text.size() ? uint8_t(text[i]) : 0);
    }

private:
    Bytes &out_;
};
