/*
 * Checks a popup list that sits inside an owner window: how it sizes itself from its items and the
 * owner's room, how its bar scrolls it, and what it tells the owner. A click travels from the list
 * through the menu to the owner's OnChildNotify, and closing, whether by a right click or along
 * with the window, arrives at OnMenuClosed. Each test allocates an owner without a parent, hangs a
 * menu on it and reads both objects directly. The fixture resets the shared settings first and
 * deletes the gumps afterwards.
 */
#include "chat/chat_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat/chat_text_box.h"
#include "controls/button_gump.h"
#include "controls/thumb_gump.h"
#include "core/files/config.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/unicode_font.h"
#include "forge/chat_art_files.h"
#include "forge/control_files.h"
#include "gumps/gump.h"
#include "input/mouse_manager.h"
#include "support/forged_art.h"

namespace {

// H is the height of the top and bottom borders, V the width of the left and right ones.
constexpr int32_t H = forge::kChatBorderH, V = forge::kChatBorderV;
constexpr int32_t kArrowW = forge::kScrollWidth, kArrowH = forge::kScrollButtonHeight;
constexpr int32_t kThumbH = forge::kScrollThumbHeight;

// The chat window as its menus see it.
struct Owner : ChatControl {
    Owner(int32_t w, int32_t h) : ChatControl(nullptr) { NewFrame(w, h); }
    void OnChildNotify(const char16_t* text, CGump* child) override {
        picked.emplace_back(text);
        pickedFrom = child;
    }
    void OnMenuClosed(CGump* menu) override {
        closed.push_back(menu);
        // The list still lives while the owner hears of it.
        auto* m = static_cast<ChatMenu*>(menu);
        // This is also false for a list without lines, so the tests that read it open menus with
        // three items.
        listAlive = m->list && m->list->lineCount() > 0;
    }
    std::vector<std::u16string> picked;
    CGump* pickedFrom = nullptr;
    std::vector<CGump*> closed;
    bool listAlive = false;
};

class ChatMenus : public mvtest::ForgedArtUnicodeSuite {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ArtOk());
        g_settings = Settings{};
    }
    void TearDown() override {
        // The tests still read an owner after DeleteGump, so the flush of the closed gumps has to
        // wait until here.
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
    }
    // n items "item 1".."item n" (each with a value the owner keeps).
    static std::vector<ChatMenuItem> Items(int n) {
        // The items hold bare pointers into these strings, so the strings must outlive the call.
        // The next call clears them, which leaves the item lists of earlier calls unusable.
        static std::vector<std::u16string> texts;
        texts.clear();
        texts.reserve(size_t(n));
        for (int i = 1; i <= n; ++i) {
            std::string s = "item " + std::to_string(i);
            texts.emplace_back(s.begin(), s.end());
        }
        std::vector<ChatMenuItem> items;
        // The pointers are taken once the vector is full, since growth could move short strings,
        // whose characters lie inside the string object.
        for (const std::u16string& t : texts) items.push_back({t.c_str(), u"value"});
        return items;
    }
    static int32_t WidestItem(const std::vector<ChatMenuItem>& items) {
        // Measuring depends on the engine's current font, so the chat font has to be in force here
        // for the result to match the menu's own width.
        ChatTextBox::FontScope font;
        int32_t w = 0;
        for (const ChatMenuItem& i : items) w = std::max(w, UnicodeCalcInfo(i.text).width);
        return w;
    }
};

TEST_F(ChatMenus, SizeFollowsTheItemsWithinTheOwner) {
    // Twenty rows of 18 would need 360 pixels, but 11 rows cap the list at 198 plus both borders.
    // One or three items need less than the bar does, so there the bar sets the height.
    struct Case {
        int items;
        int32_t ownerW, ownerH;
        int32_t height;  // 0: as wide as the items
        bool cutToOwnerWidth;
    } cases[] = {
        {1, 400, 500, kThumbH + 2 * kArrowH + 2 * H, false},  // at least the bar's buttons and thumb
        {3, 400, 500, kThumbH + 2 * kArrowH + 2 * H, false},
        {20, 400, 500, 2 * H + 11 * 18, false},              // at most 11 rows
        {20, 400, 120, 120 - H - kArrowH, false},            // the owner's room
        {20, 50, 500, 2 * H + 11 * 18, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items in " + std::to_string(c.ownerW) + "x" +
                     std::to_string(c.ownerH));
        auto* owner = new Owner(c.ownerW, c.ownerH);
        const std::vector<ChatMenuItem> items = Items(c.items);
        auto* menu = new ChatMenu(owner, items.data(), int32_t(items.size()), 0x0C63);
        EXPECT_EQ(menu->parent, owner);
        EXPECT_EQ(menu->height, c.height);
        // The natural width is the widest text plus both side borders, the bar and 4 spare pixels.
        EXPECT_EQ(menu->width, c.cutToOwnerWidth ? c.ownerW : WidestItem(items) + 2 * V + kArrowW + 4);
        EXPECT_EQ(menu->list->lineCount(), c.items);
        EXPECT_EQ(menu->list->lines().front().colour, g_settings.ChatColorMenuOption);
        // The layout: borders round, the bar on the left inside them, the list beside it.
        const int32_t w = menu->width, h = menu->height;
        // Turns position and size into left, top, right and bottom, with right and bottom just
        // past the last pixel, so neighbouring parts share an edge value.
        auto at = [](const CGump* g) { return Rect{g->x, g->y, g->x + g->width, g->y + g->height}; };
        EXPECT_EQ(at(menu->topBorder), (Rect{0, 0, w, H}));
        EXPECT_EQ(at(menu->bottomBorder), (Rect{0, h - H, w, h}));
        EXPECT_EQ(at(menu->leftBorder), (Rect{0, H, V, h - H}));
        EXPECT_EQ(at(menu->rightBorder), (Rect{w - V, H, w, h - H}));
        EXPECT_EQ(at(menu->scrollBar), (Rect{V, H, V + kArrowW, h - H}));
        EXPECT_EQ(at(menu->list), (Rect{V + kArrowW, H, w - V, h - H}));
        // A text box follows its newest line while lines are added, so a filled menu has to be
        // brought back to the top.
        EXPECT_EQ(menu->list->scrollPosition(), 0) << "starts at the first item";
        CGumpManager::DeleteGump(owner);
    }
}

