// A messenger byte stream, cut at the input's points, into the link's framing and line handler
// while the mailbox, read, compose, address book, picker and web page windows are open, with a
// user's hand between the pieces (row and caption clicks, keys, window commands, OK and Cancel,
// scrolling, right-clicks, draws). After every step: both tables hold at most 1999 records and are
// sorted, every selection resolves to a record or is cleared, at most one window of each kind is
// open, no command sent carries a CR or LF in a one-line field (a mail's three header lines, every
// other command's argument), and the top-level windows grew at most as fuzz_bounds.h allows.
// Each input starts with an empty mailbox open (kept from input to input, reset).
//
// Input: records of a selector byte and its data.
//   0: the next byte's count of stream bytes handed to the link as if received (then framed).
//   1: open a window by the next byte: mailbox, web page, address book, new mail, reply, forward,
//      read, a new-message window with fields from the next bytes.
//   2: a mailbox row or caption pressed: the next byte picks the table and the row, bit 7 Shift.
//   3: an address row pressed in the book (bit 7: the picker) at the next byte's row.
//   4: a window command: the next byte picks the window, the byte after the command.
//   5: OK (bit 0 clear) or Cancel on the newest box or editor.
//   6: a key to the compose body (bit 7 of the selector's next byte: the subject) from the next
//      two bytes, or a paste of the next byte's count of units.
//   7: a scroll step or thumb position on a list.
//   8: a right-click on a window; 9: every window drawn and the closed ones freed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "chat/gm_chat_gump.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/gfx/unicode_font.h"
#include "dialogs/text/text_manager.h"
#include "forge/forge.h"
#include "forge/unifont_files.h"
#include "fuzz_bounds.h"
#include "fuzz_fatal.h"
#include "fuzz_install.h"
#include "fuzz_leaks.h"
#include "fuzz_quarantine.h"
#include "fuzz_world.h"
#include "gumps/gump_manager.h"
#include "gumps/gump_mouse.h"
#include "html/html_box.h"
#include "html/html_document.h"
#include "messenger/messages_gump.h"
#include "messenger/message_list_box.h"
#include "messenger/message_list_box.h"
#include "messenger/messages_gump.h"
#include "messenger/messenger_lines.h"
#include "messenger/messenger_mail.h"
#include "messenger/messenger_store.h"
#include "messenger/messenger_windows.h"
#include "net/gms_sock.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kActions = 10;
namespace Store = MessengerStore;

bool BadOneLine(std::u16string_view s) { return s.find_first_of(u"\r\n") != std::u16string_view::npos; }

// What the windows send, checked as it goes; the framework's openers make the real windows.
struct Recorder : MessengerWindowHooks {
    bool Connected() override { return true; }
    void SendCommand(int32_t command, const std::u16string& text) override {
        if (command == MessengerCommand::kMail) {
            const size_t head = text.find(u"\r\n\r\n");
            if (head == std::u16string::npos) Fail("a mail without its blank line");
            const std::u16string_view h = std::u16string_view(text).substr(0, head);
            size_t lines = 1;
            for (size_t i = 0; i < h.size(); ++i) {
                if (h[i] == u'\r' && i + 1 < h.size() && h[i + 1] == u'\n') {
                    ++lines, ++i;
                } else if (h[i] == u'\r' || h[i] == u'\n' || h[i] == 0) {
                    Fail("a line break inside a mail header line");
                }
            }
            if (lines != 3) Fail("a mail whose header is not three lines");
        } else if (BadOneLine(text)) {
            Fail("a line break in a one-line command");
        }
    }
    CGump* MakeGMChat(const Rect& p, int32_t channel, const std::u16string& name) override {
        return new GMChatGump(p.left, p.top, p.width(), p.height(), uint32_t(channel), name.c_str());
    }
    CGump* MakeWebPage(const Rect& p) override { return Messenger::OpenWebPageWindow(p); }
    CGump* MakeMailbox(const Rect& p) override { return Messenger::OpenMailboxWindow(p); }
    std::string StartPage() override { return "home"; }
    [[noreturn]] static void Fail(const char* what) {
        std::fprintf(stderr, "messenger windows: %s\n", what);
        std::abort();
    }
};

