/*
 * Exercises the picture that follows the mouse while an item is held, from the lift to the
 * release, and checks the bytes queued for the server, the refusal sound and the held-item state.
 * A lift goes through CObjectManager::GetObject and leaves its window in HeldItem.dragWindow; a
 * release goes through MouseManager, and the scene stub or a window under the point decides where
 * the item ends up. HeldItem, the window list, the mouse capture, the sound channels and the
 * socket are globals, so a test that lifts repeatedly must end the held item and flush closed
 * windows before the next lift. The card tests use the same window class without a held item.
 */
#include "charwin/drag_gump.h"
#include "charwin/object_windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "charwin/container_gump.h"
#include "charwin/paperdoll_gump.h"
#include "core/app/app.h"
#include "core/files/config.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/skip_draw_handler.h"
#include "forge/item_files.h"
#include "forge/world_files.h"
#include "gumps/gump_manager.h"
#include "gumps/map_gump.h"
#include "gumps/object_window_gumps.h"
#include "input/mouse_manager.h"
#include "net/client_sock.h"
#include "net/packet_length_table.h"
#include "platform/tcp_socket.h"
#include "scene/item_painter.h"
#include "support/draw_items.h"
#include "support/forged_world.h"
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

// The player stands at (1000, 1000), and the cases state their distances as offsets from it, which
// is what the reach rules are measured by.
constexpr int32_t kCentre = 1000;
constexpr uint32_t kPlayerSerial = 0x00000100;
constexpr uint32_t kMobileSerial = 0x00000200;
// Items have 0x40000000 set and the two mobiles stay low. The serials must differ from one another
// because FindObject is given nothing but the serial.
constexpr uint32_t kHeldSerial = 0x40000010;
constexpr uint32_t kTargetSerial = 0x40000020;
constexpr uint32_t kBackpackSerial = 0x40000030;

// The scene's pick: the object a test puts under the mouse (objects only) and the drawn item
// under the ground point (land included).
struct PickScene : SceneHooks {
    // Null means that nothing but land, or nothing at all, lies under the mouse.
    CDrawItem* object = nullptr;
    CDrawItem* ground = nullptr;
    // The coordinates are ignored, so a case decides what is hit by setting a pointer and the
    // release point matters only to windows.
    CDrawItem* ItemAtScreenPoint(int32_t, int32_t, bool excludeLand) override { return excludeLand ? object : ground; }
};

// Most significant byte first: 0x40000010 becomes 40 00 00 10.
Bytes Be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
// Builds the expected 14-byte drop message: id, serial, x, y, z, container. A ground drop at
// (1002, 999) has 03 EA 03 E7 for its place and FFFFFFFF as the container. A drop into something
// without a chosen place has FFFF for both x and y.
Bytes Drop(uint32_t serial, uint16_t x, uint16_t y, uint8_t z, uint32_t container) {
    Bytes m{0x08};
    for (uint8_t b : Be32(serial)) m.push_back(b);
    m.insert(m.end(), {uint8_t(x >> 8), uint8_t(x), uint8_t(y >> 8), uint8_t(y), z});
    for (uint8_t b : Be32(container)) m.push_back(b);
    return m;
}
// Builds the expected 10-byte equip message. It carries a layer and the wearer's serial instead of
// a place, so it can't be mistaken for a drop.
Bytes Equip(uint32_t serial, uint8_t layer, uint32_t wearer) {
    Bytes m{0x13};
    for (uint8_t b : Be32(serial)) m.push_back(b);
    m.push_back(layer);
    for (uint8_t b : Be32(wearer)) m.push_back(b);
    return m;
}

