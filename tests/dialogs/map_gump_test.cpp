// The game view's mouse rules with the mouse manager, the texts over the player and the yes / no
// questions as the program installs them.
#include "gumps/map_gump.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/app/app.h"
#include "core/files/config.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/presentation.h"
#include "dialogs/text/bark_gump.h"
#include "dialogs/text/object_barks.h"
#include "dialogs/text/yes_no_gump.h"
#include "forge/world_files.h"
#include "gumps/gump_manager.h"
#include "gumps/window_factory.h"
#include "input/key_modifiers.h"
#include "input/mouse_manager.h"
#include "input/world_mouse.h"
#include "net/client_sock.h"
#include "net/message_dispatch.h"
#include "net/packet_length_table.h"
#include "platform/double_click.h"
#include "platform/tcp_socket.h"
#include "scene/item_painter.h"
#include "support/bark_fonts.h"
#include "support/forged_world.h"
#include "support/test_env.h"
#include "support/world_hooks.h"
#include "support/text_window_installer.h"
#include "support/window_mouse.h"
#include "world/draw_map.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/object_manager.h"
#include "world/path_manager.h"
#include "world/player_movement.h"
#include "world/targeting.h"
#include "world/war_mode.h"
#include "world/world_requests.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The player and the map centre both start on this cell, and the tests place everything else as an
// offset from it, so distances and expected coordinates can be read straight off: kCentre + 3 is
// 1003, three cells along x from the player.
constexpr int32_t kCentre = 1000;
constexpr uint32_t kPlayerSerial = 0x00000100;
constexpr uint32_t kMobileSerial = 0x00000200;
constexpr uint32_t kItemSerial = 0x40000010;
// SetUp fixes the double-click time to this value, so the system's own setting plays no part. The
// event times in the tests are picked around it: 500 is still inside the time, 501 is past it.
// Change it and the click table's times must change too.
constexpr uint32_t kDoubleClickMs = 500;

// The scene as the game view sees it: whatever the test points at is under the mouse everywhere.
struct PickScene : SceneHooks {
    // A plain pointer that owns nothing. A test that deletes all objects must also set it to null
    // before the view picks again, or the next pick would hand out a freed object.
    CDrawItem* under = nullptr;
    int invalidated = 0;
    int picks = 0;
    uint64_t changes = 0;  // the count of changes under any point (0: not known)
    // The comma counts the pick before returning the item, and the point is ignored. The count is
    // what lets a test tell a fresh pick from a remembered highlight.
    CDrawItem* ItemAtScreenPoint(int32_t, int32_t, bool) override { return ++picks, under; }
    void InvalidateView() override { ++invalidated; }
    uint64_t ChangesUnder(int32_t, int32_t) override { return changes; }
};

CDrawItem* g_targetPicked = nullptr;
int g_targetReplies = 0;
// A plain function has no fixture to write to, so it leaves its result in two globals. SetUp
// clears both, and tests that run several cases set the count back to zero for each one.
void RecordTarget(CDrawItem* picked) {
    g_targetPicked = picked;
    ++g_targetReplies;
}

