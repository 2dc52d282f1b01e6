// The chat's wire: reading the server's numbered messages and texts (with their bad-input
// rules), the typed command and the name message the client sends, and the formatting and
// keyword matching of the chat strings.
#include "chat/chat_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat/chat_commands.h"
#include "chat/chat_strings.h"
#include "core/files/file_manager.h"
#include "core/text/language_manager.h"
#include "net/message_dispatch.h"
#include "support/forged_install.h"

namespace {

using Bytes = std::vector<uint8_t>;

// High byte first: 0x1234 is stored as 0x12, 0x34.
void Put16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
// Passing false for terminate builds a text whose closing zero is missing.
void PutUnits(Bytes& b, const std::u16string& s, bool terminate = true) {
    for (char16_t u : s) Put16(b, u);
    if (terminate) Put16(b, 0);
}
// Writes the total size into bytes 1 and 2, high byte first. It needs at least three bytes and
// must run after the last one is added, or the size is out of date. It works on a copy, so the
// caller's bytes stay as they were.
Bytes Framed(Bytes b) {
    b[1] = uint8_t(b.size() >> 8);
    b[2] = uint8_t(b.size());
    return b;
}
// Lays out the id, two size bytes, the number, three language letters with a zero, and two
// zero-terminated texts. With both texts empty that is 9 + 2 + 2 = 13 bytes. The language must
// have at least three characters.
Bytes ChatMessage(uint16_t number, const char* lang, const std::u16string& a, const std::u16string& b) {
    Bytes m = {kChatMessage, 0, 0};
    Put16(m, number);
    for (int i = 0; i < 4; ++i) m.push_back(uint8_t(i < 3 ? lang[i] : 0));
    PutUnits(m, a);
    PutUnits(m, b);
    return Framed(m);
}

}  // namespace

TEST(ChatHandlers, StartUpPutsThemIntoTheDispatchTable) {
    InstallChatHandlers();
    EXPECT_EQ(PacketManager::HandlerFor(kChatMessage), &HandleChatMessage);
    EXPECT_EQ(PacketManager::HandlerFor(kChatText), &HandleChatText);
    EXPECT_EQ(PacketManager::HandlerFor(kChatOpen), &HandleChatOpen);
}

