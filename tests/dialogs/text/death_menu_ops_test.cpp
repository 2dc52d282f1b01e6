// The death menu's own mouse operations and the server's death status over other modal windows:
// a confirmed resurrection closes the death menu, not the query above it.
#include <gtest/gtest.h>

#include <vector>

#include "dialogs/server/string_picker_gump.h"
#include "dialogs/text/death_menu_gump.h"
#include "dialogs/text/death_status.h"
#include "gumps/gump_manager.h"
#include "gumps/gump_mouse.h"
#include "net/client_sock.h"
#include "scene/death_fade.h"
#include "support/forged_art.h"
#include "support/text_window_installer.h"

namespace {

struct CursorMouse : NoMouse {
    int kind = -1;
    int released = 0;
    void SetCursorKind(int k) override { kind = k; }
    void ReleaseCapture() override { ++released; }
};

class DeathMenuOpsTest : public mvtest::ForgedArtSuite {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ArtOk());
        CGumpManager::SetMouse(&mouse_);
    }
    void TearDown() override {
        CGumpManager::SetMouse(nullptr);
        DeathFade::CloseDeathMenu();
        DeathFade::ResetForTest();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::ClearModal();
    }
    static void DeathStatus(uint8_t action) {
        const uint8_t m[2] = {0x2C, action};
        CClientSock sock;
        PacketManager::handleDeathStatus(MessageView{m, sizeof m}, sock);
    }
    CursorMouse mouse_;
    mvtest::ScopedTextWindows windows_;
};

TEST_F(DeathMenuOpsTest, HitWhileVisibleRaisedByAPressKeptByARightClick) {
    DeathFade::OpenDeathMenu();
    CGump* menu = DeathFade::DeathMenu();
    ASSERT_NE(menu, nullptr);
    auto* other = new CStringPickerGump("?", 1, 1, {0}, {"a"});
    CGumpManager::AddGump(other, nullptr);
    EXPECT_NE(CGumpManager::TopGump(), menu);
    EXPECT_TRUE(menu->HitTest(5, 5));
    EXPECT_FALSE(menu->HitTest(CDeathMenuGump::kWidth, 5));
    menu->HandleLButtonDown(5, 5);
    EXPECT_EQ(CGumpManager::TopGump(), menu);
    menu->HandleRButtonUp(5, 5);
    EXPECT_FALSE(menu->IsClosed());
    EXPECT_EQ(mouse_.released, 1);
    const int32_t x = menu->x;
    menu->HandleMouseDrag(50, 50);  // never dragged
    EXPECT_EQ(menu->x, x);
    menu->HandleMouseMove(5, 5);
    EXPECT_EQ(mouse_.kind, CursorKind::kPointer);
    menu->visible = 0;
    EXPECT_FALSE(menu->HitTest(5, 5));
}

TEST_F(DeathMenuOpsTest, AConfirmedResurrectionClosesTheMenuNotTheQueryAboveIt) {
    DeathFade::OpenDeathMenu();
    auto* query = new CStringQueryGump(0x11, 1, "Why?", 1, CStringQueryGump::kTextField, 20, "");
    CGumpManager::AddGump(query, nullptr);
    ASSERT_EQ(CGumpManager::GetModal(), query);
    DeathStatus(1);
    EXPECT_EQ(DeathFade::DeathMenu(), nullptr);
    EXPECT_FALSE(query->IsClosed());
    EXPECT_EQ(CGumpManager::GetModal(), query);
    // A second confirmation finds no menu and closes nothing else.
    DeathStatus(1);
    EXPECT_FALSE(query->IsClosed());
    // A death over the query closes the modal window (the query) and starts the fade.
    DeathStatus(0);
    EXPECT_TRUE(query->IsClosed());
    EXPECT_EQ(CGumpManager::GetModal(), nullptr);
}

}  // namespace
