// The owned, NUL-terminated buffer under CWideString and CStringBuf: one growth rule for both.
// When a text does not fit, the buffer is replaced by one of the new length plus the grow step;
// when memory runs out the string is left without buffer (null text, length 0).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

template <typename Unit>
class TextBuffer {
  public:
    // Longest text kept; the 32-bit counts of the strings stay in range below it.
    static constexpr size_t kMaxLength = 0x3FFFFFFF;

    explicit TextBuffer(uint32_t growStep) : growStep_(growStep) {}
    TextBuffer(TextBuffer&& other) noexcept { *this = std::move(other); }
    TextBuffer& operator=(TextBuffer&& other) noexcept {
        if (this != &other) {
            units_ = std::move(other.units_);
            length_ = other.length_;
            growStep_ = other.growStep_;
            capacity_ = other.capacity_;
            other.length_ = 0;
            other.capacity_ = 0;
        }
        return *this;
    }
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    Unit* data() { return units_.get(); }
    const Unit* data() const { return units_.get(); }
    uint32_t length() const { return length_; }
    uint32_t capacity() const { return capacity_; }

    void release() {
        units_.reset();
        length_ = 0;
        capacity_ = 0;
    }

    // A buffer of exactly `capacity` units holding only a terminator.
    void resetTo(size_t capacity) {
        release();
        if (capacity && replace(capacity, 0)) units_[0] = 0;
    }

    // Makes the buffer hold the n units at src (which may lie inside this buffer).
    void assign(const Unit* src, size_t n) {
        if (!src || n > kMaxLength) {
            // An empty assignment keeps the buffer, emptied.
            if (units_) units_[0] = 0;
            length_ = 0;
            if (n > kMaxLength) release();
            return;
        }
        if (n + 1 > capacity_) {
            std::unique_ptr<Unit[]> old = std::move(units_);
            if (!replace(n + growStep_, 0)) return;
            std::memcpy(units_.get(), src, n * sizeof(Unit));
        } else {
            std::memmove(units_.get(), src, n * sizeof(Unit));
        }
        units_[n] = 0;
        length_ = static_cast<uint32_t>(n);
    }

    // Appends the n units at src (which may be this buffer's own text).
    void append(const Unit* src, size_t n) {
        if (!src || n == 0) return;
        size_t total = size_t(length_) + n;
        if (total > kMaxLength) {
            release();
            return;
        }
        if (total + 1 > capacity_) {
            std::unique_ptr<Unit[]> old = std::move(units_);
            uint32_t keep = length_;
            if (!replace(total + growStep_, 0)) return;
            if (keep) std::memcpy(units_.get(), old.get(), keep * sizeof(Unit));
            std::memcpy(units_.get() + keep, src, n * sizeof(Unit));  // src still lives in old
        } else {
            std::memmove(units_.get() + length_, src, n * sizeof(Unit));
        }
        units_[total] = 0;
        length_ = static_cast<uint32_t>(total);
    }

    // Appends one unit; a full buffer is replaced by one of exactly length + 2 units.
    void appendUnit(Unit u) {
        if (size_t(length_) + 1 > kMaxLength) {
            release();
            return;
        }
        if (size_t(length_) + 2 > capacity_) {
            std::unique_ptr<Unit[]> old = std::move(units_);
            uint32_t keep = length_;
            if (!replace(size_t(keep) + 2, 0)) return;
            if (keep) std::memcpy(units_.get(), old.get(), keep * sizeof(Unit));
            length_ = keep;
        }
        units_[length_++] = u;
        units_[length_] = 0;
    }

    // Cuts the text to n units (n not above the length).
    void truncate(uint32_t n) {
        if (!units_ || n > length_) return;
        length_ = n;
        units_[n] = 0;
    }

  private:
    // A fresh buffer of `capacity` units; on failure the string has none.
    bool replace(size_t capacity, uint32_t length) {
        units_.reset(new (std::nothrow) Unit[capacity]);
        if (!units_) {
            length_ = 0;
            capacity_ = 0;
            return false;
        }
        length_ = length;
        capacity_ = static_cast<uint32_t>(capacity);
        return true;
    }

    std::unique_ptr<Unit[]> units_;
    uint32_t length_ = 0;
    uint32_t growStep_ = 1;
    uint32_t capacity_ = 0;
};
