/*
 * Passes NUL-terminated texts to the buffer with their measured length; a null one is never
 * measured.
 */
#include "core/text/string_buf.h"

#include <cstdio>
#include <cstring>

CStringBuf::CStringBuf(const char* text) {
    if (text) buf_.assign(text, std::strlen(text));
}

const char* CStringBuf::append(const char* text) {
    if (text) buf_.append(text, std::strlen(text));
    return buf_.data();
}

void CStringBuf::assign(const char* text) { buf_.assign(text, text ? std::strlen(text) : 0); }

void CStringBuf::appendNumber(int value) {
    // The longest value, -2147483648, takes 11 characters plus the terminator.
    char digits[16];
    int n = std::snprintf(digits, sizeof digits, "%d", value);
    if (n > 0) buf_.append(digits, static_cast<size_t>(n));
}
