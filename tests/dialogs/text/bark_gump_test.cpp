#include "dialogs/text/bark_gump.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "core/gfx/unicode_font.h"
#include "core/text/language_manager.h"
#include "dialogs/text/object_barks.h"
#include "dialogs/text/text_manager.h"
#include "dialogs/text/unicode_bark_gump.h"
#include "forge/unifont_files.h"
#include "gumps/gump_manager.h"
#include "gumps/object_window_gumps.h"
#include "net/translation_link.h"
#include "platform/double_click.h"
#include "support/bark_fonts.h"
#include "support/test_env.h"
#include "support/world_hooks.h"
#include "world/draw_item.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/targeting.h"

namespace {

constexpr int kGlyphW = 6;

// Hue number `hue` (entry hue - 1) with every colour set to `colour`.
void PatchHue(int hue, uint16_t colour) {
    ByteWriter w;
    for (int i = 0; i < 32; ++i) w.u16le(colour);
    w.u16le(colour), w.u16le(colour);
    for (int i = 0; i < 20; ++i) w.u8(0);
    const std::vector<uint8_t> bytes = w.take();
    ByteReader r(bytes.data(), bytes.size());
    HueManager::PatchEntry(hue - 1, r);
}

class BarkTest : public testing::Test {
  protected:
    // The window manager closes, opens and raises the windows the world holds.
    ObjectWindowGumps objectWindows_;
    mvtest::ScopedObjectWindows installedWindows_{objectWindows_};
    // The texts over objects are bark windows.
    mvtest::ScopedObjectBarks barks_{ObjectBarksImpl()};
    void SetUp() override {
        g_settings = Settings{};
        TextManager::startup();
        CGumpManager::startup();
        DrawManager::SetViewCorner({0, 0});
        g_gameAreaOffset = {0, 0};
        font_ = std::make_unique<mvtest::ScopedBlockFont>(3, kGlyphW, 15);
        speaker_ = std::make_unique<CObj>();
        speaker_->screenRect = {100, 200, 140, 260};
        platform::SetDoubleClickTime(500);
        LeaveTargetMode();
        SetTargetReply(nullptr);
    }
    void TearDown() override {
        speaker_->DeleteAllBarks();
        speaker_.reset();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
        font_.reset();
        TextManager::shutdown();
        LeaveTargetMode();
        SetTargetReply(nullptr);
        g_settings = Settings{};
    }
    CBarkGump* Add(const char* text, bool persistent = false, CObj* over = nullptr) {
        return static_cast<CBarkGump*>((over ? over : speaker_.get())->AddBark(text, 0, 3, nullptr, persistent).get());
    }
    // Which of the handles still name a live bark, as a string of 0 and 1.
    static std::string Alive(const std::vector<GumpHandle>& hs) {
        std::string s;
        for (const GumpHandle& h : hs) s += h.get() ? '1' : '0';
        return s;
    }
    static std::string LastJournal() {
        const size_t n = TextManager::journalCount();
        return n == 0 ? std::string() : TextManager::journalAt(n - 1).text;
    }
    mvtest::ScopedSteppedClock clock_;
    std::unique_ptr<mvtest::ScopedBlockFont> font_;
    std::unique_ptr<CObj> speaker_;
};

TEST_F(BarkTest, AnObjectKeepsThreeTrimmableTextsAndDropsTheOldest) {
    std::vector<GumpHandle> hs;
    for (const char* t : {"ONE", "TWO", "THREE", "FOUR", "FIVE"}) hs.push_back(Add(t));
    EXPECT_EQ(Alive(hs), "00111");
    EXPECT_EQ(speaker_->barks.size(), 3u);
}

TEST_F(BarkTest, PersistentTextsAreNeverTrimmed) {
    std::vector<GumpHandle> hs;
    hs.push_back(Add("P1", true));
    hs.push_back(Add("P2", true));
    hs.push_back(Add("P3", true));
    hs.push_back(Add("T1"));
    EXPECT_EQ(Alive(hs), "1111");  // nothing trimmable to drop: a fourth is added anyway
    hs.push_back(Add("T2"));
    EXPECT_EQ(Alive(hs), "11101");

    speaker_->ClearBarks();
    EXPECT_EQ(Alive(hs), "11100");
    hs.push_back(speaker_->ReplaceBark("R", 0, 3, nullptr));
    EXPECT_EQ(Alive(hs), "111001");
    EXPECT_FALSE(static_cast<CBarkGump*>(hs.back().get())->IsPersistent());

    speaker_->DeleteAllBarks();
    EXPECT_EQ(Alive(hs), "000000");
    EXPECT_TRUE(speaker_->barks.empty());
}

// A text in a font nobody has leaves its journal line and no window, persistent or not, however
// many come.
TEST_F(BarkTest, AFontThatIsNotLoadedRecordsTheLineAndMakesNoWindow) {
    const uint64_t journal = TextManager::nextSequence();
    const std::string log = mvtest::LogDuring([&] {
        for (int i = 0; i < 200; ++i) EXPECT_FALSE(speaker_->AddBark("unseen", 0, 24, nullptr, i % 2 == 0).get());
    });
    EXPECT_TRUE(speaker_->barks.empty());
    EXPECT_EQ(CGumpManager::TopGump(), nullptr);
    EXPECT_EQ(TextManager::nextSequence(), journal + 200);  // a line each
    EXPECT_EQ(LastJournal(), "unseen");
    EXPECT_NE(log.find("font 24 is not loaded"), std::string::npos) << log;
}

// Persistent texts are dropped only by the height rule: a text lower than a line still counts
// as one, so a flood of tiny ones keeps no more than the area has lines.
TEST_F(BarkTest, TinyPersistentTextsCountAsALineEach) {
    mvtest::ScopedBlockFont tiny(4, kGlyphW, 1);
    std::vector<GumpHandle> hs;
    for (int i = 0; i < 300; ++i) hs.push_back(speaker_->AddBark("x", 0, 4, nullptr, true));
    size_t live = 0;
    for (const GumpHandle& h : speaker_->barks) live += h.get() != nullptr;
    EXPECT_LE(live, size_t(GetGameViewSize().height / BarkText::kLineHeight));
    EXPECT_GT(live, 0u);
    EXPECT_TRUE(hs.back().get());  // the newest always stands
}

// The speaker's anchor is the centre of its rectangle and its top + 4 in game-area pixels; a
// new bark sits with its bottom edge there, pushing the older ones up by its own height.
TEST_F(BarkTest, NewBarksStandOnTheAnchorAndPushTheOlderOnesUp) {
    DrawManager::SetViewCorner({20, 30});
    CBarkGump* older = Add("OLDER TEXT");
    ASSERT_TRUE(older);
    EXPECT_EQ(older->width, 10 * kGlyphW);
    EXPECT_EQ(older->height, 15);
    EXPECT_EQ(older->x, 120 - 20 - older->width / 2);
    EXPECT_EQ(older->y, 200 - 30 + 4 - 15);
    EXPECT_TRUE(older->UsesGameAreaOffset());

    CBarkGump* newer = Add("NEW");
    EXPECT_EQ(newer->x, 100 - 9);
    EXPECT_EQ(newer->y, 174 - 15);
    EXPECT_EQ(older->y, newer->y - 15);
    EXPECT_EQ(older->wantedY, 174 - 30);

    // Closing the newer one leaves the other where it was pushed.
    CGumpManager::DeleteGump(newer);
    EXPECT_EQ(older->y, 144);  // wanted positions move only with the speaker

    // A speaker at the right edge: the text stays inside the game area (width - 1).
    const Size view = GetGameViewSize();
    speaker_->screenRect = {view.width + 20 - 4, 200, view.width + 20 + 40, 260};
    older->FollowSpeaker();
    EXPECT_EQ(older->x, view.width - 1 - older->width);
}

// Heights 14, 15, 45 and 59 with the defaults; a line under 15 pixels counts as one line.
TEST_F(BarkTest, LifetimeFollowsTheLinesOfThePicture) {
    struct Case {
        int glyphHeight;
        int modifier;
        bool scale;
        uint32_t lifetime;
    };
    const Case cases[] = {{14, 100, true, 4000},  {15, 100, true, 4000},  {45, 100, true, 12000},
                          {59, 100, true, 12000}, {45, 100, false, 4000}, {45, 50, true, 6000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.glyphHeight << " modifier " << c.modifier);
        g_settings.BarkTimeModifier = c.modifier;
        g_settings.ScaleBarkTimes = c.scale;
        mvtest::ScopedBlockFont tall(4, kGlyphW, c.glyphHeight);
        const GumpHandle h = speaker_->AddBark("X", 0, 4, nullptr, false);
        auto* b = static_cast<CBarkGump*>(h.get());
        ASSERT_TRUE(b);
        EXPECT_EQ(b->height, c.glyphHeight);
        EXPECT_EQ(b->lifetime, c.lifetime);
        clock_.clock.Advance(c.lifetime);
        CGumpManager::Update();
        EXPECT_TRUE(h.get()) << "still there at its lifetime";
        clock_.clock.Advance(1);
        CGumpManager::Update();
        EXPECT_FALSE(h.get());
    }
}

TEST_F(BarkTest, TheSystemStackStandsLowerLeftAndLosesItsOldestLinesWhenTooTall) {
    const Size area = GetGameViewSize();
    const int32_t bottom = std::min(g_frame.size.height, area.height);
    CBarkGump* first = static_cast<CBarkGump*>(ShowScreenMessage(0, 3, "first").get());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->x, 0);
    EXPECT_EQ(first->y, bottom - 45 - 15);
    EXPECT_FALSE(first->BarkSpeaker());
    EXPECT_EQ(NewestSystemMessage(), first);
    CBarkGump* second = static_cast<CBarkGump*>(ShowScreenMessage(0, 3, "second").get());
    EXPECT_EQ(second->y, bottom - 60);
    EXPECT_EQ(first->y, bottom - 75);

