// Random sequences of the book and board messages (0x93, 0x66, 0x71) and of the player's steps
// into the book windows and the board (typing, turning, folding, scrolling, opening and posting
// messages, messages leaving) against a live world: a read-only book of five pages and a
// writable one of twenty open, a board open with a thread of one reply and a second message. After
// each step: every page holds at most 20 lines (at most what the window shows) of at most 79
// bytes with their zero, a read-only book holds its two records, each board line belongs to a
// live message of its board that links back to it and the line count is the lines, a message
// window holds at most 80 lines, and the windows and objects keep the bounds of fuzz_bounds.h
// (every input starts with the same world).
//
// Input: records of a selector byte and its data.
//   selector % 12: 0 0x93, 1 0x66, 2 0x71: the payload from the input as far as it goes (a
//     variable one takes a length byte first, twice that many bytes); selector / 16 puts a serial
//     into the first payload field (0x71: after its sub-command): 1 the read-only book, 2 the
//     writable one, 3 the board, 4.. an object picked by the next byte.
//   3: a key to the writable book (next byte; 0-10 Enter, Backspace, Delete and the eight keys
//     that move the caret). 4: a page turn (next byte: forward, back, double clicks at the
//     corners) of either book. 5: fold, scroll or thumb of the board (next two bytes).
//   6: a message composed on the board, a key typed into it (next byte), posted or not.
//   7: a double click on a board line (next byte). 8: 0x1D of an object (next byte).
//   9: a new message put on the board (next byte makes its serial). 10: a tick of 1..256 ms.
//   11: a press into the writable book at (x, y) of the next two bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "charwin/book_gump.h"
#include "charwin/object_windows.h"
#include "controls/input_control_gump.h"
#include "core/app/app.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/gfx/font_manager.h"
#include "dialogs/board/bb_gump.h"
#include "dialogs/board/bb_msg_gump.h"
#include "dialogs/board/board_messages.h"
#include "forge/forge.h"
#include "forge/item_files.h"
#include "fuzz_bounds.h"
#include "fuzz_fatal.h"
#include "fuzz_install.h"
#include "fuzz_leaks.h"
#include "fuzz_quarantine.h"
#include "fuzz_world.h"
#include "gumps/gump_manager.h"
#include "net/client_sock.h"
#include "net/message_dispatch.h"
#include "net/packet_length_table.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "world/draw_map.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/object_manager.h"
#include "world/object_messages.h"
#include "world/tile_data.h"
#include "world/world_requests.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kIds[] = {0x93, 0x66, 0x71};
constexpr uint8_t kActions = 12;
constexpr int32_t kCentre = 1000;
constexpr uint32_t kPlayer = 0x00000100;
constexpr uint32_t kReadBook = 0x40000300, kWriteBook = 0x40000301, kBoard = 0x40000302;
constexpr uint32_t kTop = 0x40000310, kReply = 0x40000311, kSecond = 0x40000312, kNewFirst = 0x40000400;
constexpr size_t kMaxSteps = 96;

