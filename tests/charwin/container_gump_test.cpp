/*
 * Checks the container windows against forged art: what is drawn and hit, which sounds play, how
 * clicks, drags and drops behave and what is sent to the server. The suite writes its art into a
 * forged install once, before the file and cache managers start. Each test then gets a player, a
 * connected socket whose pending bytes serve as the record of sent messages, and a sound hook that
 * fills a list. A test makes a container in the world, opens a window on it, puts items in, drives
 * the window's handlers directly and reads back pixels, hit items or message bytes. Windows must
 * be closed before the objects they show are deleted, and the art outlives the managers that read
 * it.
 */
#include "charwin/container_gump.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "charwin/object_windows.h"
#include "controls/input_control_gump.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/skip_draw_handler.h"
#include "core/gfx/span_handlers.h"
#include "forge/art_files.h"
#include "forge/data_files.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"
#include "net/client_sock.h"
#include "net/packet_length_table.h"
#include "platform/tcp_socket.h"
#include "scene/item_painter.h"
#include "support/forged_install.h"
#include "support/test_env.h"
#include "support/tile_items.h"
#include "support/world_hooks.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/object_manager.h"
#include "world/player_movement.h"
#include "world/targeting.h"
#include "world/tile_data.h"
#include "world/world_requests.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Map cell of both the player and the containers that Chest makes, so these are in reach until a
// test moves them away.
constexpr int32_t kCentre = 1000;
constexpr uint32_t kPlayerSerial = 0x00000100;
// Set in SetUp; TimedClicks puts its late steps at 501 ms, just past this limit.
constexpr uint32_t kDoubleClickMs = 500;

// Item graphics of the fixture and their arts.
constexpr uint16_t kPlain = 0x300;  // 10 x 10: (0, 0) transparent, left half grey, right half red
constexpr uint16_t kStack = 0x301;  // 6 x 6 green, stackable
constexpr uint16_t kHair = 0x302;  // wearable, layer 11
constexpr uint16_t kBeard = 0x303;  // wearable, layer 16
constexpr uint16_t kShirt = 0x304;  // wearable, layer 5: drawn
constexpr uint16_t kPartial = 0x305;  // like kPlain, partial hue
constexpr uint16_t kChest = 3650;  // container graphic of art 73's item area (18, 105, 162, 178)
constexpr uint16_t kBag = 3702;  // container graphic of art 61's item area (29, 34, 137, 128)
// Blood is forged with PlainPixel and flesh as solid blue, so a flesh item that shows PlainPixel's
// colours has been drawn with its substitute art.
constexpr uint16_t kBlood = 3616, kFlesh = 6941;
constexpr uint16_t kGumpItem = 13700;  // gump art 2331 in the gump-art windows
// 16-bit colours with 5 bits each for red, green and blue; 0 counts as transparent in these arts.
// kGrey has 16 in all three channels.
constexpr uint16_t kGrey = 0x4210, kRed = 0x7C00, kGreen = 0x03E0, kBlue = 0x001F;

// The hue test calls this again for its expected source pixels, so a change here moves the art and
// the expectation together.
uint16_t PlainPixel(int x, int y) { return x == 0 && y == 0 ? 0 : x < 5 ? kGrey : kRed; }
// Art 60: 190 x 185, with a transparent gap in column 1.
uint16_t Art60Pixel(int x, int y) { return x == 1 ? 0 : uint16_t(0x0421 + ((x + y) & 0xFF)); }

// A gump art item with its size in the index record's extra field, as the forge writes them.
forge::IndexedItem Gump(uint32_t id, int w, int h, const forge::PixelFn& pixel) {
    // The width goes in the upper 16 bits and the height in the lower: 40 x 30 gives 0x0028001E.
    return {id, forge::EncodeGumpArt(w, h, pixel), uint32_t(w) << 16 | uint32_t(h)};
}

// The art of the fixture, added to a forged install before the data cache starts over it.
struct ContainerArt {
    // The members below are initialised before this body runs, so install is ready to be tested
    // here. An early return leaves ok false, which makes the SetUp of each test fail.
    ContainerArt() {
        if (!install.ok()) return;
        // Most arts are one flat colour of their own, so a single pixel read from a window tells
        // which art was drawn there. The transparent parts of 60, 80 and 2331 serve the hit tests.
        std::vector<forge::IndexedItem> gumps = {
            Gump(60, 190, 185, Art60Pixel),
            Gump(80, 40, 30, [](int x, int y) { return uint16_t(x + y == 0 ? 0 : 0x7C1F); }),
            Gump(9, 150, 200, [](int, int) { return uint16_t(0x3333); }),
            Gump(69, 8, 8, [](int, int) { return uint16_t(0x0069); }),
            Gump(70, 8, 8, [](int, int) { return uint16_t(0x0070); }),
            Gump(61, 140, 130, [](int, int) { return uint16_t(0x2161); }),
            Gump(73, 180, 190, [](int, int) { return uint16_t(0x2173); }),
            Gump(2330, 282, 230, [](int, int) { return uint16_t(0x2330); }),
            Gump(2331, 12, 12, [](int x, int) { return uint16_t(x < 6 ? 0 : 0x2331); }),
        };
        // Item graphics are stored at 0x4000 plus the graphic, so kPlain (0x300) lands at 0x4300.
        // The flesh substitute is entered under its own number, without that offset.
        std::vector<forge::IndexedItem> arts = {
            {0x4000u + kPlain, forge::EncodeRunLengthArt(10, 10, PlainPixel), 0},
            {0x4000u + kPartial, forge::EncodeRunLengthArt(10, 10, PlainPixel), 0},
            {0x4000u + kStack, forge::SolidRunLengthArt(6, 6, kGreen), 0},
            {0x4000u + kHair, forge::SolidRunLengthArt(8, 8, kBlue), 0},
            {0x4000u + kBeard, forge::SolidRunLengthArt(8, 8, kBlue), 0},
            {0x4000u + kShirt, forge::SolidRunLengthArt(8, 8, kBlue), 0},
            {0x4000u + kBag, forge::SolidRunLengthArt(12, 12, kBlue), 0},
            {0x4000u + kBlood, forge::EncodeRunLengthArt(10, 10, PlainPixel), 0},
            {0x4000u + kFlesh, forge::SolidRunLengthArt(10, 10, kBlue), 0},
            {uint32_t(CContainerGump::kFleshArt), forge::EncodeRunLengthArt(10, 10, PlainPixel), 0},
        };
        std::string error;
        // If the gump art fails to write, the item art is not tried, so error still holds the
        // first failure.
        ok = forge::AppendGumpArtItems(install.dir(), "", gumps, &error) &&
             forge::AppendArtItems(install.dir(), "", arts, &error);
        // A fatal ASSERT cannot be used in a constructor, so this reports the error and SetUp
        // stops the tests through ok.
        EXPECT_TRUE(ok) << error;
    }
    mvtest::ForgedInstall install{mvtest::ForgedInstall::Access::Writable};  // the art above goes into its files
    bool ok = false;
};