    // A font that is not loaded gives no line and records nothing.
    const size_t journal = TextManager::journalCount();
    EXPECT_FALSE(ShowScreenMessage(0, 24, "no font").get());
    EXPECT_EQ(TextManager::journalCount(), journal);

    // Lines 200 high: two fit into the game area (479), a third drops the oldest, never itself.
    mvtest::ScopedBlockFont tall(5, kGlyphW, 200);
    std::vector<GumpHandle> hs;
    for (const char* t : {"a", "b", "c"}) hs.push_back(ShowScreenMessage(0, 5, t));
    EXPECT_EQ(Alive(hs), "011");
    EXPECT_FALSE(GumpHandle(first).get());
    // A line taller than the whole area still stands, alone.
    std::string words;
    for (int i = 0; i < 40; ++i) words += "WORD ";
    const GumpHandle huge = ShowScreenMessage(0, 5, words.c_str());
    ASSERT_TRUE(huge.get());
    EXPECT_GT(huge.get()->height, area.height);
    EXPECT_EQ(Alive(hs), "000");
    EXPECT_EQ(mvtest::LiveScreenLines(), 1u);
}

// Near the top of the view the oldest bark would start above the edge: the list is laid out
// downward from y 0, oldest on top.
TEST_F(BarkTest, AStackThatWouldLeaveTheTopIsLaidOutDownward) {
    speaker_->screenRect = {100, 10, 140, 60};  // anchor y 14
    CBarkGump* a = Add("A");
    EXPECT_EQ(a->wantedY, -1);
    EXPECT_EQ(a->y, 0);
    CBarkGump* b = Add("B");
    CBarkGump* c = Add("C");
    EXPECT_EQ(a->y, 0);
    EXPECT_EQ(b->y, 15);
    EXPECT_EQ(c->y, 30);
}

