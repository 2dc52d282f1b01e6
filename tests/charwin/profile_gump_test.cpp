// The profile window and the sign: 0xB8 and 0x8B decoded with their bounds, editing the own
// profile (keys, the 511-unit limit, Enter as unit 13), the text sent once on close only when it
// changed, another's profile never editable, and the sign's texts.
#include "charwin/profile_gump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charwin/skill_profile_messages.h"
#include "controls/input_control_gump.h"
#include "core/gfx/unicode_font.h"
#include "gumps/gump_manager.h"
#include "net/client_sock.h"
#include "support/forged_world.h"
#include "support/test_env.h"
#include "world/mobile.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kPlayer = 0x00000100, kOther = 0x00000222;

Bytes Variable(uint8_t id, const Bytes& payload) {
    Bytes m{id, uint8_t((payload.size() + 3) >> 8), uint8_t(payload.size() + 3)};
    m.insert(m.end(), payload.begin(), payload.end());
    return m;
}
void Put32(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}
void PutWide(Bytes& b, const std::u16string& s, bool terminate = true) {
    for (char16_t u : s) b.insert(b.end(), {uint8_t(u >> 8), uint8_t(u)});
    if (terminate) b.insert(b.end(), {0, 0});
}
Bytes Profile(uint32_t serial, const std::string& title, const std::u16string& first, const std::u16string& second) {
    Bytes p;
    Put32(p, serial);
    p.insert(p.end(), title.begin(), title.end());
    p.push_back(0);
    PutWide(p, first);
    PutWide(p, second);
    return Variable(0xB8, p);
}

class ProfileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        if (!UnicodeFontsLoaded()) UnicodeLoadFonts();
        CGumpManager::startup();
        InstallSkillAndProfileWindows();  // the focus clean-up ends the editing
        g_clientSock = std::make_unique<CClientSock>();
        pPlayerObject = new CPlayerMobile(kPlayer, 400, 0);
    }
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        CGumpManager::shutdown();
        delete pPlayerObject;
        pPlayerObject = nullptr;
        g_clientSock.reset();
    }
    void Dispatch(const Bytes& m) {
        if (m[0] == 0xB8)
            HandleProfile({m.data(), m.size()}, *g_clientSock);
        else
            PacketManager::handleTextGump({m.data(), m.size()}, *g_clientSock);
    }
    Bytes Sent() {
        auto s = g_clientSock->pendingSend();
        Bytes out(s.begin(), s.end());
        g_clientSock->clearPendingForTest();
        return out;
    }
    static void Click(CProfileGump* w) {
        w->HandleLButtonDown(50, 100);
        w->HandleLButtonUp(50, 100);
    }
    static void Close(CProfileGump* w) {
        CGumpManager::DeleteGump(w);
        CGumpManager::FlushClosedGumps();
    }
    mvtest::ScopedSteppedClock clock_;
    mvtest::ForgedWorld world_;
};

TEST_F(ProfileTest, TheOwnProfileIsEditedAndSentOnceOnCloseOnlyWhenChanged) {
    Dispatch(Profile(kPlayer, "Sir Hero", u"", u"Hi"));
    CProfileGump* w = CProfileGump::Find(kPlayer);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->own, 1);
    EXPECT_EQ(w->x, kProfileX);
    EXPECT_EQ(w->title, u"Sir Hero");
    Dispatch(Profile(kPlayer, "Again", u"", u"Other"));  // one window per character
    EXPECT_EQ(CProfileGump::Find(kPlayer)->title, u"Sir Hero");
    Click(w);
    ASSERT_EQ(w->editing, 1);
    EXPECT_EQ(CGumpManager::GetFocus(), w);
    for (uint32_t key : {uint32_t(InputControl::kKeyHome), uint32_t('A'), uint32_t(InputControl::kKeyEnd),
                         uint32_t(InputControl::kEnter), uint32_t('b'), uint32_t(InputControl::kBackspace),
                         uint32_t('c'), uint32_t(InputControl::kTab), uint32_t(InputControl::kKeyLeft),
                         uint32_t(InputControl::kKeyDelete)})
        w->OnKey(key);
    EXPECT_EQ(w->secondText, std::u16string(u"AHi\r"));
    // Escape takes the focus away and editing ends.
    w->OnKey(InputControl::kEscape);
    EXPECT_EQ(w->editing, 0);
    EXPECT_TRUE(Sent().empty());
    Close(w);
    Bytes expected{0xB8, 0, 20, 1};
    Put32(expected, kPlayer);
    expected.insert(expected.end(), {0, 1, 0, 4});
    PutWide(expected, u"AHi\r", false);
    EXPECT_EQ(Sent(), expected);

    // Opened and closed untouched: nothing.
    Dispatch(Profile(kPlayer, "Sir Hero", u"", u"Hi"));
    Click(CProfileGump::Find(kPlayer));
    Close(CProfileGump::Find(kPlayer));
    EXPECT_TRUE(Sent().empty());
}

