// The message writer and every client message builder: lengths against the length table, the
// bytes of the login messages, and what a buffer too small for a message gets.
#include "net/packet_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/app/hardware_profile.h"
#include "core/app/player_data.h"
#include "net/packet_length_table.h"

using namespace PacketManager;

namespace {
using Bytes = std::vector<uint8_t>;
using Builder = std::function<size_t(uint8_t*, size_t)>;

// Expected bytes written by hand: "80 00 ff" pieces, texts and padding.
Bytes Hex(const char* hex) {
    Bytes out;
    // Digits are taken two at a time and spaces are skipped only between pairs, so "43617264"
    // gives four bytes. Each run needs an even number of digits: a lone last digit would pair with
    // the terminator and p += 2 would step over it.
    for (const char* p = hex; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return out;
}
Bytes Padded(const std::string& text, size_t width) {
    Bytes out(text.begin(), text.end());
    // resize fills up with zeros and also cuts a longer text, so the result has exactly the
    // field's width either way.
    out.resize(width, 0);
    return out;
}
// The left side is taken by value, so a chain of pieces grows a copy and leaves named operands
// unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The cursor test fills its buffer with the same value to recognise bytes that were not written.
constexpr uint8_t kGuard = 0xCC;

// Builds into a buffer of exactly capacity bytes followed by guard bytes; checks the guards.
Bytes Build(const Builder& build, size_t capacity, size_t* length = nullptr) {
    // The builder is told only capacity, while the buffer has 16 bytes more. A small overrun
    // therefore lands in memory the test owns and shows as a changed guard.
    Bytes buf(capacity + 16, kGuard);
    size_t n = build(buf.data(), capacity);
    for (size_t i = capacity; i < buf.size(); ++i) EXPECT_EQ(buf[i], kGuard) << "written past capacity at " << i;
    if (length) *length = n;
    // Only the reported bytes are kept, so a builder that returns 0 yields an empty result
    // whatever it left in the buffer.
    buf.resize(n);
    return buf;
}

const char* const k30 = "abcdefghijklmnopqrstuvwxyz0123";  // exactly 30 characters
}  // namespace

// The arguments are mere samples: the loop checks the id, the length and the refusal of a short
// buffer, not the fields. A new fixed-length builder needs its own row here.
TEST(PacketBuilders, EveryFixedBuilderWritesItsTableLengthAndFailsWhenShort) {
    // The array has the full field width and the initializer zeroes what follows the four letters,
    // so a copy of the whole width stays inside it.
    static const uint8_t title[kBookTitleWidth] = {'T', 'o', 'm', 'e'};
    HardwareProfile profile;
    CharacterCreation creation;
    struct Case {
        uint8_t id;
        Builder build;
    } cases[] = {
        {kCreateCharacter, [&](uint8_t* b, size_t c) { return buildCreateCharacter(b, c, creation, "enu", 1); }},
        {kDisconnect, [](uint8_t* b, size_t c) { return buildDisconnect(b, c); }},
        {kWalk, [](uint8_t* b, size_t c) { return buildWalk(b, c, 0x82, 0, 0x11223344); }},
        {kAttack, [](uint8_t* b, size_t c) { return buildAttack(b, c, 5); }},
        {kUseObject, [](uint8_t* b, size_t c) { return buildUseObject(b, c, 5); }},
        {kLiftItem, [](uint8_t* b, size_t c) { return buildLiftItem(b, c, 5, 2); }},
        {kDropItem, [](uint8_t* b, size_t c) { return buildDropItem(b, c, 5, 1, 2, 3, 6); }},
        {kClickObject, [](uint8_t* b, size_t c) { return buildClickObject(b, c, 5); }},
        {kEquipRequest, [](uint8_t* b, size_t c) { return buildEquipRequest(b, c, 5, 1, 6); }},
        {kMoveAck, [](uint8_t* b, size_t c) { return buildMoveAck(b, c); }},
        {kDeathStatus, [](uint8_t* b, size_t c) { return buildDeathStatus(b, c, 2); }},
        {kStatusRequest, [](uint8_t* b, size_t c) { return buildStatusRequest(b, c, 4, 5); }},
        {kMapPin, [](uint8_t* b, size_t c) { return buildMapPin(b, c, 5, 1, 2, 100, 100); }},
        {kPlayCharacter, [](uint8_t* b, size_t c) { return buildPlayCharacter(b, c, "n", "p", 1, "enu", 1); }},
        {kTarget, [](uint8_t* b, size_t c) { return buildTarget(b, c, 0, 5, 1, 2, 3, 4); }},
        {kWarMode, [](uint8_t* b, size_t c) { return buildWarMode(b, c, 1, 0, 1, 2); }},
        {kPing, [](uint8_t* b, size_t c) { return buildPing(b, c, 0); }},
        {kRenameMobile, [](uint8_t* b, size_t c) { return buildRenameMobile(b, c, 5, k30); }},
        {kMenuChoice, [](uint8_t* b, size_t c) { return buildMenuChoice(b, c, 5, 1, 2, 3, 4); }},
        {kAccountLogin, [](uint8_t* b, size_t c) { return buildAccountLogin(b, c, "a", "p", 1); }},
        {kDeleteCharacter, [](uint8_t* b, size_t c) { return buildDeleteCharacter(b, c, 1, "", 1); }},
        {kGameLogin, [](uint8_t* b, size_t c) { return buildGameLogin(b, c, 1, "a", "p"); }},
        {kBookHeader, [](uint8_t* b, size_t c) { return buildBookHeader(b, c, 5, title, "me"); }},
        {kDye, [](uint8_t* b, size_t c) { return buildDye(b, c, 5, 1, 2); }},
        {kHelpRequest, [](uint8_t* b, size_t c) { return buildHelpRequest(b, c, 1, "help"); }},
        {kSelectServer, [](uint8_t* b, size_t c) { return buildSelectServer(b, c, 1); }},
        {kSystemInfo, [&](uint8_t* b, size_t c) { return buildSystemInfo(b, c, profile); }},
        {kTipRequest, [](uint8_t* b, size_t c) { return buildTipRequest(b, c, 1, 1); }},
        {kGreetingCard, [](uint8_t* b, size_t c) { return buildGreetingCard(b, c, 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id 0x" << std::hex << int(c.id));
        uint16_t tableLength = PacketLengthOf(c.id);
        // A variable id has no single length to compare with, and tableLength - 1 would be no
        // meaningful capacity below, so the test stops here.
        ASSERT_NE(tableLength, kVariableLength);
        size_t n = 0;
        Bytes msg = Build(c.build, 300, &n);
        EXPECT_EQ(n, tableLength);
        ASSERT_FALSE(msg.empty());
        EXPECT_EQ(msg[0], c.id);
        // One byte short is the tightest capacity that must fail, which catches an off-by-one in
        // the room check. The call overwrites n, so the next line reads this result and not the
        // earlier length.
        EXPECT_EQ(Build(c.build, tableLength - 1, &n).size(), 0u);  // one byte short: nothing to send
        EXPECT_EQ(n, 0u);
    }
}

TEST(PacketBuilders, LoginMessagesMatchTheirBytes) {
    CharacterCreation c;
    c.name = "Ayla";
    c.sex = 1;
    c.strength = 45, c.dexterity = 35, c.intelligence = 10;
    // Each skill goes out next to its value: 1 with 50, 2 with 30 and 3 with 20 become 01 32, 02
    // 1E, 03 14.
    c.skills[0] = 1, c.skillValues[0] = 50, c.skills[1] = 2, c.skillValues[1] = 30, c.skills[2] = 3,
    c.skillValues[2] = 20;
    // The facial hair style is set so that the 0000 in the expected bytes proves it is dropped;
    // the facial hair hue is still sent as 0455.
    c.skinHue = 0x83EA, c.hairStyle = 0x203B, c.hairHue = 0x044E, c.facialHairStyle = 0x2040;
    // serverId has two different bytes because only the low one is sent: 0x0102 becomes 02,
    // followed by 03 for the city. The slot takes four bytes.
    c.facialHairHue = 0x0455, c.serverId = 0x0102, c.startingCity = 3, c.slot = 2, c.shirtHue = 0x0101;
    c.pantsHue = 0x0202;
    // If the cut failed, the extra XYZ would appear where the closing 5A byte belongs.
    const std::string longPassword = std::string(k30) + "XYZ";
    // A null password must give the same 30 zero bytes as an empty one. In the 0x5D case the
    // argument "unsent" appears nowhere in the expected bytes.
    struct Case {
        const char* what;
        Builder build;
        Bytes expected;
    } cases[] = {
        // A 30-character account fills its field with no zero; a longer password is cut at 30.
        {"0x80", [&](uint8_t* b, size_t n) { return buildAccountLogin(b, n, k30, longPassword.c_str(), 0x5A); },
         Hex("80") + Padded(k30, 30) + Padded(k30, 30) + Hex("5A")},
        {"0x80 short", [](uint8_t* b, size_t n) { return buildAccountLogin(b, n, "bob", nullptr, 0); },
         Hex("80") + Padded("bob", 30) + Padded("", 30) + Hex("00")},
        {"0x91", [](uint8_t* b, size_t n) { return buildGameLogin(b, n, 0xA1B2C3D4, "bob", "secret"); },
         Hex("91 A1B2C3D4") + Padded("bob", 30) + Padded("secret", 30)},
        {"0x5D", [](uint8_t* b, size_t n) { return buildPlayCharacter(b, n, "Ayla", "unsent", 3, "deu", 0x7F000001); },
         Hex("5D EDEDEDED") + Padded("Ayla", 30) + Padded("deu", 30) + Hex("00000003 7F000001")},
        // A female character sends no facial hair whatever the state holds.
        {"0x00", [&](uint8_t* b, size_t n) { return buildCreateCharacter(b, n, c, "enu", 0xC0A80001); },
         Hex("00 EDEDEDED FFFF FFFF 00") + Padded("Ayla", 30) + Padded("enu", 30) +
             Hex("01 2D 23 0A 01 32 02 1E 03 14 83EA 203B 044E 0000 0455 02 03 00000002 C0A80001 0101 0202")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(Build(k.build, 200), k.expected);
    }
}

// In the map pin case x is 10 - 24 = -14, which is 0xFFF2 in 16 bits, and y is 100 - 31 = 69,
// which is 0x0045.
TEST(PacketBuilders, FieldsThatTheCallerMustNotCorrect) {
    // The first walk request after a reset carries sequence 0; the builder sends what it is given.
    EXPECT_EQ(Build([](uint8_t* b, size_t n) { return buildWalk(b, n, 0x86, 0, 0xDEADBEEF); }, 16),
              Hex("02 86 00 DEADBEEF"));
    // The map pin sends x - 24 and y - 31, wrapping in 16 bits below them.
    EXPECT_EQ(Build([](uint8_t* b, size_t n) { return buildMapPin(b, n, 0x40000001, 1, 2, 10, 100); }, 16),
              Hex("56 40000001 01 02 FFF2 0045"));
    // buildTarget takes the cursor id and the flag from this shared request, not from its
    // arguments, so both must be set before the build. They are the 01020304 and the 01 after it
    // in the expected bytes.
    CurrentTargetRequest().cursorId = 0x01020304;
    CurrentTargetRequest().flag = 1;
    EXPECT_EQ(Build([](uint8_t* b, size_t n) { return buildTarget(b, n, 1, 0, 0x100, 0x200, 0xFFF6, 0x3E); }, 32),
              Hex("6C 01 01020304 01 00000000 0100 0200 FFF6 003E"));
    // The request outlives the test, so it is cleared to keep these values out of later tests.
    CurrentTargetRequest() = {};

    HardwareProfile p;
    p.processorType = 4, p.processorClock = 700, p.processors = 2;
    std::strcpy(p.videoCard1, "Card");
    p.totalRAMInMB = 0x1234, p.largestPartitionInMB = 0x5678, p.timeZoneBias = -60;
    Bytes info = Build([&](uint8_t* b, size_t n) { return buildSystemInfo(b, n, p); }, 200);
    // The slices below reach from byte 133 to the end, which would be outside the empty vector of
    // a failed build, so a wrong size must stop the test.
    ASSERT_EQ(info.size(), 149u);
    // The clock 700 is 0x02BC in two bytes, and the card's text starts at byte 5, right after the
    // processor count.
    EXPECT_EQ(Bytes(info.begin(), info.begin() + 9), Hex("A4 04 02BC 02 43617264"));
    // The bias is sent as a signed 32-bit value: -60 becomes FFFFFFC4.
    EXPECT_EQ(Bytes(info.begin() + 133, info.end()), Hex("1234 5678 FFFFFFC4 00000000 00000000"));
}

TEST(PacketBuilders, VariableMessagesCarryTheirTotalLength) {
    // The speech builder reads hue and font from this global. Its last argument picks the pair: 0
    // sends 0011 0003 and 2 sends 0022 0004, so the two pairs must differ.
    g_playerSpeech = PlayerSpeech{};
    g_playerSpeech.speechHue = 0x0011, g_playerSpeech.speechFont = 3;
    g_playerSpeech.emoteHue = 0x0022, g_playerSpeech.emoteFont = 4;
    // The book pages send all three lines, while the post's lineCount of 2 stops it before
    // "three". The empty line is still sent: as a lone zero in the book, and as length 1 plus a
    // zero in the post.
    const char* lines[] = {"one", "", "three"};
    const BoughtItem bought[] = {{0x1A, 0x40000010, 2}, {0x1B, 0x40000011, 1}};
    const SoldItem sold[] = {{0x40000020, 5}};
    BulletinPost post;
    post.boardSerial = 0x40000030, post.subject = "Hi", post.lines = lines, post.lineCount = 2;
    // The second unit has two different nonzero bytes, so its order shows: it is sent as 42 01,
    // low byte first, unlike the numeric fields around it.
    const char16_t unit[] = {u'A', 0x0142};
    struct Case {
        const char* what;
        Builder build;
        Bytes expected;
    } cases[] = {
        {"speech", [](uint8_t* b, size_t n) { return buildAsciiSpeechRequest(b, n, "hi", 2, 0); },
         Hex("03 000B 00 0011 0003 686900")},
        {"emote", [](uint8_t* b, size_t n) { return buildAsciiSpeechRequest(b, n, "hi", 2, 2); },
         Hex("03 000B 02 0022 0004 686900")},
        {"command", [](uint8_t* b, size_t n) { return buildTextCommand(b, n, 0x43, "", 0); }, Hex("12 0005 43 00")},
        {"skills", [](uint8_t* b, size_t n) { return buildSkills(b, n, 0x2B, 1); }, Hex("3A 0006 002B 01")},
        {"buy", [&](uint8_t* b, size_t n) { return buildBuyItems(b, n, 0x40000001, 2, bought, 2); },
         Hex("3B 0016 40000001 02 1A 40000010 0002 1B 40000011 0001")},
        {"page request", [](uint8_t* b, size_t n) { return buildBookPagesRequest(b, n, 0x40000002, 4); },
         Hex("66 000D 40000002 0001 0004 FFFF")},
        {"pages", [&](uint8_t* b, size_t n) { return buildBookPages(b, n, 0x40000002, 1, lines, 3); },
         Hex("66 0018 40000002 0001 0001 0003 6F6E6500 00 746872656500")},
        {"trade", [](uint8_t* b, size_t n) { return buildSecureTrade(b, n, 2, 0x40000003, 1, 0); },
         Hex("6F 0011 02 40000003 00000001 00000000 00")},
        {"board request", [](uint8_t* b, size_t n) { return buildBulletinBoardRequest(b, n, 3, 0x40000004, 7); },
         Hex("71 000C 03 40000004 00000007")},
        {"board post", [&](uint8_t* b, size_t n) { return buildBulletinBoardPost(b, n, 5, post); },
         Hex("71 0018 05 40000030 00000000 03 486900 02 04 6F6E6500 01 00")},
        {"name", [](uint8_t* b, size_t n) { return buildMobileName(b, n, 0x00000BAD); }, Hex("98 0007 00000BAD")},
        {"prompt", [](uint8_t* b, size_t n) { return buildAsciiPrompt(b, n, 1, 2, 1, "ok"); },
         Hex("9A 0012 00000001 00000002 00000001 6F6B00")},
        {"sell", [&](uint8_t* b, size_t n) { return buildSellItems(b, n, 0x40000005, sold, 1); },
         Hex("9F 000F 40000005 0001 40000020 0005")},
        {"text entry", [](uint8_t* b, size_t n) { return buildTextEntryReply(b, n, 0x40000006, 3, 1, "42"); },
         Hex("AC 000F 40000006 0003 01 0003 343200")},
        // The prompt's text goes in the client's own unit order and without a terminator.
        {"unicode prompt", [&](uint8_t* b, size_t n) { return buildUnicodePrompt(b, n, 1, 2, 1, "ENU", unit, 2); },
         Hex("C2 0017 00000001 00000002 00000001 454E5500 4100 4201")},
        {"client version", [](uint8_t* b, size_t n) { return buildClientVersion(b, n, "1.2"); },
         Hex("BD 0007 312E3200")},
        {"assist version", [](uint8_t* b, size_t n) { return buildAssistVersion(b, n, 0x0A0B0C0D, "1.2"); },
         Hex("BE 000B 0A0B0C0D 312E3200")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        size_t n = 0;
        Bytes msg = Build(k.build, 400, &n);
        EXPECT_EQ(msg, k.expected);
        // The checks below index bytes 1 and 2, which an empty result does not have.
        ASSERT_GE(msg.size(), 3u);
        EXPECT_TRUE(IsVariableLength(msg[0]));
        // The big-endian length counts the id and the length field too. For "hi" that is 1 + 2 + 1
        // + 2 + 2 + 3 = 11, or 0x000B, the last 3 being the text with its zero.
        EXPECT_EQ(size_t(msg[1] << 8 | msg[2]), n);
        // The capacity n - 1 is worked out before Build stores its own result in n, so it still
        // comes from the full message.
        EXPECT_EQ(Build(k.build, n - 1, &n).size(), 0u);
    }
    g_playerSpeech = PlayerSpeech{};
}

TEST(PacketBuilders, LongListsAreCutWhereTheirFormatSays) {
    // A book page holds 20 lines of 80 bytes at most.
    std::string longLine(100, 'x');
    // All 25 entries point to the same 100-character string, so the page exceeds both limits at
    // once, in line count and in line width.
    std::vector<const char*> lines(25, longLine.c_str());
    // Uncut, the page would need 13 + 25 * 101 = 2538 bytes, which fits in 4000. The cut therefore
    // comes from the format and not from lack of room.
    Bytes page = Build([&](uint8_t* b, size_t n) { return buildBookPages(b, n, 1, 1, lines.data(), 25); }, 4000);
    ASSERT_EQ(page.size(), 13u + 20u * 81u);
    // The count in bytes 11-12 must state the 20 lines that follow, not the 25 passed in, or a
    // reader would look for lines that are not there.
    EXPECT_EQ(page[11] << 8 | page[12], 20);
    // The first line starts at byte 13, so its 80 characters end at byte 92 and the zero sits at
    // 93.
    EXPECT_EQ(page[13 + 80], 0);
    // A post line's length byte counts its zero, so a longer line is cut at 254 bytes.
    std::string huge(300, 'y');
    const char* postLines[] = {huge.c_str()};
    BulletinPost post;
    post.subject = "s", post.lines = postLines, post.lineCount = 1;
    Bytes msg = Build([&](uint8_t* b, size_t n) { return buildBulletinBoardPost(b, n, 5, post); }, 1000);
    // The sum is 12 bytes up to the subject's length byte, that byte, "s" with its zero, the line
    // count, the line's length byte, and 254 characters with their zero: 272 in all.
    ASSERT_EQ(msg.size(), 12u + 1u + 2u + 1u + 1u + 255u);
    // Byte 16 is the line's length. Uncut, 300 characters and a zero would make 301, which does
    // not fit in one byte.
    EXPECT_EQ(msg[16], 255);
    EXPECT_EQ(msg.back(), 0);
}

TEST(MessageWriter, CursorMovesInsideTheMessageOnly) {
    uint8_t buf[16];
    std::memset(buf, kGuard, sizeof buf);
    // The writer is told of 12 of the 16 bytes, so after the three header bytes there is room for
    // nine.
    MessageBuffer m(buf, 12);
    ASSERT_TRUE(beginMessage(m, kBuyItems));
    EXPECT_EQ(headerSize(m), 3u);
    // A put returns the cursor after the write: 3 + 4 = 7.
    EXPECT_EQ(putLong(m, 0x01020304), 7u);
    EXPECT_EQ(buf[1] << 8 | buf[2], 7);  // bytes 1-2 follow the cursor in wire order
    // Back to patch a field, then forward again.
    ASSERT_TRUE(setWriteCursor(m, 3));
    EXPECT_EQ(putByte(m, 0xAA), 4u);
    // The cursor marks the end of the message, so it has to go forward again after a patch. Left
    // at 4, it would cut off the three bytes behind the patched one.
    ASSERT_TRUE(setWriteCursor(m, 7));
    EXPECT_EQ(Bytes(buf, buf + 7), Hex("3B 0007 AA020304"));
    // Over the capacity: nothing written, the message fails and the cursor stays.
    EXPECT_EQ(putBytes(m, "abcdef", 6), 7u);
    EXPECT_EQ(buf[7], kGuard);
    // The seven good bytes no longer count: one refused write makes the whole message unsendable.
    EXPECT_EQ(messageLength(m), 0u);

    // Each act misses a limit by as little as possible. Nine bytes are free, so ten zeros, a text
    // field of width ten, or nine characters plus their zero all fail by one byte, and the allowed
    // cursor range is 3 to 12.
    struct Case {
        const char* what;
        std::function<void(MessageBuffer&)> act;
    } failing[] = {
        {"cursor below the header", [](MessageBuffer& b) { setWriteCursor(b, 2); }},
        {"cursor past the capacity", [](MessageBuffer& b) { setWriteCursor(b, 13); }},
        {"one byte too many", [](MessageBuffer& b) { putZeros(b, 10); }},
        {"text wider than the room", [](MessageBuffer& b) { putText(b, "x", 10); }},
        {"string and its zero", [](MessageBuffer& b) { putString(b, "123456789", 9); }},
    };
    for (const Case& c : failing) {
        SCOPED_TRACE(c.what);
        // A new writer for each case keeps one case's failure from accounting for the next.
        MessageBuffer b(buf, 12);
        ASSERT_TRUE(beginMessage(b, kBuyItems));
        c.act(b);
        // What act's calls return is not looked at. The failure must show in messageLength alone,
        // which lets a builder chain its puts and check once at the end.
        EXPECT_EQ(messageLength(b), 0u);
    }

    // An id without a row, a buffer too small for the header, a null buffer.
    MessageBuffer unknown(buf, 12);
    // Twelve bytes would be room enough, so the refusal can only come from the id.
    EXPECT_FALSE(beginMessage(unknown, 0xD0));
    MessageBuffer tiny(buf, 2);
    EXPECT_FALSE(beginMessage(tiny, kBuyItems));
    // The claimed capacity of 100 leaves the null pointer as the only ground for refusal.
    MessageBuffer none(nullptr, 100);
    EXPECT_FALSE(beginMessage(none, kPing));
    // A put after a refused beginMessage must return 0 and write nothing, since there is no buffer
    // behind it.
    EXPECT_EQ(putByte(none, 1), 0u);
    EXPECT_EQ(buildPing(nullptr, 100, 0), 0u);
}

TEST(MessageWriter, VariableMessageStopsAtTheLengthFieldsLimit) {
    // The buffer is larger than 65,535 bytes, so the refusal below comes from the two-byte length
    // field and not from the capacity.
    std::vector<uint8_t> buf(70000);
    // The 8 covers id, length, type, hue and font (1 + 2 + 1 + 2 + 2) and the 1 is the closing
    // zero, which leaves 65,526 characters.
    std::string text(0xFFFF - 8 - 1, 'a');  // exactly 65,535 bytes with its zero
    EXPECT_EQ(buildAsciiSpeechRequest(buf.data(), buf.size(), text.data(), text.size(), 0), 0xFFFFu);
    text.push_back('a');
    // One more character makes 65,536 bytes, which would wrap to 0 in the length field. Unlike the
    // long lists above, the speech is not cut but refused whole.
    EXPECT_EQ(buildAsciiSpeechRequest(buf.data(), buf.size(), text.data(), text.size(), 0), 0u);
}