// Keeps the art and the file managers for the whole suite and rebuilds the player, socket, windows
// and tile flags for each test. Its helpers make containers, windows, items and expected messages.
class ContainerGumpTest : public testing::Test {
  protected:
    // The scene paints every item the fixture makes.
    mvtest::ScopedScenePainter painter_{SceneView::ItemPainter()};
    static void SetUpTestSuite() {
        // Must come first: the managers started below read the files that this writes.
        art_ = std::make_unique<ContainerArt>();
        g_settings = Settings{};
        // Shut down first so that startup opens the forged files even if the manager was already
        // running over others.
        FileManager::shutdown();
        FileManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
        MapManager::startup();
        HueManager::ResetForTest();
        HueManager::startup();
    }
    static void TearDownTestSuite() {
        HueManager::ResetForTest();
        MapManager::SetWorldSink(nullptr);
        MapManager::Reset();
        CDHDCache::shutdown();
        FileManager::shutdown();
        g_settings = Settings{};
        // Dropped last, after the managers that read the install's files have shut down.
        art_.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(art_ && art_->ok);
        g_settings = Settings{};
        CGumpManager::startup();
        InputControl::SetDoubleClickTime(kDoubleClickMs);
        InstallWorldRequests();
        InstallObjectWindows();
        ResetWalkState();
        HeldItem = HeldItemRecord{};
        // The interval is one value shared by the animated windows, not a field of each. The
        // animation test counts on 20 here for its first step.
        ContainerAnimationInterval() = 20;
        sounds_.clear();
        // The hook is global, so the old one is kept for TearDown to put back.
        savedSound_ = ContainerSoundPlayer();
        ContainerSoundPlayer() = &Record;
        tiles_.Set(kStack, TileFlags::Stackable, 0, 0);
        // Hair, beard and shirt get the same flag and differ in layer alone, so a difference in
        // how they are drawn or hit comes from the layer.
        tiles_.Set(kHair, TileFlags::Bit400000, 11, 0);
        tiles_.Set(kBeard, TileFlags::Bit400000, 16, 0);
        tiles_.Set(kShirt, TileFlags::Bit400000, 5, 0);
        tiles_.Set(kPartial, TileFlags::PartialHue, 0, 0);
        // Without this flag the object is no container and Chest returns null.
        tiles_.Set(kChest, TileFlags::Container, 0, 0);
        tiles_.Set(kBag, TileFlags::Container, 0, 0);
        pPlayerObject = new CPlayerMobile(kPlayerSerial, 400, 0);
        MapManager::SetCenter(kCentre, kCentre, 0, 0);
        pPlayerObject->PlaceInWorld(kCentre, kCentre, 0);
        // Port 0 lets the system pick a free port, which connect then reads from the listener;
        // tests running side by side do not clash.
        ASSERT_TRUE(listener_.listen({platform::kLoopback, 0}));
        g_clientSock = std::make_unique<CClientSock>();
        g_clientSock->setLoginStreamSuppressed(true);
        ASSERT_EQ(g_clientSock->connect(platform::kLoopback, listener_.port(), 0x01020304u), 1);
        // Drops whatever connecting queued, so a test's first Sent() starts from an empty buffer.
        g_clientSock->clearPendingForTest();
    }
    void TearDown() override {
        LeaveTargetMode();
        SetTargetReply(nullptr);
        // Windows go before the objects they show and before the socket. Closing them can still
        // play sounds, which is why the sound hook is restored at the very end.
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
        // The player is deleted separately below, since the fixture made it with new and holds it
        // in pPlayerObject.
        CObjectManager::DeleteAllObjects();
        delete pPlayerObject;
        pPlayerObject = nullptr;
        SetObjectActionSink(nullptr);
        g_clientSock.reset();
        MouseManager::ReleaseCapture();
        HeldItem = HeldItemRecord{};
        ContainerSoundPlayer() = savedSound_;
    }

    // Static because the sound hook is a plain function pointer; that is also why sounds_ is
    // static and has to be cleared in SetUp.
    static void Record(int32_t sound) { sounds_.push_back(sound); }

