// The server's texts: where speech goes (bark over its speaker, a screen line, nothing) by
// message, type and speaker, what the journal records, the translation asked of a fake link,
// the localized numbers, the tip wrap, and what hostile messages leave behind.
#include "dialogs/text/speech_messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/input_control_gump.h"
#include "core/app/speech_lists.h"
#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/files/config_file.h"
#include "core/files/file_manager.h"
#include "core/gfx/unicode_font.h"
#include "core/text/language_manager.h"
#include "dialogs/text/bark_gump.h"
#include "dialogs/text/object_barks.h"
#include "dialogs/text/text_manager.h"
#include "dialogs/text/unicode_bark_gump.h"
#include "forge/language_files.h"
#include "forge/unifont_files.h"
#include "gumps/gump_manager.h"
#include "net/client_sock.h"
#include "net/popup_help_sink.h"
#include "net/translation_link.h"
#include "scene/death_fade.h"
#include "support/bark_fonts.h"
#include "support/forged_install.h"
#include "support/test_env.h"
#include "support/world_hooks.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/targeting.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kPlayer = 0x00000001, kMobile = 0x00000055, kIgnored = 0x00000066, kUnknown = 0x00000077;
constexpr uint32_t kGround = 0x40000010, kOpenBox = 0x40000020, kInOpen = 0x40000021, kClosedBox = 0x40000030,
                   kInClosed = 0x40000031, kSystem = 0xFFFFFFFF;

Bytes Var(Bytes m) {
    m[1] = uint8_t(m.size() >> 8), m[2] = uint8_t(m.size());
    return m;
}
void Put16(Bytes& m, uint16_t v) { m.push_back(uint8_t(v >> 8)), m.push_back(uint8_t(v)); }
void Put32(Bytes& m, uint32_t v) { Put16(m, uint16_t(v >> 16)), Put16(m, uint16_t(v)); }
void PutName(Bytes& m, const std::string& name) {
    for (size_t i = 0; i < 30; ++i) m.push_back(i < name.size() ? uint8_t(name[i]) : 0);
}

Bytes Ascii(uint32_t serial, uint8_t type, const std::string& name, const std::string& text) {
    Bytes m = {0x1C, 0, 0};
    Put32(m, serial), Put16(m, 0x190), m.push_back(type), Put16(m, 0x22), Put16(m, 3);
    PutName(m, name);
    for (char c : text) m.push_back(uint8_t(c));
    m.push_back(0);
    return Var(m);
}
Bytes Unicode(uint32_t serial, uint8_t type, const char* language, const std::string& name,
              const std::u16string& text) {
    Bytes m = {0xAE, 0, 0};
    Put32(m, serial), Put16(m, 0x190), m.push_back(type), Put16(m, 0x22), Put16(m, 0);
    for (int i = 0; i < 4; ++i) m.push_back(i < 3 ? uint8_t(language[i]) : 0);
    PutName(m, name);
    for (char16_t u : text) Put16(m, u);
    Put16(m, 0);
    return Var(m);
}

// A window that shows a container's contents, as far as the speech code asks.
class ContainerWindow : public CGump {
  public:
    explicit ContainerWindow(CObj* box) : CGump(300, 100, nullptr, box, 1, 100, 100) {}
    bool IsContainerGump() override { return true; }
};

// The translation link's far side: records what it is asked, refuses while told to.
struct FakeLink : LanguageTranslationServer::Transport {
    std::vector<std::u16string> asked;
    std::vector<int32_t> ids;
    bool refuse = false;
    bool send(int32_t id, const char*, const char*, const char16_t* text) override {
        if (refuse) return false;
        ids.push_back(id);
        asked.emplace_back(text);
        return true;
    }
};

class SpeechMessagesTest : public ::testing::Test {
  protected:
    // The texts over objects are bark windows.
    mvtest::ScopedObjectBarks barks_{ObjectBarksImpl()};
    static void SetUpTestSuite() {
        unifont_ = forge::UnifontFile(forge::ForgedUnifontGlyphs(0));
        for (int slot = 0; slot < 3; ++slot) UnicodeAttachFontForTest(slot, unifont_.data(), unifont_.size());
    }
    static void TearDownTestSuite() { UnicodeResetForTest(); }