class MapGumpTest : public ::testing::Test {
  protected:
    // The scene paints every item the fixture makes.
    mvtest::ScopedScenePainter painter_{SceneView::ItemPainter()};
    // The world asks the mouse manager for the target cursor and the pointer's distance.
    mvtest::ScopedWorldMouse mouse_{MouseManager::WorldMouseImpl()};
    // The texts over objects are bark windows.
    mvtest::ScopedObjectBarks barks_{ObjectBarksImpl()};
    // Texts in a font that is not loaded make no bark: the bark font is there.
    mvtest::ScopedBlockFont barkFont_{3};
    // Puts the process-wide state the view depends on into a known form, since an earlier test may
    // have changed it. The scene hooks are set before the player is placed, and the view is made
    // last, when the player, the walk test and the connection already exist.
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        CApp::state().inWorld = 1;  // the cursor kinds the view asks for hold only in the world
        CGumpManager::startup();
        DrawManager::buildDrawOrder();
        DrawManager::clearMap();
        DrawManager::SetSceneHooks(&scene_);
        MapManager::SetWorldSink(nullptr);
        platform::SetDoubleClickTime(kDoubleClickMs);
        InstallWorldRequests();
        ResetWalkState();
        ResetWarModeForTest();
        ResetKeyModifiersForTest();
        g_settings.AllowWindowResize = false;
        g_targetPicked = nullptr;
        g_targetReplies = 0;
        HeldItem = HeldItemRecord{};
        // The fixture owns the player. CObjectManager::DeleteAllObjects leaves it alone, which is
        // why tests go on using pPlayerObject after that call and why TearDown deletes it
        // separately.
        pPlayerObject = new CPlayerMobile(kPlayerSerial, 400, 0);
        MapManager::SetCenter(kCentre, kCentre, 0, 0);
        pPlayerObject->PlaceInWorld(kCentre, kCentre, 0);
        pPlayerObject->direction = 2;
        SetWalkTileTest(&open_);  // every cell walkable: these tests need no land
        ConnectToPeer();
        view_ = new CMapGump();
    }
    // Undoes SetUp in the globals that outlive a test. Gumps go before the objects they may refer
    // to, and the sinks and the 0x22 handler are cleared before the connection is dropped, so
    // nothing is left pointing at it. The hooks and the walk test must be unset here because they
    // point at members of the fixture, which is destroyed right after.
    void TearDown() override {
        CApp::state().inWorld = 0;
        LeaveTargetMode();
        SetTargetReply(nullptr);
        CurrentTargetRequest() = TargetRequest{};
        PathManager::FreeNodes();
        SetWalkTileTest(nullptr);
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
        CObjectManager::DeleteAllObjects();
        delete pPlayerObject;
        pPlayerObject = nullptr;
        SetWalkSink(nullptr);
        SetObjectActionSink(nullptr);
        PacketManager::SetHandler(0x22, nullptr);
        g_clientSock.reset();
        DrawManager::SetSceneHooks(nullptr);
        DrawManager::clearMap();
        ResetWalkState();
        ResetWarModeForTest();
        ResetKeyModifiersForTest();
        MouseManager::ReleaseCapture();
    }

    // A real connection to a loopback peer that never reads: what the view sends stays in the
    // connection's send buffer, in the clear, for the test to read back.
    void ConnectToPeer() {
        // Port 0 lets the system choose a free port, which listener_.port() then reports, so test
        // runs side by side do not collide. A failed ASSERT returns only from this helper, but a
        // fatal failure during SetUp still keeps the test body from running.
        ASSERT_TRUE(listener_.listen({platform::kLoopback, 0}));
        g_clientSock = std::make_unique<CClientSock>();
        g_clientSock->setLoginStreamSuppressed(true);
        ASSERT_EQ(g_clientSock->connect(platform::kLoopback, listener_.port(), 0x01020304u), 1);
        // Drops whatever connecting queued. Sent() reads the queue from its first byte as a row of
        // whole messages, so leftover bytes in front would shift every message boundary after
        // them.
        g_clientSock->clearPendingForTest();
    }
    // The messages sent so far (framed by the length table), and the queue emptied.
    static std::vector<Bytes> Sent() {
        std::vector<Bytes> out;
        const auto pending = g_clientSock->pendingSend();
        for (size_t at = 0; at < pending.size();) {
            size_t n = PacketLengthOf(pending[at]);
            if (n == kVariableLength && at + 3 <= pending.size()) n = size_t(pending[at + 1]) << 8 | pending[at + 2];
            // A zero length would keep the loop on the same byte for ever, and a length past the
            // end would read outside the queue; either one ends the cutting, and the rest is
            // dropped by the clear below.
            if (n == 0 || at + n > pending.size()) break;
            out.emplace_back(pending.begin() + at, pending.begin() + at + n);
            at += n;
        }
        // Each call therefore returns only what was sent since the call before. Tests also call
        // Sent() without using the result, just to discard what the preparation sent.
        g_clientSock->clearPendingForTest();
        return out;
    }
    // Keeps the first byte of each message, for checks where only the kind and order of messages
    // matter. An empty result means that nothing was sent.
    static Bytes Ids(const std::vector<Bytes>& messages) {
        Bytes ids;
        for (const Bytes& m : messages) ids.push_back(m[0]);
        return ids;
    }
    // Reads four bytes, high byte first: 40 00 00 10 gives 0x40000010, which is kItemSerial. The
    // caller must make sure the message reaches at + 3; in the messages checked here the serial
    // follows the id, at offset 1.
    static uint32_t SerialAt(const Bytes& m, size_t at) {
        return uint32_t(m[at]) << 24 | uint32_t(m[at + 1]) << 16 | uint32_t(m[at + 2]) << 8 | m[at + 3];
    }

    // Creates the item through the object manager's move handler, then looks it up by serial, so
    // the result is null if no object was made. With the default flags the item can be lifted,
    // which the click table asserts before relying on it.
    static CObj* PlaceItem(uint32_t serial, int32_t x, int32_t y, uint8_t flags = 0x20) {
        CObjectManager::HandleMove(serial, forge::kFloorGraphic, 0, 1, x, y, 0, 0, 0, flags);
        return CObjectManager::FindObject(serial);
    }
    static CMobile* PlaceMobile(uint32_t serial, int32_t x, int32_t y) {
        CObjectManager::HandleMove(serial, 400, 0, 1, x, y, 0, 0, 0, 0);
        CObj* o = CObjectManager::FindObject(serial);
        // The handler is given only a serial and a graphic, so the kind of object it made is
        // checked before the cast; anything other than a mobile comes back as null and fails the
        // caller's ASSERT.
        return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
    }
    // Lists the texts in the order they were said, so back() is the latest. An empty handle, or
    // one to another kind of gump, fails the dynamic_cast and is passed over.
    static std::vector<std::string> PlayerBarks() {
        std::vector<std::string> out;
        for (const GumpHandle& h : pPlayerObject->barks)
            if (auto* b = dynamic_cast<CBarkGump*>(h.get())) out.push_back(b->text);
        return out;
    }
    // Sets the clock to an absolute time, so it can also go back. Cases that start again at 0
    // depend on ResetClicks, or on the last click having been finished, to leave no press time
    // from the case before.
    void At(uint32_t ms) { clock_.clock.SetTick(ms); }
    // The click state back to that of a fresh view.
    void ResetClicks() {
        view_->clickSerial = 0, view_->dragStarted = 0, view_->leftHeld = 0, view_->suppressClick = 0;
        view_->clickTime = 0, view_->leftClickState = 0, view_->rightHeld = 0, view_->rightStepPending = 0;
        view_->rightClickTime = 0, view_->rightClickState = 0;
    }

    mvtest::ScopedSteppedClock clock_;
    mvtest::ScopedWindowMouse windowMouse_;
    mvtest::ScopedTextWindows windows_;
    // The walk code and the draw manager hold the addresses of open_ and scene_, so TearDown has
    // to unset both before the members go.
    OpenWalkTileTest open_;
    mvtest::ForgedWorld world_;
    PickScene scene_;
    platform::TcpListener listener_;
    CMapGump* view_ = nullptr;
};

