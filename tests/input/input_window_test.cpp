// The speech-entry line: typed characters through HandleKeyCommand and keys through OnKeyDown, with
// the forged fonts, a connection that only queues, and the test shard's reading of what it queued.
#include "input/input_window.h"

#include "input/input_gump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/player_data.h"
#include "core/files/config.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/unicode_font.h"
#include "forge/font_files.h"
#include "forge/unifont_files.h"
#include "gumps/gump_manager.h"
#include "input/speech_throttle.h"
#include "input/window_routing.h"
#include "net/client_sock.h"
#include "net/packet_length_table.h"
#include "net/prompt_messages.h"
#include "testshard/speech_decode.h"
#include "world/mobile.h"
#include "world/player_movement.h"
#include "world/targeting.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testshard::SpeechMessage;
namespace vk = platform::vk;

constexpr char16_t kHan = 0x4E00;  // a forged unicode glyph no 8-bit line can hold

class InputWindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        FontManager::LoadFontsFromBytes(forge::FontsFile().data(), forge::FontsFile().size());
        unifont_ = forge::UnifontFile(forge::ForgedUnifontGlyphs(0));
        UnicodeAttachFontForTest(0, unifont_.data(), unifont_.size());
    }
    static void TearDownTestSuite() {
        FontManager::ResetForTest();
        UnicodeResetForTest();
    }
    void SetUp() override {
        ASSERT_TRUE(FontManager::HasGlyph(CInputWindow::kLineFont, 'a'));
        g_settings = Settings{};
        g_settings.SpamLimit = 100000;  // the throttle has its own tests
        g_playerSpeech = PlayerSpeech{};
        g_inGame = true;
        g_prompt = {};
        ResetSpeechThrottle();
        ResetWalkState();
        LeaveTargetMode();
        CurrentTargetRequest() = {};
        g_clientSock = std::make_unique<CClientSock>();
        g_clientSock->setLoginStreamSuppressed(true);
        g_inputWindow = std::make_unique<CInputWindow>();
    }
    void TearDown() override {
        g_inputWindow.reset();
        g_clientSock.reset();
        g_inGame = false;
        g_prompt = {};
        LeaveTargetMode();
        CGumpManager::SetModal(nullptr);
        CGumpManager::SetFocus(nullptr);
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
    }

    static CInputWindow& Line() { return *g_inputWindow; }
    static void Type(const std::u16string& s) {
        for (char16_t u : s) HandleKeyCommand(u);
    }
    static bool Key(uint32_t key, bool ctrl = false, bool alt = false, bool repeat = false) {
        platform::KeyEvent k;
        k.virtualKey = key;
        k.ctrl = ctrl;
        k.alt = alt;
        k.keyData = platform::MakeKeyData(1, 0, false, alt, repeat, false);
        return Line().OnKeyDown(k);
    }
    // The messages queued since the last call, cut by the length table.
    static std::vector<Bytes> Sent() {
        std::vector<Bytes> out;
        const auto p = g_clientSock->pendingSend();
        size_t at = 0;
        while (at < p.size()) {
            const uint8_t id = p[at];
            size_t n = PacketLengthOf(id);
            if (n == kVariableLength) n = at + 3 <= p.size() ? size_t(p[at + 1]) << 8 | p[at + 2] : 0;
            if (n == 0 || at + n > p.size()) {
                ADD_FAILURE() << "unframed bytes at " << at;
                break;
            }
            out.emplace_back(p.begin() + at, p.begin() + at + n);
            at += n;
        }
        g_clientSock->clearPendingForTest();
        return out;
    }
    // The one speech message queued since the last call.
    static SpeechMessage OneSpeech() {
        const auto sent = Sent();
        SpeechMessage m;
        if (sent.size() != 1) {
            ADD_FAILURE() << sent.size() << " messages";
            return m;
        }
        EXPECT_TRUE(testshard::DecodeSpeechMessage(sent[0], &m)) << "id " << int(sent[0][0]);
        return m;
    }
    static std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

    static Bytes unifont_;
};
Bytes InputWindowTest::unifont_;

