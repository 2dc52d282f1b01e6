/*
 * Checks the button callbacks of gumps: closing a window, sending it a command and opening a
 * resize outline for it. Window is a gump that writes down the commands and sizes it is told, so a
 * test can compare them afterwards. A Begin call leaves its outline on top of the manager's list,
 * where Outline picks it up; the test then feeds it drag and release events directly. Several
 * bounds depend on g_frame.size, so SetUp sets the screen before an outline is opened.
 */
#include "gumps/gump_callbacks.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/gfx/presentation.h"
#include "gumps/gump.h"
#include "gumps/tool_tip_gump.h"

namespace {

class Window : public CGump {
  public:
    Window(int32_t x, int32_t y, int32_t w, int32_t h) : CGump(x, y, nullptr, nullptr, 1, w, h) {}
    void OnCommand(int32_t value) override { commands.push_back(value); }
    void Resize(int32_t w, int32_t h, int32_t data) override { resized.push_back({w, h, data}); }
    std::vector<int32_t> commands;
    struct Report {
        int32_t w, h, data;
        bool operator==(const Report&) const = default;
    };
    std::vector<Report> resized;
};

class Callbacks : public testing::Test {
  protected:
    void SetUp() override { g_frame.size = {640, 480}; }
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
    }
    // The manager owns the window from here on; the returned pointer is good until the gump is
    // deleted and the closed ones are flushed.
    Window* Open(int32_t x, int32_t y, int32_t w, int32_t h) {
        auto* win = new Window(x, y, w, h);
        CGumpManager::AddGump(win);
        return win;
    }
    // Gives null when the top gump is of another kind, so call it right after the Begin call,
    // before another gump is added.
    static CResizeGump* Outline() { return dynamic_cast<CResizeGump*>(CGumpManager::TopGump()); }
};

TEST_F(Callbacks, CloseAndCommand) {
    Window* win = Open(10, 10, 100, 100);
    win->buttonValue = 42;
    BtnSendCommand(win);
    EXPECT_EQ(win->commands, std::vector<int32_t>{42});
    const GumpHandle h(win);
    BtnCloseGump(win);
    // The handle reads empty as soon as the gump is closed, before FlushClosedGumps runs.
    EXPECT_FALSE(h);
    BtnCloseGump(nullptr);
    BtnSendCommand(nullptr);
}

// The outlines of the grips: bounds by window kind, from the window's position and the screen.
TEST_F(Callbacks, ResizeBoundsByKind) {
    using Begin = void (*)(CGump*);
    const struct {
        Begin begin;
        int32_t y, minW, minH, maxW, maxH;
    } cases[] = {
        {BeginResizeTextGump, 100, 200, 220, 200, 360},  // 480 - 100 - 20
        {BeginResizeSkillGump, 100, 200, 220, 200, 360},
        {BeginResizeBBMsgGump, 100, 200, 260, 200, 360},
        {BeginResizeTextGump, 300, 200, 220, 200, 220},  // 160 would be below the minimum
        {BeginResizeChatGump, 100, 94, 98, 540, 380},  // (640 - 100) x (480 - 100)
        {BeginResizeHTMLGump, 100, 94, 98, 540, 380},
        {BeginResizeGMChatGump, 450, 94, 98, 540, 98},  // 30 would be below the minimum
    };
    for (const auto& c : cases) {
        Window* win = Open(100, c.y, 200, 150);
        c.begin(win);
        CResizeGump* r = Outline();
        ASSERT_NE(r, nullptr) << c.y;
        EXPECT_EQ(r->x, 100);
        EXPECT_EQ(r->y, c.y);
        EXPECT_EQ(r->minWidth, c.minW) << c.y;
        EXPECT_EQ(r->minHeight, c.minH) << c.y;
        EXPECT_EQ(r->maxWidth, c.maxW) << c.y;
        EXPECT_EQ(r->maxHeight, c.maxH) << c.y;
        EXPECT_EQ(r->userData, 0);
        // Both go before the next round, so that TopGump there finds that round's outline.
        CGumpManager::DeleteGump(r);
        CGumpManager::DeleteGump(win);
        CGumpManager::FlushClosedGumps();
    }
}

// The chat pane's outline reports to the chat window with user data 1, the last size shown.
TEST_F(Callbacks, ChatPaneReportsItsUserData) {
    Window* chat = Open(50, 40, 400, 300);
    BeginResizeChatPane(chat, 150, 100);
    CResizeGump* r = Outline();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->minWidth, 40);
    EXPECT_EQ(r->minHeight, 80);
    EXPECT_EQ(r->maxWidth, 340);
    EXPECT_EQ(r->maxHeight, 292);
    r->HandleMouseDrag(151, 120);
    r->HandleMouseDrag(171, 130);
    // Taken before the release, because r closes itself in HandleLButtonUp and must not be used
    // after it.
    const GumpHandle outline(r);
    r->HandleLButtonUp(171, 130);
    // One report although there were two drags: the size is told on release. 172 x 130 lies within
    // the bounds above, so no limit shows in it.
    EXPECT_EQ(chat->resized, (std::vector<Window::Report>{{172, 130, 1}}));
    EXPECT_FALSE(outline) << "the outline closes itself";
}

// An outline whose window closed first reports to nobody.
TEST_F(Callbacks, OutlineOutlivesItsWindow) {
    Window* win = Open(100, 100, 200, 150);
    BeginResizeTextGump(win);
    CResizeGump* r = Outline();
    ASSERT_NE(r, nullptr);
    CGumpManager::DeleteGump(win);
    // The flush makes the window really go, so a pointer to it kept by the outline would dangle in
    // the drag and release below.
    CGumpManager::FlushClosedGumps();
    r->HandleMouseDrag(200, 300);
    r->HandleLButtonUp(200, 300);
    CGumpManager::FlushClosedGumps();
    EXPECT_EQ(CGumpManager::TopGump(), nullptr);
}

}  // namespace