struct Mouse : NoMouse {
    KeyModifiers held;
    KeyModifiers HeldModifiers() override { return held; }
};

struct Setup {
    platform::SteppedClock clock;
    std::string root;
    std::vector<uint8_t> unifont;
    Recorder recorder;
    Mouse mouse;

    Setup() {
        fuzzing::InstallThrowingFatalHandler();
        fuzzing::InstallWorldInterfaces();
        platform::SetMessageBoxRecorder([](const std::string&, const std::string&) {});
        platform::SetClock(&clock);
        root = (fs::temp_directory_path() / ("mv-fuzz-mail-" + std::to_string(std::random_device{}()))).string();
        if (!fuzzing::WriteInstall(root)) std::abort();
        ::setenv("MORAVEL_REGISTRY", (root + "/registry.txt").c_str(), 1);
        g_settings = Settings{};
        FileManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
        unifont = forge::UnifontFile(forge::ForgedUnifontGlyphs(1));
        for (int slot = 0; slot < 3; ++slot) UnicodeAttachFontForTest(slot, unifont.data(), unifont.size());
        TextManager::startup();
        CGumpManager::startup();
        Messenger::Install();
        CGumpManager::SetMessengerHooks(&recorder);
        CGumpManager::SetMouse(&mouse);
        g_gmsSock = std::make_unique<CGMSSock>();
        MessengerUserId() = 5;
    }
};

std::string g_root;
void RemoveInstall() {
    std::error_code ec;
    fs::remove_all(g_root, ec);
}

Setup& World() {
    static Setup* s = [] {
        auto* made = new Setup;  // lives for the whole run
        g_root = made->root;
        std::atexit(&RemoveInstall);
        return made;
    }();
    return *s;
}

HTMLGump* Window(uint8_t pick) {
    switch (pick % 6) {
        case 0: return MessengerWindows::Mailbox();
        case 1: return MessengerWindows::Reader();
        case 2: return MessengerWindows::Compose();
        case 3: return MessengerWindows::AddressBook();
        case 4: return MessengerWindows::Picker();
        default: return MessengerWindows::WebPage();
    }
}

// The newest message box or editor: the first HTMLGump child of a window or a top-level box.
HTMLGump* NewestBox() {
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) {
        if (g->IsClosed() || !g->IsHTMLGump()) continue;
        for (CGump* c = g->firstChild; c; c = c->nextSibling)
            if (c->IsHTMLGump() && !c->IsClosed()) return static_cast<HTMLGump*>(c);
        const std::string name = g->debugName;
        if (name == "ConfirmBoxGump" || name == "NoticeBoxGump") return static_cast<HTMLGump*>(g);
    }
    return nullptr;
}

void Check(const fuzzing::Growth& start, size_t steps, size_t bytesRead) {
    fuzzing::Bound("mail records", size_t(Store::MessageCount()), size_t(Store::kMaxRecords));
    fuzzing::Bound("address records", size_t(Store::AddressCount()), size_t(Store::kMaxRecords));
    if (!Store::MessagesSorted() || !Store::AddressesSorted()) Recorder::Fail("a table out of order");
    if (HTMLGump* m = MessengerWindows::Mailbox(); m && m->messageList) {
        MessageListBox* l = m->messageList;
        l->EndIndex();  // each use looks the keys up: what has gone is cleared
        if (l->AnchorIndex() < 0 && (l->anchorId != -1 || l->endId != -1)) Recorder::Fail("a dangling selection");
        if (l->anchorId != -1 && Store::FindMessage(l->endId) < 0) Recorder::Fail("a dangling selection end");
    }
    for (HTMLGump* g : {MessengerWindows::AddressBook(), MessengerWindows::Picker()})
        if (g && g->addressList && g->addressList->SelectedIndex() < 0 && g->addressList->selectedValid)
            Recorder::Fail("a dangling address selection");
    if (auto* r = static_cast<ReadMessageGump*>(MessengerWindows::Reader()); r && !Store::MessageById(r->messageId))
        Recorder::Fail("a read window over a mail that has gone");
    const char* kinds[] = {"MessagesGump", "WebPageGump", "AddressBookGump", "AddressPickerGump", "ReadMessageGump",
                           "GMChatGump"};
    size_t counts[6] = {}, compose = 0;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) {
        if (g->IsClosed()) continue;
        const std::string name = g->debugName;
        for (int i = 0; i < 6; ++i) counts[i] += name == kinds[i];
        compose += name == "ComposeMessageGump" || name == "NewMessageGump";
    }
    for (int i = 0; i < 6; ++i) fuzzing::Bound(kinds[i], counts[i], 1);
    fuzzing::Bound("compose windows", compose, 1);
    start.Check(steps, bytesRead);
}