// ---- the left button ------------------------------------------------------------------------------

TEST_F(MapGumpTest, LeftButtonClickTable) {
    // Each case plays its events on the same view and item, moving the clock to the event's time
    // first. The messages are checked in two parts, before and after the last event, so a case
    // shows not only what was sent but which event sent it.
    enum Kind { Down, Up, Idle, Drag };
    struct Event {
        Kind kind;
        uint32_t ms;
        int32_t x = 100, y = 100;
    };
    struct Case {
        const char* what;
        bool targeting;
        std::vector<Event> events;
        Bytes beforeLast;  // ids sent before the last event
        Bytes afterLast;  // ids sent by the last event
        int targetReplies = 0;
    };
    // The time runs from the press, not the release: in the first case the idle at 501 looks
    // although only 441 ms have passed since the release at 60. The limit itself is excluded, as
    // the idle at 500 shows. The five pixels count on each axis alone: a drag to (104, 96) is 4 on
    // both, and stays a click although the straight distance is about 5.7.
    const std::vector<Case> cases = {
        {"a single click looks only once the double-click time has passed",
         false,
         {{Down, 0}, {Up, 60}, {Idle, 400}, {Idle, 501}},
         {},
         {0x09}},
        {"a click held exactly the double-click time still waits", false, {{Down, 0}, {Up, 60}, {Idle, 500}}, {}, {}},
        {"two presses within the time use and never look",
         false,
         {{Down, 0}, {Up, 60}, {Down, 120}, {Up, 180}, {Idle, 2000}},
         {0x06},
         {}},
        {"a press held past the time lifts the item", false, {{Down, 0}, {Idle, 501}}, {}, {0x07}},
        {"the release after a lift sends nothing", false, {{Down, 0}, {Idle, 501}, {Up, 600}}, {0x07}, {}},
        {"moving five pixels while held lifts at once", false, {{Down, 0}, {Drag, 10, 105, 100}}, {}, {0x07}},
        {"four pixels is still a click", false, {{Down, 0}, {Drag, 10, 104, 96}, {Up, 20}, {Idle, 501}}, {}, {0x09}},
        {"while targeting the release answers at once", true, {{Down, 0}, {Up, 60}}, {}, {}, 1},
    };
    CObj* item = PlaceItem(kItemSerial, kCentre + 1, kCentre);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->CanLift());
    scene_.under = item;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetClicks();
        // Some cases end with a lift; clearing the record keeps one case's held item from changing
        // what a press does in the next.
        HeldItem = HeldItemRecord{};
        g_targetReplies = 0;
        if (c.targeting) {
            SetTargetReply(&RecordTarget);
            EnterTargetMode();
        }
        Sent();
        for (size_t i = 0; i < c.events.size(); ++i) {
            const Event& e = c.events[i];
            // Reading the queue here, before the clock moves to the last event, also empties it,
            // so the Sent() after the loop holds only what that last event caused.
            if (i + 1 == c.events.size()) {
                EXPECT_EQ(Ids(Sent()), c.beforeLast);
            }
            At(e.ms);
            switch (e.kind) {
                case Down:
                    view_->HandleLButtonDown(e.x, e.y);
                    break;
                case Up:
                    view_->HandleLButtonUp(e.x, e.y);
                    break;
                case Idle:
                    view_->HandleMouseIdle();
                    break;
                case Drag:
                    view_->HandleMouseDrag(e.x, e.y);
                    break;
            }
        }
        const std::vector<Bytes> last = Sent();
        EXPECT_EQ(Ids(last), c.afterLast);
        if (!last.empty() && last[0][0] == 0x09) {
            EXPECT_EQ(SerialAt(last[0], 1), kItemSerial);
        }
        // Checked for every case, so the cases without targeting also prove that a plain click, a
        // use or a lift never answers a target.
        EXPECT_EQ(g_targetReplies, c.targetReplies);
        if (c.targeting) {
            EXPECT_EQ(g_targetPicked, item);
            LeaveTargetMode();
            SetTargetReply(nullptr);
        }
    }
}

// A mobile's bar pulled off the view takes the mouse: the press's release goes to the bar, and
// the view's next click is a click of its own (it looks, or answers a target), not the end of
// the pull.
struct PulledBar : CGump {
    explicit PulledBar(CObj* mobile) : CGump(0, 0, nullptr, mobile, 1, 40, 20) {}
    bool IsStatusGump() override { return true; }
    // Has the signature the window factory wants for its status maker and ignores the second
    // argument. The bar is a bare gump that reports itself as a status window, which is enough for
    // the test to recognise it when it holds the mouse.
    static CGump* Make(CObj* mobile, int32_t) { return new PulledBar(mobile); }
};

