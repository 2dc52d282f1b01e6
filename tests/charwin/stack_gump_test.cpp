/*
 * Checks the window that asks how much of a pile to lift, against a real client socket connected
 * to a loopback listener. Open puts a pile of 25 beside the player, lifts it through the object
 * manager and takes the window from the pile's own link. The tests then drive that window by keys,
 * slider, button or mouse, and Sent reads back what the client queued for the server. The held
 * item, the player, the socket and the window manager are globals, so SetUp and TearDown must
 * leave them ready for the next test.
 */
#include "charwin/stack_gump.h"
#include "charwin/object_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/button_gump.h"
#include "controls/thumb_gump.h"
#include "core/app/app.h"
#include "core/files/config.h"
#include "forge/item_files.h"
#include "gumps/gump_callbacks.h"
#include "gumps/gump_manager.h"
#include "gumps/object_window_gumps.h"
#include "input/mouse_manager.h"
#include "net/client_sock.h"
#include "net/packet_length_table.h"
#include "platform/tcp_socket.h"
#include "scene/item_painter.h"
#include "support/forged_world.h"
#include "support/object_window_installer.h"
#include "support/test_env.h"
#include "support/world_hooks.h"
#include "world/draw_map.h"
#include "world/held_item.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/object_manager.h"
#include "world/player_movement.h"
#include "world/world_requests.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kCentre = 1000;
constexpr uint32_t kPlayerSerial = 0x00000100;
constexpr uint32_t kStackSerial = 0x40000040;

// The expected lift message: the id 0x07, then serial and amount with the high byte first.
// Lift(0x40000040, 25) gives 07 40 00 00 40 00 19.
Bytes Lift(uint32_t serial, uint16_t amount) {
    return {0x07,
            uint8_t(serial >> 24),
            uint8_t(serial >> 16),
            uint8_t(serial >> 8),
            uint8_t(serial),
            uint8_t(amount >> 8),
            uint8_t(amount)};
}

class StackGumpTest : public ::testing::Test {
  protected:
    // The scene paints every item the fixture makes.
    mvtest::ScopedScenePainter painter_{SceneView::ItemPainter()};
    // The window manager closes, opens and raises the windows the world holds.
    ObjectWindowGumps objectWindows_;
    // Takes objectWindows_ by reference, so it must stay declared after it: members are built in
    // this order and destroyed in reverse.
    mvtest::ScopedObjectWindows installedWindows_{objectWindows_};
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        CApp::state().inWorld = 1;
        CGumpManager::startup();
        DrawManager::buildDrawOrder();
        DrawManager::clearMap();
        MapManager::SetWorldSink(nullptr);
        InstallWorldRequests();
        InstallLiftWindows();
        // The held item outlives a test, so it is reset here or a leftover one would spoil the
        // checks on HeldItem.held.
        HeldItem = HeldItemRecord{};
        pPlayerObject = new CPlayerMobile(kPlayerSerial, 400, 0);
        MapManager::SetCenter(kCentre, kCentre, 0, 0);
        pPlayerObject->PlaceInWorld(kCentre, kCentre, 0);
        // Port 0 lets the system pick a free port; the listener has to be up first because connect
        // asks it for that port.
        ASSERT_TRUE(listener_.listen({platform::kLoopback, 0}));
        g_clientSock = std::make_unique<CClientSock>();
        g_clientSock->setLoginStreamSuppressed(true);
        ASSERT_EQ(g_clientSock->connect(platform::kLoopback, listener_.port(), 0x01020304u), 1);
        // Drops whatever is pending after the connection, so that Sent returns only what the test
        // itself caused.
        g_clientSock->clearPendingForTest();
        // The window opens relative to the pointer, so the position checks in the first test rest
        // on this point.
        MouseManager::MoveTo(300, 200);
    }
    void TearDown() override {
        CApp::state().inWorld = 0;
        EndHeldItem("test end");
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
        CObjectManager::DeleteAllObjects();
        // The player was made with new in SetUp and is freed here, apart from the objects
        // DeleteAllObjects clears.
        delete pPlayerObject;
        pPlayerObject = nullptr;
        SetWalkSink(nullptr);
        SetObjectActionSink(nullptr);
        g_clientSock.reset();
        DrawManager::clearMap();
        MouseManager::ReleaseCapture();
    }
    // Cuts the pending bytes into messages by the length table, so two lifts of 7 bytes are cut at
    // 0 and 7. It stops at an id without a fixed length or at a message cut short, which also
    // keeps the loop from standing still on a length of 0. The buffer is emptied afterwards, so a
    // second call returns only newer messages.
    static std::vector<Bytes> Sent() {
        std::vector<Bytes> out;
        const auto pending = g_clientSock->pendingSend();
        for (size_t at = 0; at < pending.size();) {
            const size_t n = PacketLengthOf(pending[at]);
            if (n == 0 || n == kVariableLength || at + n > pending.size()) break;
            out.emplace_back(pending.begin() + at, pending.begin() + at + n);
            at += n;
        }
        g_clientSock->clearPendingForTest();
        return out;
    }
    // A pile of pearls beside the player, lifted whole: the amount window opens.
    CStackGump* Open(uint16_t amount = 25) {
        CObjectManager::HandleMove(kStackSerial, forge::kPearlGraphic, 0, amount, kCentre + 1, kCentre, 0, 0, 0, 0x20);
        CObj* item = CObjectManager::FindObject(kStackSerial);
        if (!item) return nullptr;
        CObjectManager::GetObject(item, 0);
        // The window is reached through the pile's link; null means that no window opened or that
        // the link holds another kind.
        CGump* g = static_cast<CItemObj*>(item)->stackWindow.get();
        return g && g->IsStackGump() ? static_cast<CStackGump*>(g) : nullptr;
    }
    // Sends each character as a key code, so "\b" in a case is the backspace key, 8.
    static void Type(CStackGump* w, const std::string& keys) {
        for (char k : keys) w->OnKey(uint8_t(k));
    }

    mvtest::ScopedSteppedClock clock_;
    mvtest::ForgedWorld world_;
    mvtest::ScopedObjectWindowFactory windows_;
    platform::TcpListener listener_;
};