// The stack of a speaker low in the view is kept inside it: the newest bark's bottom on the
// lower bound and the older ones above it.
TEST_F(BarkTest, AStackBelowTheBottomIsLiftedNewestLowest) {
    const Size area = GetGameViewSize();
    speaker_->screenRect = {100, area.height + 50, 140, area.height + 90};
    CBarkGump* a = Add("A");
    CBarkGump* b = Add("B");
    EXPECT_EQ(b->y, area.height - 15);
    EXPECT_EQ(a->y, area.height - 30);
}

TEST_F(BarkTest, JournalLinesCarryThePrefixAndThePrefixIsUsedOnce) {
    SetBarkPrefix("Aldo the Tall", BarkText::kPrefixSpeaker);
    Add("hello");
    EXPECT_EQ(LastJournal(), "Aldo the Tall: hello");
    EXPECT_EQ(JournalPrefixMode(), BarkText::kPrefixNone);
    Add("again");
    EXPECT_EQ(LastJournal(), "again");

    SetBarkPrefix(nullptr, BarkText::kPrefixLabel);
    Add("a rock");
    EXPECT_EQ(LastJournal(), "You see: a rock");

    // The name keeps 29 bytes; control bytes become blanks in the name, the bark and the journal.
    SetBarkPrefix("0123456789012345678901234567890123", BarkText::kPrefixSpeaker);
    EXPECT_EQ(std::string(JournalSpeakerName()), "01234567890123456789012345678");
    SetBarkPrefix("a\tb", BarkText::kPrefixSpeaker);
    CBarkGump* b = Add("x\x01y\x7f");
    EXPECT_EQ(b->text, "x y ");
    EXPECT_EQ(LastJournal(), "a b: x y ");
}