// Mode choice by the first character and a space, in both forms of the line: what goes out.
TEST_F(InputWindowTest, ModesChosenByTheFirstCharacterGoOutInTheLinesForm) {
    struct Case {
        const char* typed;
        int mode;
        const char* wire;
    };
    const Case cases[] = {
        {"! hello", CInputWindow::kYell, "hello"},  {": waves", CInputWindow::kEmote, "*waves*"},
        {"; psst", CInputWindow::kWhisper, "psst"}, {"' hi", CInputWindow::kSay, "hi"},
        {"a b", CInputWindow::kSay, "a b"},         {"!! x", CInputWindow::kSay, "!! x"},
    };
    for (bool unicode : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (unicode ? " unicode" : " 8-bit"));
            g_settings.UnicodeSpeech = unicode;
            Type(Wide(c.typed));
            EXPECT_EQ(Line().mode(), c.mode);
            Type(u"\r");
            const SpeechMessage m = OneSpeech();
            EXPECT_EQ(m.id, unicode ? 0xAD : 0x03);
            EXPECT_EQ(m.type, c.mode);
            EXPECT_TRUE(m.terminated);
            EXPECT_EQ(unicode ? m.units : Wide(m.text), Wide(c.wire));
            EXPECT_EQ(m.hue, c.mode == CInputWindow::kEmote ? g_playerSpeech.emoteHue : g_playerSpeech.speechHue);
            EXPECT_EQ(Line().length(), 0);
            EXPECT_EQ(Line().mode(), CInputWindow::kSay);
        }
    }
}

TEST_F(InputWindowTest, BackspaceAndEnterOnShortLines) {
    Type(u"! ");
    EXPECT_EQ(Line().mode(), CInputWindow::kYell);
    Type(u"\b");  // on the empty line: nothing, the mode stays
    EXPECT_EQ(Line().mode(), CInputWindow::kYell);
    Type(u"a\b");  // the last character goes: back to say
    EXPECT_EQ(Line().mode(), CInputWindow::kSay);
    Type(u": \r");  // Enter on an empty line sends nothing and says again
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Line().mode(), CInputWindow::kSay);
    // Not in the game, nothing is typed.
    g_inGame = false;
    Type(u"abc");
    EXPECT_EQ(Line().length(), 0);
}

// The length limit, the width limit, the glyph test and the "." that skips it, for both forms.
TEST_F(InputWindowTest, LimitsOfLengthWidthAndGlyphs) {
    for (bool unicode : {false, true}) {
        SCOPED_TRACE(unicode ? "unicode" : "8-bit");
        g_settings.UnicodeSpeech = unicode;
        g_inputWindow = std::make_unique<CInputWindow>();
        Type(std::u16string(200, u'i'));
        EXPECT_EQ(Line().length(), CInputWindow::kMaxLength);

        g_inputWindow = std::make_unique<CInputWindow>();
        Type(std::u16string(200, u'M'));
        const int32_t n = Line().length();
        ASSERT_GT(n, 1);
        ASSERT_LT(n, CInputWindow::kMaxLength);
        auto width = [&](int32_t count) {
            const std::u16string u(size_t(count), u'M');
            if (unicode) return UnicodeCalcInfo(u.c_str()).width;
            const std::string s(size_t(count), 'M');
            return FontManager::CalcInfo(CInputWindow::kLineFont, s.c_str())->size.width;
        };
        EXPECT_LT(width(n - 1), CInputWindow::kMaxWidth);
        EXPECT_GE(width(n), CInputWindow::kMaxWidth);

        g_inputWindow = std::make_unique<CInputWindow>();
        const char16_t missing = unicode ? forge::kForgedUnifontMissingUnit : char16_t(forge::kForgedMissingGlyph);
        Type(std::u16string{u'a', missing, char16_t(0x11), u'b'});
        EXPECT_EQ(Line().units(), u"ab");
    }
    // "." needs no glyph: a font without one still takes it.
    g_settings.UnicodeSpeech = false;
    FontManager::ResetForTest();
    g_inputWindow = std::make_unique<CInputWindow>();
    Type(u"a.b.");
    EXPECT_EQ(Line().units(), u"..");
    FontManager::LoadFontsFromBytes(forge::FontsFile().data(), forge::FontsFile().size());
}