    // Splits the pending bytes into messages by the length table and empties the buffer. A call
    // whose result is ignored therefore serves to discard what the preparation of a test has sent.
    static std::vector<Bytes> Sent() {
        std::vector<Bytes> out;
        const auto pending = g_clientSock->pendingSend();
        for (size_t at = 0; at < pending.size();) {
            size_t n = PacketLengthOf(pending[at]);
            // A message of variable length carries its whole length, id byte included, big-endian
            // in bytes 1 and 2: 00 0C there means 12 bytes.
            if (n == kVariableLength && at + 3 <= pending.size()) n = size_t(pending[at + 1]) << 8 | pending[at + 2];
            // A length of 0 would loop forever and one past the end would read outside the buffer;
            // either ends the split, and the rest is discarded with the buffer.
            if (n == 0 || at + n > pending.size()) break;
            out.emplace_back(pending.begin() + at, pending.begin() + at + n);
            at += n;
        }
        g_clientSock->clearPendingForTest();
        return out;
    }
    static Bytes Be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
    // Builds the expected drop message of 14 bytes: id, serial (4), x (2), y (2), z (1) and
    // container (4), numbers big-endian.
    static Bytes Drop(uint32_t serial, uint16_t x, uint16_t y, uint8_t z, uint32_t container) {
        Bytes m{0x08};
        for (uint8_t b : Be32(serial)) m.push_back(b);
        m.insert(m.end(), {uint8_t(x >> 8), uint8_t(x), uint8_t(y >> 8), uint8_t(y), z});
        for (uint8_t b : Be32(container)) m.push_back(b);
        return m;
    }

    // A container lying at the player's cell (in reach) and its window of the art.
    CContainerObj* Chest(uint32_t serial, uint16_t graphic = kChest) {
        CObjectManager::HandleMove(serial, graphic, 0, 1, kCentre, kCentre, 0, 0, 0, 0x20);
        CObj* o = CObjectManager::FindObject(serial);
        // The cast is valid only for a container, so a graphic without the container flag gives
        // null instead of a wrong pointer.
        return o && o->IsContainer() ? static_cast<CContainerObj*>(o) : nullptr;
    }
    // Makes the window as large as its art. AddGump hands it to the gump manager, which deletes
    // it, so callers hold a borrowed pointer that is dead once the window closes.
    CContainerGump* Open(CContainerObj* c, int32_t art) {
        const Size s = GetGumpSize(art);
        auto* g = new CContainerGump(0, 0, nullptr, c, 1, s.width, s.height, art);
        CGumpManager::AddGump(g);
        return g;
    }
    // Creates the item through the world, as a server message would, so an open window shows it
    // without a redraw call from the test. The position is in window pixels; the result is null if
    // the world has no such item afterwards.
    static CItemObj* Put(uint32_t serial, uint16_t graphic, int32_t x, int32_t y, uint32_t container,
                         uint16_t amount = 1, uint16_t hue = 0) {
        CObjectManager::CreateObject(serial, graphic, 0, amount, x, y, container, hue);
        return WorldObjects::FindDynamic(serial);
    }
    // Reads the main picture, frame 0, without a bounds check; x and y must lie inside the window.
    static uint16_t Pixel(CContainerGump* g, int32_t x, int32_t y) { return g->frames[0]->row(y)[x]; }
    // Runs one source pixel through a span handler to get the expected colour. The hue is shared
    // state, so it is put back to 0; a handler that writes nothing would give back the marker
    // 0x5555.
    static uint16_t Hued(SpanHandler h, int64_t hue, uint16_t source) {
        SetSpanHue(hue);
        uint16_t out = 0x5555;
        h(&out, &source, 1);
        SetSpanHue(0);
        return out;
    }

    mvtest::ScopedSteppedClock clock_;
    mvtest::ScopedTileItems tiles_;
    platform::TcpListener listener_;
    ContainerSoundFn savedSound_ = nullptr;
    static inline std::unique_ptr<ContainerArt> art_;
    static inline std::vector<int32_t> sounds_;
};

// Opens three arts that differ in their extras: 60 has a second frame and a button, 2330 a header
// strip, 73 is compared for its sounds.
TEST_F(ContainerGumpTest, FramesHeaderButtonAndSoundsByArt) {
    CContainerObj* box = Chest(0x40000001);
    ASSERT_NE(box, nullptr);

    CContainerGump* backpack = Open(box, 60);
    EXPECT_EQ(box->containerGump.get(), backpack);
    ASSERT_EQ(backpack->frames.size(), 2u);
    ASSERT_NE(backpack->frames[1], nullptr);
    EXPECT_EQ(backpack->frames[1]->width, 40);
    EXPECT_EQ(backpack->frames[1]->row(5)[5], 0x7C1F);  // art 80
    EXPECT_EQ(backpack->height, 185);
    ASSERT_NE(backpack->firstChild, nullptr);
    EXPECT_TRUE(backpack->firstChild->IsButtonGump());
    EXPECT_EQ(backpack->firstChild->x, 103);
    EXPECT_EQ(backpack->firstChild->y, 161);
    EXPECT_EQ(Pixel(backpack, 1, 40), 0);  // the art's gap stays transparent
    EXPECT_EQ(Pixel(backpack, 189, 184), Art60Pixel(189, 184));  // the last column and row are drawn

    CContainerGump* header = Open(Chest(0x40000002), 2330);
    // The strip lies above the art, so a 230-pixel art makes a 250-pixel window: row 19 is still
    // empty, row 20 is the art's first and row 249 its last.
    EXPECT_EQ(header->headerHeight, 20);
    EXPECT_EQ(header->height, 250);
    EXPECT_EQ(Pixel(header, 5, 19), 0);
    EXPECT_EQ(Pixel(header, 5, 20), 0x2330);
    EXPECT_EQ(Pixel(header, 281, 249), 0x2330);
    EXPECT_EQ(header->frames.size(), 1u);
    EXPECT_EQ(header->firstChild, nullptr);

    CContainerGump* chest = Open(Chest(0x40000003), 73);
    // Opening art 60 played 72 and opening art 73 played 45.
    EXPECT_EQ(sounds_, (std::vector<int32_t>{72, 45}));  // 2330 has none
    CGumpManager::DeleteGump(chest);
    CGumpManager::DeleteGump(backpack);
    CGumpManager::DeleteGump(header);
    // The windows closed in the order 73, 60, 2330: 44 belongs to art 73, 88 to art 60, and 2330
    // is silent here too.
    EXPECT_EQ(sounds_, (std::vector<int32_t>{72, 45, 44, 88}));
}

