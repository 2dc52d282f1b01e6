/*
 * Edits, compares and parses text held in one owned buffer of 16-bit units. Raw texts are measured
 * first and then handed to the buffer, while another CWideString supplies its stored length. The
 * comparisons and the range parser walk to the terminator, so it has to survive edits made in
 * place through text(). Where there is no buffer, reads use a shared empty text or return early.
 */
#include "core/text/wide_string.h"

#include <cstdio>

#include "core/text/unicode.h"

namespace {
const char16_t kEmpty[1] = {0};

const char16_t* OrEmpty(const char16_t* text) { return text ? text : kEmpty; }
}  // namespace

CWideString::CWideString() { buf_.resetTo(1); }

CWideString::CWideString(const char16_t* text) {
    if (text) buf_.assign(text, UnicodeStrLen(text));
}

CWideString::CWideString(const char* text) {
    if (!text) return;
    size_t n = std::strlen(text);
    // One unit more than the text, for the terminator. When memory runs out the check below leaves
    // the string empty.
    buf_.resetTo(n + kGrowStep);
    if (!buf_.data()) return;
    // The cast to unsigned char keeps byte 0xE9 as 0x00E9; a signed char would widen to 0xFFE9.
    for (size_t i = 0; i < n; ++i) buf_.appendUnit(static_cast<unsigned char>(text[i]));
}

void CWideString::assign(const char16_t* text) { buf_.assign(text, UnicodeStrLen(text)); }

void CWideString::assign(const CWideString& other) {
    // Assigning a string to itself is skipped, so the buffer is never asked to copy from itself
    // here.
    if (&other != this) buf_.assign(other.text(), other.buf_.length());
}

void CWideString::append(const char16_t* text) { buf_.append(text, UnicodeStrLen(text)); }

void CWideString::append(const CWideString& other) { buf_.append(other.text(), other.buf_.length()); }

void CWideString::appendNumber(unsigned value) {
    char digits[16];
    int n = std::snprintf(digits, sizeof digits, "%u", value);
    char16_t units[16];
    for (int i = 0; i < n; ++i) units[i] = static_cast<char16_t>(digits[i]);
    // snprintf reports failure as a negative count; then neither the loop nor the append runs.
    if (n > 0) buf_.append(units, static_cast<size_t>(n));
}

void CWideString::appendChar(char16_t unit) { buf_.appendUnit(unit); }

bool CWideString::equalsNoCase(const CWideString& other) const {
    // OrEmpty makes a string without buffer equal to an empty one.
    return UnicodeStrICmp(OrEmpty(text()), OrEmpty(other.text())) == 0;
}

bool CWideString::isPrefixOf(const char* text) const {
    if (!buf_.data() || !text) return false;
    const char16_t* u = buf_.data();
    for (; *u; ++u, ++text)
        if (*u != static_cast<unsigned char>(*text)) return false;  // the text's NUL stops it too
    return true;
}

bool CWideString::startsWith(const char* text) const {
    if (!buf_.data() || !text) return false;
    const char16_t* u = buf_.data();
    for (; *text; ++u, ++text)
        if (*u != static_cast<unsigned char>(*text)) return false;  // our terminator stops it too
    return true;
}

const char16_t* CWideString::at(int index) const {
    if (index < 0 || static_cast<uint32_t>(index) >= buf_.length() || !buf_.data()) return kEmpty;
    return buf_.data() + index;
}

// Only the first separator counts: "a:b:c" split at ':' gives "b:c".
void CWideString::getTextAfter(CWideString* target, char16_t separator) const {
    if (!target) return;
    const char16_t* u = buf_.data();
    if (u)
        for (; *u; ++u)
            if (*u == separator) {
                target->assign(u + 1);  // safe when target is this very string
                return;
            }
    target->assign(static_cast<const char16_t*>(nullptr));
}

// "[12-34]" gives a = 1, then 12, and b = 3, then 34. The sums are unsigned, so a unit below '0'
// wraps instead of overflowing a signed int: "[ 5-9]" starts with 32 - 48 = -16 and yields first =
// -155.
void CWideString::parseRange(int* first, int* last) const {
    uint32_t a = 0, b = 0;
    const char16_t* u = OrEmpty(buf_.data());
    while (*u && *u != u'[') ++u;
    if (*u) ++u;
    for (; *u && *u != u'-'; ++u) a = a * 10 + (uint32_t(*u) - u'0');
    if (*u) ++u;
    for (; *u && *u != u']'; ++u) b = b * 10 + (uint32_t(*u) - u'0');
    if (first) *first = static_cast<int>(a);
    if (last) *last = static_cast<int>(b);
}

bool CWideString::dropLastChar(char16_t unit) {
    uint32_t n = buf_.length();
    // The test for n == 0 must come before the read at n - 1, which would wrap.
    if (!buf_.data() || n == 0 || buf_.data()[n - 1] != unit) return false;
    buf_.truncate(n - 1);
    return true;
}