    void SetUp() override {
        g_settings = Settings{};
        LanguageManager::setUserLanguageCodeString("enu");
        TextManager::startup();
        CGumpManager::startup();
        InstallSpeechMessages();
        GetSpeechLists() = {};
        GetSpeechLists().ignore.push_back({"pest", kIgnored});
        pPlayerObject = new CPlayerMobile(kPlayer, 400, 0);
        pPlayerObject->screenRect = {100, 100, 140, 160};
        mobile_ = std::make_unique<CMobile>(kMobile, 400, 0);
        mobile_->screenRect = {200, 100, 240, 160};
        ignored_ = std::make_unique<CMobile>(kIgnored, 400, 0);
        ground_ = Item(kGround, nullptr);
        openBox_ = std::make_unique<CContainerObj>(kOpenBox, 0x0E75, 0);
        closedBox_ = std::make_unique<CContainerObj>(kClosedBox, 0x0E75, 0);
        inOpen_ = Item(kInOpen, openBox_.get());
        inClosed_ = Item(kInClosed, closedBox_.get());
        auto* window = new ContainerWindow(openBox_.get());
        CGumpManager::AddGump(window);
        openBox_->containerGump = window->handle();
        LanguageTranslationServer::reset();
        LanguageTranslationServer::SetTransport(nullptr);
    }
    void TearDown() override {
        LanguageTranslationServer::SetTransport(nullptr);
        LanguageTranslationServer::reset();
        for (CObj* o : Objects())
            if (o) o->DeleteAllBarks();
        inOpen_->parent = inClosed_->parent = nullptr;
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
        inOpen_.reset(), inClosed_.reset(), openBox_.reset(), closedBox_.reset(), ground_.reset();
        mobile_.reset(), ignored_.reset();
        delete pPlayerObject;
        pPlayerObject = nullptr;
        GetSpeechLists() = {};
        TextManager::shutdown();
        g_settings = Settings{};
    }
    static std::unique_ptr<CItemObj> Item(uint32_t serial, CContainerObj* parent) {
        auto item = std::make_unique<CItemObj>();
        item->serial = serial;
        item->parent = parent;
        item->screenRect = {300, 300, 320, 320};
        return item;
    }
    std::vector<CObj*> Objects() {
        return {pPlayerObject, mobile_.get(), ignored_.get(), ground_.get(), inOpen_.get(), inClosed_.get()};
    }
    CObj* Obj(uint32_t serial) {
        for (CObj* o : Objects())
            if (o && static_cast<CItemObj*>(o)->serial == serial) return o;
        return nullptr;
    }
    void Dispatch(const Bytes& m) { PacketManager::DispatchMessage({m.data(), m.size()}, sock_); }
    static std::string LastJournal() {
        const size_t n = TextManager::journalCount();
        if (n == 0) return {};
        const JournalEntry& e = TextManager::journalAt(n - 1);
        if (!e.unicode) return e.text;
        std::string s;
        for (char16_t u : e.wideText) s.push_back(u < 128 ? char(u) : '?');
        return s;
    }
    static size_t LiveBarks(CObj* o) {
        size_t n = 0;
        for (const GumpHandle& h : o->barks) n += h.get() != nullptr;
        return n;
    }

    mvtest::ScopedSteppedClock clock_;
    mvtest::ScopedBlockFont font_{3};
    CClientSock sock_;
    std::unique_ptr<CMobile> mobile_, ignored_;
    std::unique_ptr<CItemObj> ground_, inOpen_, inClosed_;
    std::unique_ptr<CContainerObj> openBox_, closedBox_;
    static inline std::vector<uint8_t> unifont_;
};

enum class Shown { Bark, Screen, Nothing, JournalOnly };

