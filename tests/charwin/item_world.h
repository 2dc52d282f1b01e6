// A small world for the item messages and the held item: the player at the view centre wearing a
// backpack, the item messages installed over a forged install, the container windows hooked to
// the world, and recording seams for lifts, pictures, texts and window redraws.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "charwin/container_gump.h"
#include "charwin/item_messages.h"
#include "charwin/object_windows.h"
#include "forge/world_files.h"
#include "gumps/gump_manager.h"
#include "net/client_sock.h"
#include "net/packet_length_table.h"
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
#include "world/object_messages.h"
#include "world/world_sinks.h"

namespace itemtest {

using Bytes = std::vector<uint8_t>;

// Used for both x and y: SetUp centres the view on (1000, 1000) and places the player on that same
// tile.
constexpr int32_t kCentre = 1000;
constexpr uint32_t kPlayer = 0x00000100;
constexpr uint32_t kMobile = 0x00000200;
constexpr uint32_t kPack = 0x40000100;
constexpr uint32_t kItem = 0x40000000;
constexpr uint16_t kBody = 400;
constexpr uint16_t kPackArt = 60;
constexpr uint8_t kPackLayer = 21;

// A message written field by field, big-endian; Var() puts the length into bytes 1-2.
struct Msg {
    Bytes b;
    // For a variable message, resize(3) leaves bytes 1 and 2 zero until Var() fills them in.
    // Without the flag those two bytes would be payload, and Var() would overwrite them.
    explicit Msg(uint8_t id, bool variable = false) {
        b.push_back(id);
        if (variable) b.resize(3);
    }
    // push_back returns void, so the comma operator is what hands *this back and lets the writers
    // chain.
    Msg& u8(uint32_t v) { return b.push_back(uint8_t(v)), *this; }
    // The cast in u8 drops everything above the low byte, so no masking is needed: u32(0x40000100)
    // writes 40 00 01 00.
    Msg& u16(uint32_t v) { return u8(v >> 8).u8(v); }
    Msg& u32(uint32_t v) { return u16(v >> 16).u16(v); }
    // Works on a copy, so b keeps its zero length and can still be extended. The length counts the
    // whole message including id and length bytes: the 0x1A message of WorldItem has 3 + 11 bytes
    // and gets 0, 14.
    Bytes Var() const {
        Bytes m = b;
        m[1] = uint8_t(m.size() >> 8), m[2] = uint8_t(m.size());
        return m;
    }
};

// The defaults of the last two fields let Put() give only the first six. Signed fields are cast to
// unsigned of the same width when written, so an x of -1 goes out as FF FF.
struct Record {
    uint32_t serial;
    uint16_t graphic;
    uint16_t amount;
    int16_t x, y;
    uint32_t container;
    uint16_t hue = 0;
    int8_t offset = 0;
};

inline Bytes OpenContainer(uint32_t serial, uint16_t type) { return Msg(0x24).u32(serial).u16(type).b; }
inline Bytes ContainerItem(const Record& r) {
    return Msg(0x25)
        .u32(r.serial)
        .u16(r.graphic)
        .u8(uint8_t(r.offset))
        .u16(r.amount)
        .u16(uint16_t(r.x))
        .u16(uint16_t(r.y))
        .u32(r.container)
        .u16(r.hue)
        .b;
}
// 0x3C announcing `count` records (the records given may be fewer).
inline Bytes ContainerContents(const std::vector<Record>& records, int32_t count = -1) {
    // A record takes 19 bytes here, without the id that ContainerItem puts in front. Var()
    // measures what was really written, so with a larger count the length field stays true and
    // only the announced number runs past the data.
    Msg m(0x3C, true);
    m.u16(count < 0 ? uint32_t(records.size()) : uint32_t(count));
    for (const Record& r : records)
        m.u32(r.serial)
            .u16(r.graphic)
            .u8(uint8_t(r.offset))
            .u16(r.amount)
            .u16(uint16_t(r.x))
            .u16(uint16_t(r.y))
            .u32(r.container)
            .u16(r.hue);
    return m.Var();
}
inline Bytes EquipItem(uint32_t serial, uint16_t graphic, uint8_t layer, uint32_t wearer, uint16_t hue = 0,
                       uint8_t offset = 0) {
    // On the wire the offset stands before the layer, the reverse of the parameter order.
    return Msg(0x2E).u32(serial).u16(graphic).u8(offset).u8(layer).u32(wearer).u16(hue).b;
}
inline Bytes LiftReject(uint8_t reason) { return Msg(0x27).u8(reason).b; }
inline Bytes ClearSquare() { return Msg(0x28).u16(1).u16(2).b; }
inline Bytes DropAccept() { return Msg(0x29).b; }
inline Bytes DeleteObject(uint32_t serial) { return Msg(0x1D).u32(serial).b; }
inline Bytes WorldItem(uint32_t serial, uint16_t graphic, int32_t x, int32_t y) {
    return Msg(0x1A, true).u32(serial).u16(graphic).u16(uint16_t(x)).u16(uint16_t(y)).u8(0).Var();
}
// The first n bytes of a message (a variable one keeps a length that says so).
inline Bytes Head(const Bytes& m, size_t n) {
    // An n beyond the end gives the whole message. At least one byte must remain, because the next
    // line reads c[0].
    Bytes c(m.begin(), m.begin() + std::min(n, m.size()));
    // A head of one or two bytes has no complete length field, so it is left as cut. Cutting the
    // 14-byte WorldItem message to 9 bytes rewrites its length to 0, 9.
    if (IsVariableLength(c[0]) && c.size() >= 3) c[1] = uint8_t(c.size() >> 8), c[2] = uint8_t(c.size());
    return c;
}

// The lift's seams: the requests sent and a picture (a plain window) for every lift.
struct RecordingActions : ObjectActionSink {
    std::vector<std::pair<uint32_t, uint16_t>> lifts;
    int pictures = 0;
    void SendLift(uint32_t serial, uint16_t amount) override { lifts.push_back({serial, amount}); }
    // The window is handed to the gump manager and only its handle goes back to the caller, so the
    // fixture's DeleteAllGumps also covers pictures that a test leaves open.
    GumpHandle BeginDrag(const HeldItemRecord&) override {
        ++pictures;
        auto* picture = new CGump(0, 0, nullptr, nullptr, 1, 10, 10);
        CGumpManager::AddGump(picture, nullptr);
        return picture->handle();
    }
};

// A stand-in spellbook window.
struct BookWindow : CGump {
    BookWindow() : CGump(0, 0, nullptr, nullptr, 1, 20, 20) {}
    bool IsSpellbookGump() override { return true; }
};

struct RecordingItemHooks : ItemMessageHooks {
    std::vector<std::string> texts;
    // Keyed by address only, so a count outlives its window; look a window up here while it is
    // still open.
    std::map<CGump*, int> redraws;
    int bookRedraws = 0, booksMade = 0;
    // Besides counting, this stores the new window's handle in the book's containerGump, so code
    // that goes through the book finds the window afterwards.
    CGump* MakeSpellbookWindow(CContainerObj* book) override {
        ++booksMade;
        auto* w = new BookWindow;
        CGumpManager::AddGump(w, nullptr);
        book->containerGump = w->handle();
        return w;
    }
    void RedrawSpellbook(CGump*) override { ++bookRedraws; }
    // Counts first and then runs the base class's version, so the default behaviour stays in
    // effect. RedrawSpellbook, in contrast, only counts.
    void RedrawContainerWindow(CGump* window) override {
        ++redraws[window];
        ItemMessageHooks::RedrawContainerWindow(window);
    }
    void ShowText(const char* text) override { texts.push_back(text); }
};

// Tests feed messages through Dispatch() and then look at the objects by serial, at the windows
// through the counting helpers, and at what actions_ and hooks_ recorded. The sinks and hooks are
// global pointers to members of this fixture, so SetUp installs them and TearDown must take them
// out again.
class ItemWorld : public ::testing::Test {
  protected:
    // The scene paints every item the fixture makes.
    mvtest::ScopedScenePainter painter_{SceneView::ItemPainter()};
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        CGumpManager::startup();
        DrawManager::buildDrawOrder();
        DrawManager::clearMap();
        MapManager::SetWorldSink(WorldSinks::Map());
        InstallObjectMessages();
        InstallItemMessages();
        SetItemMessageHooks(&hooks_);
        SetObjectWindowHooks(&ObjectWindowsImpl());
        SetObjectActionSink(&actions_);
        // HeldItem is a global, so it is reset both here and in TearDown to keep a lift from
        // leaking into the next test.
        HeldItem = HeldItemRecord{};
        pPlayerObject = new CPlayerMobile(kPlayer, kBody, 0);
        MapManager::SetCenter(kCentre, kCentre, 0, 0);
        pPlayerObject->PlaceInWorld(kCentre, kCentre, 0);
        // The backpack comes in through the ordinary equip message, so the handlers must be
        // installed and its wearer, the player, must exist by now. The assertion below also proves
        // that the forged graphic became a container.
        Dispatch(EquipItem(kPack, forge::kContainerGraphic, kPackLayer, kPlayer));
        ASSERT_NE(Pack(), nullptr);
    }
    void TearDown() override {
        // The three pointers are cleared while the members they point to still exist.
        SetItemMessageHooks(nullptr);
        SetObjectWindowHooks(nullptr);
        SetObjectActionSink(nullptr);
        // Windows go before objects, since a window's owner() points at one.
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
        CObjectManager::DeleteAllObjects();
        // The player was made with new in SetUp and is deleted here on its own; clearing the
        // global leaves no dangling pointer for the next test.
        delete pPlayerObject;
        pPlayerObject = nullptr;
        DrawManager::clearMap();
        HeldItem = HeldItemRecord{};
    }