TEST_F(StackGumpTest, OpensOnAPileFollowingTheMouse) {
    CStackGump* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->amountText, "25");
    EXPECT_EQ(w->amount, 25);
    EXPECT_EQ(w->fullAmount, 25);
    EXPECT_EQ(w->x, 300 - 50);
    EXPECT_EQ(w->y, 200 - 37);
    EXPECT_EQ(w->width % 8, 0);
    EXPECT_EQ(w->height, forge::kStackHeight);
    EXPECT_EQ(CGumpManager::GetFocus(), w);
    // The slider at its right end, the OK button where it belongs.
    CThumbGump* t = w->Slider();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Position(), t->Range());
    // Assigned anew for each button child, so the last one in the list decides the result.
    bool ok = false;
    for (CGump* c = w->firstChild; c; c = c->nextSibling)
        if (c->IsButtonGump()) ok = c->x == CStackGump::kOkX && c->y == CStackGump::kOkY;
    EXPECT_TRUE(ok);
    // Move mode with the capture: the window follows the mouse until the first release.
    EXPECT_EQ(w->moving, 1);
    EXPECT_EQ(MouseManager::GetCapture(), w);
    MouseManager::MoveTo(340, 220);
    MouseManager::Update();
    EXPECT_EQ(w->x, 340 - w->width / 2);
    EXPECT_EQ(w->y, 220 - w->height / 2);
    MouseManager::OnLButtonUp(340, 220);
    EXPECT_EQ(w->moving, 0);
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
    EXPECT_TRUE(Sent().empty()) << "nothing is lifted before OK";
}