// The caret "_" stands on the caret's line, where a typed "_" would stand: the frame while editing
// "Hi" with the caret at its end is the frame of the text "Hi_".
TEST_F(ProfileTest, TheCaretStandsOnItsLine) {
    Dispatch(Profile(kPlayer, "Sir Hero", u"", u"Hi_"));
    CProfileGump* shown = CProfileGump::Find(kPlayer);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->currentBitmap(), nullptr);
    const std::vector<uint16_t> typed = shown->currentBitmap()->pixels;
    Close(shown);
    Dispatch(Profile(kPlayer, "Sir Hero", u"", u"Hi"));
    CProfileGump* w = CProfileGump::Find(kPlayer);
    ASSERT_NE(w, nullptr);
    Click(w);
    ASSERT_EQ(w->editing, 1);
    w->caret = 2;
    w->Layout();
    const std::vector<uint16_t>& editing = w->currentBitmap()->pixels;
    ASSERT_EQ(editing.size(), typed.size());
    size_t differ = 0;
    for (size_t i = 0; i < typed.size(); ++i) differ += editing[i] != typed[i];
    EXPECT_EQ(differ, 0u) << "the caret is not where the typed underscore stands";
}

TEST_F(ProfileTest, AnothersProfileNeverEditsAndTheTextStopsAt511Units) {
    Dispatch(Profile(kOther, "Stranger", u"Notes", u"About me"));
    CProfileGump* other = CProfileGump::Find(kOther);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->own, 0);
    Click(other);
    EXPECT_EQ(other->editing, 0);
    other->OnKey('x');
    EXPECT_EQ(other->firstText, u"Notes");
    Close(other);
    EXPECT_TRUE(Sent().empty());

    Dispatch(Profile(kPlayer, "", u"", std::u16string(510, u'a')));
    CProfileGump* w = CProfileGump::Find(kPlayer);
    Click(w);
    w->OnKey('b');
    w->OnKey('c');
    EXPECT_EQ(w->secondText.size(), 511u);
    EXPECT_EQ(w->secondText.back(), u'b');
    w->OnKey(InputControl::kBackspace);
    w->OnKey(InputControl::kKeyHome);
    w->OnKey(InputControl::kKeyDelete);
    EXPECT_EQ(w->secondText.size(), 509u);
    // A long text scrolls to keep the caret in view; the range stays what the texts need.
    EXPECT_GT(w->scrollOffset, 0);
    EXPECT_LE(w->scrollOffset, w->scrollRange);
}

TEST_F(ProfileTest, ProfileFieldsStopAtTheirTerminatorTheEndOr1023Units) {
    // Title without its terminator at the message's end: the whole rest, then empty texts.
    Bytes p;
    Put32(p, kOther);
    p.insert(p.end(), {'A', 'b'});
    Dispatch(Variable(0xB8, p));
    ASSERT_NE(CProfileGump::Find(kOther), nullptr);
    EXPECT_EQ(CProfileGump::Find(kOther)->title, u"Ab");
    // Fields longer than the window's room are cut; an odd last byte is no unit.
    Bytes q;
    Put32(q, 0x333);
    q.insert(q.end(), 1500, 'x');
    q.push_back(0);
    PutWide(q, std::u16string(1100, u'y'));
    PutWide(q, u"z", false);
    q.push_back(0x41);
    Dispatch(Variable(0xB8, q));
    CProfileGump* w = CProfileGump::Find(0x333);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->title.size(), 1023u);
    EXPECT_EQ(w->firstText.size(), 1023u);
    EXPECT_EQ(w->secondText, u"z");
    // Short: dropped.
    Dispatch(Bytes{0xB8, 0, 5, 0, 0});
    int32_t windows = 0;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) windows += g->IsProfileGump() ? 1 : 0;
    EXPECT_EQ(windows, 2);
}

TEST_F(ProfileTest, SignTextsAreCopiedByTheirLengthsWithinTheMessage) {
    auto sign = [](uint32_t serial, uint16_t firstLength, const std::string& first, uint16_t secondLength,
                   const std::string& second) {
        Bytes p;
        Put32(p, serial);
        p.insert(p.end(), {0x09, 0xC4});  // art 2500
        p.insert(p.end(), {uint8_t(firstLength >> 8), uint8_t(firstLength)});
        p.insert(p.end(), first.begin(), first.end());
        p.insert(p.end(), {uint8_t(secondLength >> 8), uint8_t(secondLength)});
        p.insert(p.end(), second.begin(), second.end());
        return Variable(0x8B, p);
    };
    auto last = []() -> CSignGump* {
        CGump* g = CGumpManager::TopGump();
        return g && g->IsSignGump() ? static_cast<CSignGump*>(g) : nullptr;
    };
    Dispatch(sign(0x40000001, 3, "Inn", 12, std::string("Rooms\0free", 10) + "!!"));
    ASSERT_NE(last(), nullptr);
    EXPECT_EQ(last()->text, "Rooms");
    EXPECT_EQ(last()->gumpArt, 2500);
    EXPECT_EQ(last()->x, 100);
    Dispatch(sign(0x40000001, 1, "x", 1, "y"));  // the object's sign is open: nothing
    EXPECT_EQ(last()->text, "Rooms");
    // A second length past the message's end takes what is there.
    Dispatch(sign(0, 1, "x", 500, "tail"));
    EXPECT_EQ(last()->text, "tail");
    // A first length past the end leaves no second text.
    Dispatch(sign(0, 900, "abc", 0, ""));
    EXPECT_EQ(last()->text, "");
    // Signs of no object open anew, within the bound.
    for (int i = 0; i < 12; ++i) Dispatch(sign(0, 1, "a", 1, "b"));
    int32_t signs = 0;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) signs += g->IsSignGump() && !g->IsClosed() ? 1 : 0;
    EXPECT_EQ(signs, kMaxSignGumps);
}

}  // namespace
