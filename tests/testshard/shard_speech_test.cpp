// The test server's speech world: echoes, the speaker's answers in each form, prompt replies
// checked against their prompts, tip requests, text commands, and the hostile and burst sets that
// still frame as the client's reader expects.
#include "testshard/shard_speech.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/files/byte_reader.h"
#include "forge/shard_files.h"
#include "forge/speech_files.h"
#include "support/forged_install.h"
#include "testshard/shard_world.h"

namespace {

using testshard::ShardSpeech;
using testshard::ShardWorld;
using Message = std::vector<uint8_t>;
using Messages = std::vector<Message>;

constexpr uint32_t kSpeaker = 0x00002002;

Message Framed(ByteWriter& w) {
    w.patchU16be(1, uint16_t(w.size()));
    return w.take();
}

Message Talk(const std::string& text) {
    ByteWriter w;
    w.u8(0x03), w.u16be(0), w.u8(0), w.u16be(0x02B2), w.u16be(3);
    w.bytes(text.data(), text.size());
    w.u8(0);
    return Framed(w);
}

Message UnicodeTalk(const std::u16string& text, const char* language = "DEU") {
    ByteWriter w;
    w.u8(0xAD), w.u16be(0), w.u8(0), w.u16be(0x0034), w.u16be(0);
    w.fixedString(language, 4);
    for (char16_t u : text) w.u16be(u);
    w.u16be(0);
    return Framed(w);
}

Message PromptReply(uint8_t id, uint32_t serial, uint32_t promptId, const std::string& text) {
    ByteWriter w;
    w.u8(id), w.u16be(0), w.u32be(serial), w.u32be(promptId), w.u32be(1);
    if (id == 0x9A) {
        w.bytes(text.data(), text.size());
        w.u8(0);
    } else {
        w.fixedString("ENU", 4);
        for (char c : text) w.u16le(uint16_t(uint8_t(c)));
    }
    return Framed(w);
}

struct Speech {
    uint8_t id = 0;
    uint32_t serial = 0;
    uint8_t type = 0;
    uint16_t hue = 0, font = 0;
    std::string language;
    uint32_t number = 0;
    std::string name;
};

Speech Read(const Message& m) {
    ByteReader r(m.data(), m.size());
    Speech s;
    s.id = r.u8();
    EXPECT_EQ(r.u16be(), m.size()) << "the length field frames the message";
    s.serial = r.u32be();
    r.skip(2);
    s.type = r.u8();
    s.hue = r.u16be();
    s.font = r.u16be();
    if (s.id == 0xAE) s.language = r.fixedString(4);
    if (s.id == 0xC1) s.number = r.u32be();
    s.name = r.fixedString(30);
    return s;
}

class ShardSpeechWorld : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(install_.ok());
        world_ = std::make_unique<ShardWorld>(install_.dir(), "speech");
        world_->Enter(0);
    }
    Messages Send(const Message& m) { return world_->Receive(m.data(), m.size(), 10); }
    bool Logged(const std::string& part) const {
        for (const std::string& line : world_->Log())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    mvtest::ForgedInstall install_;
    std::unique_ptr<ShardWorld> world_;
};

// "Hello" is echoed from the player and answered by the speaker in four forms (the 8-bit one in its
// own font, all in its hue), then by the shard's three system lines.
TEST_F(ShardSpeechWorld, HelloIsEchoedAndAnsweredInEveryForm) {
    const Messages r = Send(Talk("Hello there"));
    ASSERT_EQ(r.size(), 8u);
    const Speech echo = Read(r[0]);
    EXPECT_EQ(echo.id, 0x1C);
    EXPECT_EQ(echo.serial, world_->playerSerial());
    EXPECT_EQ(echo.hue, 0x02B2);
    EXPECT_EQ(std::string(r[0].end() - 12, r[0].end()), std::string("Hello there") + '\0');
    const struct {
        uint8_t id;
        uint32_t serial;
        uint8_t type;
        uint16_t hue, font;
        const char* language;
    } want[] = {
        {0xAE, kSpeaker, 0, forge::kSpeakerHue, 0, "deu"},
        {0x1C, kSpeaker, 0, forge::kSpeakerHue, forge::kSpeakerFont, ""},
        {0xAE, kSpeaker, 0, forge::kSpeakerHue, 0, "jpn"},
        {0xAE, kSpeaker, 0, forge::kSpeakerHue, 0, "kor"},
        {0x1C, 0xFFFFFFFF, 1, forge::kSystemHue, 3, ""},
        {0xAE, 0xFFFFFFFF, 0, forge::kSystemHue, 0, "enu"},
        {0xC1, 0xFFFFFFFF, 0, forge::kSystemHue, 3, ""},
    };
    for (size_t i = 0; i < std::size(want); ++i) {
        const Speech s = Read(r[i + 1]);
        EXPECT_EQ(s.id, want[i].id) << i;
        EXPECT_EQ(s.serial, want[i].serial) << i;
        EXPECT_EQ(s.type, want[i].type) << i;
        EXPECT_EQ(s.hue, want[i].hue) << i;
        EXPECT_EQ(s.font, want[i].font) << i;
        EXPECT_EQ(s.language, want[i].language) << i;
        if (s.serial == kSpeaker) {
            EXPECT_EQ(s.name, forge::kSpeakerName);
        }
    }
    EXPECT_EQ(Read(r[7]).number, forge::kLocalizedGreeting);
    EXPECT_TRUE(Logged("speech 0x03 type 0 hue 690 font 3 \"Hello there\""));
    EXPECT_TRUE(Logged("sent 0xAE serial 0x00002002 type 0 hue 1150 font 0 language jpn"));
}