TEST(ChatWire, NumberedMessagesAreReadWithinTheirBounds) {
    const std::u16string longText(5000, u'w');
    Bytes unterminated = ChatMessage(38, "deu", u"0Bob", u"");
    unterminated.resize(unterminated.size() - 2);  // the second argument's zero is missing
    PutUnits(unterminated, u"hal", false);
    unterminated.push_back(u'l');  // an odd byte at the end
    // Bytes were removed and added since ChatMessage wrote the size, so it is written again.
    unterminated = Framed(unterminated);
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
    // "b" would become part of the character code.
    Bytes withControls = ChatMessage(1009, "enu", u"Lob\x01" u"by\x9f", u"a\tb");

    // Nine bytes, up to the zero after the language, are the least that is read; eight are
    // refused. An argument that is absent reads as empty, one without its zero ends with the
    // message, and a lone last byte is ignored.
    struct Case {
        const char* what;
        Bytes bytes;
        bool read;
        uint16_t number;
        std::string language;
        std::u16string first, second;
    } cases[] = {
        {"plain", ChatMessage(38, "enu", u"0Bob", u"hi there"), true, 38, "enu", u"0Bob", u"hi there"},
        {"no arguments at all", Framed({kChatMessage, 0, 0, 0, 0, 'e', 'n', 'u', 0}), true, 0, "enu", u"", u""},
        {"eight bytes", Framed({kChatMessage, 0, 0, 0, 38, 'e', 'n', 'u'}), false, 0, "", u"", u""},
        {"unterminated, odd byte", unterminated, true, 38, "deu", u"0Bob", u"hal"},
        {"controls become blanks", withControls, true, 1009, "enu", u"Lob by ", u"a b"},
        {"over-long argument cut, the next still read", ChatMessage(3, "enu", longText, u"two"), true, 3, "enu",
         longText.substr(0, kChatLineUnits), u"two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChatMessageRecord r;
        ASSERT_EQ(ReadChatMessage({c.bytes.data(), c.bytes.size()}, r), c.read);
        // After a refused message the record's contents are left unchecked.
        if (!c.read) continue;
        EXPECT_EQ(r.number, c.number);
        EXPECT_EQ(std::string(r.language), c.language);
        EXPECT_EQ(r.first, c.first);
        EXPECT_EQ(r.second, c.second);
    }
}

TEST(ChatWire, ChatTextIsReadByKindAndTooShortIsDropped) {
    // The size bytes stay 0 here and the read must still succeed, going by the span's own size.
    Bytes m = {kChatText, 0, 0, 'e', 'n', 'u', 0};
    Put16(m, 3);
    PutUnits(m, u"op\nline");
    ChatTextRecord t;
    ASSERT_TRUE(ReadChatText({m.data(), m.size()}, t));
    EXPECT_EQ(t.kind, 3);
    EXPECT_EQ(t.text, u"op line");
    // Eight bytes hold just half of the 16-bit kind.
    const Bytes cut = Framed({kChatText, 0, 0, 'e', 'n', 'u', 0, 0});
    EXPECT_FALSE(ReadChatText({cut.data(), cut.size()}, t));
}

TEST(ChatWire, CommandAndOpenMessagesCarryTheirFields) {
    // A command has the same layout as the text message above, with the command letter in the
    // place of the kind.
    Bytes expected = {kChatText, 0, 0, 'd', 'e', 'u', 0};
    Put16(expected, u'b');
    PutUnits(expected, u"\"Lobby\"");
    const auto built = BuildChatCommand("deu", u'b', u"\"Lobby\"");
    EXPECT_EQ(Bytes(built.begin(), built.end()), Framed(expected));

    const auto empty = BuildChatCommand("enu", u'X', u"");
    // Eleven bytes: 3 for id and size, 4 for the language, 2 for the letter and 2 for the closing
    // zero of the empty text. The letter's low byte is therefore at index 8.
    EXPECT_EQ(empty.size(), 11u);
    EXPECT_EQ(empty[8], 'X');

    // At most 30 units are kept, so the long name ends after its 26 letters and four digits.
    struct Case {
        const char16_t* name;
        std::u16string kept;
    } names[] = {{u"", u""}, {u"Ann", u"Ann"}, {u"abcdefghijklmnopqrstuvwxyz0123456789", u"abcdefghijklmnopqrstuvwxyz0123"}};
    for (const Case& c : names) {
        // The buffer is 8 bytes larger than the message, so the returned 64 is the message's size
        // and not the buffer's: 2 + 30 * 2 + 2.
        uint8_t b[64 + 8];
        ASSERT_EQ(BuildChatOpen(b, sizeof b, c.name), 64u);
        EXPECT_EQ(b[0], kChatOpen);
        EXPECT_EQ(b[1], 0);
        std::u16string got;
        // Unit i sits at bytes 2 + 2i and 3 + 2i, high byte first; the last one, i = 29, ends at
        // byte 61.
        for (size_t i = 0; i < 30; ++i) got.push_back(char16_t((b[2 + 2 * i] << 8) | b[3 + 2 * i]));
        std::u16string want = c.kept;
        // A shorter name must be padded with zeros, with nothing of the buffer's old contents
        // showing through.
        want.resize(30, 0);
        EXPECT_EQ(got, want);
        EXPECT_EQ(b[62] | b[63], 0);
    }
}

TEST(ChatStrings, FormattingPlacesBothArgumentsAndReportsTheFirst) {
    const std::u16string big(2000, u'n');
    // from and to are the first and last index of the first argument in the result, both
    // inclusive: "Bob" at the start gives 0 and 2. An empty argument gives 0 and -1, while -1 and
    // -1 mean that it was not placed. "%2" and "%x" both place the second argument, and a percent
    // sign at the very end stays. When the result is cut, to is the last unit kept.
    struct Case {
        std::u16string templ, first, second, out;
        int32_t from, to;
    } cases[] = {
        {u"%1: %2", u"Bob", u"hi", u"Bob: hi", 0, 2},
        {u"<%x> %1", u"Bob", u"hi", u"<hi> Bob", 5, 7},
        {u"no name %2", u"Bob", u"hi", u"no name hi", -1, -1},
        {u"100%", u"a", u"b", u"100%", -1, -1},
        {u"%1%", u"", u"b", u"%", 0, -1},
        {u"", u"a", u"b", u"", -1, -1},
        {u"x%1", big, u"", u"x" + big.substr(0, kChatLineUnits - 1), 1, int32_t(kChatLineUnits) - 1},
        {u"%2%1", big, u"ab", u"ab" + big.substr(0, kChatLineUnits - 2), 2, int32_t(kChatLineUnits) - 1},
    };
    for (const Case& c : cases) {
        int32_t from = -1, to = -1;
        const std::u16string out = FormatChatTemplate(c.templ, c.first, c.second, from, to);
        EXPECT_EQ(out, c.out) << std::string(c.templ.begin(), c.templ.end());
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(to, c.to);
        EXPECT_LE(out.size(), kChatLineUnits);
    }
}

class ChatLanguageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(install_.ok());
        // The language manager starts after the file manager and is shut down before it.
        FileManager::startup();
        LanguageManager::startup();
        LanguageManager::setUserLanguageCodeString("enu");
    }
    void TearDown() override {
        LanguageManager::shutdown();
        FileManager::shutdown();
    }
    // As a member, the forged install exists before SetUp and outlives TearDown, so its files are
    // there while the managers run.
    mvtest::ForgedInstall install_;
};