TEST_F(ContainerGumpTest, DrawOrderIsHitOrderAndHiddenLayersAreNeither) {
    CContainerObj* box = Chest(0x40000001);
    CContainerGump* g = Open(box, 73);
    // The newer item is the head of the list: drawn last, on top, and hit first.
    CItemObj* under = Put(0x40000010, kStack, 20, 20, box->serial);
    // Covers 22 to 31 both ways, while the stack below covers 20 to 25, so the two overlap from 22
    // to 25.
    CItemObj* over = Put(0x40000011, kPlain, 22, 22, box->serial);
    Put(0x40000012, kHair, 60, 60, box->serial);
    Put(0x40000013, kBeard, 80, 60, box->serial);
    CItemObj* shirt = Put(0x40000014, kShirt, 100, 60, box->serial);
    // At the window's last column and row.
    CItemObj* corner = Put(0x40000015, kPlain, 170, 180, box->serial);
    ASSERT_TRUE(under && over && shirt && corner);

    // The same point is checked for its colour and for its hit, so that what the player sees and
    // what a click finds cannot drift apart.
    const struct {
        Point at;
        uint16_t pixel;
        CItemObj* hit;
    } probes[] = {
        {{24, 24}, kGrey, over},  // both lie here: the head wins
        {{22, 22}, kGreen, under},  // the head's transparent corner shows and hits the one below
        {{20, 20}, kGreen, under},   {{61, 61}, 0x2173, nullptr},  // layer 11: not drawn, not hit
        {{81, 61}, 0x2173, nullptr},  // layer 16
        {{101, 61}, kBlue, shirt},   {{179, 189}, kRed, corner},  {{180, 189}, 0, nullptr},  // outside the window
    };
    ASSERT_EQ(g->width, 180);
    ASSERT_EQ(g->height, 190);
    for (const auto& p : probes) {
        // The last probe lies at x 180 in a window 180 wide: there is no pixel to read, but the
        // hit test must still answer null.
        if (p.at.x < g->width && p.at.y < g->height) {
            EXPECT_EQ(Pixel(g, p.at.x, p.at.y), p.pixel) << p.at.x;
        }
        EXPECT_EQ(g->GetItemAt(p.at.x, p.at.y), p.hit) << p.at.x << "," << p.at.y;
    }

    // An item redraw reaches the last column and row too.
    for (int y = 0; y < g->height; ++y)
        for (int x = 0; x < g->width; ++x) g->frames[0]->row(y)[x] = 0x1234;
    CContainerGump::RedrawItem(g, corner);
    EXPECT_EQ(Pixel(g, 179, 189), kRed);
    // One pixel left of the item, which starts at x 170, keeps the marker: the redraw stays within
    // the item's own rectangle.
    EXPECT_EQ(Pixel(g, 169, 189), 0x1234);
    // Suppressed and batched redraws do nothing.
    {
        // The flag holds until the end of the block, so the marker written next must survive the
        // redraw call.
        ScopedContainerFlag batch(ContainerBatchAdding());
        g->frames[0]->row(189)[179] = 0x1234;
        CContainerGump::RedrawItem(g, corner);
        EXPECT_EQ(Pixel(g, 179, 189), 0x1234);
    }
    {
        ScopedContainerFlag quiet(ContainerRedrawSuppressed());
        CContainerGump::RedrawArea(g, {0, 0, g->width, g->height});
        EXPECT_EQ(Pixel(g, 179, 189), 0x1234);
    }
    // Both flags are global; one left set would keep windows in later tests from being redrawn.
    EXPECT_FALSE(ContainerBatchAdding());
    EXPECT_FALSE(ContainerRedrawSuppressed());
}