TEST_F(BarkTest, AnItemInAClosedContainerGetsOnlyItsJournalLine) {
    auto box = std::make_unique<CContainerObj>(0x40000001, 0x0E75, 0);
    auto item = std::make_unique<CItemObj>();
    item->serial = 0x40000002;
    item->parent = box.get();
    item->screenRect = {10, 10, 20, 20};
    EXPECT_FALSE(item->AddBark("inside", 0, 3, nullptr, false).get());
    EXPECT_EQ(LastJournal(), "inside");
    EXPECT_TRUE(item->barks.empty());

    // With the window open, the bark stands where the item was clicked in it, in screen pixels.
    auto* window = new CGump(300, 100, nullptr, nullptr, 1, 50, 50);
    CGumpManager::AddGump(window);
    window->grabX = 20, window->grabY = 30;
    box->containerGump = window->handle();
    CBarkGump* b = Add("shown", false, item.get());
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->UsesGameAreaOffset());
    EXPECT_EQ(b->x, 320 - b->width / 2);
    EXPECT_EQ(b->y, 130 - 15);
    item->DeleteAllBarks();
    item->parent = nullptr;
}

TEST_F(BarkTest, RightClickClosesAndSingleClicksWaitForTheDoubleClickTime) {
    CMobile mobile(0x00000055, 400, 0);
    mobile.screenRect = {100, 200, 140, 260};
    CBarkGump* b = Add("hi", false, &mobile);
    ASSERT_TRUE(b);
    static CDrawItem* picked;
    picked = nullptr;
    EnterTargetMode();
    SetTargetReply([](CDrawItem* d) { picked = d; });

    struct Step {
        const char* what;
        uint32_t pressMs;  // time the button is held
        uint32_t idleAfterMs;  // when the idle operation runs after the release
        bool picks;
    };
    const Step steps[] = {{"idle too soon", 10, 100, false},
                          {"idle after the double-click time", 10, 600, true},
                          {"held past the double-click time", 700, 10, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        picked = nullptr;
        b->HandleLButtonDown(3, 4);
        clock_.clock.Advance(s.pressMs);
        b->HandleMouseIdle();
        b->HandleLButtonUp(3, 4);
        clock_.clock.Advance(s.idleAfterMs);
        b->HandleMouseIdle();
        EXPECT_EQ(picked != nullptr, s.picks);
        if (picked) {
            EXPECT_EQ(picked, &mobile);
        }
        b->clickState = 0;
    }

    // An innocent mobile under a harmful target asks first and does not pick.
    struct View : BarkGameView {
        uint32_t asked = 0;
        void ConfirmTarget(uint32_t serial, TargetReply) override { asked = serial; }
    } view;
    SetBarkGameView(&view);
    g_settings.NotorietyQuery = true;
    mobile.notoriety = 1;
    CurrentTargetRequest().flag = 1;
    picked = nullptr;
    ASSERT_FALSE(mobile.IsNotInnocent());
    b->OnClick(0, 0);
    EXPECT_EQ(picked, nullptr);
    EXPECT_FALSE(IsTargeting());
    EXPECT_EQ(view.asked, mobile.serial);
    SetBarkGameView(nullptr);

    const GumpHandle h = b->handle();
    b->HandleRButtonUp(0, 0);
    EXPECT_FALSE(h.get());
    EXPECT_TRUE(mobile.barks.empty());
    mobile.DeleteAllBarks();
}

TEST_F(BarkTest, HoveringRaisesAndHighlightsOnlyBarksOverMobiles) {
    PatchHue(BarkText::kHoverHue, 0x001F);
    CMobile mobile(0x00000056, 400, 0);
    mobile.screenRect = {300, 200, 340, 260};
    CBarkGump* overMobile = Add("m", false, &mobile);
    CBarkGump* overStatic = Add("s");
    ASSERT_EQ(CGumpManager::TopGump(), overStatic);
    const std::vector<uint16_t> before = overMobile->frames[0]->pixels;
    overMobile->HandleMouseMove(1, 1);
    EXPECT_EQ(CGumpManager::TopGump(), overMobile);
    EXPECT_NE(overMobile->frames[0]->pixels, before);
    overMobile->HandleMouseMoveAway();
    EXPECT_EQ(overMobile->frames[0]->pixels, before);

    const std::vector<uint16_t> plain = overStatic->frames[0]->pixels;
    overStatic->HandleMouseMove(1, 1);
    EXPECT_EQ(CGumpManager::TopGump(), overStatic);
    EXPECT_EQ(overStatic->frames[0]->pixels, plain);
    mobile.DeleteAllBarks();
    HueManager::ResetForTest();
}

TEST_F(BarkTest, ABarkIsCoveredOnlyByABarkAboveItThatOverlaps) {
    CBarkGump* a = static_cast<CBarkGump*>(ShowScreenMessage(0, 3, "first line").get());
    CBarkGump* b = static_cast<CBarkGump*>(ShowScreenMessage(0, 3, "second").get());
    EXPECT_FALSE(IsCovered(a));  // b stands right below a: touching is no overlap
    EXPECT_FALSE(IsCovered(b));
    b->y = a->y + 5;
    EXPECT_TRUE(IsCovered(a));
    EXPECT_FALSE(IsCovered(b));
}

// A world object leaves in the middle of a tick: its barks go with it, and the rest of the tick
// (restacking, expiry, the flush) never reaches it.
TEST_F(BarkTest, ASpeakerReleasedMidTickTakesItsBarks) {
    auto* mobile = new CMobile(0x00000057, 400, 0);
    mobile->screenRect = {100, 200, 140, 260};
    std::vector<GumpHandle> hs;
    for (const char* t : {"one", "two", "three"}) hs.push_back(Add(t, false, mobile));
    mobile->Release();
    EXPECT_EQ(Alive(hs), "000");
    CGumpManager::StackBarks();
    clock_.clock.Advance(100000);
    CGumpManager::Update();
    CGumpManager::FlushClosedGumps();
}

TEST(OutlineImage16, AFiveByFiveFixture) {
    // One text pixel in the middle, one key-coloured pixel beside it that is never a centre.
    std::vector<uint16_t> p = {
        0, 0, 0, 0, 0,  //
        0, 0, 0, 0, 0,  //
        0, 0, 7, 0, 0,  //
        0, 0, 0, 1, 0,  //
        0, 0, 0, 0, 0,
    };
    OutlineImage16(p.data(), 5, 5, 1);
    const std::vector<uint16_t> want = {
        0, 0, 0, 0, 0,  //
        0, 1, 1, 1, 0,  //
        0, 1, 7, 1, 0,  //
        0, 1, 1, 1, 0,  //
        0, 0, 0, 0, 0,
    };
    EXPECT_EQ(p, want);

    // A text pixel on the border is no centre; pictures two pixels wide or high stay as they are.
    std::vector<uint16_t> edge(25, 0);
    edge[2] = 9;
    OutlineImage16(edge.data(), 5, 5, 1);
    EXPECT_EQ(edge, std::vector<uint16_t>([] {
                  std::vector<uint16_t> v(25, 0);
                  v[2] = 9;
                  return v;
              }()));
    std::vector<uint16_t> thin = {0, 5, 0, 0, 0, 0};
    OutlineImage16(thin.data(), 2, 3, 1);
    EXPECT_EQ(thin, (std::vector<uint16_t>{0, 5, 0, 0, 0, 0}));
}

class UnicodeBarkTest : public BarkTest {
  protected:
    static void SetUpTestSuite() {
        unifont_ = forge::UnifontFile(forge::ForgedUnifontGlyphs(0));
        for (int slot = 0; slot < 3; ++slot) UnicodeAttachFontForTest(slot, unifont_.data(), unifont_.size());
    }
    static void TearDownTestSuite() { UnicodeResetForTest(); }
    static inline std::vector<uint8_t> unifont_;
};

TEST_F(UnicodeBarkTest, MeasuresWithTheOutlineDrawsInTheHueAndOutlinesInKeyOne) {
    const char16_t* text = u"Hi there";
    UnicodeTextInfo info;
    ASSERT_TRUE(UnicodeCalcInfoWrap(text, 200, &info));
    CBarkGump* b = static_cast<CBarkGump*>(AttachUnicodeBark(speaker_.get(), text, 0, 0, "deu", nullptr).get());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->width, info.width + 2);
    EXPECT_EQ(b->height, info.height + 2);
    EXPECT_EQ(std::string(b->language), "deu");
    EXPECT_EQ(b->lifetime, 4000u);  // 20 pixels: one line
    int white = 0, key = 0, other = 0;
    for (uint16_t px : b->frames[0]->pixels) {
        if (px == 0) continue;
        (px == 0x7FFF ? white : px == 1 ? key : other)++;
    }
    EXPECT_GT(white, 0);  // hue 0 draws white
    EXPECT_GT(key, 0);
    EXPECT_EQ(other, 0);

    // No language: "enu". The system stack's bottom edge is 48 above the area's.
    CBarkGump* s = static_cast<CBarkGump*>(ShowUnicodeScreenMessage(0, 0, u"system", nullptr).get());
    ASSERT_TRUE(s);
    EXPECT_EQ(std::string(s->language), "enu");
    const int32_t bottom = std::min(g_frame.size.height, GetGameViewSize().height);
    EXPECT_EQ(s->y + s->height, bottom - 48);
}