TEST_F(ChatLanguageTest, ChatStringsComeFromTheChatSection) {
    bool found = false;
    // The flag tells a missing string from an empty one, as both come back as empty text.
    EXPECT_EQ(GetChatString(95, &found), u"You are now in %1.");
    EXPECT_TRUE(found);
    EXPECT_EQ(GetChatString(4000, &found), u"");
    EXPECT_FALSE(found);
    int32_t from = -1, to = -1;
    EXPECT_EQ(FormatChatString(58, u"Ann", u"hello", from, to), u"Ann: hello");
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 2);
}

TEST_F(ChatLanguageTest, TypedLinesMapToTheirCommandLetters) {
    // Keywords match in either case, and one separator after them is dropped; the rest stays
    // whole, as in "Bob how are you". A line without a known keyword, even a lone "/", goes out
    // unchanged as plain chat under the letter "a".
    struct Case {
        std::u16string line;
        char16_t letter;
        std::u16string argument;
    } cases[] = {
        {u"/J Lobby", u'b', u"Lobby"},       // the first row, other case, a space then a word
        {u"", u'a', u""},                    // an empty line is plain chat
        {u"hello all", u'a', u"hello all"},  // no keyword
        {u"/l", u'i', u""},                  // keyword of a "$" template, no argument
        {u"/m Bob how are you", u'e', u"Bob how are you"},
        {u"/jLobby", u'b', u"Lobby"},  // the separator unit is optional
        {u"/9 x", u'z', u"x"},
        {u"/d", u'A', u""},
        {u"/", u'a', u"/"},
    };
    for (const Case& c : cases) {
        const ChatCommandLine got = ChatCommandOfLine(c.line);
        EXPECT_EQ(got.letter, c.letter) << std::string(c.line.begin(), c.line.end());
        EXPECT_EQ(got.argument, c.argument) << std::string(c.line.begin(), c.line.end());
    }
}