TEST_F(ContainerGumpTest, HuesPilesAndTheHoveredItem) {
    CContainerObj* box = Chest(0x40000001);
    CContainerGump* g = Open(box, 73);
    // Each row names the span handler and hue that the window should choose. The expected pixel
    // comes from running that handler itself, so the test checks the choice and not the handler's
    // arithmetic. Hovering wins over an item's own hue and over partial hueing: both hovered rows
    // expect the full handler with 54.
    const struct {
        const char* name;
        uint16_t graphic, hue;
        bool hover;
        SpanHandler handler;
        int64_t span;  // the hue number the span handler is given
        bool censor = false;  // CensorBlood and CensorFlesh on
    } cases[] = {
        {"no hue", kPlain, 0, false, CopyPixels, 0},
        {"hue 53", kPlain, 53, false, SpanHue, 53},
        {"hovered", kPlain, 0, true, SpanHue, 54},
        {"hue 3000", kPlain, 3000, false, SpanHue, 3000},
        {"hue 3001 past the table", kPlain, 3001, false, SpanHue, 3001},
        {"flag bits are no number", kPlain, 0x8005, false, SpanHue, 5},
        {"partial", kPartial, 10, false, SpanPartialHue, 10},
        {"partial hovered", kPartial, 10, true, SpanHue, 54},
        {"blood", kBlood, 0, false, CopyPixels, 0},
        {"censored blood", kBlood, 0, false, SpanTintRed, 0, true},
        {"censored hued blood", kBlood, 20, false, SpanTintRed, 20, true},
        {"censored flesh shows its stand-in", kFlesh, 0, false, CopyPixels, 0, true},
    };
    bool someHueChanged = false;
    uint32_t serial = 0x40000100;
    for (const auto& c : cases) {
        CItemObj* item = Put(++serial, c.graphic, 30, 30, box->serial);
        ASSERT_NE(item, nullptr);
        item->hue = c.hue;  // as the world keeps it, without the creation's clamp
        g_settings.CensorBlood = g_settings.CensorFlesh = c.censor;
        // Set directly, without a mouse move, so that the redraw below is the only thing that
        // paints the hover.
        g->hoveredSerial = c.hover ? item->serial : 0;
        CContainerGump::RedrawArea(g, {0, 0, g->width, g->height});
        // One grey and one red source pixel, (2, 1) and (7, 1) of the art, because partial hueing
        // can treat the two differently.
        for (Point p : {Point{32, 31}, Point{37, 31}}) {
            const uint16_t source = PlainPixel(p.x - 30, p.y - 30);
            const uint16_t want = Hued(c.handler, c.span, source);
            EXPECT_EQ(Pixel(g, p.x, p.y), want) << c.name;
            someHueChanged = someHueChanged || want != source;
        }
        // Taken away before the next row, whose item goes to the same spot and would otherwise
        // overlap this one.
        item->RemoveFromWorld();
        item->Release();
    }
    g_settings.CensorBlood = g_settings.CensorFlesh = false;
    // If the forged hues left pixels as they were, the comparisons above could pass whichever
    // handler was chosen.
    EXPECT_TRUE(someHueChanged);  // the forged hues do change pixels

    // A pile is drawn twice, 5 right and down, and both copies are hit.
    CItemObj* pile = Put(0x40000200, kStack, 40, 40, box->serial, 3);
    // An amount of 1 has no second copy. The pile's copy covers 45 to 50, so (50, 50) is its last
    // pixel; the same offset from this item, (110, 50), must show the window's art.
    CItemObj* single = Put(0x40000201, kStack, 100, 40, box->serial, 1);
    EXPECT_EQ(Pixel(g, 50, 50), kGreen);
    EXPECT_EQ(g->GetItemAt(50, 50), pile);
    EXPECT_EQ(Pixel(g, 110, 50), 0x2173);
    EXPECT_EQ(g->GetItemAt(110, 50), nullptr);

    // Moving over an item hovers it (hue 54's entry), moving off redraws it plain; the pile's
    // second copy is redrawn too.
    g->HandleMouseMove(42, 42);
    EXPECT_EQ(g->hoveredSerial, pile->serial);
    // This pixel belongs to the second copy alone, so it proves that the hover repaints both.
    EXPECT_EQ(Pixel(g, 50, 50), Hued(SpanHue, 54, kGreen));
    g->HandleMouseMove(101, 41);
    EXPECT_EQ(g->hoveredSerial, single->serial);
    EXPECT_EQ(Pixel(g, 50, 50), kGreen);
    g->HandleMouseMoveAway();
    EXPECT_EQ(g->hoveredSerial, 0u);
    EXPECT_EQ(Pixel(g, 101, 41), kGreen);

    // A hovered item that leaves the container is forgotten.
    g->HandleMouseMove(42, 42);
    pile->RemoveFromWorld();
    pile->Release();
    // The window keeps a serial, not a pointer, so an item that is gone is looked up as null
    // instead of being reached after its release.
    EXPECT_EQ(g->hoveredItem(), nullptr);
    EXPECT_EQ(g->hoveredSerial, 0u);
}

// A hover repaints only the item and what lies above it, over the frame as it stands: after
// every step over a heap of overlapping items (hued, partial, piles, blood under censoring) the
// frame is the one a whole redraw gives.
TEST_F(ContainerGumpTest, AHoverStepLeavesTheFrameAWholeRedrawGives) {
    CContainerObj* box = Chest(0x40000001);
    CContainerGump* g = Open(box, 73);
    g_settings.CensorBlood = true;
    const uint16_t graphics[] = {kPlain, kPartial, kStack, kBlood, kPlain, kStack};
    std::vector<CItemObj*> heap;
    uint32_t serial = 0x40000300;
    // Positions wrap in a 40 x 30 field so that items overlap, and the other values cycle too.
    // Item 2, for example, is a stack at (44, 120) with amount 3 and hue 20; items 2, 14 and 26
    // are the piles.
    for (int i = 0; i < 30; ++i) {
        const uint16_t graphic = graphics[i % 6];
        CItemObj* item = Put(++serial, graphic, 30 + (i * 7) % 40, 110 + (i * 5) % 30, box->serial,
                             graphic == kStack && i % 4 == 2 ? 3 : 1, uint16_t(i % 3 ? 10 * i : 0));
        ASSERT_NE(item, nullptr);
        heap.push_back(item);
    }
    CContainerGump::RedrawArea(g, {0, 0, g->width, g->height});
    // Returns a copy of the pixels, so the stepped frame stays as it was while the window is
    // redrawn for the comparison.
    auto frame = [&] { return g->frames[0]->pixels; };
    int hovered = 0;
    // 14 rows of 15 points, 210 moves, starting just outside the heap so that moves onto, between
    // and off items occur.
    for (int y = 108; y < 150; y += 3)
        for (int x = 28; x < 86; x += 4) {
            g->HandleMouseMove(x, y);
            hovered += g->hoveredSerial != 0;
            const std::vector<uint16_t> stepped = frame();
            // Redraws with the same item hovered. The next step then starts from a correct frame,
            // so a failure points at the move that caused it.
            CContainerGump::RedrawArea(g, {0, 0, g->width, g->height});
            ASSERT_EQ(stepped, frame()) << "after the move to " << x << "," << y;
        }
    g->HandleMouseMoveAway();
    const std::vector<uint16_t> away = frame();
    CContainerGump::RedrawArea(g, {0, 0, g->width, g->height});
    EXPECT_EQ(away, frame());
    // Guards against an empty proof: if the moves hardly met an item, the frames would match
    // without the hover being painted.
    EXPECT_GT(hovered, 20);
    g_settings.CensorBlood = false;
}