// Member order matters here: the scoped installers and the forged world are built before SetUp and
// destroyed in reverse order after TearDown, so TearDown may still use them.
class DragGumpTest : public ::testing::Test {
  protected:
    // The window manager closes, opens and raises the windows the world holds.
    ObjectWindowGumps objectWindows_;
    // Takes a reference to objectWindows_, so it must be declared after it and thereby goes away
    // first.
    mvtest::ScopedObjectWindows installedWindows_{objectWindows_};
    // The scene paints every item the fixture makes.
    mvtest::ScopedScenePainter painter_{SceneView::ItemPainter()};
    // A failed assertion here keeps the test body from running, but TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        CApp::state().inWorld = 1;
        CGumpManager::startup();
        DrawManager::buildDrawOrder();
        DrawManager::clearMap();
        // The stub belongs to the fixture, so TearDown has to take this pointer out again before
        // the fixture dies.
        DrawManager::SetSceneHooks(&scene_);
        MapManager::SetWorldSink(nullptr);
        InstallWorldRequests();
        InstallLiftWindows();
        g_settings.AllowWindowResize = false;
        // Refusals are recognised by the sound they start, so sound has to be on before the
        // manager is initialised.
        g_settings.Sound = true;
        SoundManager::CSoundManager();
        SoundManager::Init();
        // The record is global; a fresh one keeps a lift from an earlier test from counting as
        // still in progress.
        HeldItem = HeldItemRecord{};
        pPlayerObject = new CPlayerMobile(kPlayerSerial, 400, 0);
        MapManager::SetCenter(kCentre, kCentre, 0, 0);
        pPlayerObject->PlaceInWorld(kCentre, kCentre, 0);
        // The socket has to exist before a test lifts or drops, since Sent reads the queue through
        // g_clientSock.
        ConnectToPeer();
        view_ = new CMapGump();
        MouseManager::MoveTo(100, 100);
    }
    void TearDown() override {
        CApp::state().inWorld = 0;
        // The held item ends first, while its window and the world objects still exist. Windows
        // then go before the objects they were made for, and the flush disposes of those that were
        // closed but not yet freed.
        EndHeldItem("test end");
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
        CObjectManager::DeleteAllObjects();
        // The player outlives DeleteAllObjects, which DropTable also relies on when it places the
        // same player again after that call. It is therefore deleted separately and the global
        // pointer cleared.
        delete pPlayerObject;
        pPlayerObject = nullptr;
        SetWalkSink(nullptr);
        SetObjectActionSink(nullptr);
        g_clientSock.reset();
        DrawManager::SetSceneHooks(nullptr);
        DrawManager::clearMap();
        MouseManager::ReleaseCapture();
        SoundManager::Shutdown();
    }

    // Port 0 lets the system pick a free port, so parallel runs don't collide. The peer never
    // reads: the tests look at the bytes still queued on the client side. Whatever connecting
    // queued is cleared, so the first Sent call starts from an empty queue.
    void ConnectToPeer() {
        ASSERT_TRUE(listener_.listen({platform::kLoopback, 0}));
        g_clientSock = std::make_unique<CClientSock>();
        g_clientSock->setLoginStreamSuppressed(true);
        ASSERT_EQ(g_clientSock->connect(platform::kLoopback, listener_.port(), 0x01020304u), 1);
        g_clientSock->clearPendingForTest();
    }
    // Cuts the queued bytes into messages by the packet length table and empties the queue, so a
    // second call reports just what was sent in between. A test can thus compare whole messages in
    // order instead of one run of bytes.
    static std::vector<Bytes> Sent() {
        std::vector<Bytes> out;
        const auto pending = g_clientSock->pendingSend();
        for (size_t at = 0; at < pending.size();) {
            size_t n = PacketLengthOf(pending[at]);
            // A message of variable length carries its own length in bytes 1 and 2, high byte
            // first. That length counts the id and the length bytes too, because the cursor
            // advances by it from the id.
            if (n == kVariableLength && at + 3 <= pending.size()) n = size_t(pending[at + 1]) << 8 | pending[at + 2];
            // A zero length would keep the loop in place for ever, and one past the end would read
            // outside the queue. Either stops the split, and the remaining bytes are cleared with
            // the rest.
            if (n == 0 || at + n > pending.size()) break;
            out.emplace_back(pending.begin() + at, pending.begin() + at + n);
            at += n;
        }
        g_clientSock->clearPendingForTest();
        return out;
    }
    // Looks for the refusal sound on any channel. A sound from an earlier refusal would count as
    // well, which is why DropTable restarts the sound manager for each case.
    static bool Refused() {
        for (int c = 0; c < SoundManager::kChannels; ++c)
            if (SoundManager::ChannelSound(c) == CDragGump::kRefuseSound) return true;
        return false;
    }

    // Creates the item the way a server update would and looks it up again by serial. The result
    // is null when nothing is found or the object isn't dynamic, so the downcast happens only
    // after that check.
    static CItemObj* PlaceItem(uint32_t serial, uint16_t graphic, int32_t x, int32_t y, int32_t z = 0,
                               uint16_t amount = 1, uint16_t hue = 0) {
        CObjectManager::HandleMove(serial, graphic, 0, amount, x, y, z, 0, hue, 0x20);
        CObj* o = CObjectManager::FindObject(serial);
        return o && o->IsDynamic() ? static_cast<CItemObj*>(o) : nullptr;
    }
    // Lifts an item from beside the player: the picture follows the mouse from then on.
    CDragGump* Lift(uint16_t graphic, uint16_t amount = 1, uint16_t hue = 0) {
        // One cell from the player, so the lift is within reach. The held item has the same serial
        // in every test, which is why an earlier one must be gone before the next lift.
        CItemObj* item = PlaceItem(kHeldSerial, graphic, kCentre + 1, kCentre, 0, amount, hue);
        if (!item) return nullptr;
        CObjectManager::GetObject(item, amount);
        CObjectManager::FlushDeferredReleases();
        // Throws away the lift's own messages, so that a later Sent shows the drop alone.
        Sent();
        CGump* g = HeldItem.dragWindow.get();
        // Null if the lift opened no window or one of another kind; callers assert on this before
        // going on.
        return g && g->IsDragGump() ? static_cast<CDragGump*>(g) : nullptr;
    }
    // The position is set first so that the manager's idea of the mouse and the coordinates of the
    // button event agree.
    static void Release(int32_t x, int32_t y) {
        MouseManager::MoveTo(x, y);
        MouseManager::OnLButtonUp(x, y);
    }

  public:
    // These are public because the DropTable lambdas reach them through a DragGumpTest reference.
    // Inside a derived test class, protected members can't be used through a reference to the
    // base.
    mvtest::ScopedSteppedClock clock_;
    mvtest::ForgedWorld world_;
    PickScene scene_;
    platform::TcpListener listener_;
    // DropTable makes a new view whenever it has deleted the windows, so a copy of this pointer
    // must not be kept across its cases.
    CMapGump* view_ = nullptr;
};