// One table for both speech messages: message x type x speaker -> where the text went and the
// journal line it left.
TEST_F(SpeechMessagesTest, RoutingBySpeechTypeAndSpeaker) {
    struct Case {
        bool unicode;
        uint32_t serial;
        uint8_t type;
        Shown shown;
        std::string screen, journal;  // the screen line's text; the journal's newest line
    };
    const Case cases[] = {
        {false, kMobile, 0, Shown::Bark, "", "Bob: hi"},
        {false, kPlayer, 2, Shown::Bark, "", "Bob: hi"},
        {false, kGround, 9, Shown::Bark, "", "Bob: hi"},
        {false, kInOpen, 6, Shown::Bark, "", "You see: hi"},
        {false, kInClosed, 6, Shown::JournalOnly, "", "You see: hi"},
        {false, kUnknown, 0, Shown::Screen, "hi", "hi"},
        {false, kSystem, 0, Shown::Screen, "hi", "hi"},
        {false, kIgnored, 0, Shown::Nothing, "", ""},
        {false, kSystem, 1, Shown::Screen, "[System]: hi", "[System]: hi"},
        {false, kMobile, 1, Shown::Screen, "Bob: hi", "Bob: hi"},
        {false, kSystem, 6, Shown::Screen, "hi", "hi"},
        {false, kMobile, 5, Shown::Nothing, "", ""},
        {false, kMobile, 7, Shown::Bark, "", "Bob: hi"},
        {false, kMobile, 10, Shown::Bark, "", "Bob: hi"},
        {false, kMobile, 11, Shown::Nothing, "", ""},
        {true, kMobile, 0, Shown::Bark, "", "Bob: hi"},
        {true, kInOpen, 6, Shown::Bark, "", "You see: hi"},
        {true, kInClosed, 6, Shown::JournalOnly, "", "You see: hi"},
        {true, kUnknown, 3, Shown::Screen, "", "hi"},
        {true, kSystem, 0, Shown::Screen, "", "hi"},
        {true, kSystem, 6, Shown::Screen, "", "hi"},
        {true, kIgnored, 0, Shown::Nothing, "", ""},
        {true, kMobile, 7, Shown::Bark, "", "Bob: hi"},
        {true, kSystem, 1, Shown::Nothing, "", ""},  // 0xAE hides what 0x1C shows
        {true, kMobile, 10, Shown::Nothing, "", ""},
        {true, kMobile, 5, Shown::Nothing, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unicode ? "0xAE" : "0x1C") + " serial " + std::to_string(c.serial) + " type " +
                     std::to_string(c.type));
        for (CObj* o : Objects()) o->DeleteAllBarks();
        CGumpManager::FlushClosedGumps();
        TextManager::startup();  // an empty journal
        const size_t screenBefore = mvtest::LiveScreenLines();
        CObj* speaker = Obj(c.serial);
        Dispatch(c.unicode ? Unicode(c.serial, c.type, "enu", "Bob", u"hi") : Ascii(c.serial, c.type, "Bob", "hi"));
        EXPECT_EQ(LastJournal(), c.journal);
        const size_t screenLines = mvtest::LiveScreenLines() - screenBefore;
        EXPECT_EQ(screenLines, c.shown == Shown::Screen ? 1u : 0u);
        if (c.shown == Shown::Screen && !c.screen.empty()) {
            EXPECT_EQ(mvtest::NewestScreenText(), c.screen);
        }
        if (speaker) {
            EXPECT_EQ(LiveBarks(speaker), c.shown == Shown::Bark ? 1u : 0u);
        }
        if (c.shown == Shown::Bark && speaker) {
            auto* b = static_cast<CBarkGump*>(speaker->barks.back().get());
            EXPECT_EQ(b->IsPersistent(), c.type == 10);
            if (c.type == 6) {
                EXPECT_EQ(b->BarkAnchor(), openBox_->containerGump.get());
            }
        }
    }
}

// Type 7 replaces the speaker's earlier texts; an ordinary one trims to the newest three.
TEST_F(SpeechMessagesTest, ReplacingAndTrimmingBarks) {
    for (int i = 0; i < 5; ++i) Dispatch(Ascii(kMobile, 0, "Bob", "line " + std::to_string(i)));
    EXPECT_EQ(LiveBarks(mobile_.get()), 3u);
    Dispatch(Ascii(kMobile, 7, "Bob", "only"));
    ASSERT_EQ(LiveBarks(mobile_.get()), 1u);
    EXPECT_EQ(static_cast<CBarkGump*>(mobile_->barks.back().get())->text, "only");
    Dispatch(Unicode(kMobile, 0, "enu", "Bob", u"two"));
    Dispatch(Unicode(kMobile, 7, "enu", "Bob", u"alt"));
    EXPECT_EQ(LiveBarks(mobile_.get()), 1u);
}