// 0xAD comes back as 0xAE from the player with its language and units.
TEST_F(ShardSpeechWorld, UnicodeSpeechIsEchoedWithItsLanguage) {
    const Messages r = Send(UnicodeTalk(u"Gr\u00fc\u00df dich"));
    ASSERT_EQ(r.size(), 1u);
    const Speech s = Read(r[0]);
    EXPECT_EQ(s.id, 0xAE);
    EXPECT_EQ(s.serial, world_->playerSerial());
    EXPECT_EQ(s.language, "DEU");
    ByteReader text(r[0].data() + 48, r[0].size() - 48);
    EXPECT_EQ(text.u16be(), u'G');
    text.skip(2);
    EXPECT_EQ(text.u16be(), 0x00FC);
    EXPECT_TRUE(Logged("language DEU \"Gr\\u00fc\\u00df dich\""));
}

// Replies match only the pending prompt's serial, id and kind; a matched prompt is done.
TEST_F(ShardSpeechWorld, PromptRepliesAreCheckedAgainstThePrompt) {
    Messages r = Send(Talk("prompt"));
    ASSERT_EQ(r.size(), 3u) << "the echo, the question said, the prompt";
    ASSERT_EQ(r[2][0], 0x9A);
    ByteReader p(r[2].data() + 3, r[2].size() - 3);
    const uint32_t serial = p.u32be(), id = p.u32be();
    EXPECT_EQ(serial, kSpeaker);
    const struct {
        uint8_t kind;
        uint32_t serial, id;
        const char* verdict;
    } replies[] = {
        {0x9A, serial, id + 1, "does not match"}, {0xC2, serial, id, "does not match"},  // the wrong kind
        {0x9A, 0x1234, id, "does not match"},     {0x9A, serial, id, "matches the prompt"},
        {0x9A, serial, id, "does not match"},  // answered already
    };
    for (const auto& c : replies) {
        EXPECT_TRUE(Send(PromptReply(c.kind, c.serial, c.id, "weaver")).empty());
        ASSERT_FALSE(world_->Log().empty());
        EXPECT_NE(world_->Log().back().find(c.verdict), std::string::npos) << world_->Log().back();
    }
    r = Send(Talk("uprompt"));
    ASSERT_EQ(r.size(), 3u);
    ASSERT_EQ(r[2][0], 0xC2);
    ByteReader u(r[2].data() + 7, r[2].size() - 7);
    Send(PromptReply(0xC2, kSpeaker, u.u32be(), "dyer"));
    EXPECT_TRUE(Logged("prompt reply 0xC2 serial 0x00002002 id 2 type 1 \"dyer\": matches the prompt"));
}

// A tip request is answered by the next (or previous) tip once a tip was shown (the one at the
// world's entry, before any, only logged); text commands are logged.
TEST_F(ShardSpeechWorld, TipRequestsAndTextCommands) {
    EXPECT_TRUE(Send({0xA7, 0xFF, 0xFF, 0x01}).empty());
    EXPECT_TRUE(Logged("tip request 0xA7 number 65535 direction 1 before any tip: not answered"));
    ASSERT_FALSE(Send(Talk("tip")).empty());
    const Messages r = Send({0xA7, 0x00, 0x04, 0x01});
    ASSERT_EQ(r.size(), 1u);
    ByteReader tip(r[0].data(), r[0].size());
    EXPECT_EQ(tip.u8(), 0xA6);
    EXPECT_EQ(tip.u16be(), r[0].size());
    EXPECT_EQ(tip.u8(), 0);
    EXPECT_EQ(tip.u32be(), 5u);
    const uint16_t length = tip.u16be();
    EXPECT_EQ(length, tip.remaining());
    Message command{0x12, 0, 0, 0x27, 'b', 'o', 'w', 0};
    command[2] = uint8_t(command.size());
    EXPECT_TRUE(Send(command).empty());
    EXPECT_TRUE(Logged("text command 0x12 type 39 \"bow\""));
}

// Every hostile message still frames (its length field is its size) and undercuts or overruns
// what it names; the burst is a thousand well-formed lines.
TEST_F(ShardSpeechWorld, HostileAndBurstSetsFrameAsTheClientReadsThem) {
    Messages hostile = Send(Talk("hostile"));
    ASSERT_GT(hostile.size(), 10u);
    hostile.erase(hostile.begin());  // the echo
    for (const Message& m : hostile) {
        ASSERT_GE(m.size(), 3u);
        EXPECT_EQ(size_t(m[1] << 8 | m[2]), m.size()) << std::hex << int(m[0]);
    }
    const struct {
        uint8_t id;
        size_t fixed;
    } shortOnes[] = {{0x1C, 44}, {0xAE, 48}, {0xC1, 48}, {0x9A, 15}, {0xC2, 19}};
    for (size_t i = 0; i < std::size(shortOnes); ++i) {
        EXPECT_EQ(hostile[i][0], shortOnes[i].id);
        EXPECT_EQ(hostile[i].size(), shortOnes[i].fixed - 1);
    }
    const Messages burst = Send(Talk("burst"));
    ASSERT_EQ(burst.size(), 1001u);
    for (size_t i = 1; i < burst.size(); ++i) {
        const Speech s = Read(burst[i]);
        ASSERT_EQ(s.id, 0x1C);
        ASSERT_EQ(s.serial, kSpeaker);
    }
    EXPECT_TRUE(Logged("1000 lines from the speaker"));
}

// The other worlds do not talk: speech there stays a typed command.
TEST_F(ShardSpeechWorld, OtherWorldsKeepTheirTypedCommands) {
    ShardWorld plain(install_.dir(), "at-once");
    plain.Enter(0);
    const Message hello = Talk("Hello");
    EXPECT_TRUE(plain.Receive(hello.data(), hello.size(), 10).empty());
}

}  // namespace