// Switching UnicodeSpeech under a line: the line keeps its form and its text; a unit that an
// 8-bit line cannot hold widens it.
TEST_F(InputWindowTest, ALineKeepsItsFormWhenTheSettingChanges) {
    const std::u16string full(CInputWindow::kMaxLength, u'i');
    Type(full);  // 8-bit, full
    g_settings.UnicodeSpeech = true;
    Type(u"j");
    EXPECT_FALSE(Line().isUnicode());
    Type(u"\r");
    SpeechMessage m = OneSpeech();
    EXPECT_EQ(m.id, 0x03);
    EXPECT_EQ(Wide(m.text), full);

    Type(u"ab");  // UTF-16 now
    g_settings.UnicodeSpeech = false;
    Type(u"c\r");
    m = OneSpeech();
    EXPECT_EQ(m.id, 0xAD);
    EXPECT_EQ(m.units, u"abc");

    Type(u"xy");  // 8-bit; a Han unit comes as the setting turns on
    g_settings.UnicodeSpeech = true;
    Type(std::u16string{kHan});
    EXPECT_TRUE(Line().isUnicode());
    EXPECT_EQ(Line().units(), (std::u16string{u'x', u'y', kHan}));
}

TEST_F(InputWindowTest, CtrlQBringsBackTheLastLineAndSwallowsItsCharacter) {
    Type(u"! hello\r");
    Sent();
    EXPECT_TRUE(Key('Q', true));
    HandleKeyCommand(0x11);  // the character message of Ctrl+Q
    EXPECT_EQ(Line().units(), u"hello");
    EXPECT_EQ(Line().mode(), CInputWindow::kYell);
    EXPECT_TRUE(Key('Q', true));  // on a line that is not empty: used, nothing changes
    Type(u"!\r");
    SpeechMessage m = OneSpeech();
    EXPECT_EQ(Wide(m.text), u"hello!");
    EXPECT_EQ(m.type, CInputWindow::kYell);
    EXPECT_FALSE(Key('Q'));  // without Ctrl, Q is no key of the line

    // The recalled line takes the form the setting asks for when that form can hold it.
    g_settings.UnicodeSpeech = true;
    EXPECT_TRUE(Key('Q', true));
    HandleKeyCommand(0x11);
    Type(u"\r");
    m = OneSpeech();
    EXPECT_EQ(m.id, 0xAD);
    EXPECT_EQ(m.units, u"hello!");

    Type(std::u16string{u'a', kHan, u'\r'});
    Sent();
    g_settings.UnicodeSpeech = false;
    EXPECT_TRUE(Key('Q', true));
    HandleKeyCommand(0x11);
    EXPECT_TRUE(Line().isUnicode());
    EXPECT_EQ(Line().units(), (std::u16string{u'a', kHan}));
}

// The answers to a pending prompt: form of the line x kind of prompt.
TEST_F(InputWindowTest, EnterAnswersAPendingPromptInsteadOfSpeaking) {
    struct Case {
        bool unicodeLine, unicodePrompt;
        uint8_t id;
        std::u16string typed, answer;
    };
    const Case cases[] = {
        {false, false, 0x9A, u"yes", u"yes"},
        {false, true, 0xC2, u"yes", u"yes"},
        {true, true, 0xC2, std::u16string{u'o', kHan, u'k'}, std::u16string{u'o', kHan, u'k'}},
        {true, false, 0x9A, std::u16string{u'o', kHan, u'k'}, u"ok"},  // wide units dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.id) + 1000 * c.unicodeLine);
        g_settings.UnicodeSpeech = c.unicodeLine;
        g_prompt = {true, c.unicodePrompt, 0x40000123, 77};
        Type(u"; ");
        Type(c.typed);
        Type(u"\r");
        const SpeechMessage m = OneSpeech();
        EXPECT_EQ(m.id, c.id);
        EXPECT_EQ(m.serial, 0x40000123u);
        EXPECT_EQ(m.promptId, 77u);
        EXPECT_EQ(m.type, 1);
        EXPECT_EQ(c.id == 0x9A ? Wide(m.text) : m.units, c.answer);
        EXPECT_FALSE(g_prompt.pending);
        EXPECT_FALSE(g_prompt.unicode);
        EXPECT_EQ(Line().length(), 0);
        EXPECT_EQ(Line().mode(), CInputWindow::kSay);
    }
}