// UTF-16 speech in another language is asked of the translation link first, by serial; the
// same language ("ENU" for "enu") or a refused request shows the text at once.
TEST_F(SpeechMessagesTest, TranslationIsAskedWithTheSpeakersSerial) {
    FakeLink link;
    LanguageTranslationServer::SetTransport(&link);
    struct Case {
        const char* language;
        bool refuse;
        bool asked;
    };
    const Case cases[] = {{"ENU", false, false}, {"enu", false, false}, {"deu", false, true}, {"jpn", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        mobile_->DeleteAllBarks();
        CGumpManager::FlushClosedGumps();
        link.refuse = c.refuse;
        const size_t before = link.asked.size();
        Dispatch(Unicode(kMobile, 0, c.language, "Bob", u"guten tag"));
        EXPECT_EQ(link.asked.size() - before, c.asked ? 1u : 0u);
        EXPECT_EQ(LiveBarks(mobile_.get()), c.asked ? 0u : 1u);
    }
    // The answer comes back by request id and stands over the speaker found by its serial.
    ASSERT_FALSE(link.ids.empty());
    mobile_->DeleteAllBarks();
    CGumpManager::FlushClosedGumps();
    LanguageTranslationServer::deliverReply(link.ids.back(), u"good day");
    ASSERT_EQ(LiveBarks(mobile_.get()), 1u);
    auto* b = static_cast<CUnicodeBarkGump*>(mobile_->barks.back().get());
    EXPECT_EQ(b->wideText, u"good day");
    // A speaker gone before the answer: nothing shows, nothing is read of it.
    Dispatch(Unicode(kMobile, 0, "deu", "Bob", u"noch einmal"));
    mobile_->DeleteAllBarks();
    mobile_.reset();
    CGumpManager::FlushClosedGumps();
    LanguageTranslationServer::deliverReply(link.ids.back(), u"once more");
    SUCCEED();
}

// Speech whose translation never comes (the server took the request and stays silent) shows as it
// came once the link gives up on it, with its hue, language and name; a late reply adds nothing,
// and a speaker gone by then gets nothing.
TEST_F(SpeechMessagesTest, AnUnansweredTranslationShowsTheSpeechAsItCame) {
    namespace LTS = LanguageTranslationServer;
    FakeLink link;
    LTS::SetTransport(&link);
    Dispatch(Unicode(kMobile, 0, "deu", "Bob", u"guten tag"));
    ASSERT_EQ(link.ids.size(), 1u);
    clock_.clock.Advance(LTS::kReplyLimitMs - 1);
    LTS::Packet::update();
    EXPECT_EQ(LiveBarks(mobile_.get()), 0u);  // still waiting for the translation
    clock_.clock.Advance(1);
    LTS::Packet::update();
    ASSERT_EQ(LiveBarks(mobile_.get()), 1u);
    auto* b = static_cast<CUnicodeBarkGump*>(mobile_->barks.back().get());
    EXPECT_EQ(b->wideText, u"guten tag");
    EXPECT_EQ(b->hue, 0x22);
    EXPECT_STREQ(b->language, "deu");
    EXPECT_EQ(LastJournal(), "Bob: guten tag");
    LTS::deliverReply(link.ids[0], u"good day");
    EXPECT_EQ(LiveBarks(mobile_.get()), 1u);

    Dispatch(Unicode(kMobile, 0, "deu", "Bob", u"noch einmal"));
    ASSERT_EQ(link.ids.size(), 2u);
    mobile_->DeleteAllBarks();
    mobile_.reset();
    CGumpManager::FlushClosedGumps();
    const size_t journal = TextManager::journalCount();
    clock_.clock.Advance(LTS::kReplyLimitMs);
    LTS::Packet::update();
    EXPECT_EQ(TextManager::journalCount(), journal);
}

// Hostile speech: messages shorter than their fixed fields are dropped (logged), texts stop at the
// message end, control characters become blanks, names keep 29 bytes, an odd byte is ignored.
TEST_F(SpeechMessagesTest, HostileSpeechIsBoundedAndCleaned) {
    struct Case {
        const char* what;
        Bytes message;
        std::string journal;
        bool dropped;
    };
    Bytes noZero = Ascii(kSystem, 1, "x", "open");
    noZero.pop_back();  // the text runs to the message end without its zero
    noZero = Var(noZero);
    Bytes odd = Unicode(kSystem, 0, "enu", "x", u"ab");
    odd.pop_back(), odd.pop_back();  // no zero unit
    odd.push_back('c');  // and half a unit
    odd = Var(odd);
    const std::string longName(40, 'n');
    const Bytes empty = Ascii(kSystem, 1, "x", "");  // 45 bytes
    const Case cases[] = {
        {"0x1C 43 bytes", Var(Bytes(empty.begin(), empty.begin() + 43)), "", true},
        {"0xAE 47 bytes", Var(Bytes(47, 0xAE)), "", true},
        {"0xC1 47 bytes", Var(Bytes(47, 0xC1)), "", true},
        {"control bytes",
         Ascii(kSystem, 1, "x",
               "a\tb\x7f"
               "c\x1b"),
         "[System]: a b c ", false},
        {"no terminator", noZero, "[System]: open", false},
        {"odd byte", odd, "ab", false},
        {"control units", Unicode(kSystem, 0, "enu", "x", u"a\u0085b\u0007c\nd"), "a b c\nd", false},
        {"long name", Ascii(kMobile, 1, longName, "t"), std::string(29, 'n') + ": t", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextManager::startup();
        const std::string log = mvtest::LogDuring([&] { Dispatch(c.message); });
        if (c.dropped) {
            EXPECT_EQ(TextManager::journalCount(), 0u);
            EXPECT_NE(log.find("shorter than"), std::string::npos) << log;
            continue;
        }
        ASSERT_EQ(TextManager::journalCount(), 1u);
        const JournalEntry& e = TextManager::journalAt(0);
        if (e.unicode) {
            EXPECT_EQ(e.wideText, std::u16string(c.journal.begin(), c.journal.end()));
        } else {
            EXPECT_EQ(e.text, c.journal);
        }
    }
}

// While the death fade runs nothing is shown or recorded.
TEST_F(SpeechMessagesTest, NothingShowsDuringTheDeathFade) {
    DeathFade::SetStep(5);
    Dispatch(Ascii(kMobile, 0, "Bob", "hi"));
    Dispatch(Unicode(kMobile, 0, "enu", "Bob", u"hi"));
    DeathFade::SetStep(0);
    EXPECT_EQ(TextManager::journalCount(), 0u);
    EXPECT_EQ(LiveBarks(mobile_.get()), 0u);
}

}  // namespace

// ---- localized lines ----------------------------------------------------------------------------

namespace {
namespace fs = std::filesystem;

class LocalizedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        install_.emplace(forge::Options{}, mvtest::ForgedInstall::Contents::RegistryOnly);
        ASSERT_TRUE(install_->ok());
        fs::current_path(install_->dir());
        std::string error;
        forge::LanguageSectionDesc one{
            "enu", "cltext-1", 2, {u"zero", u"one", std::u16string(1024, u'x'), std::u16string(1023, u'y')}, {}, {},
            {},    {},         {}};
        forge::LanguageSectionDesc two{"enu", "cltext02", 2, {u"e0", u"e1", u"e2", u"three"}, {}, {}, {}, {}, {}};
        forge::LanguageSectionDesc twoDe{"deu", "cltext02", 2, {u"d0"}, {}, {}, {}, {}, {}};
        for (const auto& d : {one, two, twoDe})
            ASSERT_TRUE(forge::WriteLanguageSection(install_->dir(), d, &error)) << error;
        FileManager::shutdown();
        FileManager::startup();
        LanguageManager::startup();
        LanguageManager::setUserLanguageCodeString("deu");
    }
    void TearDown() override {
        LanguageManager::shutdown();
        FileManager::shutdown();
        fs::current_path(mvtest::WorkFolder());
    }
    std::optional<mvtest::ForgedInstall> install_;
};

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// Numbers below 1,000,000 are entries of "cltext-1" from 500,000; larger ones entry (n - 1,000,000)
// mod 1000 of "cltext%02d" with (n - 1,000,000) / 1000; unsigned, so the largest is no negative.
TEST_F(LocalizedTest, NumbersNameSectionAndEntry) {
    const std::string tooLong = "Error (TID): String too Long : ";
    struct Case {
        uint32_t number;
        std::string text;
    };
    const Case cases[] = {
        {500000, "zero"},
        {500001, "one"},  // the user's language lacks the section: enu
        {1002000, "d0"},  // the user's own entry
        {1002003, "three"},  // the user's section lacks the entry: enu's
        {499999, "Error (TID): Line number less than zero : 499999"},
        {1002009, "Error (TID): Null string : 1002009"},
        {500002, tooLong + "500002"},  // 1024 characters
        {500003, std::string(1023, 'y')},
        {4294967295u, "Error (TID): Null string : 4294967295"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(Narrow(LocalizedText(c.number)), c.text);
    }
}
}  // namespace