struct Setup {
    std::string root;
    platform::SteppedClock clock;
    Setup() {
        fuzzing::InstallThrowingFatalHandler();
        fuzzing::InstallWorldInterfaces();
        platform::SetMessageBoxRecorder([](const std::string&, const std::string&) {});
        platform::SetClock(&clock);
        root = (fs::temp_directory_path() / ("mv-fuzz-books-" + std::to_string(std::random_device{}()))).string();
        if (!fuzzing::WriteInstall(root)) std::abort();
        ::setenv("MORAVEL_REGISTRY", (root + "/registry.txt").c_str(), 1);
        g_settings = Settings{};
        g_settings.HdUsage = 1;
        g_settings.UseVerData = true;
        g_settings.PlayerName = "Tess";
        FileManager::startup();
        CObjectManager::LoadTileData();
        CDHDCache::startup();
        CDHDCache::Init();
        LoadVersionFile();
        MapManager::startup();
        FontManager::LoadFonts();
        DrawManager::buildDrawOrder();
        DrawManager::clearMap();
        CGumpManager::startup();
        InstallObjectWindows();
        InstallWorldRequests();
        InstallObjectMessages();
        InstallBookMessages();
        InstallBoardMessages();
        BookSoundPlayer() = [](int32_t) {};
        g_clientSock = std::make_unique<CClientSock>();
        g_clientSock->setLoginStreamSuppressed(true);
        g_clientSock->setGamePhaseForTest(true);
        CApp::state().inWorld = 1;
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
    g_clientSock->clearPendingForTest();
}

struct Writer {
    std::vector<uint8_t> b;
    explicit Writer(uint8_t id, bool variable = false) {
        b.push_back(id);
        if (variable) b.resize(3);
    }
    Writer& u8(uint32_t v) { return b.push_back(uint8_t(v)), *this; }
    Writer& u16(uint32_t v) { return u8(v >> 8).u8(v); }
    Writer& u32(uint32_t v) { return u16(v >> 16).u16(v); }
    Writer& text(const std::string& s, bool counted) {
        if (counted) u8(uint32_t(s.size() + 1));
        for (char c : s) u8(uint8_t(c));
        return u8(0);
    }
    std::vector<uint8_t> var() {
        b[1] = uint8_t(b.size() >> 8), b[2] = uint8_t(b.size());
        return b;
    }
};

void Put(uint32_t serial, uint32_t container) {
    Dispatch(Writer(0x25).u32(serial).u16(forge::kGemGraphic).u8(0).u16(1).u16(40).u16(50).u32(container).u16(0).b);
}

void Summary(uint32_t message, uint32_t parent, const std::string& subject) {
    Dispatch(Writer(0x71, true).u8(1).u32(kBoard).u32(message).u32(parent).text("Tess", true).text(subject, true).text("Day 1", true).var());
}

void Header(uint32_t book, uint8_t writable, uint16_t pages) {
    Writer w(0x93);
    w.u32(book).u8(writable).u8(writable).u16(pages);
    for (int i = 0; i < 90; ++i) w.u8(i < 4 ? 'T' : 0);
    Dispatch(w.b);
}

void Build() {
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    CObjectManager::DeleteAllObjects();
    DrawManager::clearMap();
    if (!pPlayerObject->notPlaced) pPlayerObject->RemoveFromWorld();
    MapManager::SetCenter(kCentre, kCentre, 0, 0);
    pPlayerObject->PlaceInWorld(kCentre, kCentre, 0);
    const std::pair<uint32_t, uint16_t> ground[] = {
        {kReadBook, forge::kGemGraphic}, {kWriteBook, forge::kGemGraphic}, {kBoard, forge::kChestGraphic}};
    int16_t dx = 1;
    for (const auto& [serial, graphic] : ground)
        Dispatch(Writer(0x1A, true).u32(serial).u16(graphic).u16(uint32_t(kCentre + dx++)).u16(kCentre).u8(0).var());
    Header(kReadBook, 0, 5);
    Header(kWriteBook, 1, 20);
    Dispatch(Writer(0x71, true).u8(0).u32(kBoard).text("Board", false).var());
    for (uint32_t s : {kTop, kReply, kSecond}) Put(s, kBoard);
    Summary(kTop, 0, "Top");
    Summary(kReply, kTop, "RE: Top");
    Summary(kSecond, 0, "Second");
}

std::vector<CItemObj*> DynamicObjects() {
    std::vector<CItemObj*> v;
    for (CItemObj* o = Lists().dynamicHead; o && v.size() < 100000; o = o->nextDynamic) v.push_back(o);
    return v;
}

CItemObj* Nth(uint8_t n) {
    const std::vector<CItemObj*> v = DynamicObjects();
    return v.empty() ? nullptr : v[n % v.size()];
}

template <class T>
T* First(bool (CGump::*kind)()) {
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (!g->IsClosed() && (g->*kind)()) return static_cast<T*>(g);
    return nullptr;
}

CBookGump* BookOf(uint32_t serial) { return FindBookWindow(CObjectManager::FindObject(serial)); }

CBBGump* Board() {
    CObj* o = CObjectManager::FindObject(kBoard);
    CGump* g = o && o->IsContainer() ? static_cast<CContainerObj*>(o)->containerGump.get() : nullptr;
    return g && g->IsBBGump() && !g->IsClosed() ? static_cast<CBBGump*>(g) : nullptr;
}

void Require(bool holds, int line) {
    if (holds) return;
    std::fprintf(stderr, "commerce books: the check of line %d failed\n", line);
    std::abort();
}

void Check(const fuzzing::Growth& start, size_t steps, size_t bytesRead) {
    start.Check(steps, bytesRead);
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) {
        if (g->IsClosed()) continue;
        if (g->IsBookGump()) {
            auto* b = static_cast<CBookGump*>(g);
            Require(b->writable ? b->pages.size() == size_t(b->pageCount) : b->pages.size() == 2, __LINE__);
            for (const BookPage& p : b->pages) {
                Require(p.lineCount <= BookPage::kLines, __LINE__);
                // A server's page of a writable book may hold more lines than the page shows: they
                // are kept (and sent back) as they came, within the record's 20.
                for (const auto& line : p.lines) Require(line[BookPage::kLineRoom - 1] == 0, __LINE__);
            }
            Require(b->spread % 2 == 0 && b->spread >= 0 && b->spread <= std::max(b->LastSpread(), 0), __LINE__);
        }
        if (g->IsBBGump()) {
            auto* board = static_cast<CBBGump*>(g);
            const std::vector<CBBLineGump*> lines = board->Lines();
            Require(board->lineCount == int32_t(lines.size()), __LINE__);
            for (CBBLineGump* l : lines) {
                CObj* o = l->owner();
                Require(o && o->IsDynamic(), __LINE__);
                auto* m = static_cast<CItemObj*>(o);
                Require(m->window1.get() == l, __LINE__);
                Require(m->parent == board->owner(), __LINE__);
                Require(l->parent == board, __LINE__);
            }
        }
        if (g->IsBBMsgGump()) Require(static_cast<CBBMsgGump*>(g)->lines.size() <= 80, __LINE__);
    }
}