TEST_F(UnicodeBarkTest, TheAltFormReplacesTheOlderTextsAndControlUnitsBecomeBlanks) {
    std::vector<GumpHandle> hs;
    hs.push_back(AttachUnicodeBark(speaker_.get(), u"a", 0, 0, nullptr, nullptr));
    hs.push_back(AttachUnicodeBark(speaker_.get(), u"b", 0, 0, nullptr, nullptr));
    hs.push_back(AttachUnicodeBarkAlt(speaker_.get(), u"c\u0085d\u0001e\nf", 0, 0, nullptr, nullptr));
    EXPECT_EQ(Alive(hs), "001");
    auto* u = static_cast<CUnicodeBarkGump*>(hs.back().get());
    EXPECT_EQ(u->wideText, u"c d e\nf");
    EXPECT_EQ(u->height, 2 * kUnicodeLineHeight + 2);  // the line feed still breaks the line
}

TEST_F(UnicodeBarkTest, HueColourIsColourThirtyOfTheHuesEntryAndWhiteWithoutOne) {
    PatchHue(40, 0x03E0);
    EXPECT_EQ(UnicodeBarkColour(40), HueManager::Hue(40)->colours[30]);
    EXPECT_NE(UnicodeBarkColour(40), 0x7FFF);
    HueManager::ResetForTest();
    EXPECT_EQ(UnicodeBarkColour(0), 0x7FFF);
    EXPECT_EQ(UnicodeBarkColour(3001), 0x7FFF);
    EXPECT_EQ(UnicodeBarkColour(0x8000), 0x7FFF);
}

}  // namespace

