// The spellbook window over the item test world: a book in the backpack opened by 0x24 0xFFFF,
// its spells put in by 0x25 and 0x3C, the mouse driven on a stepped clock, the casts recorded as
// the 0x12 messages they become.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "charwin/book_gump.h"
#include "charwin/spell_icon_gump.h"
#include "charwin/spell_table.h"
#include "charwin/spellbook_gump.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "forge/font_files.h"
#include "forge/item_files.h"
#include "core/gfx/main_window.h"
#include "input/macros.h"
#include "input/mouse_manager.h"
#include "input/speech_throttle.h"
#include "item_world.h"
#include "net/packet_manager.h"
#include "platform/double_click.h"

namespace {
using namespace itemtest;

constexpr uint32_t kBook = kItem | 0x400;
constexpr uint32_t kFirstSpellSerial = kItem | 0x500;
constexpr uint16_t kSpellGraphic = forge::kFloorGraphic;

// The casts as the wire carries them.
struct WireCommands : CommandOutput {
    std::vector<Bytes> sent;
    void sendTextCommand(int type, const char* text) override {
        uint8_t m[128];
        const size_t n = PacketManager::buildTextCommand(m, sizeof m, uint8_t(type), text, std::strlen(text));
        sent.emplace_back(m, m + n);
    }
    void beginTarget() override {}
    void endTarget() override {}
};

Bytes TextCommand(uint8_t type, const std::string& text) {
    Bytes m = {0x12, 0, uint8_t(text.size() + 5), type};
    m.insert(m.end(), text.begin(), text.end());
    m.push_back(0);
    return m;
}

std::vector<int> Sounds;
void RecordSound(int32_t sound) { Sounds.push_back(sound); }

class SpellbookTest : public ItemWorld {
  protected:
    void SetUp() override {
        ItemWorld::SetUp();
        const Bytes fonts = forge::FontsFile();
        FontManager::LoadFontsFromBytes(fonts.data(), fonts.size());
        SetItemMessageHooks(nullptr);  // the real spellbook window
        SetCommandOutput(&wire_);
        platform::SetDoubleClickTime(500);
        MacroMemoryState() = MacroMemory{};
        oldSound_ = BookSoundPlayer();
        BookSoundPlayer() = RecordSound;
        Sounds.clear();
        Put(kBook, kPack, forge::kSpellbookGraphics[0]);
        ASSERT_NE(ContainerOf(kBook), nullptr);
    }
    void TearDown() override {
        BookSoundPlayer() = oldSound_;
        SetCommandOutput(nullptr);
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        FontManager::ResetForTest();
        ItemWorld::TearDown();
    }
    // Spells (0..63) into the book, one 0x3C.
    void Hold(const std::vector<int>& spells) {
        std::vector<Record> records;
        for (int s : spells)
            records.push_back({kFirstSpellSerial + uint32_t(s), kSpellGraphic, uint16_t(s + 1), 0, 0, kBook});
        Dispatch(ContainerContents(records));
    }
    CSpellbookGump* Open() {
        Dispatch(OpenContainer(kBook, 0xFFFF));
        return Window();
    }
    static CSpellbookGump* Window() {
        CContainerObj* b = ContainerOf(kBook);
        CGump* g = b ? b->containerGump.get() : nullptr;
        return g && g->IsSpellbookGump() ? static_cast<CSpellbookGump*>(g) : nullptr;
    }
    // A click the window takes as one once the double-click time has passed.
    void Click(CGump* g, int32_t x, int32_t y) {
        g->HandleLButtonDown(x, y);
        g->HandleLButtonUp(x, y);
        clock_.clock.Advance(501);
        g->HandleMouseIdle();
    }
    static void DoubleClick(CGump* g, int32_t x, int32_t y) {
        for (int i = 0; i < 2; ++i) {
            g->HandleLButtonDown(x, y);
            g->HandleLButtonUp(x, y);
        }
    }
    // The row of the n-th name of an index page.
    static int32_t NameY(const CSpellbookGump* w, int n) { return SpellbookArt::kHitTop + n * w->listLineHeight + 1; }
    static int Icons() {
        return CountWindows([](CGump* g) { return g->IsSpellIconGump(); });
    }