TEST_F(ChatMenus, ALongMenuScrollsByItsBar) {
    auto* owner = new Owner(400, 500);
    const std::vector<ChatMenuItem> items = Items(20);
    auto* menu = new ChatMenu(owner, items.data(), 20, 0);
    ChatTextBox* list = menu->list;
    // The range is the text height less the view: 360 - 198 = 162.
    ASSERT_EQ(list->scrollRange(), 20 * 18 - 11 * 18);
    const int32_t thumbTop = menu->scrollBar->thumb->y;
    // The down arrow: one row per firing, the thumb following.
    menu->scrollBar->downButton->HandleLButtonDown(1, 1);
    menu->scrollBar->downButton->HandleLButtonUp(1, 1);
    EXPECT_EQ(list->scrollPosition(), 18);
    EXPECT_GT(menu->scrollBar->thumb->y, thumbTop);
    // The thumb dragged to its end shows the last items.
    CThumbGump* t = menu->scrollBar->thumb;
    t->HandleLButtonDown(0, 0);
    // 1000 pixels is far beyond the bar, so the thumb must stop at its end and the list at exactly
    // 162.
    t->HandleMouseDrag(0, 1000);
    t->HandleLButtonUp(0, 1000);
    EXPECT_EQ(list->scrollPosition(), list->scrollRange());
}

TEST_F(ChatMenus, ClickingAnItemTellsTheOwnerAndARightClickClosesOnce) {
    auto* owner = new Owner(400, 500);
    // Offsets other than zero make the conversion below add up the positions of the owner, the
    // menu and the list.
    owner->x = 30, owner->y = 40;
    const std::vector<ChatMenuItem> items = Items(3);
    auto* menu = new ChatMenu(owner, items.data(), 3, 0);
    menu->x = 10, menu->y = 20;
    // Row 23 lies in the second line, rows 18 to 35, hence "item 2". The conversion changes both
    // values in place.
    int32_t sx = 5, sy = 18 + 5;  // the second row of the list
    CGump::GumpToScreenCoords(menu->list, sx, sy);
    MouseManager::MoveTo(sx, sy);
    menu->list->HandleLButtonUp(5, 23);
    EXPECT_EQ(owner->picked, (std::vector<std::u16string>{u"item 2"}));
    // The list took the click, but the owner is told of the menu as the child.
    EXPECT_EQ(owner->pickedFrom, menu);

    // A press on a border reaches the owner as a press on the window.
    menu->topBorder->HandleRButtonUp(1, 1);
    EXPECT_TRUE(menu->IsClosed());
    EXPECT_EQ(owner->closed, (std::vector<CGump*>{menu}));
    EXPECT_TRUE(owner->listAlive);
    CGumpManager::DeleteGump(owner);
    EXPECT_EQ(owner->closed.size(), 1u) << "told once";

    // A menu that closes with its window still tells it, once.
    auto* second = new Owner(400, 500);
    // The items can be used again because Items has not been called since.
    auto* left = new ChatMenu(second, items.data(), 3, 0);
    CGumpManager::DeleteGump(second);
    EXPECT_EQ(second->closed, (std::vector<CGump*>{left}));
    EXPECT_TRUE(second->listAlive);
}

TEST_F(ChatMenus, ShrinksWithItsOwner) {
    auto* owner = new Owner(400, 500);
    const std::vector<ChatMenuItem> items = Items(20);
    auto* menu = new ChatMenu(owner, items.data(), 20, 0);
    const int32_t w = menu->width, h = menu->height;
    // With the owner unchanged, fitting again must leave the size alone.
    menu->FitToOwner();
    EXPECT_EQ((Point{menu->width, menu->height}), (Point{w, h}));
    // Writing the fields directly notifies nobody, so the menu adapts only through the FitToOwner
    // call below.
    owner->width = 60;
    owner->height = 100;
    menu->FitToOwner();
    EXPECT_EQ((Point{menu->width, menu->height}), (Point{60, 100 - H - kArrowH}));
    EXPECT_EQ(menu->rightBorder->x, 60 - V);
    // The list gets the new menu height less the top and bottom borders.
    EXPECT_EQ(menu->list->height, 100 - H - kArrowH - 2 * H);
}

}  // namespace