namespace {

// Records what would go to the translation server.
class FakeTransport : public LanguageTranslationServer::Transport {
  public:
    bool send(int32_t id, const char* target, const char* user, const char16_t* text) override {
        sent.push_back({id, target, user, text});
        return true;
    }
    struct Sent {
        int32_t id;
        std::string target, user;
        std::u16string text;
    };
    std::vector<Sent> sent;
};

TEST_F(UnicodeBarkTest, AClickAsksForATranslationOnlyOfAnotherLanguage) {
    LanguageManager::setUserLanguageCodeString("enu");
    FakeTransport link;
    LanguageTranslationServer::SetTransport(&link);
    CItemObj item;
    item.serial = 0x40000123;
    item.screenRect = {100, 100, 120, 120};
    struct Case {
        const char* language;
        bool unicode;
        bool asks;
    };
    const Case cases[] = {{"deu", true, true}, {"ENU", true, false}, {"enu", true, false}, {"deu", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << (c.unicode ? " unicode" : " 8-bit"));
        link.sent.clear();
        CBarkGump* b =
            c.unicode ? static_cast<CBarkGump*>(AttachUnicodeBark(&item, u"Hallo", 0, 0, c.language, nullptr).get())
                      : Add("Hallo", false, &item);
        ASSERT_TRUE(b);
        b->OnClick(0, 0);
        ASSERT_EQ(link.sent.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(link.sent[0].target, "deu");
            EXPECT_EQ(link.sent[0].text, u"Hallo");
        }
    }
    SetTranslateBarksOnClick(false);
    link.sent.clear();
    static_cast<CBarkGump*>(AttachUnicodeBark(&item, u"Hallo", 0, 0, "deu", nullptr).get())->OnClick(0, 0);
    EXPECT_TRUE(link.sent.empty());
    SetTranslateBarksOnClick(true);
    item.DeleteAllBarks();
    LanguageTranslationServer::SetTransport(nullptr);
    LanguageTranslationServer::reset();
}

}  // namespace