TEST_F(ContainerGumpTest, GumpArtItemsMinimisingAndTheAnimation) {
    CContainerObj* box = Chest(0x40000001);
    CContainerGump* header = Open(box, 2330);
    CItemObj* card = Put(0x40000010, kGumpItem, 50, 60, box->serial);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(Pixel(header, 50, 60), 0x2330);  // the left half of 2331 is transparent
    // The art is 12 x 12 with its left 6 columns transparent, so the item at x 50 first shows at x
    // 56 and ends at (61, 71).
    EXPECT_EQ(Pixel(header, 56, 60), 0x2331);
    EXPECT_EQ(header->GetItemAt(50, 60), nullptr);
    EXPECT_EQ(header->GetItemAt(61, 71), card);
    EXPECT_EQ(header->GetItemAt(62, 72), nullptr);
    CGumpManager::DeleteGump(header);

    // Art 60 minimised shows and is hit on art 80's pixels; restored by a double click.
    CContainerGump* pack = Open(Chest(0x40000002), 60);
    // Switches the window to its small frame, so hits are judged on art 80's 40 x 30 pixels
    // instead of art 60's.
    CGump::Minimize(pack);
    EXPECT_FALSE(pack->HitTest(0, 0));  // art 80's transparent corner
    EXPECT_TRUE(pack->HitTest(39, 29));
    EXPECT_FALSE(pack->HitTest(100, 100));  // beyond art 80
    // Two presses and releases at one point with no clock step between them, which makes a double
    // click.
    for (int i = 0; i < 2; ++i) {
        pack->HandleLButtonDown(10, 10);
        pack->HandleLButtonUp(10, 10);
    }
    EXPECT_EQ(pack->minimised, 0);
    EXPECT_TRUE(pack->HitTest(100, 100));
    // A minimised flag on a window without art 80's frame (a restored desktop) is not obeyed.
    CContainerGump* chest = Open(Chest(0x40000003), 73);
    chest->minimised = 1;
    EXPECT_TRUE(chest->HitTest(100, 100));
    // HitTest merely ignores the stale flag; it is Update that clears it.
    chest->Update();
    EXPECT_EQ(chest->minimised, 0);

    // Art 9: the first step at the 20th update; each step draws the next interval (5 + r % 20).
    mvtest::ScopedRandom random({3, 0});
    // The scripted draws are 3 and then 0, so the intervals that follow are 5 + 3 = 8 and 5 + 0 =
    // 5.
    CContainerGump* nine = Open(Chest(0x40000004), 9);
    // The interval is 20 from SetUp, so after 19 updates the window still shows its own art at the
    // animation's spot.
    for (int i = 0; i < 19; ++i) nine->Update();
    EXPECT_EQ(Pixel(nine, 45, 30), 0x3333);
    nine->Update();
    EXPECT_EQ(Pixel(nine, 45, 30), 0x0070);
    EXPECT_EQ(ContainerAnimationInterval(), 8);
    // Brings the counter to 5, short of the interval of 8, so there is no step yet.
    for (int i = 0; i < 5; ++i) nine->Update();
    // Another window drew a smaller interval while this one's counter is past it: it steps at once.
    ContainerAnimationInterval() = 2;
    // The counter is now beyond 2, so a test for equality would miss the step; the window must
    // also step when the counter has passed the interval.
    nine->Update();
    EXPECT_EQ(Pixel(nine, 45, 30), 0x0069);
    EXPECT_EQ(nine->animationCounter, 0);
    EXPECT_EQ(ContainerAnimationInterval(), 5);
}

TEST_F(ContainerGumpTest, ClosingEmptiesTheContentsUnlessACorpseAndTheLayer29Window) {
    CContainerObj* chest = Chest(0x40000001);
    Put(0x40000010, kPlain, 10, 10, chest->serial);
    CGumpManager::DeleteGump(Open(chest, 73));
    EXPECT_EQ(chest->contents, nullptr);
    EXPECT_EQ(WorldObjects::FindDynamic(0x40000010), nullptr);

    CObjectManager::HandleMove(0x40000002, Graphics::kCorpse, 0, 400, kCentre, kCentre, 0, 0, 0, 0);
    CObj* corpse = CObjectManager::FindObject(0x40000002);
    ASSERT_TRUE(corpse && corpse->IsCorpse());
    Put(0x40000011, kPlain, 10, 10, 0x40000002);
    CGumpManager::DeleteGump(Open(static_cast<CContainerObj*>(corpse), 9));
    // The item survives here, where the same close emptied the chest above.
    EXPECT_NE(WorldObjects::FindDynamic(0x40000011), nullptr);

    // The bank box: worn on layer 29, its window deletes it when closed on its own...
    auto wearBank = [](uint32_t serial) {
        // Made directly and not through Chest, because it is worn by the player and not placed on
        // the map.
        auto* bank = new CContainerObj(serial, kChest, 0);
        EXPECT_TRUE(bank->Equip(pPlayerObject, 29));
        return bank;
    };
    CContainerObj* bank = wearBank(0x40000003);
    Put(0x40000012, kPlain, 10, 10, bank->serial);
    CContainerGump* w = Open(bank, 73);
    EXPECT_EQ(Layer29Window(), w);
    CloseLayer29Window();  // what 0x20 and a walk request do
    // Releases are deferred, so the lookups below are meaningful only once they have been carried
    // out.
    CObjectManager::FlushDeferredReleases();
    EXPECT_EQ(Layer29Window(), nullptr);
    EXPECT_EQ(WorldObjects::FindDynamic(0x40000003), nullptr);
    EXPECT_EQ(WorldObjects::FindDynamic(0x40000012), nullptr);
    EXPECT_EQ(pPlayerObject->layers[29], nullptr);

    // ...and a bank box released by the world closes its window without being released twice.
    bank = wearBank(0x40000004);
    w = Open(bank, 73);
    // A handle turns false when its window is deleted, so it can be asked afterwards; the pointer
    // w could not.
    const GumpHandle h = w->handle();
    bank->RemoveFromWorld();
    bank->Release();
    CGumpManager::FlushClosedGumps();
    EXPECT_FALSE(h);
    EXPECT_EQ(Layer29Window(), nullptr);
}

