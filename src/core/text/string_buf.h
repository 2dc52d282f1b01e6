// CStringBuf: the growable 8-bit string (Windows-1252 text) of speech lines and messages.
// Move-only: one owner per buffer. It has no text until something is put in.
#pragma once
#include <cstdint>

#include "core/text/text_buffer.h"

class CStringBuf {
  public:
    CStringBuf() = default;
    // A copy with room for 64 more bytes; a null text gives an empty string without text.
    explicit CStringBuf(const char* text);
    ~CStringBuf() = default;
    CStringBuf(CStringBuf&&) noexcept = default;
    CStringBuf& operator=(CStringBuf&&) noexcept = default;
    CStringBuf(const CStringBuf&) = delete;
    CStringBuf& operator=(const CStringBuf&) = delete;

    // The text (may be null).
    const char* text() const { return buf_.data(); }
    int length() const { return static_cast<int>(buf_.length()); }

    // A null or empty text changes nothing; returns the text.
    const char* append(const char* text);
    CStringBuf& operator+=(const char* text) {
        append(text);
        return *this;
    }
    // Null empties it.
    void assign(const char* text);
    void appendNumber(int value);

  private:
    static constexpr uint32_t kGrowStep = 64;
    TextBuffer<char> buf_{kGrowStep};
};
