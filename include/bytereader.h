// Bounded reading of outside bytes (files, datagrams). Every read says
// whether it fit; once a read fails, the reader stays failed and every
// later read fails too, so a caller may check once at the end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

class ByteReader {
public:
    ByteReader(const void *data, size_t size)
        : data_(static_cast<const uint8_t *>(data)), size_(size) {}

    size_t remaining() const { return ok_ ? size_ - pos_ : 0; }
    size_t position() const { return pos_; }
    bool ok() const { return ok_; }
    bool atend() const { return ok_ && pos_ == size_; }

    bool bytes(void *out, size_t n) {
        if (!ok_ || n > size_ - pos_) { ok_ = false; return false; }
        if (n) std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    bool skip(size_t n) {
        if (!ok_ || n > size_ - pos_) { ok_ = false; return false; }
        pos_ += n;
        return true;
    }
    bool seek(size_t at) {
        if (!ok_ || at > size_) { ok_ = false; return false; }
        pos_ = at;
        return true;
    }
    // A view of the next n bytes without copying; nullptr when they do not fit.
    const uint8_t *view(size_t n) {
        if (!ok_ || n > size_ - pos_) { ok_ = false; return nullptr; }
        const uint8_t *p = data_ + pos_;
        pos_ += n;
        return p;
    }

    bool u8(uint8_t &v) { return bytes(&v, 1); }
    bool s8(int8_t &v) { return bytes(&v, 1); }
    bool u16(uint16_t &v) { uint8_t b[2]; if (!bytes(b, 2)) return false; v = uint16_t(b[0] | b[1] << 8); return true; }
    bool s16(int16_t &v) { uint16_t u; if (!u16(u)) return false; v = int16_t(u); return true; }
    bool u32(uint32_t &v) {
        uint8_t b[4];
        if (!bytes(b, 4)) return false;
        v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }
    bool s32(int32_t &v) { uint32_t u; if (!u32(u)) return false; v = int32_t(u); return true; }

private:
    const uint8_t *data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};