TEST_F(ContainerGumpTest, AWalkClosesTheBankAndTheWindowsOutOfReach) {
    CContainerGump* nearWindow = Open(Chest(0x40000001), 73);
    CContainerObj* farChest = Chest(0x40000002);
    // Five cells away puts it out of reach, while the first chest stays on the player's own cell.
    farChest->PlaceInWorld(kCentre + 5, kCentre, 0);
    CContainerGump* farWindow = Open(farChest, 73);
    auto* bank = new CContainerObj(0x40000003, kChest, 0);
    ASSERT_TRUE(bank->Equip(pPlayerObject, 29));
    CContainerGump* bankWindow = Open(bank, 73);
    const GumpHandle n = nearWindow->handle(), f = farWindow->handle(), b = bankWindow->handle();

    InstallContainerWalkHooks();
    // Calls the hook directly, so no walk has to be made; the player does not move in this test.
    WalkHooked().CloseContainersOnWalk();
    EXPECT_TRUE(n);
    EXPECT_FALSE(f);
    EXPECT_FALSE(b);
    // The hooks are global and would otherwise stay installed for later tests.
    SetWalkHooks(nullptr);
}

// One press-release sequence per row on a chest with a stack (amount 1) at (30, 30).
TEST_F(ContainerGumpTest, TimedClicks) {
    enum Kind { Down, Up, Move, Idle };
    struct Step {
        Kind kind;
        uint32_t at;  // ms after the start
        // Inside the 6 x 6 stack at (30, 30), so a step without a point of its own acts on the
        // item.
        Point p{32, 32};
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Bytes ids;  // the messages sent, by id
        bool ghost = false, targeting = false, busy = false;
        Point moved{0, 0};  // how far the window went
    };
    const Point off{150, 10};  // no item there (the chest's art)
    // The limits are taken from both sides: no click message at 400 ms but one at 501, no lift at
    // 4 pixels but one at 5. The double click's idle step at 800 ms checks that no late single
    // click follows it.
    const std::vector<Case> cases = {
        {"single click after the double-click time", {{Down, 0}, {Up, 50}, {Idle, 400}, {Idle, 501}}, {0x09}},
        {"double click uses", {{Down, 0}, {Up, 50}, {Down, 200}, {Up, 250}, {Idle, 800}}, {0x06}},
        {"double click as a ghost", {{Down, 0}, {Up, 50}, {Down, 200}, {Up, 250}}, {}, true},
        {"double click while targeting", {{Down, 0}, {Up, 50}, {Down, 200}, {Up, 250}}, {}, false, true},
        {"single click while targeting gives the reply", {{Down, 0}, {Up, 50}, {Idle, 501}}, {}, false, true},
        {"4 pixels are no lift", {{Down, 0}, {Move, 10, {36, 28}}, {Up, 20}}, {}},
        {"5 pixels lift", {{Down, 0}, {Move, 10, {37, 32}}, {Up, 20}, {Idle, 600}}, {0x07}},
        {"a long press lifts", {{Down, 0}, {Idle, 501}, {Up, 600}}, {0x07}},
        {"no lift as a ghost", {{Down, 0}, {Move, 10, {32, 40}}, {Up, 20}}, {}, true},
        {"no lift while another is held", {{Down, 0}, {Move, 10, {32, 40}}, {Up, 20}}, {}, false, false, true},
        {"a press off the items moves the window",
         {{Down, 0, off}, {Move, 10, {off.x + 7, off.y + 3}}, {Up, 20, off}, {Idle, 600}},
         {},
         false,
         false,
         false,
         {7, 3}},
    };
    // Static so that the reply function, which captures nothing, can reach it.
    static CDrawItem* replied = nullptr;
    for (const Case& c : cases) {
        CContainerObj* chest = Chest(0x40000001);
        CItemObj* item = Put(0x40000010, kStack, 30, 30, chest->serial);
        ASSERT_NE(item, nullptr);
        CContainerGump* g = Open(chest, 73);
        // Away from 0 so that the distance the window moved is measured from a known place.
        g->x = 100, g->y = 100;
        pPlayerObject->graphic = c.ghost ? 402 : 400;
        HeldItem = HeldItemRecord{};
        HeldItem.held = c.busy ? 1 : 0;
        replied = nullptr;
        if (c.targeting) {
            EnterTargetMode();
            SetTargetReply([](CDrawItem* picked) { replied = picked; });
        }
        // Discards what building the row's chest and window may have queued.
        Sent();
        // Step times count from here, so a row does not depend on where the one before it left the
        // clock.
        const uint32_t start = clock_.clock.TickCount();
        for (const Step& s : c.steps) {
            clock_.clock.SetTick(start + s.at);
            switch (s.kind) {
                case Down:
                    g->HandleLButtonDown(s.p.x, s.p.y);
                    break;
                case Up:
                    g->HandleLButtonUp(s.p.x, s.p.y);
                    break;
                case Move:
                    g->HandleMouseDrag(s.p.x, s.p.y);
                    break;
                case Idle:
                    g->HandleMouseIdle();
                    break;
            }
        }
        Bytes ids;
        for (const Bytes& m : Sent()) ids.push_back(m[0]);
        EXPECT_EQ(ids, c.ids) << c.name;
        if (c.targeting) {
            // The step count tells the two targeting rows apart: the single click has 3 steps and
            // must reply with the item, the double click has 4 and must not reply.
            EXPECT_EQ(replied, c.steps.size() == 3 ? item : nullptr) << c.name;
        }
        EXPECT_EQ((Point{g->x - 100, g->y - 100}), c.moved) << c.name;
        // The rows share one fixture and reuse the same serials, so windows, objects, target mode,
        // the held item and the mouse capture are cleared after each row. The player has to
        // survive this, since the next row sets its graphic.
        LeaveTargetMode();
        SetTargetReply(nullptr);
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CObjectManager::DeleteAllObjects();
        HeldItem = HeldItemRecord{};
        MouseManager::ReleaseCapture();
    }
}

