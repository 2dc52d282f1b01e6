// Bounded readers and writers of bytes. Every file and every network message is read through
// ByteReader: a read past the end sets the error flag and yields 0, never touches memory outside.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class ByteReader {
  public:
    ByteReader() = default;
    ByteReader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}

    size_t size() const { return size_; }
    size_t pos() const { return pos_; }
    size_t remaining() const { return pos_ <= size_ ? size_ - pos_ : 0; }
    bool error() const { return error_; }
    bool atEnd() const { return pos_ >= size_; }
    const uint8_t* data() const { return data_; }
    // Pointer to the current position when at least n bytes remain, else null (and the error flag).
    const uint8_t* peek(size_t n) {
        if (!has(n)) return nullptr;
        return data_ + pos_;
    }

    bool has(size_t n) {
        if (n > remaining()) {
            error_ = true;
            return false;
        }
        return true;
    }
    bool seek(uint64_t p) {
        if (p > size_) {
            error_ = true;
            pos_ = size_;
            return false;
        }
        pos_ = static_cast<size_t>(p);
        return true;
    }
    bool skip(uint64_t n) { return seek(static_cast<uint64_t>(pos_) + n); }

    uint8_t u8() { return has(1) ? data_[pos_++] : 0; }
    int8_t s8() { return static_cast<int8_t>(u8()); }
    uint16_t u16le() { return static_cast<uint16_t>(uintLE(2)); }
    uint32_t u32le() { return static_cast<uint32_t>(uintLE(4)); }
    uint64_t u64le() { return uintLE(8); }
    int16_t s16le() { return static_cast<int16_t>(u16le()); }
    int32_t s32le() { return static_cast<int32_t>(u32le()); }
    uint16_t u16be() { return static_cast<uint16_t>(uintBE(2)); }
    uint32_t u32be() { return static_cast<uint32_t>(uintBE(4)); }
    int16_t s16be() { return static_cast<int16_t>(u16be()); }
    int32_t s32be() { return static_cast<int32_t>(u32be()); }

    // Copy n bytes out; on a short buffer nothing is copied, dst is zeroed and the flag set.
    bool bytes(void* dst, size_t n) {
        if (!has(n)) {
            if (dst && n) std::memset(dst, 0, n);
            return false;
        }
        if (n) std::memcpy(dst, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    // A fixed-width 8-bit text field: up to n bytes, cut at the first NUL.
    std::string fixedString(size_t n) {
        std::string s;
        if (!has(n)) return s;
        const uint8_t* p = data_ + pos_;
        size_t len = 0;
        while (len < n && p[len]) ++len;
        s.assign(reinterpret_cast<const char*>(p), len);
        pos_ += n;
        return s;
    }

  private:
    uint64_t uintLE(size_t n) {
        if (!has(n)) return 0;
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(data_[pos_ + i]) << (8 * i);
        pos_ += n;
        return v;
    }
    uint64_t uintBE(size_t n) {
        if (!has(n)) return 0;
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v = (v << 8) | data_[pos_ + i];
        pos_ += n;
        return v;
    }

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool error_ = false;
};

// Appends to a growable buffer, or writes into a fixed one without passing its end.
class ByteWriter {
  public:
    ByteWriter() = default;
    ByteWriter(void* fixed, size_t capacity) : fixed_(static_cast<uint8_t*>(fixed)), cap_(capacity) {}

    const std::vector<uint8_t>& buffer() const { return buf_; }
    std::vector<uint8_t> take() { return std::move(buf_); }
    size_t size() const { return fixed_ ? pos_ : buf_.size(); }
    bool error() const { return error_; }

    void u8(uint8_t v) { put(&v, 1); }
    void u16le(uint16_t v) { uintLE(v, 2); }
    void u32le(uint32_t v) { uintLE(v, 4); }
    void u64le(uint64_t v) { uintLE(v, 8); }
    void u16be(uint16_t v) { uintBE(v, 2); }
    void u32be(uint32_t v) { uintBE(v, 4); }
    void bytes(const void* p, size_t n) { put(static_cast<const uint8_t*>(p), n); }
    void zeros(size_t n) {
        for (size_t i = 0; i < n; ++i) u8(0);
    }
    // A fixed-width text field, cut or NUL-padded to n bytes.
    void fixedString(const std::string& s, size_t n) {
        size_t len = s.size() < n ? s.size() : n;
        bytes(s.data(), len);
        zeros(n - len);
    }
    // Overwrite bytes already written (for lengths patched in afterwards).
    void patchU16be(size_t at, uint16_t v) {
        uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
        patch(at, b, 2);
    }
    void patchU32le(size_t at, uint32_t v) {
        uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
        patch(at, b, 4);
    }

  private:
    void put(const uint8_t* p, size_t n) {
        if (fixed_) {
            if (n > cap_ - pos_) {
                error_ = true;
                return;
            }
            if (n) std::memcpy(fixed_ + pos_, p, n);
            pos_ += n;
        } else {
            buf_.insert(buf_.end(), p, p + n);
        }
    }
    void patch(size_t at, const uint8_t* p, size_t n) {
        if (at + n > size()) {
            error_ = true;
            return;
        }
        if (fixed_)
            std::memcpy(fixed_ + at, p, n);
        else
            std::memcpy(buf_.data() + at, p, n);
    }
    void uintLE(uint64_t v, size_t n) {
        uint8_t b[8] = {};  // zeroed: GCC cannot see that only n bytes are read
        for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
        put(b, n);
    }
    void uintBE(uint64_t v, size_t n) {
        uint8_t b[8] = {};  // zeroed: GCC cannot see that only n bytes are read
        for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(v >> (8 * (n - 1 - i)));
        put(b, n);
    }

    std::vector<uint8_t> buf_;
    uint8_t* fixed_ = nullptr;
    size_t cap_ = 0;
    size_t pos_ = 0;
    bool error_ = false;
};