    WireCommands wire_;
    BookSoundFn oldSound_ = nullptr;
};

TEST_F(SpellbookTest, AnEmptyBookOpensCentredWithEightIndexPagesAndEmptyLists) {
    CSpellbookGump* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->owner(), ContainerOf(kBook));
    EXPECT_EQ(CountWindows([](CGump* g) { return g->IsSpellbookGump(); }), 1);
    const Size art = GetGumpSize(SpellbookArt::kBook), view = GetGameViewSize();
    EXPECT_EQ(w->width, art.width);
    EXPECT_EQ(w->height, art.height + 20);
    EXPECT_EQ((std::pair{w->x, w->y}), (std::pair{view.width / 2 - w->width / 2, view.height / 2 - w->height / 2}));
    EXPECT_EQ(w->minimisedWidth, GetGumpSize(SpellbookArt::kMinimised).width);
    EXPECT_EQ(w->pageCount, 8);
    EXPECT_EQ(w->spread, 1);
    EXPECT_EQ(Sounds, std::vector<int>{85});
    ASSERT_GT(w->listLineHeight, 0);
    std::vector<int> spreads{w->spread};
    for (int i = 0; i < 5; ++i) {
        w->NextPage();
        spreads.push_back(w->spread);
    }
    EXPECT_EQ(spreads, (std::vector<int>{1, 3, 5, 7, 7, 7}));
    for (int y = 0; y < w->height; y += 4) EXPECT_EQ(w->SpellAt(70, y), -1) << y;
    w->OnDoubleClick(SpellbookArt::kForwardX + 2, SpellbookArt::kCornerY + 2);
    EXPECT_EQ(w->spread, 7);
    EXPECT_TRUE(wire_.sent.empty());
    // A second open request repaints the open window.
    const int redraws = w->redraws;
    EXPECT_EQ(Open(), w);
    EXPECT_GT(w->redraws, redraws);
    EXPECT_EQ(CountWindows([](CGump* g) { return g->IsSpellbookGump(); }), 1);
}