TEST_F(ContainerGumpTest, DropsOnAContainerAStackOrIntoTheWindow) {
    // This item exists only in the HeldItem record; no world object is made for it.
    constexpr uint32_t kHeld = 0x40000099;
    CContainerObj* chest = Chest(0x40000001);
    // Has the held item's graphic and hue 0, so a drop on it goes to the stack's serial, at the
    // stack's own position.
    Put(0x40000010, kStack, 30, 110, chest->serial, 4, 0);  // a stack of the held kind
    Put(0x40000011, kStack, 60, 110, chest->serial, 4, 7);  // the same of another hue
    Put(0x40000012, kBag, 100, 110, chest->serial);
    CContainerGump* g = Open(chest, 73);  // item area (18, 105) - (162, 178)
    // A minimised backpack: art 80's 40 x 30 covers a bag that only the open window shows.
    CContainerObj* backpack = Chest(0x40000002);
    Put(0x40000013, kBag, 10, 10, backpack->serial);
    CContainerGump* pack = Open(backpack, 60);  // item area (44, 65) - (186, 159)
    // Hides the bag at (10, 10) behind the small frame, though the drop point (15, 15) would hit
    // it in the open window.
    CGump::Minimize(pack);

    struct Case {
        const char* name;
        Point at;
        Size picture;
        bool foreignPane = false;
        int32_t result;
        Bytes sent;  // empty: nothing
        CContainerGump* window = nullptr;  // null: the chest's window
    };
    // A drop into the window centres the picture on the pointer and then moves it into the item
    // area. At (160, 150) a 20 x 10 picture starts at (150, 145); its right edge would be 170,
    // past 162, so x becomes 142. The bag's area is 137 - 29 = 108 wide, so a picture of 109 is
    // refused.
    const std::vector<Case> cases = {
        {"onto the stack", {31, 111}, {6, 6}, false, 1, Drop(kHeld, 30, 110, 0, 0x40000010)},
        {"a stack of another hue: into the window",
         {61, 111},
         {6, 6},
         false,
         1,
         Drop(kHeld, 58, 108, 0, chest->serial)},
        {"into the bag", {105, 115}, {6, 6}, false, 1, Drop(kHeld, 0xFFFF, 0xFFFF, 0, 0x40000012)},
        {"too large for the bag", {105, 115}, {109, 20}, false, 0, {}},
        {"near the right edge: moved left", {160, 150}, {20, 10}, false, 1, Drop(kHeld, 142, 145, 0, chest->serial)},
        {"above the area: moved down", {40, 20}, {6, 6}, false, 1, Drop(kHeld, 37, 105, 0, chest->serial)},
        {"the partner's trade pane", {40, 150}, {6, 6}, true, 0, {}},
        {"minimised: into the window, not the bag under it",
         {15, 15},
         {6, 6},
         false,
         1,
         Drop(kHeld, 44, 65, 0, backpack->serial),
         pack},
    };
    for (const Case& c : cases) {
        // Stands for the picture dragged with the mouse; its size is what the drop uses for
        // centring and for the fit into the bag.
        auto* picture = new CGump(0, 0, nullptr, nullptr, 1, c.picture.width, c.picture.height);
        CGumpManager::AddGump(picture);
        HeldItem = HeldItemRecord{};
        HeldItem.serial = kHeld;
        HeldItem.graphic = kStack;
        HeldItem.amount = 2;
        HeldItem.tileFlags = TileFlags::Stackable;
        HeldItem.dragWindow = picture->handle();
        auto* trade = new CGump(0, 0, nullptr, nullptr, 1, 4, 4);
        CGumpManager::AddGump(trade);
        CContainerGump* w = c.window ? c.window : g;
        // A live trade window together with ownTradePane false marks the other party's pane; the
        // remaining rows get an empty handle, which means no trade.
        w->tradeWindow = c.foreignPane ? trade->handle() : GumpHandle();
        w->ownTradePane = !c.foreignPane;
        Sent();
        EXPECT_EQ(w->DropHeldItem(c.at.x, c.at.y), c.result) << c.name;
        // Kept in a variable because Sent() empties the buffer; a second call would find nothing.
        const std::vector<Bytes> sent = Sent();
        if (c.sent.empty())
            EXPECT_TRUE(sent.empty()) << c.name;
        else
            EXPECT_EQ(sent, std::vector<Bytes>{c.sent}) << c.name;
        CGumpManager::DeleteGump(picture);
        CGumpManager::DeleteGump(trade);
    }
}

TEST_F(ContainerGumpTest, RightClickClosesTheWindow) {
    CContainerGump* g = Open(Chest(0x40000001), 73);
    const GumpHandle h = g->handle();
    // The window holds the capture when it closes, so closing must release it, or the mouse
    // manager would be left pointing at a deleted window.
    MouseManager::SetCapture(g);
    g->HandleRButtonUp(10, 10);
    // g is deleted by now, so the check goes through the handle.
    EXPECT_FALSE(h);
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
}

}  // namespace
