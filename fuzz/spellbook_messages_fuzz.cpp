// Random sequences of the map, pin, general, quest-arrow and editor messages and of the item
// messages into a spellbook, with clicks, pin drags, ticks, radar redraws and spell icons, against
// a live world: the player at the view centre wearing a backpack that holds a spellbook and a map,
// the map's course window open in edit mode, the spellbook window open, the quest pointer made
// and the radar open at the start of every input (the radar kept from input to input, reset as a
// new one stands). After each step: one radar, one pointer, at most one icon a spell, every
// course window's map links back to it, no course beyond what a byte numbers (255 pins), the
// book's window links back to it, its pages are 8 and one a spell held (amounts 1..64, each once)
// and its spread is an odd one of them, and the windows and objects keep the bounds of
// fuzz_bounds.h.
//
// Input: records of a selector byte and its data.
//   selector % 16 < 8: a message of that id (kIds); the payload from the input as far as it goes,
//     zero-filled after (a variable one takes a length byte first). selector / 16 odd puts the
//     map's serial, 2 or 6 the book's, into the first field.
//   8: an editor message (the next byte picks the id; variable ones take two length bytes).
//   9: a press, 10: a release, 11: a move, 12: a drag on the course window at the next two bytes;
//     selector / 16 odd: on the spellbook window instead.
//   13: a tick after 1..256 ms (idle calls, the manager's update, the radar's refresh); selector /
//     16 odd: a turn of the spellbook instead (next byte % 4: forward, back, the tab of the byte
//     after, the desktop's spread of the byte after).
//   14: a spell icon of spell (next byte % 70) at the next two bytes, or its double click.
//   15: the radar redrawn with the player stepped by the next byte's direction.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "charwin/course_gump.h"
#include "charwin/item_messages.h"
#include "charwin/object_windows.h"
#include "charwin/pointer_gump.h"
#include "charwin/radar_gump.h"
#include "charwin/spell_icon_gump.h"
#include "charwin/spell_messages.h"
#include "charwin/spell_table.h"
#include "charwin/spellbook_gump.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "forge/forge.h"
#include "forge/item_files.h"
#include "forge/world_files.h"
#include "fuzz_bounds.h"
#include "fuzz_fatal.h"
#include "fuzz_leaks.h"
#include "fuzz_quarantine.h"
#include "fuzz_world.h"
#include "gumps/gump_manager.h"
#include "net/client_sock.h"
#include "net/general_messages.h"
#include "net/message_dispatch.h"
#include "net/packet_length_table.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "scene/light_manager.h"
#include "world/draw_map.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/object_manager.h"
#include "world/object_messages.h"
#include "world/tile_data.h"
#include "world/world_requests.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kIds[] = {0x90, 0x56, 0xBF, 0xBA, 0x24, 0x25, 0x3C, 0x1D};
constexpr uint8_t kMessageKinds = sizeof kIds;
constexpr int32_t kCentre = 1000;
constexpr uint32_t kPlayer = 0x00000100;
constexpr uint32_t kPack = 0x40000100, kBook = 0x40000200, kMap = 0x40000300;
constexpr size_t kMaxPins = 255;