// Every input starts with the mailbox open, built once and kept from one input to the next: its
// frame, header and list cost more than most inputs do. Each input finds it as a fresh one
// stands: empty, at its place and size, shown, nothing selected, scrolled to the top. One that an
// input closed is made anew for the next. Every other window goes.
constexpr Rect kMailboxPlace{120, 90, 520, 490};

HTMLGump* KeptMailbox() {
    HTMLGump* m = MessengerWindows::Mailbox();
    return m && !m->IsClosed() && m->messageList && m->debugName == std::string("MessagesGump") ? m : nullptr;
}

void ResetMailbox(HTMLGump* m) {
    if (m->minimised) CGump::Restore(m);
    m->mouseDown = 0, m->clickState = 0, m->dragged = 0;
    m->visible = 1;
    m->Move(kMailboxPlace.left - m->x, kMailboxPlace.top - m->y);
    MessageListBox* list = m->messageList;
    list->ClearSelection();
    list->scrollY = 0;
    if (m->width != kMailboxPlace.width() || m->height != kMailboxPlace.height())
        m->Resize(kMailboxPlace.width(), kMailboxPlace.height());
    else
        list->Refresh();
}

void Reset() {
    CGumpManager::KillFocus();
    HTMLGump* kept = KeptMailbox();
    for (CGump* g = CGumpManager::TopGump(); g;) {
        CGump* next = g->nextSibling;
        if (g != kept) g->Close();
        g = next;
    }
    CGumpManager::FlushClosedGumps();
    Store::FreeMessages();
    Store::FreeAddresses();
    Store::PendingBody() = {};
    Store::ListStatus() = MessengerLink::kListReceived;
    FollowedLinks::ResetForTest();
    g_gmsSock = std::make_unique<CGMSSock>();
    World().mouse.held = {};
    if (kept)
        ResetMailbox(kept);
    else
        CGumpManager::OpenMessengerMailbox();
}

std::u16string Units(const uint8_t* data, size_t n) {
    std::u16string out;
    for (size_t i = 0; i + 1 < n; i += 2) out.push_back(char16_t(data[i] | data[i + 1] << 8));
    return out;
}

}  // namespace