// ---- the picture --------------------------------------------------------------------------------

TEST_F(DragGumpTest, PictureTable) {
    struct Case {
        const char* what;
        uint16_t graphic, amount;
        bool censorFlesh;
        int32_t artId;  // -1: gump art
        int32_t gumpArt;
        int32_t pile;
        // An empty size skips the exact check, as for the censored flesh, and leaves just the
        // minimum of 1 x 1.
        Size size;
    };
    // The coin art depends on the amount: 1 piece takes the base art, 3 the next and 6 the one
    // after, and the picture takes that art's size.
    const Size coin1{10, 8}, coin2{16, 12}, coin3{20, 16};
    // Item art numbers are the graphic plus 0x4000. The rune row has no item art, so artId is -1
    // and the gump number is the graphic less 11369. A pearl is 14 x 14; the pile's second copy is
    // offset by 5, which gives 19 x 19.
    const Case cases[] = {
        {"coins: one piece", forge::kCoinGraphic, 1, false, 0x4000 + forge::kCoinGraphic, -1, 0, coin1},
        {"coins: three pieces, the second amount art", forge::kCoinGraphic, 3, false, 0x4000 + forge::kCoinGraphic + 1,
         -1, 0, coin2},
        {"coins: six pieces, the third amount art", forge::kCoinGraphic, 6, false, 0x4000 + forge::kCoinGraphic + 2, -1,
         0, coin3},
        {"a pile of pearls is drawn twice, 5 pixels larger",
         forge::kPearlGraphic,
         5,
         false,
         0x4000 + forge::kPearlGraphic,
         -1,
         1,
         {19, 19}},
        {"one pearl is no pile", forge::kPearlGraphic, 1, false, 0x4000 + forge::kPearlGraphic, -1, 0, {14, 14}},
        {"a rune is its gump art",
         uint16_t(forge::kRuneFirst + 5),
         1,
         false,
         -1,
         forge::kRuneFirst + 5 - 11369,
         0,
         {forge::kRuneArtSize, forge::kRuneArtSize}},
        {"flesh, censored", forge::kFleshGraphic, 1, true, CDragGump::kCensoredFleshArt, -1, 0, {}},
        {"flesh, uncensored", forge::kFleshGraphic, 1, false, 0x4000 + forge::kFleshGraphic, -1, 0, {22, 16}},
        {"no art: the fall-back art",
         1234,
         1,
         false,
         CDragGump::kFallbackArt,
         -1,
         0,
         {forge::kFallbackArtWidth, forge::kFallbackArtHeight}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the lift, because the art is checked on the picture as the lift leaves it.
        g_settings.CensorFlesh = c.censorFlesh;
        MouseManager::MoveTo(300, 200);
        CDragGump* p = Lift(c.graphic, c.amount);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->artId, c.artId);
        if (c.artId < 0) {
            EXPECT_EQ(p->gumpArt, c.gumpArt);
        }
        EXPECT_EQ(p->pile, c.pile);
        if (!c.size.empty()) {
            EXPECT_EQ(p->width, c.size.width);
            EXPECT_EQ(p->height, c.size.height);
        }
        EXPECT_GE(p->width, 1);
        EXPECT_GE(p->height, 1);
        // Centred on the mouse, top-most, holding the capture.
        EXPECT_EQ(p->x, 300 - p->width / 2);
        // The halves are integer: the 20 x 16 coins sit at (290, 192), and the 19 x 19 pile at
        // (291, 191).
        EXPECT_EQ(p->y, 200 - p->height / 2);
        EXPECT_EQ(CGumpManager::TopGump(), p);
        EXPECT_EQ(MouseManager::GetCapture(), p);
        EXPECT_EQ(HeldItem.liftInProgress, 1);
        // Without ending the hold and flushing, the next row would lift the same serial while the
        // last picture still existed.
        EndHeldItem("next case");
        CGumpManager::FlushClosedGumps();
    }
    // The setting is global and would carry over into later tests.
    g_settings.CensorFlesh = false;
}

