// The conference chat's texts: the numbered strings of the language section "chat", their
// formatting with the two arguments of a server message, the colour pair of each line kind and
// the command letter that a typed line's leading keyword selects.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Formatted lines, message arguments and the chat text are held to 1023 units (a 1024-unit
// buffer with its terminator).
constexpr size_t kChatLineUnits = 1023;

// The text of chat string number in the user's language; empty when the section or the string
// is missing (found reports which).
std::u16string GetChatString(int32_t number, bool* found = nullptr);

// The chat string of number with "%1" replaced by first and "%" followed by any other unit by
// second; a "%" at the very end is kept as it is. Where first landed goes to outFirst/outLast
// (its first and last index) when the string holds "%1"; they are left as the caller set them
// (-1) otherwise. The result stops at kChatLineUnits units.
std::u16string FormatChatString(int32_t number, const std::u16string& first, const std::u16string& second,
                                int32_t& outFirst, int32_t& outLast);
// The same over a template already fetched (tests, the 1009 line).
std::u16string FormatChatTemplate(const std::u16string& templ, const std::u16string& first,
                                  const std::u16string& second, int32_t& outFirst, int32_t& outLast);

// (text colour, name colour) of a line kind, 15-bit values from the settings.
struct ChatColorPair {
    int32_t text = 0;
    int32_t name = 0;
};
ChatColorPair ChatColorsOfKind(int32_t kind);

// The letter and argument of a line typed into the chat input.
struct ChatCommandLine {
    char16_t letter = u'a';
    std::u16string argument;
};
ChatCommandLine ChatCommandOfLine(const std::u16string& line);