TEST_F(MapGumpTest, AfterPullingAMobilesBarTheNextClickLooksOrAnswersTheTarget) {
    CMobile* m = PlaceMobile(kMobileSerial, kCentre + 2, kCentre);
    ASSERT_NE(m, nullptr);
    scene_.under = m;
    // The maker is global to the factory, so the one found here is put back at the end, or later
    // tests would be given PulledBar windows.
    const WindowFactory::StatusMaker before = WindowFactory::GetStatusMaker();
    WindowFactory::SetStatusMaker(&PulledBar::Make);
    for (const bool targeting : {false, true}) {
        SCOPED_TRACE(targeting ? "targeting" : "looking");
        ResetClicks();
        g_targetReplies = 0;
        At(1000);
        view_->HandleLButtonDown(100, 100);
        view_->HandleMouseDrag(110, 100);  // past five pixels: the bar comes off under the mouse
        CGump* bar = MouseManager::GetCapture();
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->IsStatusGump());
        // The view never gets a HandleLButtonUp for this press. It must have ended its own click
        // when the bar came off, otherwise the press at 3000 would be taken as part of the pull.
        MouseManager::ReleaseCapture();  // the bar took the release
        bar->Close();
        CGumpManager::FlushClosedGumps();
        Sent();
        if (targeting) {
            SetTargetReply(&RecordTarget);
            EnterTargetMode();
        }
        At(3000);
        view_->HandleLButtonDown(100, 100);
        view_->HandleLButtonUp(100, 100);
        // 600 ms after the press, so past the double-click time: when looking, this idle sends the
        // 0x09. When targeting, the release has already answered, and the idle must not add a
        // second reply.
        At(3600);
        view_->HandleMouseIdle();
        if (targeting) {
            EXPECT_EQ(g_targetReplies, 1);
            EXPECT_EQ(g_targetPicked, m);
            LeaveTargetMode();
            SetTargetReply(nullptr);
        } else {
            EXPECT_EQ(Ids(Sent()), Bytes{0x09});
        }
    }
    WindowFactory::SetStatusMaker(before);
}

TEST_F(MapGumpTest, DoubleClickUsesAtPeaceAttacksAtWarAndAsksBeforeAttackingAnInnocent) {
    CMobile* m = PlaceMobile(kMobileSerial, kCentre + 2, kCentre);
    ASSERT_NE(m, nullptr);
    scene_.under = m;
    // Presses at 0 and 100 ms, well inside the 500, and returns everything sent. Setting the clock
    // back to 0 on each call works because a completed double click leaves no click waiting.
    auto doubleClick = [&] {
        At(0);
        view_->HandleLButtonDown(10, 10);
        view_->HandleLButtonUp(10, 10);
        At(100);
        view_->HandleLButtonDown(10, 10);
        view_->HandleLButtonUp(10, 10);
        return Sent();
    };
    std::vector<Bytes> sent = doubleClick();
    ASSERT_EQ(Ids(sent), Bytes{0x06});
    EXPECT_EQ(SerialAt(sent[0], 1), kMobileSerial);

    pPlayerObject->warMode = 1;
    m->notoriety = 3;  // not shown in the innocent's hue
    sent = doubleClick();
    ASSERT_EQ(Ids(sent), Bytes{0x05});
    EXPECT_EQ(SerialAt(sent[0], 1), kMobileSerial);

    m->notoriety = 1;  // innocent: the hue 89 asks first
    EXPECT_TRUE(Ids(doubleClick()).empty());
    auto* box = dynamic_cast<CYesNoGump*>(CGumpManager::TopGump());
    ASSERT_NE(box, nullptr);
    // The attack waits as a serial while the question is open, and nothing is sent until the
    // button's callback is run. The callback is called directly here, without a mouse press on the
    // box.
    EXPECT_EQ(PendingAttackSerial(), kMobileSerial);
    BtnConfirmAttackYes(box);
    sent = Sent();
    ASSERT_EQ(Ids(sent), Bytes{0x05});
    EXPECT_EQ(SerialAt(sent[0], 1), kMobileSerial);
    EXPECT_TRUE(box->IsClosed());

    // The object of the first press is kept by serial: once it is gone, the one under the point
    // is used instead, and nothing at all is used when there is none.
    At(0);
    view_->HandleLButtonDown(10, 10);
    view_->HandleLButtonUp(10, 10);
    CObjectManager::DeleteAllObjects();
    scene_.under = nullptr;
    At(100);
    view_->HandleLButtonDown(10, 10);
    view_->HandleLButtonUp(10, 10);
    // War mode is still on and the first press did have a target, so an empty queue shows that
    // neither a use, an attack nor a late look is sent for an object that has gone.
    EXPECT_TRUE(Sent().empty());
}

TEST_F(MapGumpTest, HarmfulTargetOnAnInnocentAsksAndYesAnswersWithTheObject) {
    CMobile* m = PlaceMobile(kMobileSerial, kCentre + 2, kCentre);
    ASSERT_NE(m, nullptr);
    m->notoriety = 1;
    scene_.under = m;
    CurrentTargetRequest().flag = 1;
    SetTargetReply(&RecordTarget);
    EnterTargetMode();
    view_->HandleLButtonDown(10, 10);
    view_->HandleLButtonUp(10, 10);
    EXPECT_EQ(g_targetReplies, 0);
    // The click ends target mode at once although no answer has been given. From here on the
    // choice lives only in the pending serial, and the yes button turns it back into an object.
    EXPECT_FALSE(IsTargeting());
    auto* box = dynamic_cast<CYesNoGump*>(CGumpManager::TopGump());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, GameViewText::kMayFlagCriminal);
    EXPECT_EQ(PendingTargetSerial(), kMobileSerial);
    BtnConfirmTargetYes(box);
    EXPECT_EQ(g_targetReplies, 1);
    EXPECT_EQ(g_targetPicked, m);

    // Gone before the answer: yes answers nothing.
    EnterTargetMode();
    CurrentTargetRequest().flag = 1;
    view_->HandleLButtonDown(10, 10);
    view_->HandleLButtonUp(10, 10);
    box = dynamic_cast<CYesNoGump*>(CGumpManager::TopGump());
    ASSERT_NE(box, nullptr);
    CObjectManager::DeleteAllObjects();
    scene_.under = nullptr;
    BtnConfirmTargetYes(box);
    // Still the one reply from the first half: the pending serial no longer finds an object, so
    // the reply function is not called, not even with null.
    EXPECT_EQ(g_targetReplies, 1);
}