    // Returns what was logged meanwhile. The deferred releases are flushed inside the lambda, so
    // their log lines are caught too. An object the message removed may be gone on return, so find
    // it again by serial instead of keeping a pointer.
    std::string Dispatch(const Bytes& m) {
        return mvtest::LogDuring([&] {
            PacketManager::DispatchMessage({m.data(), m.size()}, sock_);
            CObjectManager::FlushDeferredReleases();
        });
    }
    static CObj* Find(uint32_t serial) { return CObjectManager::FindObject(serial); }
    // Gives null for an unknown serial as well as for an object of another kind. The kind is
    // tested first because static_cast checks nothing; ContainerOf and MobileOf follow the same
    // pattern.
    static CItemObj* ItemOf(uint32_t serial) {
        CObj* o = Find(serial);
        return o && o->IsDynamic() && !o->IsMobile() ? static_cast<CItemObj*>(o) : nullptr;
    }
    static CContainerObj* ContainerOf(uint32_t serial) {
        CObj* o = Find(serial);
        return o && o->IsContainer() ? static_cast<CContainerObj*>(o) : nullptr;
    }
    static CContainerObj* Pack() { return ContainerOf(kPack); }
    static CMobile* MobileOf(uint32_t serial) {
        CObj* o = Find(serial);
        return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
    }
    // An item put into a container by its record (through 0x25).
    void Put(uint32_t serial, uint32_t container, uint16_t graphic = forge::kFloorGraphic, uint16_t amount = 1,
             int16_t x = 10, int16_t y = 10) {
        Dispatch(ContainerItem({serial, graphic, amount, x, y, container}));
    }
    // The number of top-level windows the test cares about.
    template <class Pick>
    static int CountWindows(Pick pick) {
        // Follows only the sibling chain from the top window, so child windows are not counted.
        int n = 0;
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) n += pick(g) ? 1 : 0;
        return n;
    }
    static int ContainerWindowsOf(CObj* owner) {
        return CountWindows([owner](CGump* g) { return g->IsContainerGump() && g->owner() == owner; });
    }
    // A lift as the windows ask for it.
    void Lift(uint32_t serial, int32_t amount = 0) { CObjectManager::GetObject(Find(serial), amount); }

    // Members are built in this order and destroyed in reverse, so the stepped clock and the
    // window factory are in place before the forged world and outlast it.
    mvtest::ScopedSteppedClock clock_;
    mvtest::ScopedObjectWindowFactory windows_;
    mvtest::ForgedWorld world_;
    CClientSock sock_;
    RecordingActions actions_;
    RecordingItemHooks hooks_;
};

}  // namespace itemtest