TEST_F(StackGumpTest, KeysTable) {
    struct Case {
        const char* what;
        std::string keys;
        const char* text;
        int32_t amount;
    };
    // Each case starts from an untouched "25". In "79" the 7 replaces the text and 79 is refused
    // as more than 25, leaving 7. In "25\b" the 2 replaces the text, the 5 makes 25 and the
    // backspace leaves 2. A lone "0" still clears the old text.
    const Case cases[] = {
        {"the first digit replaces the text", "7", "7", 7},
        {"a digit past the full amount is refused", "79", "7", 7},
        {"two digits within it", "12", "12", 12},
        {"a leading 0 does nothing", "0", "", 0},
        {"0 after a digit counts", "20", "20", 20},
        {"the first backspace empties, the next removes nothing", "\b\b", "", 0},
        {"backspace removes the last digit", "25\b", "2", 2},
        {"other keys are ignored", "a-7x", "7", 7},
        {"the full amount itself", "25", "25", 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CStackGump* w = Open();
        ASSERT_NE(w, nullptr);
        Type(w, c.keys);
        EXPECT_STREQ(w->amountText, c.text);
        EXPECT_EQ(w->amount, c.amount);
        CThumbGump* t = w->Slider();
        ASSERT_NE(t, nullptr);
        // The amount's share of the full 25, as a position on the track: 7 stands at 28 percent of
        // the range. The tolerance of 1 allows for rounding to a whole position.
        EXPECT_NEAR(t->Position(), double(c.amount) * t->Range() / 25, 1.0) << "the slider follows the text";
        // The next case reuses the same serial, so both window and pile must go before Open makes
        // them again.
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CObjectManager::DeleteAllObjects();
    }
}

TEST_F(StackGumpTest, SliderSetsTheAmountRoundedDown) {
    CStackGump* w = Open();
    ASSERT_NE(w, nullptr);
    // Typing sets the edited flag first, so the check below can show that the slider leaves it
    // alone.
    Type(w, "3");
    // Halfway along the track is 25 * 50 / 100 = 12.5, which becomes 12.
    w->OnThumbMoved(50, 100, w->Slider());
    EXPECT_EQ(w->amount, 12);
    EXPECT_STREQ(w->amountText, "12");
    EXPECT_EQ(w->edited, 1) << "the slider does not touch the edited flag";
    w->OnThumbMoved(0, 0, w->Slider());
    EXPECT_EQ(w->amount, 12) << "a track without length keeps the amount";
    // A negative length is treated like a zero one: the amount stays.
    w->OnThumbMoved(5, -3, w->Slider());
    EXPECT_EQ(w->amount, 12);
}

TEST_F(StackGumpTest, ClosingTable) {
    enum How { Enter, Ok, RightClick };
    struct Case {
        const char* what;
        std::string keys;
        How how;
        std::vector<Bytes> sent;
    };
    // An empty list of messages also means that nothing may be held afterwards; the loop derives
    // both checks from it.
    const std::vector<Case> cases = {
        {"Enter lifts the amount shown", "7", Enter, {Lift(kStackSerial, 7)}},
        {"OK lifts the amount shown", "18", Ok, {Lift(kStackSerial, 18)}},
        {"OK untouched lifts the whole pile", "", Ok, {Lift(kStackSerial, 25)}},
        {"OK with 0 only closes", "\b", Ok, {}},
        {"the right button only closes", "7", RightClick, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CStackGump* w = Open();
        ASSERT_NE(w, nullptr);
        // Taken while the window is open, because w must not be used once it closes; the handle
        // then gives null.
        GumpHandle h = w->handle();
        Type(w, c.keys);
        if (c.how == Enter)
            w->OnKey(13);
        else if (c.how == Ok)
            BtnStackOK(w);
        else
            w->HandleRButtonUp(5, 5);
        EXPECT_FALSE(h.get()) << "the window is closed";
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(HeldItem.held, c.sent.empty() ? 0 : 1);
        CObj* item = CObjectManager::FindObject(kStackSerial);
        if (item) {
            EXPECT_FALSE(static_cast<CItemObj*>(item)->stackWindow.get()) << "the item's link is cleared";
        }
        // A case that lifted leaves the item held, which would carry over into the next one.
        EndHeldItem("next case");
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CObjectManager::DeleteAllObjects();
    }
}

TEST_F(StackGumpTest, OwnerDeletedLiftsNothing) {
    CStackGump* w = Open();
    ASSERT_NE(w, nullptr);
    GumpHandle h = w->handle();
    Type(w, "7");
    // The window outlives its pile and its owner link turns null, so Enter must close it without a
    // serial to lift.
    CObjectManager::DeleteAllObjects();  // the pile goes while the window is open
    EXPECT_EQ(w->owner(), nullptr);
    w->OnKey(13);
    EXPECT_FALSE(h.get());
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(HeldItem.held, 0);
}

}  // namespace