uint32_t KeyOf(uint8_t k) {
    namespace ic = InputControl;
    const uint32_t keys[] = {ic::kEnter,   ic::kBackspace, ic::kKeyDelete,       ic::kKeyHome,         ic::kKeyEnd,
                             ic::kKeyLeft, ic::kKeyRight,  ic::kKeyUp,           ic::kKeyDown,         ic::kNavBase + 0x21,
                             ic::kNavBase + 0x22};
    return k < 11 ? keys[k] : k;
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
        while (at < size && steps < kMaxSteps) {
            const uint8_t selector = data[at++];
            const uint8_t action = selector % kActions;
            ++steps;
            if (action < sizeof kIds) {
                const uint8_t id = kIds[action];
                const uint16_t table = PacketLengthOf(id);
                size_t length = table, from = 1;
                if (table == kVariableLength) {
                    length = 3 + size_t(next()) * 2;
                    from = 3;
                }
                message.assign(length, 0);
                message[0] = id;
                if (from == 3) message[1] = uint8_t(length >> 8), message[2] = uint8_t(length);
                for (size_t i = from; i < length && at < size; ++i) message[i] = data[at++];
                uint32_t serial = 0;
                switch (selector / 16) {
                    case 0: break;
                    case 1: serial = kReadBook; break;
                    case 2: serial = kWriteBook; break;
                    case 3: serial = kBoard; break;
                    default:
                        if (CItemObj* o = Nth(next())) serial = o->serial;
                        break;
                }
                const size_t field = from + (id == 0x71 ? 1 : 0);
                if (serial && field + 4 <= message.size())
                    for (int k = 0; k < 4; ++k) message[field + size_t(k)] = uint8_t(serial >> (24 - 8 * k));
                // A summary's message serial: one of the board's items, so that lines get made.
                if (id == 0x71 && message.size() >= from + 9 && message[from] % 3 == 1)
                    if (CItemObj* o = Nth(next()))
                        for (int k = 0; k < 4; ++k) message[from + 5 + size_t(k)] = uint8_t(o->serial >> (24 - 8 * k));
                Dispatch(message);
            } else {
                switch (action) {
                    case 3:
                        if (CBookGump* b = BookOf(kWriteBook)) {
                            if (CGumpManager::GetFocus() != b) b->HandleLButtonDown(BookArt::kRightX + 2, BookArt::kTop + 2);
                            b->OnKey(KeyOf(next()));
                        }
                        break;
                    case 4: {
                        const uint8_t how = next();
                        CBookGump* b = BookOf(how & 1 ? kWriteBook : kReadBook);
                        if (!b) break;
                        switch ((how >> 1) % 4) {
                            case 0: b->NextPage(); break;
                            case 1: b->PreviousPage(); break;
                            case 2: b->OnDoubleClick(b->width - 2, 2); break;
                            default: b->OnDoubleClick(2, 2); break;
                        }
                        break;
                    }
                    case 5:
                        if (CBBGump* board = Board()) {
                            const uint8_t how = next(), which = next();
                            const std::vector<CBBLineGump*> lines = board->Lines();
                            switch (how % 4) {
                                case 0:
                                    if (!lines.empty()) board->ToggleReplies(lines[which % lines.size()]);
                                    break;
                                case 1: board->ScrollUp(); break;
                                case 2: board->ScrollDown(); break;
                                default: board->OnThumbMoved(which, 255, nullptr); break;
                            }
                        }
                        break;
                    case 6:
                        if (CBBGump* board = Board()) {
                            const uint8_t key = next();
                            board->ComposeMessage(key % 2 ? kTop : 0, "RE: x");
                            if (auto* m = First<CBBMsgGump>(&CGump::IsBBMsgGump)) {
                                m->HandleLButtonDown(m->textLeft + 2, m->textTop + 2);
                                m->OnKey(KeyOf(key));
                                if (key % 3 == 0) BtnBBMsgPost(m);
                            }
                        }
                        break;
                    case 7:
                        if (CBBGump* board = Board()) {
                            const std::vector<CBBLineGump*> lines = board->Lines();
                            if (!lines.empty()) board->RequestMessage(lines[next() % lines.size()]);
                        }
                        break;
                    case 8:
                        if (CItemObj* o = Nth(next()); o && o != pPlayerObject)
                            Dispatch(Writer(0x1D).u32(o->serial).b);
                        break;
                    case 9:
                        if (Board()) Put(kNewFirst + next(), kBoard);
                        break;
                    case 10:
                        setup.clock.Advance(1 + next());
                        CGumpManager::Update();
                        break;
                    default:
                        if (CBookGump* b = BookOf(kWriteBook)) {
                            const int32_t x = next() * 2, y = next();
                            b->HandleLButtonDown(x, y);
                            b->HandleLButtonUp(x, y);
                            b->HandleMouseIdle();
                        }
                        break;
                }
                g_clientSock->clearPendingForTest();
            }
            CGumpManager::FlushClosedGumps();
            CObjectManager::FlushDeferredReleases();
            Check(start, steps, at);
        }
    } catch (const fuzzing::FatalReport&) {}
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    return 0;
}