TEST_F(DragGumpTest, PictureHueMasksTheFlags) {
    HueManager::ResetForTest();
    HueManager::startup();
    // Lifts a gem in the given hue and copies the pixels out, since the bitmap goes with the
    // window when the hold ends. A failed lift gives an empty vector.
    auto pixels = [&](uint16_t hue) {
        CDragGump* p = Lift(forge::kGemGraphic, 1, hue);
        std::vector<uint16_t> px = p ? p->currentBitmap()->pixels : std::vector<uint16_t>{};
        EndHeldItem("next");
        CGumpManager::FlushClosedGumps();
        return px;
    };
    // 0x4005 is hue 5 with a flag bit set, so it must look just like 5. For 3001 with 0x8000 set,
    // the test asks merely that a picture comes out, not which colours it has.
    const auto plain = pixels(0), hued = pixels(5), flagged = pixels(0x4005), past = pixels(0x8000 | 3001);
    ASSERT_FALSE(plain.empty());
    EXPECT_NE(plain, hued);
    EXPECT_EQ(hued, flagged) << "0x4000 is a flag, not part of the hue number";
    EXPECT_FALSE(past.empty());
    HueManager::ResetForTest();
}

// ---- the drop -----------------------------------------------------------------------------------

TEST_F(DragGumpTest, DropTable) {
    // This point lies inside the 400 x 300 windows that some cases put at (0, 0), so the same
    // release hits a window there and the scene elsewhere.
    const Point mouse{200, 150};
    struct Case {
        const char* what;
        uint16_t graphic;
        uint16_t amount;
        // Sets the scene (and windows) up; returns the expected messages.
        std::function<std::vector<Bytes>(DragGumpTest&, CDragGump*)> setUp;
        // With pictureStays this gives three outcomes: sent (false, false), refused with the sound
        // (true, true), and ignored in silence (false, true). In the last two the player keeps
        // carrying the item.
        bool refused;
        bool pictureStays;
    };
    auto land = [](int32_t x, int32_t y) {
        auto* t = new mvtest::TestDrawItem("land", mvtest::TestDrawItem::kLand, x, y, -100);
        t->AddToDrawList();
        return t;
    };
    // The expected height is the mean of corners 1 and 2, cut toward zero: corners 3 and 6 give 4.
    // The cast to a byte keeps a negative height in two's complement, so -5 is sent as 251.
    auto landZ = [](int32_t x, int32_t y) {
        int8_t c[4];
        MapManager::GetCornerZ(x, y, c);
        return uint8_t((c[1] + c[2]) / 2);
    };
    // The lambdas hold land and landZ by reference, so the table must not outlive this function.
    const std::vector<Case> cases = {
        {"land two cells away: on the ground at the land's height", forge::kGemGraphic, 1,
         [&](DragGumpTest& t, CDragGump*) {
             // Two cells are accepted here and four are refused in the next case, so the limit
             // lies between them.
             t.scene_.ground = land(kCentre + 2, kCentre - 1);
             return std::vector<Bytes>{
                 Drop(kHeldSerial, kCentre + 2, kCentre - 1, landZ(kCentre + 2, kCentre - 1), 0xFFFFFFFF)};
         },
         false, false},
        {"land four cells away: refused", forge::kGemGraphic, 1,
         [&](DragGumpTest& t, CDragGump*) {
             t.scene_.ground = land(kCentre + 4, kCentre);
             return std::vector<Bytes>{};
         },
         true, true},
        {"nothing drawn under the point: ignored", forge::kGemGraphic, 1,
         [&](DragGumpTest&, CDragGump*) { return std::vector<Bytes>{}; }, false, true},
        {"a table (surface): its height over its z", forge::kGemGraphic, 1,
         [&](DragGumpTest& t, CDragGump*) {
             // Land is there too, but the pick returns the table, so the z comes from the table:
             // its own 4 plus its height.
             land(kCentre, kCentre + 1);
             t.scene_.ground = PlaceItem(kTargetSerial, forge::kTableGraphic, kCentre, kCentre + 1, 4);
             return std::vector<Bytes>{Drop(kHeldSerial, kCentre, kCentre + 1, 4 + forge::kTableHeight, 0xFFFFFFFF)};
         },
         false, false},
        {"a high surface: the height is clamped to 127, not wrapped", forge::kGemGraphic, 1,
         [&](DragGumpTest& t, CDragGump*) {
             // The z travels as one signed byte with 127 as its top; a sum of 128 would be read as
             // -128, far below the table.
             t.scene_.ground = PlaceItem(kTargetSerial, forge::kTableGraphic, kCentre, kCentre + 1, 125);
             return std::vector<Bytes>{Drop(kHeldSerial, kCentre, kCentre + 1, 127, 0xFFFFFFFF)};
         },
         false, false},
        {"an anvil (impassable) drawn over the land: refused", forge::kGemGraphic, 1,
         [&](DragGumpTest& t, CDragGump*) {
             // The cell is adjacent and has land, so neither distance nor a missing floor can
             // explain the refusal; it comes from the anvil.
             land(kCentre - 1, kCentre);
             t.scene_.ground = PlaceItem(kTargetSerial, forge::kAnvilGraphic, kCentre - 1, kCentre, 0);
             return std::vector<Bytes>{};
         },
         true, true},
        {"a mobile in reach: given whole", forge::kGemGraphic, 1,
         [&](DragGumpTest& t, CDragGump*) {
             CObjectManager::HandleMove(kMobileSerial, 400, 0, 1, kCentre + 1, kCentre + 1, 0, 0, 0, 0);
             // Only the object pick is set. With no ground under the point, the message can come
             // from nothing but the mobile.
             t.scene_.object = CObjectManager::FindObject(kMobileSerial);
             return std::vector<Bytes>{Drop(kHeldSerial, 0xFFFF, 0xFFFF, 0, kMobileSerial)};
         },
         false, false},
        {"an item five cells away: out of reach, refused", forge::kGemGraphic, 1,
         [&](DragGumpTest& t, CDragGump*) {
             t.scene_.object = PlaceItem(kTargetSerial, forge::kChestGraphic, kCentre + 5, kCentre);
             return std::vector<Bytes>{};
         },
         true, true},
        {"a chest in reach: into it whole", forge::kGemGraphic, 1,
         [&](DragGumpTest& t, CDragGump*) {
             // The same chest as in the case before but two cells away instead of five, so
             // distance alone separates the two results.
             t.scene_.object = PlaceItem(kTargetSerial, forge::kChestGraphic, kCentre + 2, kCentre);
             return std::vector<Bytes>{Drop(kHeldSerial, 0xFFFF, 0xFFFF, 0, kTargetSerial)};
         },
         false, false},
        {"a chest whose item rectangle is smaller than the picture: refused", forge::kGemGraphic, 1,
         [&](DragGumpTest& t, CDragGump* p) {
             // The chest stands where it was accepted before. Making the picture one pixel wider
             // than the item rectangle is thus the sole reason for the refusal.
             const Rect r = GetGumpTextRect(GetContainerGumpArt(forge::kChestGraphic));
             p->width = r.width() + 1;  // the rule reads the picture's size
             t.scene_.object = PlaceItem(kTargetSerial, forge::kChestGraphic, kCentre + 2, kCentre);
             return std::vector<Bytes>{};
         },
         true, true},
        {"a matching stack: onto it at its place", forge::kPearlGraphic, 3,
         [&](DragGumpTest& t, CDragGump*) {
             // Graphic and hue both match the held pearls. The message names the stack as
             // container yet keeps its world place, (1001, 999, 2), unlike the FFFF pair used for
             // a chest.
             t.scene_.object = PlaceItem(kTargetSerial, forge::kPearlGraphic, kCentre + 1, kCentre - 1, 2, 9);
             return std::vector<Bytes>{Drop(kHeldSerial, kCentre + 1, kCentre - 1, 2, kTargetSerial)};
         },
         false, false},
        {"a stack of another hue is no stack and no surface: refused", forge::kPearlGraphic, 3,
         [&](DragGumpTest& t, CDragGump*) {
             // Differs from the case before in hue alone, 33 against 0.
             t.scene_.object = PlaceItem(kTargetSerial, forge::kPearlGraphic, kCentre + 1, kCentre - 1, 2, 9, 33);
             return std::vector<Bytes>{};
         },
         true, true},
        {"an item of a surface graphic under the mouse: placed by the ground rule", forge::kGemGraphic, 1,
         [&](DragGumpTest& t, CDragGump*) {
             // The table is both the object and the ground pick. The object rules find neither a
             // container nor a stack in it, so the ground rule decides and the message has no
             // container.
             CItemObj* table = PlaceItem(kTargetSerial, forge::kTableGraphic, kCentre - 2, kCentre, 3);
             t.scene_.object = table;
             t.scene_.ground = table;
             return std::vector<Bytes>{Drop(kHeldSerial, kCentre - 2, kCentre, 3 + forge::kTableHeight, 0xFFFFFFFF)};
         },
         false, false},
        {"a paperdoll with the held wearable's layer free: equipped", forge::kHelmGraphic, 1,
         [&](DragGumpTest&, CDragGump* p) {
             auto* doll = new CPaperdollGump(0, 0, nullptr, pPlayerObject, 1, 400, 300, "", 0);
             doll->gumpArt = -1;
             // Nonzero pixels everywhere make the release point a hit on the doll even for a test
             // that lets clear pixels through.
             std::fill(doll->frames[0]->pixels.begin(), doll->frames[0]->pixels.end(), uint16_t(0x1234));
             doll->needsRedraw = false;  // the filled frame stands for the doll's picture
             CGumpManager::AddGump(doll);
             // The doll was added after the picture, so the picture is raised again to lie above
             // it, as during a real drag.
             CGump::BringToFront(p, 1);
             MouseManager::Update();  // the picture moves over the doll: previewed
             EXPECT_EQ(p->HighlightedPaperdoll(), doll);
             // The preview marks the layer before the button is released; the release then equips
             // on that same layer.
             EXPECT_EQ(doll->pressedLayer, forge::kHelmLayer);
             return std::vector<Bytes>{Equip(kHeldSerial, forge::kHelmLayer, kPlayerSerial)};
         },
         false, false},
        {"a paperdoll whose layer is taken: refused", forge::kHelmGraphic, 1,
         [&](DragGumpTest&, CDragGump* p) {
             CItemObj* worn = PlaceItem(kTargetSerial, forge::kHelmGraphic, kCentre + 1, kCentre);
             // Worn before the doll is made, so the layer is already taken when the picture first
             // moves over it.
             worn->Equip(pPlayerObject, forge::kHelmLayer);
             auto* doll = new CPaperdollGump(0, 0, nullptr, pPlayerObject, 1, 400, 300, "", 0);
             doll->gumpArt = -1;
             std::fill(doll->frames[0]->pixels.begin(), doll->frames[0]->pixels.end(), uint16_t(0x1234));
             doll->needsRedraw = false;  // the filled frame stands for the doll's picture
             CGumpManager::AddGump(doll);
             CGump::BringToFront(p, 1);
             MouseManager::Update();
             // No preview is offered for a taken layer, and the release that follows is refused.
             EXPECT_EQ(p->HighlightedPaperdoll(), nullptr);
             return std::vector<Bytes>{};
         },
         true, true},
        {"a window that takes no drops: ignored", forge::kGemGraphic, 1,
         [&](DragGumpTest&, CDragGump* p) {
             auto* plain = new CGump(0, 0, nullptr, nullptr, 1, 400, 300);
             // A plain window gets its bitmap by hand here, whereas the doll cases fill a frame
             // that already exists.
             plain->frames[0] = std::make_unique<Bitmap16>(400, 300);
             std::fill(plain->frames[0]->pixels.begin(), plain->frames[0]->pixels.end(), uint16_t(0x1234));
             CGumpManager::AddGump(plain);
             CGump::BringToFront(p, 1);
             return std::vector<Bytes>{};
         },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the picks of the last row, whose objects have been deleted by now.
        scene_.object = scene_.ground = nullptr;
        MouseManager::MoveTo(mouse.x, mouse.y);
        CDragGump* p = Lift(c.graphic, c.amount);
        ASSERT_NE(p, nullptr);
        // Every channel free again, so that a refusal's sound is this case's.
        SoundManager::Shutdown();
        SoundManager::CSoundManager();
        SoundManager::Init();
        // The scene is set up after the lift because some cases change the picture itself or place
        // windows under it. Lift has already emptied the queue, so what setUp expects is compared
        // with the release alone.
        const std::vector<Bytes> expected = c.setUp(*this, p);
        Release(mouse.x, mouse.y);
        EXPECT_EQ(Sent(), expected);
        EXPECT_EQ(Refused(), c.refused);
        EXPECT_EQ(HeldItem.dragWindow.get() != nullptr, c.pictureStays);
        EXPECT_EQ(HeldItem.held, 1) << "the held state waits for the server";
        // A sent drop is marked as such while the item still counts as held; a refused or ignored
        // one leaves the mark at 0, so another attempt is possible.
        EXPECT_EQ(HeldItem.dropSent, expected.empty() ? 0 : 1);
        if (c.pictureStays) {
            EXPECT_EQ(MouseManager::GetCapture(), p);
        }
        EndHeldItem("next case");
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        // The rows reuse kTargetSerial for tables, chests and stacks, so the old object must go
        // before the next is placed.
        CObjectManager::DeleteAllObjects();
        pPlayerObject->PlaceInWorld(kCentre, kCentre, 0);
        DrawManager::clearMap();
        // clearMap empties the draw map, so the player has to be placed again afterwards.
        pPlayerObject->PlaceInWorld(kCentre, kCentre, 0);
        view_ = new CMapGump();
    }
}

TEST_F(DragGumpTest, ContainerWindowDropKeepsTheItemInsideItsRectangle) {
    CItemObj* pack = PlaceItem(kBackpackSerial, forge::kBackpackGraphic, kCentre + 1, kCentre - 1);
    ASSERT_TRUE(pack && pack->IsContainer());
    CDragGump* p = Lift(forge::kGemGraphic);  // 12 x 12
    ASSERT_NE(p, nullptr);
    // At (0, 0) window and screen coordinates coincide, so the points below can be read as either.
    auto* window = new CContainerGump(0, 0, nullptr, pack, 1, forge::kBackpackArtWidth, forge::kBackpackArtHeight, 60);
    CGumpManager::AddGump(window);
    const Rect r = GetGumpTextRect(60);
    struct Case {
        const char* what;
        Point at;
        uint16_t x, y;
    };
    // The 12 x 12 gem is centred by taking 6 off: (100, 100) gives (94, 94). At right - 2 it would
    // reach 4 pixels past the edge, so it is moved to right - 12. At y 2 it would start at -4, so
    // it is moved down to the top.
    const Case cases[] = {
        {"inside: centred on the point", {100, 100}, 94, 94},
        {"near the right edge: moved left", {r.right - 2, 100}, uint16_t(r.right - 12), 94},
        {"above the top: moved down", {100, 2}, 94, uint16_t(r.top)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Called directly rather than by a mouse release. The item stays held after each drop, so
        // one lift serves all three cases.
        EXPECT_EQ(window->DropHeldItem(c.at.x, c.at.y), 1);
        EXPECT_EQ(Sent(), (std::vector<Bytes>{Drop(kHeldSerial, c.x, c.y, 0, kBackpackSerial)}));
    }
}

TEST_F(DragGumpTest, RightButtonAndIdleGoToTheGameView) {
    CDragGump* p = Lift(forge::kGemGraphic);
    ASSERT_NE(p, nullptr);
    // The picture holds the capture, so it receives the press itself and must hand it on to the
    // view.
    MouseManager::OnRButtonDown(150, 150);
    EXPECT_EQ(p->rightButtonHeld, 1);
    EXPECT_EQ(view_->rightHeld, 1) << "the game view hears the press: the player walks while carrying";
    EXPECT_EQ(MouseManager::GetCapture(), p) << "the picture keeps the capture while walking";
    // The release has to be passed on in the same way, or the view would go on believing that the
    // button is down.
    MouseManager::OnRButtonUp(150, 150);
    EXPECT_EQ(p->rightButtonHeld, 0);
    EXPECT_EQ(view_->rightHeld, 0);
    EXPECT_EQ(MouseManager::GetCapture(), p);
}

// The mailbag's card taken off the player's own doll: the picture shows at the top, follows the
// mouse holding the capture, and its release over another mobile gives the card (0xBB).
TEST_F(DragGumpTest, TheMailbagsCardIsDraggedOffTheDoll) {
    // Set before the doll is made, since the mailbag is asserted right after that.
    g_settings.EnableMessenger = true;
    auto* doll = new CPaperdollGump(300, 0, nullptr, pPlayerObject, 1, 400, 300, "", 0);
    CGumpManager::AddGump(doll);
    ASSERT_GT(doll->mailbagArt, 0);
    // The doll's left edge is at x 300, so 385 on screen is 85 inside it. The manager takes screen
    // coordinates, while the doll's handlers take local ones.
    MouseManager::MoveTo(300 + 85, 8);
    doll->HandleLButtonDown(85, 8);
    ASSERT_EQ(doll->mailbagPressed, 1);
    // Ten pixels to the side with the button down turns the press into a drag and creates the
    // card.
    doll->HandleMouseDrag(95, 8);
    CGump* card = doll->mailbagDrag.get();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(CGumpManager::TopGump(), card) << "the picture is a window of its own, at the top";
    EXPECT_EQ(MouseManager::GetCapture(), card);
    EXPECT_EQ(static_cast<CDragGump*>(card)->cardDrag, 1);
    CObjectManager::HandleMove(kMobileSerial, 400, 0, 1, kCentre + 1, kCentre + 1, 0, 0, 0, 0);
    scene_.object = CObjectManager::FindObject(kMobileSerial);
    // The card is gone after the release and its raw pointer can't be used then; the handle turns
    // null instead.
    const GumpHandle h = card->handle();
    MouseManager::MoveTo(120, 120);
    MouseManager::Update();
    EXPECT_EQ(card->x, 120 - card->width / 2) << "the picture follows the mouse";
    Release(120, 120);
    // The id is followed by the mobile's serial, 0x00000200, twice.
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{0xBB, 0, 0, 2, 0, 0, 0, 2, 0}}));
    EXPECT_FALSE(h.get());
    EXPECT_EQ(doll->mailbagPressed, 0);
    EXPECT_EQ(doll->pressedLayer, -1);
}

TEST_F(DragGumpTest, CardDragEndsAnywhere) {
    g_settings.EnableMessenger = true;
    auto* card = new CDragGump(forge::kStackOkArt);
    CGumpManager::AddGump(card);
    // Here no doll starts the drag, so the capture and the cardDrag mark are set by hand. Without
    // the capture the release would not go to the card.
    MouseManager::SetCapture(card);
    card->cardDrag = 1;
    CObjectManager::HandleMove(kMobileSerial, 400, 0, 1, kCentre + 1, kCentre + 1, 0, 0, 0, 0);
    scene_.object = CObjectManager::FindObject(kMobileSerial);
    GumpHandle h = card->handle();
    Release(120, 120);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{0xBB, 0, 0, 2, 0, 0, 0, 2, 0}}));
    EXPECT_FALSE(h.get());
}

}  // namespace