// The kept mailbox outlives an input, so nearly every input ends with more allocations than frees:
// the per-input leak check would scan the heap after each. The check at exit still runs.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::TurnOffPerInputLeakCheck(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setup& s = World();
    Reset();
    const fuzzing::Growth start = fuzzing::Growth::Now();
    fuzzing::CheckSameStart(start);
    size_t at = 0, steps = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    try {
        while (at < size) {
            const uint8_t action = next() % kActions;
            ++steps;
            HTMLGump* mailbox = MessengerWindows::Mailbox();
            switch (action) {
                case 0: {
                    const size_t n = std::min<size_t>(next() + 1, size - std::min(at, size));
                    if (g_gmsSock) g_gmsSock->receiveForTest(data + at, n);
                    at += n;
                    break;
                }
                case 1: {
                    const uint8_t which = next();
                    switch (which % 8) {
                        case 0: CGumpManager::OpenMessengerMailbox(); break;
                        case 1: CGumpManager::OpenWebPageWindow(); break;
                        case 2:
                        case 3:
                        case 4:
                        case 5:
                            if (mailbox) {
                                const int32_t c[] = {MessengerCommand::kOpenMessage, FrameButton::kAddressBook,
                                                     FrameButton::kNewMessage, FrameButton::kReply};
                                mailbox->OnCommand(c[which % 8 - 2]);
                            }
                            break;
                        case 6:
                            if (mailbox) mailbox->OnCommand(FrameButton::kForward);
                            break;
                        default: {
                            Messenger::MailFields f;
                            const uint8_t bits = next();
                            f.pickRecipient = bits & 1, f.subjectEditable = bits & 2, f.bodyEditable = bits & 4;
                            f.signWithAccount = bits & 8;
                            const size_t n = std::min<size_t>(next(), size - std::min(at, size));
                            f.subject = Units(data + at, n / 2);
                            f.recipientName = Units(data + at + n / 2, n - n / 2);
                            at += n;
                            Messenger::OpenNewMessageWindow(f);
                            break;
                        }
                    }
                    break;
                }
                case 2: {
                    const uint8_t pick = next();
                    s.mouse.held.shift = (pick & 0x80) != 0;
                    if (!mailbox || !mailbox->messageList) break;
                    MessageListBox* l = mailbox->messageList;
                    std::vector<CGump*>* tables[] = {&l->captionsAbove, &l->openRows, &l->captionsBelow};
                    std::vector<CGump*>& t = *tables[(pick >> 5) % 3];
                    if (!t.empty()) t[(pick & 0x1F) % t.size()]->HandleLButtonDown(2, 2);
                    s.mouse.held = {};
                    break;
                }
                case 3: {
                    const uint8_t pick = next();
                    HTMLGump* g = (pick & 0x80) ? MessengerWindows::Picker() : MessengerWindows::AddressBook();
                    if (g && g->addressList && !g->addressList->rows.empty())
                        g->addressList->rows[(pick & 0x7F) % g->addressList->rows.size()]->HandleLButtonDown(2, 2);
                    break;
                }
                case 4: {
                    HTMLGump* g = Window(next());
                    const uint8_t c = next();
                    const int32_t command = c % 16 == 15 ? MessengerCommand::kOpenMessage : c % 16 == 0 ? 50 : c % 16;
                    if (g) g->OnCommand(command);
                    break;
                }
                case 5: {
                    const uint8_t how = next();
                    if (HTMLGump* b = NewestBox()) b->OnCommand((how & 1) ? FrameButton::kCancel : FrameButton::kOk);
                    break;
                }
                case 6: {
                    const uint8_t how = next();
                    HTMLGump* c = MessengerWindows::Compose();
                    HTMLBox* box = c ? ((how & 0x80) ? c->subjectBox : c->contentBox) : nullptr;
                    if (!box) break;
                    if (box->caret < 0) box->HandleLButtonDown(box->textRect.left + 1, box->textRect.top + 1);
                    if (how & 0x40) {
                        const size_t n = std::min<size_t>(next(), size - std::min(at, size));
                        box->InsertText(Units(data + at, n));
                        at += n;
                    } else {
                        const uint32_t lo = next(), hi = next();
                        const uint32_t key = (how & 0x20) ? 0xE000 + lo : (hi << 8 | lo);
                        box->OnKey(key);
                    }
                    break;
                }
                case 7: {
                    const uint8_t how = next();
                    HTMLGump* g = Window(how >> 4);
                    ChatControl* list = g ? (g->messageList ? static_cast<ChatControl*>(g->messageList)
                                                            : static_cast<ChatControl*>(g->addressList))
                                          : nullptr;
                    if (!list) break;
                    if (how & 1)
                        list->OnScrollStep(how & 2 ? 1 : 0, nullptr);
                    else
                        list->OnScrollTo(next(), 255, nullptr);
                    break;
                }
                case 8:
                    if (HTMLGump* g = Window(next())) g->HandleRButtonUp(1, 1);
                    break;
                default:
                    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
                        if (!g->IsClosed()) g->Draw(Rect{0, 0, 1, 1});
                    s.clock.Advance(64);
                    CGumpManager::FlushClosedGumps();
                    break;
            }
            Check(start, steps, at);
        }
    } catch (const fuzzing::FatalReport&) {
    }
    return 0;
}