TEST_F(SpellbookTest, TabsOpenTheOddSpreadOfTheirCircleAndTheLastCastChoosesTheOpening) {
    Hold({0, 9, 42});
    CSpellbookGump* w = Open();
    ASSERT_NE(w, nullptr);
    const Size tab = GetGumpSize(SpellbookArt::kFirstTab);
    ASSERT_FALSE(tab.empty());
    const std::pair<int, int> tabs[] = {{1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {6, 5}, {7, 7}, {8, 7}};
    for (const auto& [circle, spread] : tabs) {
        w->spread = 11;
        Click(w, SpellbookArt::kTabX[circle - 1] + tab.width - 1, SpellbookArt::kTabY + tab.height - 1);
        EXPECT_EQ(w->spread, spread) << "tab " << circle;
    }

    // Reopened with the last cast spell held (circle 6): the index spread 5; not held: 1.
    const std::pair<int, int> lastCast[] = {{42, 5}, {9, 1}, {63, 1}, {-1, 1}};
    for (const auto& [spell, spread] : lastCast) {
        CGumpManager::DeleteGump(Window());
        CGumpManager::FlushClosedGumps();
        MacroMemoryState().lastSpell = spell;
        ASSERT_NE(Open(), nullptr);
        EXPECT_EQ(Window()->spread, spread) << "last cast " << spell;
    }
}

TEST_F(SpellbookTest, NamesStandOneLinePerSpellAndTheTitleRowsAreNone) {
    Hold({0, 3, 7, 12});
    CSpellbookGump* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_GT(w->listLineHeight, 0);
    const int32_t lh = w->listLineHeight;
    struct Case {
        int32_t x, y, spell;
    };
    const Case cases[] = {
        {70, NameY(w, 0), 0},   {70, NameY(w, 1), 3},   {70, NameY(w, 2), 7},  {70, NameY(w, 3), -1},
        {230, NameY(w, 0), 12}, {230, NameY(w, 1), -1}, {70, 48, 0},           {70, 48 - 1, -1},
        {70, 48 - lh + 1, -1},  {70, 20, -1},           {190, NameY(w, 0), -1}, {70, 200, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(w->SpellAt(c.x, c.y), c.spell) << c.x << "," << c.y;

    // A click on a name turns to its page: the fourth held spell (index 3) is on spread 11.
    Click(w, 230, NameY(w, 0));
    EXPECT_EQ(w->spread, 11);
    EXPECT_EQ(w->PageSpell(0), 7);
    EXPECT_EQ(w->PageSpell(1), 12);
    w->GoTo(1);
    Click(w, 70, NameY(w, 1));
    EXPECT_EQ(w->spread, 9);
    EXPECT_EQ(w->PageSpell(0), 0);
    EXPECT_EQ(w->PageSpell(1), 3);
    EXPECT_TRUE(wire_.sent.empty());
}

// The minimise button stands on the book's left edge (3..21, 100..118): the open book's art is
// opaque there, so that a click at the button's middle reaches the book and its button.
TEST_F(SpellbookTest, TheMinimiseButtonsSpotAnswersTheBooksHitTest) {
    CSpellbookGump* w = Open();
    ASSERT_NE(w, nullptr);
    for (const auto& [px, py] : {std::pair{12, 109}, std::pair{4, 101}, std::pair{20, 117}})
        EXPECT_TRUE(w->HitTest(px, py)) << "no book under (" << px << ", " << py << ")";
}

TEST_F(SpellbookTest, OnlyADoubleClickCastsAndTheBookMinimisesThenRestores) {
    Hold({5, 17});
    CSpellbookGump* w = Open();
    ASSERT_NE(w, nullptr);
    w->GoTo(9);
    ASSERT_EQ(w->PageSpell(0), 5);
    ASSERT_EQ(w->PageSpell(1), 17);
    Click(w, SpellbookArt::kRightX + 4, SpellbookArt::kIconY + 4);  // press and release: nothing
    EXPECT_TRUE(wire_.sent.empty());
    EXPECT_EQ(w->spread, 9);

    DoubleClick(w, SpellbookArt::kRightX + 4, SpellbookArt::kIconY + 4);
    const std::string text = "18 " + std::to_string(kBook);
    ASSERT_EQ(wire_.sent.size(), 1u);
    EXPECT_EQ(wire_.sent[0], TextCommand(0x27, text));
    EXPECT_EQ(MacroMemoryState().lastSpell, 17);
    EXPECT_TRUE(w->minimised);
    // Minimised: its own frame answers the hit test, a click turns nothing, a double click restores.
    EXPECT_TRUE(w->HitTest(1, 1));
    EXPECT_FALSE(w->HitTest(w->minimisedWidth, 1));
    DoubleClick(w, 2, 2);
    EXPECT_FALSE(w->minimised);
    EXPECT_EQ(wire_.sent.size(), 1u);

    // From an index name too; and the icon's own form.
    w->GoTo(1);
    DoubleClick(w, 70, NameY(w, 0));
    ASSERT_EQ(wire_.sent.size(), 2u);
    EXPECT_EQ(wire_.sent[1], TextCommand(0x27, "6 " + std::to_string(kBook)));
    CastSpellFromIcon(17);
    ASSERT_EQ(wire_.sent.size(), 3u);
    EXPECT_EQ(wire_.sent[2], TextCommand(0x56, "18"));
}

TEST_F(SpellbookTest, AnIconIsPulledOutPastFourPixelsOnceASpell) {
    Hold({5, 17});
    CSpellbookGump* w = Open();
    ASSERT_NE(w, nullptr);
    w->GoTo(9);
    const int32_t px = SpellbookArt::kLeftX + 10, py = SpellbookArt::kIconY + 10;
    w->HandleLButtonDown(px, py);
    EXPECT_EQ(w->pressedSpell, 5);
    const int32_t bx = w->x, by = w->y;
    w->HandleMouseDrag(px + 4, py - 4);  // not yet
    EXPECT_EQ(Icons(), 0);
    EXPECT_EQ((std::pair{w->x, w->y}), (std::pair{bx, by}));
    w->HandleMouseDrag(px + 5, py);
    ASSERT_EQ(Icons(), 1);
    CSpellIconGump* icon = FindSpellIcon(5);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ((std::pair{icon->x, icon->y}), (std::pair{bx + px + 5 - 20, by + py - 20}));
    EXPECT_EQ(MouseManager::GetCapture(), icon);
    EXPECT_TRUE(icon->moving);
    EXPECT_EQ(w->pressedSpell, -1);
    icon->HandleLButtonUp(0, 0);
    w->HandleLButtonUp(px, py);
    EXPECT_TRUE(wire_.sent.empty());

    // The icon is open already: the pull moves it to the pointer and makes no second one.
    icon->Move(300 - icon->x, 300 - icon->y);
    clock_.clock.Advance(600);
    w->HandleLButtonDown(px, py);
    w->HandleMouseDrag(px, py + 8);
    EXPECT_EQ(Icons(), 1);
    EXPECT_EQ(FindSpellIcon(5), icon);
    EXPECT_EQ((std::pair{icon->x, icon->y}), (std::pair{bx + px - 20, by + py + 8 - 20}));
    w->HandleLButtonUp(px, py + 8);

    // A press off the icons moves the book with the pointer.
    clock_.clock.Advance(600);
    w->HandleLButtonDown(150, 150);
    w->HandleMouseDrag(160, 155);
    EXPECT_EQ((std::pair{w->x, w->y}), (std::pair{bx + 10, by + 5}));
    EXPECT_EQ(Icons(), 1);
}

TEST_F(SpellbookTest, SpellsArrivingOrLeavingRepaintAndAmountsOutsideTheTableAreNoSpells) {
    CSpellbookGump* w = Open();
    ASSERT_NE(w, nullptr);
    Hold({0, 1, 2});
    EXPECT_EQ(w->pageCount, 11);
    int redraws = w->redraws;
    Put(kFirstSpellSerial + 40, kBook, kSpellGraphic, 41);  // one spell by 0x25
    EXPECT_GT(w->redraws, redraws);
    EXPECT_EQ(w->pageCount, 12);
    EXPECT_EQ(w->HeldSpells(), (std::vector<int32_t>{0, 1, 2, 40}));

    // Amounts 0 and 65 would index past the table; 64 is the last spell; a spell held twice has one page.
    const std::pair<uint16_t, int> amounts[] = {{0, 12}, {65, 12}, {0xFFFF, 12}, {64, 13}, {41, 13}};
    uint32_t serial = kFirstSpellSerial + 100;
    for (const auto& [amount, pages] : amounts) {
        Put(serial++, kBook, kSpellGraphic, amount);
        EXPECT_EQ(w->pageCount, pages) << amount;
    }
    EXPECT_EQ(w->HeldSpells(), (std::vector<int32_t>{0, 1, 2, 40, 63}));
    w->spread = 1;
    w->OnDoubleClick(SpellbookArt::kForwardX + 2, SpellbookArt::kCornerY + 2);
    EXPECT_EQ(w->spread, 13);
    EXPECT_EQ(w->PageSpell(0), 63);
    EXPECT_EQ(w->PageSpell(1), -1);

    // The last spells leave under the open spread: it falls back to the pages that remain.
    redraws = w->redraws;
    Dispatch(DeleteObject(serial - 2));  // the 64
    EXPECT_GT(w->redraws, redraws);
    EXPECT_EQ(w->pageCount, 12);
    EXPECT_EQ(w->spread, 11);
    for (uint32_t s : {kFirstSpellSerial + 0, kFirstSpellSerial + 1, kFirstSpellSerial + 2, kFirstSpellSerial + 40,
                       serial - 1})
        Dispatch(DeleteObject(s));
    EXPECT_EQ(w->pageCount, 8);
    EXPECT_EQ(w->spread, 7);
    EXPECT_TRUE(w->HeldSpells().empty());
}

TEST_F(SpellbookTest, TheCornersTurnWithTheSoundAndClosingUnlinksTheBook) {
    Hold({0, 1, 2, 3, 4});
    CSpellbookGump* w = Open();
    ASSERT_NE(w, nullptr);
    Sounds.clear();
    const int32_t fx = SpellbookArt::kForwardX + 1, bx = SpellbookArt::kBackX + 1, cy = SpellbookArt::kCornerY + 1;
    Click(w, fx, cy);
    EXPECT_EQ(w->spread, 3);
    w->OnDoubleClick(fx, cy);
    EXPECT_EQ(w->spread, 13);
    Click(w, fx, cy);  // no page beyond
    EXPECT_EQ(w->spread, 13);
    Click(w, bx, cy);
    EXPECT_EQ(w->spread, 11);
    w->OnDoubleClick(bx, cy);
    EXPECT_EQ(w->spread, 1);
    EXPECT_EQ(Sounds, (std::vector<int>{85, 85, 85, 85}));
    w->HandleRButtonUp(5, 5);
    CGumpManager::FlushClosedGumps();
    EXPECT_EQ(Window(), nullptr);
    EXPECT_FALSE(ContainerOf(kBook)->containerGump);
    EXPECT_EQ(Sounds.back(), 85);
}

TEST_F(SpellbookTest, TheDesktopKeepsTheSpreadWithinThePages) {
    Hold({0, 1, 2, 3});
    CSpellbookGump* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(SpellbookPageCount(w), 12);
    const std::pair<int, int> spreads[] = {{9, 9}, {10, 9}, {11, 11}, {12, 11}, {200, 11}, {0, 1}};
    for (const auto& [asked, shown] : spreads) {
        SetSpellbookSpread(w, asked);
        EXPECT_EQ(SpellbookSpread(w), shown) << asked;
    }
    CGump plain(0, 0, nullptr, nullptr, 1, 4, 4);
    EXPECT_EQ(SpellbookPageCount(&plain), 0);
    SetSpellbookSpread(&plain, 3);  // not a spellbook: nothing
}

// The book and the map show in the backpack's window: a double click on either uses it.
TEST_F(SpellbookTest, TheBookAndTheMapInTheBackpackAreSeenAndUsedByADoubleClick) {
    constexpr uint32_t kMapItem = kItem | 0x301;
    Put(kMapItem, kPack, forge::kMapGraphic, 1, 110, 110);
    CGump* pack = CGumpManager::OpenGump(Pack(), kPackArt, nullptr, true);
    ASSERT_TRUE(pack && pack->IsContainerGump());
    auto* window = static_cast<CContainerGump*>(pack);
    struct Uses : RecordingActions {
        std::vector<uint32_t> used;
        void SendUse(uint32_t serial) override { used.push_back(serial); }
    } uses;
    SetObjectActionSink(&uses);
    for (uint32_t serial : {kMapItem, kBook}) {
        CItemObj* item = ItemOf(serial);
        ASSERT_NE(item, nullptr);
        const forge::ItemArtSize art = forge::ForgedItemArtSize(item->graphic);
        ASSERT_GT(art.width * art.height, 0) << std::hex << serial;
        const int32_t x = item->locX + art.width / 2, y = item->locY + art.height / 2;
        EXPECT_EQ(window->GetItemAt(x, y), item);
        clock_.clock.Advance(600);
        DoubleClick(window, x, y);
    }
    SetObjectActionSink(&actions_);
    EXPECT_EQ(uses.used, (std::vector<uint32_t>{kMapItem, kBook}));
}

// The book's link holds one window: a container window of the book and its spellbook window
// replace each other instead of one of them losing its link (found by the fuzz target).
TEST_F(SpellbookTest, AContainerWindowAndTheSpellbookWindowOfOneBookReplaceEachOther) {
    Hold({0, 1});
    CSpellbookGump* w = Open();
    ASSERT_NE(w, nullptr);
    Dispatch(OpenContainer(kBook, kPackArt));
    CGumpManager::FlushClosedGumps();
    CGump* link = ContainerOf(kBook)->containerGump.get();
    ASSERT_TRUE(link && link->IsContainerGump());
    EXPECT_EQ(CountWindows([](CGump* g) { return g->IsSpellbookGump(); }), 0);
    ASSERT_NE(Open(), nullptr);
    CGumpManager::FlushClosedGumps();
    EXPECT_EQ(CountWindows([](CGump* g) { return g->IsContainerGump() && g->owner() == ContainerOf(kBook); }), 0);
    EXPECT_EQ(CountWindows([](CGump* g) { return g->IsSpellbookGump(); }), 1);
    // The container window took the client's copy of the spells with it: the server sends them again.
    Hold({0, 1});
    EXPECT_EQ(Window()->pageCount, 10);
}

}  // namespace