TEST_F(InputWindowTest, EscapeAnswersThePromptThenCancelsTheTarget) {
    EnterTargetMode();
    CurrentTargetRequest().cursorId = 0x01020304;
    CurrentTargetRequest().flag = 2;
    g_prompt = {true, false, 5, 6};
    Type(u"abc");
    HandleKeyCommand(27);
    SpeechMessage m = OneSpeech();
    EXPECT_EQ(m.id, 0x9A);
    EXPECT_EQ(m.type, 0);
    EXPECT_EQ(m.text, "");
    EXPECT_EQ(Line().length(), 0);
    EXPECT_TRUE(IsTargeting());

    HandleKeyCommand(27);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Bytes{0x6C, 0, 1, 2, 3, 4, 2, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    EXPECT_FALSE(IsTargeting());
    EXPECT_EQ(GetTargetReply(), nullptr);
    EXPECT_EQ(CurrentTargetRequest().flag, 0);
}

// The navigation keys walk on an empty line (screen direction d is world direction (d - 1) & 7),
// Ctrl runs; a line with text, a modal window or the game not entered stop them.
// The walk requests the line makes, each shown and acknowledged at once.
struct RecordingWalk : WalkSink {
    std::vector<uint8_t> directions;
    bool Connected() override { return true; }
    void SendWalk(uint8_t direction, uint8_t sequence, uint32_t) override {
        directions.push_back(direction);
        UpdatePlayerStep();
        HandleWalkAck(sequence);
    }
};

TEST_F(InputWindowTest, WalkingKeysOnAnEmptyLineOnly) {
    RecordingWalk walk;
    SetWalkSink(&walk);
    auto player = std::make_unique<CPlayerMobile>(0x100, 400, 0);
    pPlayerObject = player.get();
    const uint32_t keys[] = {vk::Up, vk::Prior, vk::Right, vk::Next, vk::Down, vk::End, vk::Left, vk::Home};
    for (uint32_t k : keys) EXPECT_TRUE(Key(k));
    EXPECT_TRUE(Key(vk::Up, true));
    EXPECT_EQ(walk.directions, (std::vector<uint8_t>{7, 0, 1, 2, 3, 4, 5, 6, 0x87}));

    walk.directions.clear();
    Type(u"a");
    EXPECT_TRUE(Key(vk::Up));
    Type(u"\b");
    CGump modal(0, 0, nullptr, nullptr, 1, 10, 10);
    CGumpManager::SetModal(&modal);
    EXPECT_TRUE(Key(vk::Up));
    CGumpManager::SetModal(nullptr);
    g_inGame = false;
    EXPECT_TRUE(Key(vk::Up));
    EXPECT_TRUE(walk.directions.empty());
    g_inGame = true;
    EXPECT_FALSE(Key(vk::F1 + 3, false, true));  // Alt+F4 and Alt+Tab are the window's
    EXPECT_FALSE(Key(vk::Tab, false, true));
    EXPECT_FALSE(Key('A'));
    pPlayerObject = nullptr;
    SetWalkSink(nullptr);
}

// The picture: made on the first change, showing the caret while no gump has the focus.
TEST_F(InputWindowTest, ThePictureFollowsTheLine) {
    g_playerSpeech.speechHue = 0;  // no hue table here: the glyphs' own pixels
    EXPECT_EQ(Line().lineGump(), nullptr);
    Type(u"a");
    CGump* picture = Line().lineGump();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->IsInputGump());
    ASSERT_FALSE(static_cast<CInputGump*>(picture)->Pixels().empty());
    auto inked = [&] {
        int n = 0;
        for (uint16_t p : static_cast<CInputGump*>(picture)->Pixels()) n += p != 0;
        return n;
    };
    const int withCaret = inked();
    CGump field(0, 0, nullptr, nullptr, 1, 10, 10);
    CGumpManager::SetFocus(&field);  // the manager redraws the line: the caret goes
    EXPECT_LT(inked(), withCaret);
    CGumpManager::SetFocus(nullptr);
    Type(u"\b! ");  // "Yell: " comes in front
    EXPECT_GT(inked(), withCaret);
    EXPECT_EQ(Line().lineGump(), picture);
    g_inputWindow.reset();
    EXPECT_TRUE(picture->IsClosed());
}

}  // namespace