// ---- server windows --------------------------------------------------------------------------------

namespace {
struct RecordingSink : ServerWindowSink {
    std::vector<TipRecord> tips;
    std::vector<TextEntryRecord> entries;
    std::vector<ItemMenuRecord> menus;
    std::vector<GenericGumpRecord> gumps;
    std::vector<std::string> pages;
    void openTips(const TipRecord& t) override { tips.push_back(t); }
    void openTextEntry(const TextEntryRecord& e) override { entries.push_back(e); }
    void openItemMenu(const ItemMenuRecord& m) override { menus.push_back(m); }
    void openGenericGump(const GenericGumpRecord& g) override { gumps.push_back(g); }
    int openWebPage(const std::string& a) override {
        pages.push_back(a);
        return 0;
    }
};

Bytes Tip(uint8_t kind, uint32_t number, const std::string& text) {
    Bytes m = {0xA6, 0, 0, kind};
    Put32(m, number), Put16(m, uint16_t(text.size()));
    for (char c : text) m.push_back(uint8_t(c));
    return Var(m);
}

struct RecordingPopups : PopupHelpSink {
    std::vector<PopupHelpRecord> popups;
    void OpenPopupHelp(const PopupHelpRecord& h) override { popups.push_back(h); }
};

class ServerWindowTest : public SpeechMessagesTest {
  protected:
    void SetUp() override {
        SpeechMessagesTest::SetUp();
        SetServerWindowSink(&sink_);
        SetPopupHelpSink(&popups_);
    }
    void TearDown() override {
        SetPopupHelpSink(nullptr);
        SetServerWindowSink(nullptr);
        SpeechMessagesTest::TearDown();
    }
    RecordingSink sink_;
    RecordingPopups popups_;
};

// Tips wrap at 214 pixels of font 6 into lines of at most 80 bytes, dropping only the blank at a
// break; a carriage return ends a line; a glyph wider than the line still takes a line of its own;
// a text of one character makes no line.
TEST_F(ServerWindowTest, TipTextWrapsAndNoticesAreSeenOnce) {
    struct Case {
        int glyph;
        std::string text;
        std::vector<std::string> lines;
    };
    const std::string a40(40, 'a');
    const Case cases[] = {
        {6, "short\rsecond", {"short", "second"}},
        {6, "one two three four five six seven eight", {"one two three four five six seven", "eight"}},
        {6, a40, {std::string(35, 'a'), std::string(5, 'a')}},  // no blank: cut where it stops fitting
        {2, std::string(100, 'b'), {std::string(80, 'b'), std::string(20, 'b')}},  // 80 bytes at most
        {250, "ab c", {"a", "b", "c"}},  // nothing fits: one character a line, the blank dropped
        {6, "x\r\ry", {"x", "", "y"}},
        {6, "x", {}},  // a text of at most one character: a window without lines
        {6, "", {}},
        {6, "xy", {"xy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        mvtest::ScopedBlockFont tipFont(6, c.glyph, 10);
        sink_.tips.clear();
        Dispatch(Tip(0, 7, c.text));
        ASSERT_EQ(sink_.tips.size(), 1u);
        EXPECT_EQ(sink_.tips[0].lines, c.lines);
    }
    EXPECT_EQ(g_settings.LastTip, 7);
    // A notice opens once; one already seen only stores its number again.
    sink_.tips.clear();
    g_settings.CurrentVer = 4;
    Dispatch(Tip(1, 4, "old news"));
    EXPECT_TRUE(sink_.tips.empty());
    EXPECT_EQ(g_settings.CurrentVer, 4);
    Dispatch(Tip(1, 5, "news"));
    EXPECT_EQ(sink_.tips.size(), 1u);
    EXPECT_EQ(g_settings.CurrentVer, 5);
    // A length past the message end stops at it.
    Bytes cut = Tip(0, 8, "abc");
    cut[9] = 0xFF;
    Dispatch(cut);
    ASSERT_EQ(sink_.tips.size(), 2u);
    EXPECT_EQ(sink_.tips[1].lines, std::vector<std::string>{"abc"});
}

// A burst of tips changes LastTip and CurrentVer once a tip, and the settings file is written
// with the game tick's deferred save at most once a second (the last numbers, atomically), and at
// the exit whatever is left.
TEST_F(ServerWindowTest, ABurstOfTipsWritesTheSettingsAtMostOnceASecond) {
    fs::current_path(mvtest::MakeTempDir("tips"));
    struct Back {
        ~Back() { fs::current_path(mvtest::WorkFolder()); }
    } back;
    ASSERT_TRUE(mvtest::WriteFile("mv.cfg", "LastTip=1\r\nCurrentVer=1\r\n"));
    ForgetDeferredConfigDirectivesForTest();
    mvtest::ScopedBlockFont tipFont(6, 6, 10);
    const uint64_t before = ConfigFileWrites();
    for (uint32_t n = 10; n < 2010; ++n) Dispatch(Tip(uint8_t(n & 1), n, "tip"));
    EXPECT_EQ(g_settings.LastTip, 2008);
    EXPECT_EQ(g_settings.CurrentVer, 2009);
    EXPECT_EQ(ConfigFileWrites(), before);  // nothing written while the burst is handled
    EXPECT_EQ(mvtest::ReadFile("mv.cfg"), "LastTip=1\r\nCurrentVer=1\r\n");
    saveDeferredConfigDirectives();  // the tick after the burst
    EXPECT_EQ(ConfigFileWrites(), before + 1);
    EXPECT_EQ(mvtest::ReadFile("mv.cfg"), "LastTip=2008\r\nCurrentVer=2009\r\n");

    // Within the second the ticks save nothing; the second's end saves the last number.
    Dispatch(Tip(0, 3000, "tip"));
    Dispatch(Tip(0, 3001, "tip"));
    saveDeferredConfigDirectives();
    clock_.clock.Advance(kDeferredConfigSaveMs - 1);
    saveDeferredConfigDirectives();
    EXPECT_EQ(ConfigFileWrites(), before + 1);
    clock_.clock.Advance(1);
    saveDeferredConfigDirectives();
    saveDeferredConfigDirectives();
    EXPECT_EQ(ConfigFileWrites(), before + 2);
    EXPECT_EQ(mvtest::ReadFile("mv.cfg"), "LastTip=3001\r\nCurrentVer=2009\r\n");

    // The exit saves what the last second changed.
    Dispatch(Tip(1, 4000, "news"));
    EXPECT_TRUE(deferredConfigDirectivesPending());
    saveDeferredConfigDirectivesAtExit();
    EXPECT_EQ(mvtest::ReadFile("mv.cfg"), "LastTip=3001\r\nCurrentVer=4000\r\n");
    EXPECT_FALSE(deferredConfigDirectivesPending());
}

// The other window messages become bounded records: lengths and counts stop at the message end,
// a text query's maximum is clamped to its field (a number query's is its largest value), the
// first entry's graphic picks the menu kind.
TEST_F(ServerWindowTest, WindowMessagesBecomeBoundedRecords) {
    Bytes entry = {0xAB, 0, 0};
    Put32(entry, 0x40000001), Put16(entry, 9), Put16(entry, 4);
    for (char c : std::string("Name")) entry.push_back(uint8_t(c));
    entry.push_back(1), entry.push_back(0), Put32(entry, 1000000), Put16(entry, 5);
    for (char c : std::string("desc")) entry.push_back(uint8_t(c));
    entry.push_back(0);
    Dispatch(Var(entry));
    ASSERT_EQ(sink_.entries.size(), 1u);
    EXPECT_EQ(sink_.entries[0].prompt, "Name");
    EXPECT_EQ(sink_.entries[0].maximum, 183u);
    EXPECT_EQ(sink_.entries[0].description, "desc");
    // A number query's maximum is its largest value, kept as sent.
    entry = {0xAB, 0, 0};
    Put32(entry, 0x40000001), Put16(entry, 9), Put16(entry, 0);
    entry.push_back(2), entry.push_back(0), Put32(entry, 500), Put16(entry, 0), entry.push_back(0);
    Dispatch(Var(entry));
    ASSERT_EQ(sink_.entries.size(), 2u);
    EXPECT_EQ(sink_.entries[1].style, 2);
    EXPECT_EQ(sink_.entries[1].maximum, 500u);

    Bytes menu = {0x7C, 0, 0};
    Put32(menu, 0x40000002), Put16(menu, 3), menu.push_back(2), menu.push_back('Q'), menu.push_back('?');
    menu.push_back(3);  // three entries announced, two and a half there
    Put16(menu, 0), Put16(menu, 0), menu.push_back(2), menu.push_back('o'), menu.push_back('k');
    Put16(menu, 100), Put16(menu, 5), menu.push_back(9), menu.push_back('n');
    Put16(menu, 200);
    Dispatch(Var(menu));
    ASSERT_EQ(sink_.menus.size(), 1u);
    EXPECT_EQ(sink_.menus[0].question, "Q?");
    ASSERT_EQ(sink_.menus[0].entries.size(), 2u);
    EXPECT_EQ(sink_.menus[0].entries[1].text, "n");
    EXPECT_FALSE(sink_.menus[0].pictures());  // the first entry's graphic is 0: the text picker

    Bytes gump = {0xB0, 0, 0};
    Put32(gump, 1), Put32(gump, 2), Put32(gump, 10), Put32(gump, 20), Put16(gump, 3);
    for (char c : std::string("{x}")) gump.push_back(uint8_t(c));
    Put16(gump, 60000);  // far more lines than the message holds
    Put16(gump, 2), Put16(gump, 'h'), Put16(gump, 'i');
    Put16(gump, 50), Put16(gump, 'z');
    Dispatch(Var(gump));
    ASSERT_EQ(sink_.gumps.size(), 1u);
    EXPECT_EQ(sink_.gumps[0].layout, "{x}");
    EXPECT_EQ(sink_.gumps[0].lines, (std::vector<std::u16string>{u"hi", u"z"}));
    EXPECT_EQ(sink_.gumps[0].x, 10);
    EXPECT_EQ(sink_.gumps[0].y, 20);
    // A place at the 32-bit ends is kept far off the screen, within reach of the window code's sums.
    Bytes far = {0xB0, 0, 0};
    Put32(far, 1), Put32(far, 2), Put32(far, 0x80000000u), Put32(far, 0x7FFFFFFF), Put16(far, 3);
    for (char c : std::string("{x}")) far.push_back(uint8_t(c));
    Put16(far, 0);
    Dispatch(Var(far));
    ASSERT_EQ(sink_.gumps.size(), 2u);
    EXPECT_EQ(sink_.gumps[1].x, -(1 << 20));
    EXPECT_EQ(sink_.gumps[1].y, 1 << 20);

    Bytes page = {0xA5, 0, 0};
    for (char c : std::string("https://example.org/a")) page.push_back(uint8_t(c));
    Dispatch(Var(page));
    EXPECT_EQ(sink_.pages, std::vector<std::string>{"https://example.org/a"});
}

Bytes Popup(uint32_t serial, const std::u16string& text) {
    Bytes m = {0xB7, 0, 0};
    Put32(m, serial);
    for (char16_t u : text) Put16(m, uint16_t(u));
    return Var(m);
}

// The first popup text of a known object chooses the default by the user's language (an English
// user's popup help goes off before anything opens), but only while mv.cfg did not set it: a user
// who switched popup help on keeps it. An unknown object's text chooses nothing and opens nothing.
// Both orders run in one process: the configured case must not use up the one default choice.
TEST_F(ServerWindowTest, TheFirstPopupTextChoosesTheDefaultUnlessConfigured) {
    mvtest::ForgedInstall install;
    ASSERT_TRUE(install.ok());
    mvtest::ScopedEnv env{{"LC_ALL", "en_US.UTF-8"}};
    FileManager::startup();
    const std::string dir = mvtest::MakeTempDir("popupcfg");
    ASSERT_TRUE(mvtest::WriteFile(dir + "/mv.cfg", "PopupHelpEnabled=on\n"));
    ASSERT_TRUE(CApp::readConfig((dir + "/mv.cfg").c_str(), false));
    Dispatch(Popup(kUnknown, u"nobody"));
    EXPECT_TRUE(popups_.popups.empty());
    Dispatch(Popup(kMobile, u"hi"));
    EXPECT_TRUE(g_settings.PopupHelpEnabled);
    ASSERT_EQ(popups_.popups.size(), 1u);
    EXPECT_EQ(popups_.popups[0].serial, kMobile);
    EXPECT_EQ(popups_.popups[0].text, u"hi");

    g_settings = Settings{};  // nothing configured
    popups_.popups.clear();
    Dispatch(Popup(kUnknown, u"hi"));
    EXPECT_TRUE(g_settings.PopupHelpEnabled);
    Dispatch(Popup(kMobile, u"hi"));
    EXPECT_FALSE(g_settings.PopupHelpEnabled);
    EXPECT_TRUE(popups_.popups.empty());
    LanguageManager::shutdown();
    FileManager::shutdown();
}

// The record's bounds: a message too short for its serial is dropped with a log line, an odd
// byte at the end is not a unit, control units become blanks.
TEST_F(ServerWindowTest, PopupRecordsAreBounded) {
    g_settings.PopupHelpEnabledConfigured = true;  // no language default in the way
    g_settings.PopupHelpEnabled = true;
    const std::string log = mvtest::LogDuring([&] { Dispatch(Bytes{0xB7, 0, 6, 0, 0, 0}); });
    EXPECT_NE(log.find("too short"), std::string::npos) << log;
    Bytes odd = Popup(kMobile, u"a\tb");
    odd.push_back('x');
    odd[2] = uint8_t(odd.size());
    Dispatch(odd);
    Dispatch(Popup(kMobile, u""));
    ASSERT_EQ(popups_.popups.size(), 2u);
    EXPECT_EQ(popups_.popups[0].text, u"a b");
    EXPECT_EQ(popups_.popups[1].text, u"");
    g_settings = Settings{};
}

// The default sink opens nothing: a refused address is logged and never reaches the browser.
TEST_F(SpeechMessagesTest, ARefusedWebAddressStartsNothing) {
    ServerWindowSink plain;
    const std::string log = mvtest::LogDuring([&] { EXPECT_EQ(plain.openWebPage("javascript:alert(1)"), 0); });
    EXPECT_NE(log.find("refused"), std::string::npos) << log;
    EXPECT_EQ(plain.openWebPage("-https://x"), 0);
}

// 0x98 fills the field that waits for a picked mobile's name, once.
TEST_F(SpeechMessagesTest, MobileNameFillsTheWaitingField) {
    auto* field = new CInputControlGump(0, 0, 0, 100, 20, InputControl::kText, 30, 3, 0, 1, 0, 0);
    CGumpManager::AddGump(field);
    field->mobileTarget = 1;
    for (int i = 0; i < 2; ++i) {
        field->HandleLButtonDown(5, 5);
        field->HandleLButtonUp(5, 5);
    }
    if (GetTargetReply()) GetTargetReply()(mobile_.get());
    Bytes name = {0x98, 0, 0};
    Put32(name, kMobile);
    for (char c : std::string("Bob\tthe")) name.push_back(uint8_t(c));
    name.push_back(0);
    if (CInputControlGump::WaitingForName() == field) {
        Dispatch(Var(name));
        EXPECT_STREQ(field->text(), "Bob the");
        EXPECT_EQ(CInputControlGump::WaitingForName(), nullptr);
    } else {
        ADD_FAILURE() << "the field does not wait for the name";
    }
    field->SetText("kept");
    Dispatch(Var(name));
    EXPECT_STREQ(field->text(), "kept");
}
}  // namespace
