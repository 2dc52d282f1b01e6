/*
 * Fills one text section whose strings are found by their index, so an entry's position is its
 * meaning. The order of the assignments matters: a loop gives strings 21 to 61 a generic text, and
 * the lines after it replace some of them. The writer only hands the finished section on.
 */
#include "forge/chat_language_files.h"

#include "forge/unifont_files.h"

namespace forge {

LanguageSectionDesc ChatLanguageSection() {
    LanguageSectionDesc d;
    d.language = "enu";
    d.name = "chat";
    d.charSize = 2;
    std::vector<std::u16string>& t = d.texts;
    t.resize(106);
    // Menus and dialogs.
    t[0] = u"Join or make a conference...";
    t[1] = u"Conferences";
    t[2] = u"Commands";
    t[3] = u"Tell";
    t[4] = u"Kick";
    t[5] = u"Ignore";
    t[6] = u"Stop ignoring";
    t[7] = u"Set password";
    t[8] = u"(unused 8)";
    t[9] = u"List users";
    t[10] = u"Who am I";
    t[11] = u"Make moderator";
    t[12] = u"Mute";
    t[13] = u"(unused 13)";
    t[14] = u"Help";
    t[15] = u"(unused 15)";
    t[16] = u"Chat name";
    t[17] = u"Name:";
    t[18] = u"Join conference";
    t[19] = u"Name:";
    t[20] = u"Password:";
    // Texts of message numbers 1 to 41 (string = number + 20): "%1", "%2" and "%x" all take
    // an argument, 21 ends in a bare "%".
    for (int n = 1; n <= 41; ++n) {
        std::u16string s = u"System ";
        // Two digits, zero-padded: n = 7 gives "System 07: %1 / %2" in string 27.
        s += char16_t(u'0' + n / 10);
        s += char16_t(u'0' + n % 10);
        s += u": %1 / %2";
        t[size_t(n + 20)] = s;
    }
    // From here on the loop's texts are overwritten, so these lines must stay below it.
    t[21] = u"Chat is 100%";
    t[22] = u"%1 is not in this conference.";
    t[23] = u"%1 has left the conference.";
    t[24] = u"Conference %1 needs a password (%x).";
    t[25] = u"No arguments here.";
    t[57] = u"%1: %2";
    t[58] = u"%1: %2";
    t[59] = u"%1 (alert): %2";
    t[60] = u"System 40: %1 and %2";
    t[61] = u"System 41: %2 before %1";
    t[62] = t[63] = t[64] = u"(unused)";
    // Command keywords: the last unit is the separator and is not compared.
    const char16_t* keywords[] = {u"/j ", u"/c ", u"/p ", u"/m ", u"/e ", u"/f ", u"/k ", u"/l$", u"/w$",
                                  u"/x ", u"/o ", u"/u ", u"/n ", u"/g ", u"/q ", u"/v ", u"/r ", u"/s ",
                                  u"/t ", u"/i ", u"/h$", u"/y ", u"/z ", u"/a ", u"/b ", u"/d ", u"(unused)",
                                  u"/9 ", u"/0 "};
    // The 29 keywords take strings 65 to 93. The "(unused)" entry has index 26 and holds place 91,
    // which keeps "/9 " at 92; removing it would shift both keywords behind it.
    for (int i = 0; i < 29; ++i) t[size_t(65 + i)] = keywords[i];
    t[94] = u"Welcome to the caf";
    t[94] += kForgedUnifontMissingUnit;
    t[94] += u" chat.";
    t[95] = u"You are now in %1.";
    const char16_t* titles[] = {u"Tell whom?", u"Kick whom?",    u"Ignore whom?", u"Stop ignoring whom?",
                                u"New password",  u"Moderator?", u"Mute whom?",   u"Title 103",
                                u"Title 104",     u"Title 105"};
    // Ten titles for strings 96 to 105, the end of the table sized above.
    for (int i = 0; i < 10; ++i) t[size_t(96 + i)] = titles[i];
    return d;
}

bool WriteChatLanguageFiles(const std::string& dir, std::string* error) {
    return WriteLanguageSection(dir, ChatLanguageSection(), error);
}

}  // namespace forge
