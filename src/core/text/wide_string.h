// CWideString: the growable UTF-16 string that holds player-visible text (speech, names,
// language sections). Move-only: one owner per buffer. A string may have no buffer at all (made
// from a null text, or memory ran out); every operation treats that as the empty text.
#pragma once
#include <cstdint>

#include "core/text/text_buffer.h"

class CWideString {
  public:
    // Empty, with a one-unit buffer holding the terminator.
    CWideString();
    // A copy; a null text gives no buffer and length 0.
    explicit CWideString(const char16_t* text);
    // Widened by zero-extension; the buffer holds exactly the text and its terminator.
    explicit CWideString(const char* text);
    ~CWideString() = default;
    CWideString(CWideString&&) noexcept = default;
    CWideString& operator=(CWideString&&) noexcept = default;
    CWideString(const CWideString&) = delete;
    CWideString& operator=(const CWideString&) = delete;

    // The buffer (may be null). Writers may change units in place but not the length.
    char16_t* text() { return buf_.data(); }
    const char16_t* text() const { return buf_.data(); }
    int length() const { return static_cast<int>(buf_.length()); }

    // A null text (or a string without buffer) empties this string.
    void assign(const char16_t* text);
    void assign(const CWideString& other);
    // A null or empty text changes nothing.
    void append(const char16_t* text);
    void append(const CWideString& other);
    void appendNumber(unsigned value);
    void appendChar(char16_t unit);

    // UnicodeStrICmp equal, or not (ASCII case ignored).
    bool equalsNoCase(const CWideString& other) const;
    bool differsNoCase(const CWideString& other) const { return !equalsNoCase(other); }
    // This string is a prefix of the 8-bit text (bytes compared zero-extended).
    bool isPrefixOf(const char* text) const;
    // The 8-bit text is a prefix of this string.
    bool startsWith(const char* text) const;
    // Unit index, or a shared 0 unit past the end.
    const char16_t* at(int index) const;
    // Target becomes the text after the first separator; empty when there is none.
    void getTextAfter(CWideString* target, char16_t separator) const;
    // Reads "[first-last]"; both 0 when absent. Every unit up to the '-' (then up to the ']')
    // counts as a decimal digit, as the texts the servers send are read.
    void parseRange(int* first, int* last) const;
    // Removes the last unit when it equals unit.
    bool dropLastChar(char16_t unit);

  private:
    static constexpr uint32_t kGrowStep = 1;
    TextBuffer<char16_t> buf_{kGrowStep};
};