struct Setup {
    std::string root;
    platform::SteppedClock clock;
    Setup() {
        fuzzing::InstallThrowingFatalHandler();
        fuzzing::InstallWorldInterfaces();
        platform::SetMessageBoxRecorder([](const std::string&, const std::string&) {});
        platform::SetClock(&clock);
        root = fuzzing::StartForgedWorld("spells");
        InstallObjectWindows();
        RegisterObjectWindows();
        InstallWorldRequests();
        InstallObjectMessages();
        InstallItemMessages();
        InstallSpellWindowMessages();
        CGumpManager::FreeClosedAfterEachMessage(true);  // as the program frees them
        FillSpellNameTable();
        g_clientSock = std::make_unique<CClientSock>();
        g_clientSock->setLoginStreamSuppressed(true);
        pPlayerObject = new CPlayerMobile(kPlayer, 400, 0);
    }
    ~Setup() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

void Dispatch(const std::vector<uint8_t>& m) {
    PacketManager::DispatchMessage({m.data(), m.size()}, *g_clientSock);
    CObjectManager::FlushDeferredReleases();
}

struct Writer {
    std::vector<uint8_t> b;
    explicit Writer(uint8_t id) { b.push_back(id); }
    Writer& u8(uint32_t v) { return b.push_back(uint8_t(v)), *this; }
    Writer& u16(uint32_t v) { return u8(v >> 8).u8(v); }
    Writer& u32(uint32_t v) { return u16(v >> 16).u16(v); }
};

void Put(uint32_t serial, uint16_t graphic, uint16_t amount, uint32_t container) {
    Dispatch(Writer(0x25).u32(serial).u16(graphic).u8(0).u16(amount).u16(40).u16(50).u32(container).u16(0).b);
}

CCourseGump* Course() {
    CObj* o = CObjectManager::FindObject(kMap);
    CGump* g = o && o->IsMap() ? static_cast<CMapObj*>(o)->courseGump.get() : nullptr;
    return g && g->IsCourseGump() ? static_cast<CCourseGump*>(g) : nullptr;
}

CRadarGump* Radar() {
    CGump* g = CGumpManager::Singles().radar.get();
    return g && g->IsRadarGump() && !g->IsClosed() ? static_cast<CRadarGump*>(g) : nullptr;
}

// The radar is built once and kept from input to input: its frame art, its colour table and its
// first picture cost more than most inputs do. Each input finds it as a new one stands: its
// first picture (taken from the first one made, or drawn again when the light or the centre
// differ), its blink, at its place. One that an input moved, shrank or closed is made anew.
struct RadarStart {
    std::vector<uint16_t> picture, window;
    std::vector<uint8_t> heights;
    int32_t cornerX = 0, cornerY = 0, blinkCounter = 0, redrawCount = 0, level = 0, centreX = 0, centreY = 0;
    int32_t width = 0, height = 0;
    uint16_t savedCentre = 0;
    bool centreSaved = false, taken = false;
};
RadarStart g_radarStart;
uint32_t g_inputs = 0;

void TakeRadarStart(const CRadarGump& r) {
    RadarStart& s = g_radarStart;
    s.picture = r.frames[0]->pixels, s.window = r.windowPicture.pixels, s.heights = r.heights;
    s.cornerX = r.cornerX, s.cornerY = r.cornerY, s.blinkCounter = r.blinkCounter, s.redrawCount = r.redrawCount;
    s.level = thelightthingie::LightLevel(), s.centreX = MapManager::CenterX(), s.centreY = MapManager::CenterY();
    s.width = r.width, s.height = r.height;
    s.savedCentre = r.savedCentre, s.centreSaved = r.centreSaved;
    s.taken = true;
}

bool RadarAsMade(const CRadarGump& r) {
    const RadarStart& s = g_radarStart;
    return s.taken && r.x == 0 && r.y == 0 && !r.minimised && r.visible && r.width == s.width && r.height == s.height &&
           r.frames[0] && r.frames[0]->pixels.size() == s.picture.size() && r.windowPicture.pixels.size() == s.window.size() &&
           r.heights.size() == s.heights.size() && !r.pressed && !r.dragged && r.clickState == 0 && r.pressX == 0 &&
           r.pressY == 0 && !r.firstChild;
}

// Every so many inputs the reset radar is drawn again and must match: what the kept picture
// stands for is what a new radar draws.
constexpr uint32_t kCheckEvery = 64;

void ResetRadar(CRadarGump& r) {
    const RadarStart& s = g_radarStart;
    r.lastRedraw = platform::GetClock().TickCount();
    if (s.level != thelightthingie::LightLevel() || s.centreX != MapManager::CenterX() ||
        s.centreY != MapManager::CenterY()) {
        r.redrawCount = s.redrawCount - 1;
        CRadarGump::Redraw(&r);
        return;
    }
    r.frames[0]->pixels = s.picture, r.windowPicture.pixels = s.window, r.heights = s.heights;
    r.cornerX = s.cornerX, r.cornerY = s.cornerY, r.blinkCounter = s.blinkCounter, r.redrawCount = s.redrawCount;
    r.savedCentre = s.savedCentre, r.centreSaved = s.centreSaved;
    if (++g_inputs % kCheckEvery) return;
    r.redrawCount = s.redrawCount - 1;
    CRadarGump::Redraw(&r);
    if (r.frames[0]->pixels != s.picture || r.windowPicture.pixels != s.window || r.heights != s.heights ||
        r.cornerX != s.cornerX || r.cornerY != s.cornerY || r.blinkCounter != s.blinkCounter ||
        r.redrawCount != s.redrawCount || r.savedCentre != s.savedCentre || r.centreSaved != s.centreSaved) {
        std::fprintf(stderr, "spellbook messages: the kept radar differs from a new one\n");
        std::abort();
    }
}

// Every window but the kept radar closed and freed.
void CloseAllButRadar() {
    CRadarGump* radar = Radar();
    if (radar && !RadarAsMade(*radar)) radar = nullptr;
    for (CGump* g = CGumpManager::TopGump(); g;) {
        CGump* next = g->nextSibling;
        if (g != radar) g->Close();
        g = next;
    }
    CGumpManager::FlushClosedGumps();
    g_clientSock->clearPendingForTest();  // a course window left in edit mode says so
}

void Build() {
    CloseAllButRadar();
    CObjectManager::DeleteAllObjects();
    DrawManager::clearMap();
    if (!pPlayerObject->notPlaced) pPlayerObject->RemoveFromWorld();
    MapManager::SetCenter(kCentre, kCentre, 0, 0);
    pPlayerObject->PlaceInWorld(kCentre, kCentre, 0);
    Dispatch(Writer(0x2E).u32(kPack).u16(forge::kBackpackGraphic).u8(0).u8(forge::kBackpackLayer).u32(kPlayer).u16(0).b);
    Put(kBook, forge::kSpellbookGraphics[0], 1, kPack);
    Put(kMap, forge::kMapGraphic, 1, kPack);
    for (uint16_t s = 1; s <= 12; ++s) Put(kBook + 0x10 + s, 0x1F2E, uint16_t(s * 5), kBook);
    // A quarter of the world's width: the picture counts every land pixel of its part, and the
    // whole world's was a fifth of an input's time.
    Dispatch(Writer(0x90).u32(kMap).u16(5021).u16(0).u16(0).u16(1280).u16(1024).u16(160).u16(128).b);
    Dispatch(Writer(0x56).u32(kMap).u8(7).u8(1).u16(0).u16(0).b);
    Dispatch(Writer(0x24).u32(kBook).u16(0xFFFF).b);
    if (CRadarGump* kept = Radar()) {
        CGump::BringToFront(kept, 0);
        ResetRadar(*kept);
    } else {
        CGumpManager::OpenGump(nullptr, 5010, nullptr, false);
        if (CRadarGump* made = Radar()) TakeRadarStart(*made);
    }
    CGumpManager::ShowPointerGump(kCentre + 3, kCentre, 1);
}

// A map picture's side past kFuzzSide is taken as kFuzzSide but when the selector's high nibble
// is 15: the client takes up to CCourseGump::kMaxPicture (2048) a side, and a window of that size
// cost a fifth of a second under the sanitizers, most of an input's time. Larger pictures draw
// with the same code; they stay one selector in sixteen of the map's messages.
constexpr uint16_t kFuzzSide = 256;

void LimitPicture(std::vector<uint8_t>& m) {
    for (size_t at : {size_t(15), size_t(17)}) {
        if (at + 2 > m.size()) return;
        const uint16_t side = uint16_t(m[at] << 8 | m[at + 1]);
        if (side > kFuzzSide && side <= CCourseGump::kMaxPicture) m[at] = kFuzzSide >> 8, m[at + 1] = uint8_t(kFuzzSide);
    }
}

void Require(bool holds, int line) {
    if (holds) return;
    std::fprintf(stderr, "spellbook messages: the check of line %d failed\n", line);
    std::abort();
}

CContainerObj* BookItem() {
    CObj* o = CObjectManager::FindObject(kBook);
    return o && o->IsContainer() ? static_cast<CContainerObj*>(o) : nullptr;
}

CSpellbookGump* Spellbook() {
    CContainerObj* b = BookItem();
    CGump* g = b ? b->containerGump.get() : nullptr;
    return g && g->IsSpellbookGump() ? static_cast<CSpellbookGump*>(g) : nullptr;
}

// The book's window against the book: its link, and its pages counted from the items held.
void CheckSpellbook(CGump* g) {
    auto* w = static_cast<CSpellbookGump*>(g);
    CObj* o = w->owner();
    Require(o && o->IsContainer() && static_cast<CContainerObj*>(o)->containerGump.get() == g, __LINE__);
    std::set<int32_t> held;
    for (CObj* c = static_cast<CContainerObj*>(o)->contents; c; c = c->nextWorld)
        if (c->amount >= 1 && c->amount <= 64) held.insert(int32_t(c->amount) - 1);
    Require(w->pageCount == 8 + int32_t(held.size()) && w->spellCount == int32_t(held.size()), __LINE__);
    Require(w->spread >= 1 && w->spread % 2 == 1 && w->spread <= w->LastSpellSpread(), __LINE__);
    Require(w->pressedSpell >= -1 && w->pressedSpell < 64, __LINE__);
}

void Check(const fuzzing::Growth& start, size_t steps, size_t bytesRead) {
    start.Check(steps, bytesRead);
    int radars = 0, pointers = 0, books = 0;
    std::set<int32_t> icons;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) {
        if (g->IsRadarGump()) ++radars;
        if (g->IsPointerGump()) ++pointers;
        if (g->IsSpellIconGump()) Require(icons.insert(SpellOfIcon(g)).second, __LINE__);
        if (g->IsSpellbookGump()) {
            ++books;
            CheckSpellbook(g);
        }
        if (g->IsCourseGump()) {
            CObj* o = g->owner();
            Require(o && o->IsMap() && static_cast<CMapObj*>(o)->courseGump.get() == g, __LINE__);
        }
    }
    Require(radars <= 1 && pointers <= 1 && books <= 1, __LINE__);
    Require(radars == 0 || CGumpManager::Singles().radar.get() != nullptr, __LINE__);
    if (CObj* o = CObjectManager::FindObject(kMap))
        if (o->IsMap()) Require(static_cast<CMapObj*>(o)->pins.size() <= kMaxPins, __LINE__);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::TurnOffPerInputLeakCheck(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    try {
        Build();
        const fuzzing::Growth start = fuzzing::Growth::Now();
        fuzzing::CheckSameStart(start);
        Check(start, 0, 0);
        size_t at = 0, steps = 0;
        auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
        std::vector<uint8_t> message;
        while (at < size) {
            const uint8_t selector = data[at++];
            const uint8_t action = selector % 16;
            ++steps;
            if (action < kMessageKinds || action == 8) {
                uint8_t id = action < kMessageKinds ? kIds[action] : kEditorIds[next() % sizeof kEditorIds];
                const uint16_t table = PacketLengthOf(id);
                size_t length = table, from = 1;
                if (table == kVariableLength) {
                    length = action == 8 ? 3 + (size_t(next()) << 8 | next()) : 3 + size_t(next()) * 2;
                    length = std::min<size_t>(length, 65535);
                    from = 3;
                }
                message.assign(length, 0);
                message[0] = id;
                if (from == 3) message[1] = uint8_t(length >> 8), message[2] = uint8_t(length);
                for (size_t i = from; i < length && at < size; ++i) message[i] = data[at++];
                const uint32_t serial = (selector / 16) % 2 ? kMap : (selector / 16 == 2 || selector / 16 == 6) ? kBook : 0;
                const size_t field = id == 0x3C ? from + 2 : from;
                if (serial && action < kMessageKinds && id != 0xBF && id != 0xBA && length >= field + 4)
                    for (int b = 0; b < 4; ++b) message[field + size_t(b)] = uint8_t(serial >> (24 - 8 * b));
                if (id == 0x90 && selector / 16 != 15) LimitPicture(message);
                Dispatch(message);
            } else if (action >= 9 && action <= 12) {
                const int32_t x = next() * 2 - 20, y = next() * 2 - 20;
                CGump* w = (selector / 16) % 2 ? static_cast<CGump*>(Spellbook()) : Course();
                if (w) {
                    if (action == 9) w->HandleLButtonDown(x, y);
                    if (action == 10) w->HandleLButtonUp(x, y);
                    if (action == 11) w->HandleMouseMove(x, y);
                    if (action == 12) w->HandleMouseDrag(x, y);
                }
            } else if (action == 13 && (selector / 16) % 2) {
                const uint8_t how = next() % 4, n = next();
                if (CSpellbookGump* w = Spellbook()) {
                    if (how == 0) w->NextPage();
                    if (how == 1) w->PreviousPage();
                    if (how == 2) w->OnSingleClick(SpellbookArt::kTabX[n % 8] + 1, SpellbookArt::kTabY + 1);
                    if (how == 3) SetSpellbookSpread(w, n);
                }
            } else if (action == 13) {
                setup.clock.Advance(uint32_t(next()) + 1);
                for (CGump* g = CGumpManager::TopGump(); g;) {
                    CGump* n = g->nextSibling;
                    g->HandleMouseIdle();
                    g = n;
                }
                CGumpManager::Update();
            } else if (action == 14) {
                const int32_t spell = next() % 70, x = next() * 3, y = next() * 2;
                if (CSpellIconGump* icon = OpenSpellIcon(x, y, spell)) {
                    if (x & 1) {
                        icon->HandleLButtonDown(1, 1);
                        icon->HandleLButtonUp(1, 1);
                        icon->HandleLButtonDown(1, 1);
                        icon->HandleLButtonUp(1, 1);
                    }
                }
            } else {
                static const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1}, dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
                const uint8_t d = next() & 7;
                MapManager::MoveCenter(dx[d], dy[d], 0);
                if (CGump* r = CGumpManager::Singles().radar.get()) CRadarGump::Redraw(static_cast<CRadarGump*>(r));
            }
            CObjectManager::FlushDeferredReleases();
            g_clientSock->clearPendingForTest();
            CGumpManager::FlushClosedGumps();
            Check(start, steps, at);
        }
    } catch (const fuzzing::FatalReport&) {}
    CloseAllButRadar();
    return 0;
}