// The warning's no tells the server the target was cancelled, not only the view.
TEST_F(MapGumpTest, HarmfulTargetWarningNoSendsACancelledTarget) {
    CMobile* m = PlaceMobile(kMobileSerial, kCentre + 2, kCentre);
    ASSERT_NE(m, nullptr);
    m->notoriety = 1;
    scene_.under = m;
    CurrentTargetRequest().cursorId = 0x0A0B0C0D;
    CurrentTargetRequest().flag = 1;
    SetTargetReply(&RecordTarget);
    EnterTargetMode();
    view_->HandleLButtonDown(10, 10);
    view_->HandleLButtonUp(10, 10);
    auto* box = dynamic_cast<CYesNoGump*>(CGumpManager::TopGump());
    ASSERT_NE(box, nullptr);
    // Empties the queue so that the one message expected below can only come from the no button.
    Sent();
    BtnConfirmTargetNo(box);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The four bytes of the cursor id all differ, so a swapped byte order or a lost id would show.
    // The server needs the id of its own request back, which is why it must survive until the
    // question is answered.
    EXPECT_EQ(sent[0], (Bytes{0x6C, 0, 0x0A, 0x0B, 0x0C, 0x0D, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    // The cancel goes straight to the server; the reply function is for answers and is not called
    // for it.
    EXPECT_EQ(g_targetReplies, 0);
    EXPECT_FALSE(IsTargeting());
    EXPECT_EQ(PendingTargetSerial(), 0u);
}

TEST_F(MapGumpTest, AltClickFollowsAnotherMobileAndStopsOnTheSelf) {
    CMobile* m = PlaceMobile(kMobileSerial, kCentre + 2, kCentre - 1);
    ASSERT_NE(m, nullptr);
    platform::KeyEvent alt;
    alt.alt = true;
    NoteKeyModifiers(alt);
    // SingleClick is called directly, which skips the press, the release and the wait for the
    // double-click time. Only the choice between following and looking is tested here.
    view_->SingleClick(0, 0);  // nothing under the point: nothing happens
    scene_.under = pPlayerObject;
    view_->SingleClick(0, 0);
    scene_.under = m;
    view_->SingleClick(0, 0);
    EXPECT_EQ(pPlayerObject->following, 1);
    EXPECT_EQ(pPlayerObject->followSerial, kMobileSerial);
    // The offset is the player's place minus the mobile's: 1000 - 1002 is -2 for x and 1000 - 999
    // is 1 for y.
    EXPECT_EQ(pPlayerObject->followDX, -2);
    EXPECT_EQ(pPlayerObject->followDY, 1);
    scene_.under = pPlayerObject;
    view_->SingleClick(0, 0);
    EXPECT_EQ(pPlayerObject->following, 0);
    // Four clicks give three texts: the click on nothing is silent, and a click on the player
    // answers differently depending on whether anyone was being followed.
    EXPECT_EQ(PlayerBarks(), (std::vector<std::string>{"Not following.", "Now following.", "Stopped following."}));
    EXPECT_TRUE(Sent().empty()) << "a follow click is not a look";
}

TEST_F(MapGumpTest, HoverHighlightsLiftableItemsAndInWarModeMobilesButNeverThePlayer) {
    CObj* item = PlaceItem(kItemSerial, kCentre + 1, kCentre);
    CMobile* m = PlaceMobile(kMobileSerial, kCentre + 2, kCentre);
    scene_.under = item;
    // The scene's change count stays 0, meaning not known, throughout this test, so each move
    // picks again and sees the new item without the count being raised.
    view_->HandleMouseMove(5, 5);
    EXPECT_EQ(view_->HighlightedItem(), item);
    scene_.under = m;
    view_->HandleMouseMove(5, 5);
    EXPECT_EQ(view_->HighlightedMobile(), nullptr) << "at peace no mobile is highlighted";
    EXPECT_EQ(view_->HighlightedItem(), nullptr);
    pPlayerObject->warMode = 1;
    view_->HandleMouseMove(5, 5);
    EXPECT_EQ(view_->HighlightedMobile(), m);
    scene_.under = pPlayerObject;
    view_->HandleMouseMove(5, 5);
    EXPECT_EQ(view_->HighlightedMobile(), nullptr);
    scene_.under = m;
    view_->HandleMouseMove(5, 5);
    CObjectManager::DeleteAllObjects();  // the serial outlives the object: nothing dangles
    scene_.under = nullptr;
    EXPECT_EQ(view_->HighlightedMobile(), nullptr);
    view_->HandleMouseMove(5, 5);
    view_->HandleMouseMoveAway();
    // The fields hold serials and 0 stands for none. They are read directly because
    // HighlightedMobile() also gives null for a serial whose object has gone, which would hide one
    // that was not cleared.
    EXPECT_EQ(view_->onMobile, 0u);
    EXPECT_EQ(view_->onObj, 0u);
}

// The mouse manager asks at every tick: the view picks again only when the scene's count under
// the point moved (or is not known) or the war mode changed; the highlights stand meanwhile.
TEST_F(MapGumpTest, AMouseRestingOverAnUnchangedSceneIsNotPickedAgain) {
    CObj* item = PlaceItem(kItemSerial, kCentre + 1, kCentre);
    CMobile* m = PlaceMobile(kMobileSerial, kCentre + 2, kCentre);
    struct Step {
        CDrawItem* under;
        uint64_t changes;
        bool war;
        // A running total, not the picks of this step. It goes from 1 to 2 when the count moves
        // from 7 to 8, to 3 when war mode starts, and then up at each step while the count is 0.
        int picks;  // after the step
        CObj* item;  // highlighted after it
        CObj* mobile;
    };
    const Step steps[] = {
        {item, 7, false, 1, item, nullptr},
        {item, 7, false, 1, item, nullptr},  // resting: no pick
        {m, 7, false, 1, item, nullptr},  // what the stub hides: nothing said it changed
        {m, 8, false, 2, nullptr, nullptr},
        {m, 8, true, 3, nullptr, m},  // war mode: mobiles are looked for
        {m, 8, true, 3, nullptr, m},
        {m, 0, true, 4, nullptr, m},  // not known: every time
        {m, 0, true, 5, nullptr, m},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        scene_.under = s.under;
        scene_.changes = s.changes;
        pPlayerObject->warMode = s.war ? 1 : 0;
        view_->HandleMouseMove(5, 5);
        EXPECT_EQ(scene_.picks, s.picks) << "step " << i;
        EXPECT_EQ(view_->HighlightedItem(), s.item) << "step " << i;
        EXPECT_EQ(view_->HighlightedMobile(), s.mobile) << "step " << i;
    }
    // What is highlighted gone while the count stood: picked again and forgotten, nothing dangles.
    for (bool war : {false, true}) {
        pPlayerObject->warMode = war ? 1 : 0;
        scene_.under = war ? static_cast<CDrawItem*>(PlaceMobile(kMobileSerial, kCentre + 2, kCentre))
                           : PlaceItem(kItemSerial, kCentre + 1, kCentre);
        // Takes the count away from 0, so it is known, and makes it differ from the last one seen,
        // so the move below picks. After that it stays put, and the second pick can only come from
        // the highlighted object having gone.
        ++scene_.changes;
        view_->HandleMouseMove(5, 5);
        ASSERT_NE(war ? view_->onMobile : view_->onObj, 0u);
        CObjectManager::DeleteAllObjects();
        scene_.under = nullptr;
        const int picks = scene_.picks;
        view_->HandleMouseMove(5, 5);
        EXPECT_EQ(scene_.picks, picks + 1) << (war ? "the mobile" : "the item");
        EXPECT_EQ(view_->onMobile, 0u);
        EXPECT_EQ(view_->onObj, 0u);
    }
}

// ---- the right button -----------------------------------------------------------------------------

TEST_F(MapGumpTest, RightPressWalksTowardTheMouseBySector) {
    struct Case {
        int32_t dx, dy;  // from the view's centre
        uint8_t mapDirection;
    };
    // Screen up is map north-west (7); each sector clockwise is the next map direction.
    const Case cases[] = {{0, -100, 7}, {100, -60, 0}, {100, 0, 1},  {100, 60, 2},
                          {0, 100, 3},  {-100, 60, 4}, {-100, 0, 5}, {-100, -60, 6}};
    const int32_t cx = GraphicManager::getGameplayWindowHalfWidth(), cy = GraphicManager::getGameplayWindowHalfHeight();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        // The cases share one player, and a request left over from the last direction would hold
        // back the next step.
        ResetWalkState();
        // HandleMouseIdle takes no coordinates, so the direction has to come from where the mouse
        // manager says the pointer is; the point passed to the press alone is not enough.
        MouseManager::MoveTo(cx + c.dx, cy + c.dy);
        view_->HandleRButtonDown(cx + c.dx, cy + c.dy);
        view_->HandleMouseIdle();
        const std::vector<Bytes> sent = Sent();
        ASSERT_EQ(Ids(sent), Bytes{0x02});
        // The whole byte is compared, without masking it to the direction as the path tests do, so
        // at these distances the request must also be for walking and not running.
        EXPECT_EQ(sent[0][1], c.mapDirection);
        view_->HandleRButtonUp(cx + c.dx, cy + c.dy);
        // The clock does not move in this loop, so without this the next case's press would count
        // as the second half of a double click and look for a path.
        ResetClicks();
    }
}

// Game ticks until every queued step has been shown.
void ShowQueuedSteps() {
    // The limit of 64 ticks makes a step that never finishes fail the caller's checks instead of
    // hanging the test.
    for (int tick = 0; tick < 64 && Walk().shown < Walk().count; ++tick) UpdatePlayerStep();
}

TEST_F(MapGumpTest, HeldRightButtonKeepsWalkingOnceEachStepIsShown) {
    const int32_t cx = GraphicManager::getGameplayWindowHalfWidth(), cy = GraphicManager::getGameplayWindowHalfHeight();
    MouseManager::MoveTo(cx + 100, cy);  // map direction 1
    // Already facing the way of the walk, so the first request is a step and not a turn; the x of
    // kCentre + 1 checked below depends on that.
    pPlayerObject->direction = 1;
    view_->HandleRButtonDown(cx + 100, cy);
    view_->HandleMouseIdle();
    view_->HandleMouseIdle();  // the step is not shown yet: no second one
    EXPECT_EQ(Ids(Sent()), Bytes{0x02});
    ShowQueuedSteps();
    view_->HandleMouseIdle();
    EXPECT_EQ(Ids(Sent()), Bytes{0x02});
    EXPECT_EQ(pPlayerObject->locX, kCentre + 1);
    view_->HandleRButtonUp(cx + 100, cy);
    // The second step was requested before the release and is still shown. Only with no step
    // waiting does the idle below prove that the release is what stopped the walk.
    ShowQueuedSteps();
    view_->HandleMouseIdle();
    EXPECT_TRUE(Sent().empty()) << "released: no more steps";
}

TEST_F(MapGumpTest, RightDoubleClickFindsAPathAndTheWalkerStepsAlongIt) {
    CObj* goal = PlaceItem(kItemSerial, kCentre + 3, kCentre);
    scene_.under = goal;
    pPlayerObject->direction = 2;  // east, toward the goal
    At(0);
    view_->HandleRButtonDown(50, 50);
    view_->HandleRButtonUp(50, 50);
    At(100);
    view_->HandleRButtonDown(50, 50);
    view_->HandleRButtonUp(50, 50);
    ASSERT_TRUE(ClientPath().active);
    EXPECT_EQ(PlayerBarks().back(), GameViewText::kPathfinding);
    EXPECT_TRUE(Sent().empty()) << "the press itself does not step";

    // Six ticks for a path of three steps. The x is recorded only while the path is active, so six
    // entries also prove that the walk did not end early while its requests were unanswered.
    std::vector<int32_t> xs;
    for (int tick = 0; tick < 6; ++tick) {
        StepAlongPath();
        if (ClientPath().active) xs.push_back(ClientPath().current->x);
    }
    // Three steps are unanswered after three moves: the walker waits.
    EXPECT_EQ(xs, (std::vector<int32_t>{kCentre + 1, kCentre + 2, kCentre + 3, kCentre + 3, kCentre + 3, kCentre + 3}));
    std::vector<Bytes> sent = Sent();
    ASSERT_EQ(Ids(sent), (Bytes{0x02, 0x02, 0x02}));
    for (const Bytes& m : sent) {
        EXPECT_EQ(m[1] & 7, 2) << "east, walking or running by the mouse";
    }
    EXPECT_EQ(sent[0][2], 0) << "the first request after a reset has sequence 0";
    EXPECT_EQ(sent[2][2], 2);
    // The answers come; the goal reached, the walk ends.
    ShowQueuedSteps();
    // The answers must carry the sequences sent above, 0 to 2. They free the walker from its limit
    // of three unanswered steps, and the next call finds the goal reached and ends the path.
    HandleWalkAck(0), HandleWalkAck(1), HandleWalkAck(2);
    StepAlongPath();
    EXPECT_FALSE(ClientPath().active);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(MapGumpTest, PathWalkerTurnsFirstAndEndsOnANodeThatIsNotANeighbourOrARefusedStep) {
    // Facing north with the path going east: the first step turns and stays on its node.
    pPlayerObject->direction = 0;
    ASSERT_TRUE(BeginPathWalk(PathManager::FindPath(kCentre, kCentre, 0, kCentre + 2, kCentre, 0, 500, 0), 0));
    StepAlongPath();
    // The first call sends a request to turn east but the path does not advance; the second sends
    // the same direction again and moves to the next node. That is why two requests cover only one
    // cell.
    EXPECT_EQ(ClientPath().current->x, kCentre);
    StepAlongPath();
    EXPECT_EQ(ClientPath().current->x, kCentre + 1);
    std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0][1] & 7, 2);
    EXPECT_EQ(sent[1][1] & 7, 2);

    // A node that is not next to the current one ends the walk without a request.
    ClientPath().current->nextOnPath->x += 1;
    StepAlongPath();
    EXPECT_FALSE(ClientPath().active);
    EXPECT_TRUE(Sent().empty());

    // A step the walk refuses (resynchronising) ends the walk instead of skipping the node.
    ResetWalkState();
    pPlayerObject->direction = 2;
    ASSERT_TRUE(BeginPathWalk(PathManager::FindPath(kCentre, kCentre, 0, kCentre + 2, kCentre, 0, 500, 0), 2));
    PathNode* before = ClientPath().current;
    HandleWalkAck(77);  // unmatched: resync
    // Discards what the unmatched answer itself caused to be sent, so the last check sees only
    // what StepAlongPath does.
    Sent();
    StepAlongPath();
    EXPECT_FALSE(ClientPath().active);
    EXPECT_NE(before, nullptr);
    EXPECT_EQ(Ids(Sent()), Bytes{}) << "no walk request while resynchronising";
}

TEST_F(MapGumpTest, WalkToClickWithNoPathSaysSoAndKeepsThePathInactive) {
    struct Wall : WalkTileTest {
        bool Test(int32_t, int32_t, int32_t, int32_t, int32_t&) override { return false; }
    } wall;
    // The wall is local to this test while the walk code keeps its address, so open_ must be set
    // again before the test ends, as is done further down.
    SetWalkTileTest(&wall);
    CObj* goal = PlaceItem(kItemSerial, kCentre + 5, kCentre);
    scene_.under = goal;
    view_->WalkToClick(10, 10);
    EXPECT_FALSE(ClientPath().active);
    EXPECT_EQ(PlayerBarks().back(), GameViewText::kCantGetThere);
    // With the wall gone the goal is reached; a second right double click waits for that path.
    SetWalkTileTest(&open_);
    view_->WalkToClick(10, 10);
    ASSERT_TRUE(ClientPath().active);
    PathNode* first = ClientPath().current;
    view_->WalkToClick(10, 10);
    // The same node object and not merely the same place: the second call neither searched again
    // nor restarted the path that was under way.
    EXPECT_EQ(ClientPath().current, first);
    g_settings.AllowPathfind = false;
    // Drops the path still active from above, so that the check after the next call shows whether
    // a new one was begun with path finding switched off.
    PathManager::FreeNodes();
    view_->WalkToClick(10, 10);
    EXPECT_FALSE(ClientPath().active);
}

TEST_F(MapGumpTest, MovingTheRightButtonFivePixelsCancelsTheDoubleClick) {
    scene_.under = PlaceItem(kItemSerial, kCentre + 3, kCentre);
    At(0);
    view_->HandleRButtonDown(50, 50);
    view_->HandleMouseDrag(55, 50);
    view_->HandleRButtonUp(55, 50);
    At(100);
    view_->HandleRButtonDown(55, 50);
    view_->HandleRButtonUp(55, 50);
    EXPECT_FALSE(ClientPath().active);
    // Only 100 ms lie between the presses, so time alone would have made this a double click; the
    // drag from 50 to 55 is what broke the pair.
    EXPECT_EQ(view_->rightClickState, 1) << "the second press starts a new count";
}

// ---- the edges ------------------------------------------------------------------------------------

TEST_F(MapGumpTest, EdgesDragTheViewInsideTheWindow) {
    // The frame size and the offset are globals that TearDown does not restore, so this test saves
    // them here and puts them back at its end.
    const Size savedFrame = g_frame.size;
    const Point savedOffset = g_gameAreaOffset;
    g_frame.size = {800, 600};
    g_gameAreaOffset = {0, 0};
    CreateGameAreaEdges();
    GameAreaEdgeGump* left = GameAreaEdge(GameAreaEdgeGump::kLeft);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->height, GraphicManager::getGameplayWindowPixelHeight());
    EXPECT_EQ(GameAreaEdge(GameAreaEdgeGump::kRight)->x, GraphicManager::getGameplayWindowPixelWidth());

    left->HandleLButtonDown(2, 10);
    left->HandleMouseDrag(52, 40);
    // The view moves as far as the mouse has moved since the press: from (2, 10) to (52, 40) is 50
    // and 30. The later drag of 500 more would give 550 and 530, and is held at 160 and 120, the
    // room an 800 by 600 window leaves around a 640 by 480 view.
    EXPECT_EQ(g_gameAreaOffset, (Point{50, 30}));
    left->HandleMouseDrag(52 + 500, 40 + 500);
    EXPECT_EQ(g_gameAreaOffset, (Point{800 - 640, 600 - 480})) << "never past the window's right and bottom";
    left->HandleMouseDrag(-400, -400);
    EXPECT_EQ(g_gameAreaOffset, (Point{0, 0})) << "never past its left and top";
    const int invalidated = scene_.invalidated;
    left->HandleMouseDrag(-400, -400);
    EXPECT_EQ(scene_.invalidated, invalidated) << "no move, no redraw";
    left->HandleLButtonUp(0, 0);
    left->HandleMouseDrag(300, 300);
    EXPECT_EQ(g_gameAreaOffset, (Point{0, 0})) << "released";

    RecreateGameAreaEdges();
    // The old edge is closed but not yet freed, as no flush has run, so the pointer can still be
    // read. GameAreaEdge() must already give an edge that replaces it.
    EXPECT_TRUE(left->IsClosed());
    EXPECT_NE(GameAreaEdge(GameAreaEdgeGump::kLeft), nullptr);
    CGumpManager::CloseAllGumps();
    EXPECT_NE(GameAreaEdge(GameAreaEdgeGump::kLeft), nullptr);
    EXPECT_FALSE(view_->IsClosed()) << "closing all windows keeps the view and its edges";
    g_frame.size = savedFrame;
    g_gameAreaOffset = savedOffset;
}

TEST_F(MapGumpTest, CreateGameGumpsMakesTheHiddenViewWithItsEdges) {
    // Removes the view made by SetUp, so that the one found below can only come from
    // createGameGumps. view_ must not be used after this line.
    CGumpManager::DeleteAllGumps();
    g_settings.AllowWindowResize = true;
    InstallGameViewGumps();
    // Makes the view through the maker that InstallGameViewGumps registered. The maker is global,
    // so it is cleared again at the end of the test.
    GraphicManager::createGameGumps();
    CMapGump* view = GameViewGump();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->visible, 0);
    for (int32_t i = 0; i < 4; ++i) EXPECT_NE(GameAreaEdge(i), nullptr);
    EXPECT_TRUE(view->HitTest(0, 0));
    // The width is the first x outside the view: the columns run from 0 to width - 1. The hit test
    // holds even though the view is still hidden.
    EXPECT_FALSE(view->HitTest(GraphicManager::getGameplayWindowPixelWidth(), 0));
    ShowGameView();
    EXPECT_EQ(view->visible, 1);
    GraphicManager::SetGameGumpMaker(nullptr);
}

}  // namespace
