/*
 * Supplies the chat's texts and the rules around them: numbered strings from the "chat" language
 * section, templates filled with names and messages, colours by kind, and the command letter for a
 * typed line. The other functions build on GetChatString, whose empty result for a missing string
 * becomes an empty line or a keyword that is passed over.
 */
#include "chat/chat_strings.h"

#include <algorithm>
#include <array>

#include "core/files/config.h"
#include "core/text/language_manager.h"
#include "core/text/language_section.h"
#include "core/text/unicode.h"
#include "core/text/wide_string.h"

namespace {

// Ties the number of a keyword string to its command letter. Several strings may share a letter:
// 89, 92 and 93 all give z.
struct KeywordRow {
    int32_t string;
    char16_t letter;
};
// Search order: the first keyword that matches wins.
constexpr std::array<KeywordRow, 29> kKeywords{{
    {65, u'b'}, {66, u'c'}, {67, u'd'}, {68, u'e'}, {69, u'f'}, {70, u'g'}, {71, u'h'}, {72, u'i'},
    {73, u'j'}, {74, u'k'}, {75, u'l'}, {76, u'm'}, {77, u'n'}, {78, u'o'}, {79, u'p'}, {80, u'q'},
    {81, u'r'}, {82, u's'}, {83, u't'}, {84, u'u'}, {85, u'v'}, {86, u'w'}, {87, u'x'}, {88, u'y'},
    {89, u'z'}, {92, u'z'}, {93, u'z'}, {90, u'A'},
    {-1, u'a'},  // end mark
}};

}  // namespace

// found tells a missing string from one that exists but is empty, as both return empty text.
std::u16string GetChatString(int32_t number, bool* found) {
    if (found) *found = false;
    if (!LanguageManager::isStarted()) return {};
    LanguageSection* section = LanguageManager::loadSection("chat", static_cast<const char*>(nullptr), "chat", false, false, false);
    if (!section) return {};
    const CWideString* s = section->getStr(number, true);
    if (!s || !s->text()) return {};
    if (found) *found = true;
    return std::u16string(s->text(), size_t(s->length()));
}

// "%1: %2" with Anna and hi gives "Anna: hi" and the range 0 to 3, last unit included. Without a
// "%1" the two outputs stay untouched, so callers set them to -1 beforehand.
std::u16string FormatChatTemplate(const std::u16string& templ, const std::u16string& first,
                                  const std::u16string& second, int32_t& outFirst, int32_t& outLast) {
    std::u16string out;
    auto put = [&out](const std::u16string& text) {
        // out never exceeds the limit, so the subtraction cannot wrap.
        out.append(text, 0, std::min(text.size(), kChatLineUnits - out.size()));
    };
    for (size_t i = 0; i < templ.size() && out.size() < kChatLineUnits; ++i) {
        const char16_t u = templ[i];
        // A "%" that ends the string has no selector: it stays a "%".
        if (u != u'%' || i + 1 == templ.size()) {
            out.push_back(u);
            continue;
        }
        ++i;
        if (templ[i] == u'1') {
            const size_t at = out.size();
            put(first);
            outFirst = int32_t(at);
            // Follows what was really inserted: ten units put at 1019 with a limit of 1023 give
            // 1019 to 1022.
            outLast = int32_t(std::min(at + first.size(), out.size())) - 1;
        } else {
            // Any selector other than 1 inserts the second text, so "%%" does not yield a percent
            // sign.
            put(second);
        }
    }
    return out;
}

std::u16string FormatChatString(int32_t number, const std::u16string& first, const std::u16string& second,
                                int32_t& outFirst, int32_t& outLast) {
    return FormatChatTemplate(GetChatString(number), first, second, outFirst, outLast);
}

// The text colour comes first, the name colour second.
ChatColorPair ChatColorsOfKind(int32_t kind) {
    const Settings& s = g_settings;
    switch (kind) {
        case 1:
        case 3:
            return {s.ChatColorOpsText, s.ChatColorOpsName};
        case 2:
            return {s.ChatColorMutedText, s.ChatColorMutedName};
        case 4:
            return {s.ChatColorSelfText, s.ChatColorSelfName};
        case 5:
            return {s.ChatColorSystemMessage, s.ChatColorSystemMessage};
        default:
            return {s.ChatColorText, s.ChatColorName};
    }
}

// The last unit of each keyword is not compared: for a keyword "/msg*" the line "/msg Anna hi"
// matches on "/msg" and leaves "Anna hi".
ChatCommandLine ChatCommandOfLine(const std::u16string& line) {
    for (const KeywordRow& row : kKeywords) {
        if (row.string < 0) break;
        const std::u16string keyword = GetChatString(row.string);
        // Also keeps size() - 1 below from wrapping around.
        if (keyword.empty()) continue;  // a missing keyword matches nothing
        const size_t n = keyword.size() - 1;
        if (line.size() < n || UnicodeStrNICmp(keyword.c_str(), line.c_str(), n) != 0) continue;
        size_t from = n;
        // Drops one blank only; further ones stay in the argument.
        if (from < line.size() && line[from] == u' ') ++from;
        return {row.letter, line.substr(from)};
    }
    // No keyword matched: the whole line goes out unchanged under the letter a.
    return {u'a', line};
}
