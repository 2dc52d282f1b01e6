/*
 * Runs the chat window: header lines with drop-down menus, a log, an input box, a user list and a
 * minimised picture. A menu choice fills the input box or opens a dialog, and the answers and
 * typed lines end up as chat commands to the server. The split between the panes is held as
 * userListWidth and inputHeight, from which both layout methods derive their positions. Lines
 * reach the log directly or by way of the translation link, whose callbacks look the window up
 * again by its handle id because it may have closed while they waited.
 */
#include "chat/chat_gump.h"

#include <algorithm>
#include <deque>

#include "chat/chat_dialog.h"
#include "chat/chat_menu.h"
#include "chat/chat_commands.h"
#include "chat/chat_strings.h"
#include "chat/chat_text_box.h"
#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "core/app/app.h"
#include "core/files/config.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "core/text/language_manager.h"
#include "gumps/desktop.h"
#include "gumps/gump_blit.h"
#include "gumps/gump_callbacks.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"
#include "net/client_sock.h"
#include "net/translation_link.h"
#include "platform/clock.h"

namespace {

struct Metrics {
    int32_t H, V, Aw, Ah;
};
// The sizes are read from the art on each call; Ah is also the height of the whole header row, so
// both layout methods must use the same values.
Metrics ArtMetrics() {
    const Size h = GetGumpSize(ChatArt::kBorderH), v = GetGumpSize(ChatArt::kBorderV);
    const Size a = GetGumpSize(ChatWindowArt::kHeaderArrow);
    return {h.height, v.width, a.width, a.height};
}

// The parent is tested before the cast, since a button callback receives a plain CGump. The two
// sizes passed are the position of the split, the measure Resize converts back when userData is 1.
void BeginResizeChatPaneOf(CGump* parent) {
    if (parent && parent->IsChatGump()) {
        ChatGump* chat = static_cast<ChatGump*>(parent);
        BeginResizeChatPane(chat, chat->GetMinPaneWidth(), chat->GetMinPaneHeight());
    }
}

CButtonGump* Button(CGump* parent, int32_t up, int32_t down, ButtonCallback callback) {
    CButtonGump* b = new CButtonGump(0, 0, 0, CButtonGump::kPush, 0, callback, up, down, 0);
    CGumpManager::AddGump(b, parent);
    return b;
}

void Place(CGump* g, int32_t x, int32_t y) {
    g->x = g->normalX = x;
    g->y = g->normalY = y;
}

// The right and bottom edges are outside, so neighbouring boxes never both match: a box at x 10
// with width 5 covers 10 to 14. Null matches nothing.
bool Inside(const CGump* g, int32_t px, int32_t py) {
    return g && px >= g->x && py >= g->y && px < g->x + g->width && py < g->y + g->height;
}

}  // namespace

// Returns a reference to the link's own flag, so assigning through it changes the setting itself.
bool& ChatTranslateAutomatic() { return LanguageTranslationServer::TranslateAutomatically(); }
bool& ChatTranslateOnClick() { return LanguageTranslationServer::TranslateOnClick(); }

ChatGump* ChatGump::Live() {
    CGump* g = CGumpManager::Singles().chat.get();
    return g && g->IsChatGump() ? static_cast<ChatGump*>(g) : nullptr;
}

ChatGump::ChatGump(int32_t x_, int32_t y_, int32_t w, int32_t h, const char16_t* name) : ChatControl(nullptr, 2) {
    debugName = "ChatGump";
    CGumpManager::Singles().chat = handle();
    ownName = name ? name : u"";
    minimised = 0;
    Place(this, x_, y_);
    width = std::max(w, 1);
    height = std::max(h, 1);
    const ChatPlacement& saved = Desktop().chat;
    // An x of -1 means that no placement was saved, and the split keeps its initial values.
    if (saved.x != -1) {
        // A saved split outside the window is brought back into it.
        userListWidth = std::clamp(saved.paneX, 0, width);
        inputHeight = std::clamp(saved.paneY, 0, height);
    }
    const Size mini = GetGumpSize(ChatWindowArt::kMinimised);
    // The bitmap is at least 1 by 1 even if the art has no size. The minimised sizes below keep
    // the real numbers, so HitTest finds nothing to hit in that case.
    RemakeBitmap(frames[1], uint16_t(std::max(mini.width, 1)), uint16_t(std::max(mini.height, 1)));
    minimisedWidth = mini.width;
    minimisedHeight = mini.height;
    DrawMinimisedPicture(ChatWindowArt::kMinimised);

    for (ChatBorder*& b : borders) b = new ChatBorder(this);
    using namespace ChatWindowArt;
    minimiseButton = Button(this, kMinimise, kMinimisePressed, &CGump::Minimize);
    closeButton = Button(this, kClose, kClosePressed, &BtnCloseGump);
    conferenceArrow = Button(this, kHeaderArrow, kHeaderArrowPressed, &BtnSendCommand);
    // The arrows report through OnCommand: 0 opens or closes the conference menu, 1 the command
    // menu.
    conferenceArrow->passesValue = 1;
    conferenceArrow->parentValue = 0;
    commandArrow = Button(this, kHeaderArrow, kHeaderArrowPressed, &BtnSendCommand);
    commandArrow->passesValue = 1;
    commandArrow->parentValue = 1;
    logBar = new ChatScrollBar(this);
    userBar = new ChatScrollBar(this);
    const Settings& s = g_settings;
    conferenceLine = new ChatTextBox(this, 0, 0, 1, kConferenceLine, s.ChatColorConferenceMenuBackground);
    commandLine = new ChatTextBox(this, 0, 0, 1, kCommandLine, s.ChatColorCommandMenuBackground);
    log = new ChatTextBox(this, 1, 0, 256, kLog, s.ChatColorTextBackground);
    input = new ChatTextBox(this, 1, 0, 12, kInput, s.ChatColorInputBackground);
    userList = new ChatTextBox(this, 0, 1, 3000, kUserList, s.ChatColorUserListBackground);

    // Entry 0 is the fixed menu item that opens the join dialog and has no template. Searches for
    // real conferences therefore start at index 1, and this entry must stay first.
    conferences.push_back({GetChatString(0), u""});
    BuildCommandMenu();

    log->AddLine(GetChatString(94).c_str(), s.ChatColorSystemMessage, 0, -1, -1, nullptr);
    input->AddLine(u"", s.ChatColorInput, 0, -1, -1, nullptr);
    conferenceLine->AddLine(GetChatString(1).c_str(), s.ChatColorMenuOption, 0, -1, -1, nullptr);
    commandLine->AddLine(GetChatString(2).c_str(), s.ChatColorMenuOption, 0, -1, -1, nullptr);

    windowGrip = Button(this, kGrip, kGrip, &BeginResizeChatGump);
    paneGrip = Button(this, kGrip, kGrip, &BeginResizeChatPaneOf);

    // Layout has to come last, because it uses the borders, buttons, bars and text boxes without
    // testing them for null.
    LayoutBorders();
    LayoutControls();
}

ChatGump::~ChatGump() = default;

void ChatGump::OnClose() {
    if (closed_) return;
    closed_ = true;
    // A newer chat window may already have registered itself; its handle must survive the closing
    // of this one.
    if (CGumpManager::Singles().chat.get() == this) CGumpManager::Singles().chat = GumpHandle{};
    conferences.clear();
    // The server hears that the user left chat, once, while the children still live.
    if (CApp::state().inWorld && g_clientSock) SendChatCommand(u'X', u"");
}

// The x of the vertical divider, which is also the width left for the log side. A window 400 wide
// with a user list of 120 puts it at 280, unless kChatMinLogColumn is larger.
int32_t ChatGump::GetMinPaneWidth() const { return std::max(width - userListWidth, kChatMinLogColumn); }
// Likewise the y of the divider above the input box, held at kChatMinInputTop or below it on the
// screen.
int32_t ChatGump::GetMinPaneHeight() const { return std::max(height - inputHeight, kChatMinInputTop); }

// Paints over frames[1], which the constructor must have made. The bitmap keeps the size of the
// unmarked picture, whichever art is drawn.
void ChatGump::DrawMinimisedPicture(int32_t art) {
    Bitmap16& b = *frames[1];
    DrawGumpToBuffer(CopyPixels, art, Point{0, 0}, b.pixels.data(), Size{b.width, b.height});
}

void ChatGump::BuildCommandMenu() {
    // String numbers of the menu name and of its template. The order matters beyond the menu:
    // OnChildNotify derives the dialog's purpose and its title from an entry's position, and the
    // first entry is treated specially in OnDialogAccepted.
    static constexpr std::array<std::pair<int32_t, int32_t>, kChatCommandCount> kTable{
        {{3, 68}, {4, 71}, {5, 84}, {6, 83}, {7, 80}, {9, 72}, {10, 73}, {11, 75}, {12, 76}, {14, 85}}};
    for (size_t i = 0; i < kTable.size(); ++i) commands[i] = {GetChatString(kTable[i].first), GetChatString(kTable[i].second)};
}

void ChatGump::LayoutBorders() {
    const Metrics m = ArtMetrics();
    const int32_t W = width, Ht = height, sx = GetMinPaneWidth(), sy = GetMinPaneHeight();
    using ChatArt::kBorderH, ChatArt::kBorderV;
    borders[0]->SetPiece(0, kBorderH, 0, 0, W);
    borders[1]->SetPiece(0, kBorderH, 0, Ht - m.H, W);
    borders[2]->SetPiece(0, kBorderH, m.V, m.H + m.Ah, W - 2 * m.V);
    borders[3]->SetPiece(0, kBorderH, m.V, sy, sx - m.V);
    // The upright borders fit between the top and bottom ones: in a window 300 high with borders
    // of 4 they run from 4 to 296.
    borders[4]->SetPiece(1, kBorderV, 0, m.H, Ht - 2 * m.H);
    borders[5]->SetPiece(1, kBorderV, W - m.V, m.H, Ht - 2 * m.H);
    borders[6]->SetPiece(1, kBorderV, sx, m.H, Ht - 2 * m.H);
    borders[7]->SetPiece(1, ChatWindowArt::kArrowBacking, m.V, m.H, m.Ah);
    borders[8]->SetPiece(1, ChatWindowArt::kArrowBacking, sx + m.V, m.H, m.Ah);
}

void ChatGump::LayoutControls() {
    const Metrics m = ArtMetrics();
    const int32_t W = width, Ht = height, sx = GetMinPaneWidth(), sy = GetMinPaneHeight();
    const int32_t H = m.H, V = m.V, Aw = m.Aw, Ah = m.Ah;
    Place(windowGrip, W - windowGrip->width - V, Ht - windowGrip->height - H);
    Place(paneGrip, sx - paneGrip->width, sy - paneGrip->height);
    Place(closeButton, W - closeButton->width - V, H);
    Place(minimiseButton, W - minimiseButton->width - closeButton->width - V, H);
    Place(conferenceArrow, V, H);
    Place(commandArrow, sx + V, H);
    // The log's bar ends exactly at the divider: with H 4, Ah 16 and sy 200 it starts at 24 and is
    // 176 long. The log below takes the same rows, so the two must change together.
    logBar->SetRect(V, 2 * H + Ah, sy - 2 * H - Ah);
    userBar->SetRect(sx + V, 2 * H + Ah, Ht - 3 * H - Ah);
    conferenceLine->SetRect(V + Aw, H, sx - Aw - V, Ah);
    // The width stops at the left edge of the minimise button, which shares the header row with
    // the close button.
    commandLine->SetRect(sx + Aw + V, H, W - 2 * V - closeButton->width - minimiseButton->width - sx - Aw, Ah);
    log->SetRect(V + Aw, Ah + 2 * H, sx - Aw - V, sy - 2 * H - Ah);
    input->SetRect(V, sy + H, sx - V, Ht - 2 * H - sy);
    userList->SetRect(sx + Aw + V, 2 * H + Ah, W - 2 * V - sx - Aw, Ht - 3 * H - Ah);
    userList->ScrollTo(0);
    // An open command menu hangs from the divider and has to follow it. The conference menu sits
    // at x 0 and needs no move.
    if (CGump* menu = commandMenu.get()) Place(menu, sx, menu->y);
}

void ChatGump::Resize(int32_t w, int32_t h, int32_t userData) {
    // With userData 1 the arguments are a new split position, not a window size. It is stored as
    // the distance from the right and bottom edges, so in a window 400 wide a w of 280 gives a
    // user list of 120. Resizing the window later keeps that 120 and lets the log take the
    // difference, down to its minimum.
    if (userData == 1) {
        userListWidth = width - w;
        inputHeight = height - h;
    } else {
        width = std::max(w, 1);
        height = std::max(h, 1);
    }
    LayoutBorders();
    LayoutControls();
    for (CGump* g : {conferenceMenu.get(), commandMenu.get()})
        if (g) static_cast<ChatMenu*>(g)->FitToOwner();
}

// ---- drawing ----

CGump* ChatGump::GetGumpAt(int32_t px, int32_t py, CGump* excluded) {
    // The children still exist while the window is minimised, so the usual search through them
    // must be skipped; only the picture can be hit.
    if (minimised) return HitTest(px, py) ? this : nullptr;
    return CGump::GetGumpAt(px, py, excluded);
}

bool ChatGump::HitTest(int32_t px, int32_t py) {
    if (!minimised) return HitTestChildren(px, py);
    const Bitmap16* b = frames[1].get();
    // Both sizes are tested: the bitmap's guards the pixel read below, the minimised one rules out
    // art without a size. A pixel of value 0 then counts as outside the window.
    if (!b || px < 0 || py < 0 || px >= b->width || py >= b->height || px >= minimisedWidth || py >= minimisedHeight)
        return false;
    return b->row(py)[px] != 0;
}

void ChatGump::SaveUnder(const Rect& dirty) {
    if (!visible) return;
    if (!minimised) return CGump::SaveUnder(dirty);
    const CGumpManager::DrawTarget& t = CGumpManager::CurrentDrawTarget();
    int32_t sx = 0, sy = 0;
    GumpToScreenCoords(this, sx, sy);
    // Only the part of the picture that is both dirty and on the screen is saved, and savedUnder
    // is set only when that area was really recorded.
    const Rect r = Rect{sx, sy, sx + minimisedWidth, sy + minimisedHeight}.intersect(dirty).intersect(
        Rect{0, 0, t.screen.width, t.screen.height});
    if (!r.empty() && CGumpManager::AddSaveUnder(r)) savedUnder = 1;
}

void ChatGump::Draw(const Rect& dirty) {
    if (!visible) return;
    if (!minimised) return DrawChildren(dirty);
    const Bitmap16* b = frames[1].get();
    if (!b) return;
    int32_t sx = 0, sy = 0;
    GumpToScreenCoords(this, sx, sy);
    CGumpManager::DrawBitmapToScreen(*b, Point{sx, sy}, Size{minimisedWidth, minimisedHeight}, dirty, SpanCopy);
}

void ChatGump::Alert() {
    // The mark is drawn once and stays until the window is restored, where HandleLButtonUp resets
    // alerted and the picture together.
    if (!minimised || alerted) return;
    alerted = true;
    DrawMinimisedPicture(ChatWindowArt::kMinimisedMark);
}

// ---- mouse and keys ----

void ChatGump::HandleLButtonDown(int32_t px, int32_t py) {
    CGump::BringToFront(this, CGumpManager::GetFocus() == this);
    pressX = px;
    pressY = py;
    dragging = true;
    if (minimised) {
        // clickState 1 means one press is waiting for a second, 2 that the second came in time.
        // HandleMouseIdle takes 1 back to 0 after the double-click time, and the release in state
        // 2 restores the window.
        if (clickState == 1) {
            clickState = 2;
        } else {
            clickState = 1;
            clickTime = platform::GetClock().TickCount();
        }
    }
}

void ChatGump::HandleMouseDrag(int32_t px, int32_t py) {
    // The coordinates are relative to the window, so the press point stays fixed: pressed at x 10
    // and now at 15, the window moves by 5 and the pointer is over the pressed spot again.
    if (dragging) Move(px - pressX, py - pressY);
}

void ChatGump::HandleMouseIdle() {
    if (clickState != 1) return;
    if (platform::GetClock().TickCount() - clickTime > InputControl::DoubleClickTime()) {
        // The time for a second press has run out. If the button is still down this was a hold or
        // a drag, and longPress tells the coming release not to act as a click.
        clickState = 0;
        if (MouseManager::IsLButtonDown()) longPress = true;
    }
}

void ChatGump::HandleLButtonUp(int32_t px, int32_t py) {
    dragging = false;
    if (longPress) {
        longPress = false;
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
        if (minimised) {
            // Alert leaves an already marked window alone, so the flag and the picture are both
            // reset here; otherwise the next minimised window would show an old mark and never
            // take a new one.
            CGump::Restore(this);
            alerted = false;
            DrawMinimisedPicture(ChatWindowArt::kMinimised);
        }
    }
    if (minimised) {
        MouseManager::SetCapture(nullptr);
        return;
    }
    // A click on a header line does the same as the arrow beside it.
    if (Inside(conferenceLine, px, py)) {
        OnCommand(0);
    } else if (Inside(commandLine, px, py)) {
        OnCommand(1);
    } else {
        FocusInput();
    }
    if (ChatTranslateOnClick() && log) {
        if (const ChatLine* line = log->LineAtMouse(nullptr)) {
            // No callback for a request that is given up is passed here, unlike in
            // RequestChatTranslation: the original line is already in the log, so there is nothing
            // to show in its place.
            if (LanguageTranslationServer::setTargetLanguageCode(line->language))
                LanguageTranslationServer::requestTranslation(nullptr, line->text.c_str(), &OnChatTranslated, nullptr,
                                                              handleId());
        }
    }
    MouseManager::SetCapture(nullptr);
}

void ChatGump::OnKey(uint32_t key) {
    if (input) input->OnKey(key);
}

void ChatGump::OnFocusLost() {
    if (input) input->OnFocusLost();
}

void ChatGump::FocusInput() {
    CGumpManager::KillFocus();
    CGumpManager::SetFocus(this);
    if (input) input->MoveCaretToEnd();
}

// ---- menus and dialogs ----

void ChatGump::OpenMenu(bool conference) {
    const Metrics m = ArtMetrics();
    std::vector<ChatMenuItem> items;
    if (conference) {
        // The entries are taken by reference because the items hold pointers into their strings; a
        // copy per turn would leave them dangling. The items array itself lives only until this
        // method returns.
        for (const Entry& e : conferences) items.push_back({e.name.c_str(), e.templ.c_str()});
    } else {
        for (const Entry& e : commands) items.push_back({e.name.c_str(), e.templ.c_str()});
    }
    ChatMenu* menu = new ChatMenu(this, items.data(), int32_t(items.size()),
                                  conference ? g_settings.ChatColorConferenceMenuBackground
                                             : g_settings.ChatColorCommandMenuBackground);
    Place(menu, conference ? 0 : GetMinPaneWidth(), m.H + m.Ah);
    (conference ? conferenceMenu : commandMenu) = menu->handle();
}

void ChatGump::OnCommand(int32_t value) {
    if (value != 0 && value != 1) return;
    GumpHandle& slot = value == 0 ? conferenceMenu : commandMenu;
    // The same command toggles: if the menu is open it is closed and no new one is made.
    if (CGump* open = slot.get()) {
        CGumpManager::DeleteGump(open);
        slot = GumpHandle{};
        return;
    }
    OpenMenu(value == 0);
}

void ChatGump::OnMenuClosed(CGump* menu) {
    // Compared by identity, so a menu that closes late cannot clear the handle of one opened after
    // it.
    if (menu && conferenceMenu.get() == menu) conferenceMenu = GumpHandle{};
    if (menu && commandMenu.get() == menu) commandMenu = GumpHandle{};
}

void ChatGump::OnChildNotify(const char16_t* text, CGump* child) {
    // Copied first, since the text may belong to the menu that is deleted further down.
    const std::u16string chosen = text ? text : u"";
    bool dialog = false;
    if (child && child == conferenceMenu.get()) {
        for (size_t i = 0; i < conferences.size(); ++i) {
            if (conferences[i].name != chosen) continue;
            if (i == 0) {
                new ChatDialog(this, -1, GetChatString(18).c_str(), GetChatString(19).c_str(),
                               GetChatString(20).c_str());
                dialog = true;
            } else {
                input->SetText(conferences[i].templ.c_str());
            }
            break;
        }
        CGumpManager::DeleteGump(child);
        conferenceMenu = GumpHandle{};
    } else if (child && child == commandMenu.get()) {
        // Counts the commands before the chosen one that need an argument, because the dialog
        // titles are numbered from string 96 for those alone. If two of them precede the choice,
        // the title is string 98.
        int32_t waiting = 0;
        for (size_t i = 0; i < commands.size(); ++i) {
            const std::u16string& t = commands[i].templ;
            // A template ending in "$" is complete and goes to the input box as it stands; the
            // others first ask for their argument in a dialog.
            const bool sendsAtOnce = !t.empty() && t.back() == u'$';
            if (commands[i].name == chosen) {
                if (sendsAtOnce) {
                    input->SetText(t.c_str());
                } else {
                    // The purpose 2 * i + 1 is positive and so never mistaken for the join
                    // dialog's -1. OnDialogAccepted reverses it: entry 3 gives 7, and (7 - 1) / 2
                    // is 3 again.
                    new ChatDialog(this, int32_t(2 * i + 1), GetChatString(96 + waiting).c_str(), u"", nullptr);
                    dialog = true;
                }
                break;
            }
            if (!sendsAtOnce) ++waiting;
        }
        CGumpManager::DeleteGump(child);
        commandMenu = GumpHandle{};
    } else if (child && child == userList) {
        const char16_t* line = input->GetText();
        // On an empty input box a chosen user starts the first command, whose template is string
        // 68, with the name filled in. If something is already typed, just the name is added to
        // it.
        if (!line || !*line)
            input->AppendText((GetChatString(68) + chosen + u" ").c_str());
        else
            input->AppendText(chosen.c_str());
    }
    // A new dialog took the focus in its constructor, and focusing the input box here would take
    // it away again.
    if (!dialog && !IsClosed()) FocusInput();
}

void ChatGump::OnDialogAccepted(CGump* dialog, const char16_t* first, const char16_t* second) {
    if (!dialog) return;
    const int32_t purpose = static_cast<ChatDialog*>(dialog)->purpose;
    const std::u16string a = first ? first : u"", b = second ? second : u"";
    if (purpose == -1) {
        // The password follows the conference name in braces: "Tea" with "abc" is sent as
        // Tea{abc}, and without a password as plain Tea.
        SendChatCommand(u'c', b.empty() ? a : a + u"{" + b + u"}");
    } else if (purpose > 0 && size_t((purpose - 1) / 2) < commands.size()) {
        input->SetText(commands[size_t((purpose - 1) / 2)].templ.c_str());
        // The first command, purpose 1, ends in a space so that the user can type on after the
        // name. The others end in "$", the same mark that complete templates carry.
        input->AppendText((a + (purpose == 1 ? u" " : u"$")).c_str());
    }
    if (!IsClosed()) FocusInput();
}

int32_t ChatGump::OnTextEntered(const char16_t* text, CGump* child) {
    const std::u16string line = text ? text : u"";
    if (child == input) {
        // A line from the input box is parsed for a command letter of its own; text from any other
        // child goes out under the letter "a".
        const ChatCommandLine c = ChatCommandOfLine(line);
        SendChatCommand(c.letter, c.argument);
    } else {
        SendChatCommand(u'a', line);
    }
    return 1;
}

void ChatGump::OnContentRangeChanged(int32_t position, int32_t range, int32_t boxId) {
    // Box to bar here, bar to box in the two methods below. The input box and the header lines
    // have ids as well but no bar, so their reports match neither test.
    if (boxId == kLog && logBar) logBar->SetPosition(position, range);
    if (boxId == kUserList && userBar) userBar->SetPosition(position, range);
}

void ChatGump::OnScrollTo(int32_t position, int32_t range, ChatScrollBar* bar) {
    if (bar && bar == logBar) log->ScrollToFraction(position, range);
    if (bar && bar == userBar) userList->ScrollToFraction(position, range);
}

void ChatGump::OnScrollStep(int32_t down, ChatScrollBar* bar) {
    if (bar && bar == logBar) log->ScrollStep(down);
    if (bar && bar == userBar) userList->ScrollStep(down);
}

// ---- lines and lists ----

void ChatGump::AddLine(const char16_t* text, int32_t kind, int32_t start, int32_t end, const char* language) {
    const ChatColorPair c = ChatColorsOfKind(kind);
    log->AddLine(text, c.text, c.name, start, end, language);
}

void ChatGump::AddConference(const std::u16string& name, bool hasPassword) {
    for (size_t i = 1; i < conferences.size(); ++i) {
        if (conferences[i].name != name) continue;
        // A known conference is not added twice; only the last unit of its template changes. A
        // space leaves the line open for the password, "$" marks it as complete.
        if (!conferences[i].templ.empty()) conferences[i].templ.back() = hasPassword ? u' ' : u'$';
        return;
    }
    // If string 65 were "J ", the open conference Tea would give J "Tea"$. The opening part is
    // then 3 units, the closing quote and mark are 2, and a name may keep 1018 of the 1023. The
    // entry stores the uncut name, so later lookups still match.
    std::u16string templ = GetChatString(65) + u"\"";
    // The template stays within a line; a longer name is cut so that its quote and mark fit.
    templ += name.substr(0, std::min(name.size(), kChatLineUnits - std::min(kChatLineUnits, templ.size() + 2)));
    templ += u"\"";
    templ += hasPassword ? u' ' : u'$';
    conferences.push_back({name, templ});
}

void ChatGump::RemoveConference(const std::u16string& name) {
    for (size_t i = 1; i < conferences.size(); ++i) {
        if (conferences[i].name == name) {
            // Erasing shifts the later entries, so the loop ends here and does not go on with a
            // stale index. Entry 0 is never reached, and an unknown name changes nothing.
            conferences.erase(conferences.begin() + long(i));
            return;
        }
    }
}

// ---- translation ----

namespace {
// The lines waiting for their translation, as they would show untranslated: a request the link
// gives up on shows its line so. Bounded as the link's own list is; a line whose translation came
// stays until newer ones push it out (the link then never gives it up).
struct WaitingLine {
    int32_t request = 0;
    std::u16string line;
    int32_t kind = 0, from = -1, to = -1;
    std::string language;
};
constexpr size_t kMaxWaitingLines = 256;
std::deque<WaitingLine> g_waitingLines;

void ShowUntranslated(int32_t request, void*, uint32_t windowId) {
    auto it = std::find_if(g_waitingLines.begin(), g_waitingLines.end(),
                           [&](const WaitingLine& w) { return w.request == request; });
    // The line was pushed out by newer ones, or its id was used again, and there is no text left
    // to show.
    if (it == g_waitingLines.end()) return;
    const WaitingLine line = std::move(*it);
    // Removed before the window is looked up, so the entry does not linger when the window has
    // closed.
    g_waitingLines.erase(it);
    CGump* g = GumpHandle::FromId(windowId).get();
    if (!g || !g->IsChatGump() || g->IsClosed()) return;
    static_cast<ChatGump*>(g)->AddLine(line.line.c_str(), line.kind, line.from, line.to, line.language.c_str());
}
}  // namespace

bool RequestChatTranslation(ChatGump& window, const char* language, const char16_t* prefix, const char16_t* text,
                            const std::u16string& line, int32_t kind, int32_t from, int32_t to) {
    // On false nothing has been stored and no callback for this line will come, so showing it is
    // left to the caller.
    if (!LanguageTranslationServer::setTargetLanguageCode(language)) return false;
    const int32_t id = LanguageTranslationServer::requestTranslation(prefix, text, &OnChatTranslated, nullptr,
                                                                     window.handleId(), &ShowUntranslated);
    if (id == -1) return false;
    // An id comes again once the link has started over: what waited under it is gone.
    std::erase_if(g_waitingLines, [&](const WaitingLine& w) { return w.request == id; });
    // Stored only now that the id is known; ShowUntranslated can find the line only if the link
    // calls it after this point. A null language is kept as an empty string.
    g_waitingLines.push_back({id, line, kind, from, to, language ? language : ""});
    // Drops the oldest line once a 257th is added.
    if (g_waitingLines.size() > kMaxWaitingLines) g_waitingLines.pop_front();
    return true;
}

void OnChatTranslated(void*, uint32_t windowId, const char16_t* prefix, const char16_t* text) {
    CGump* g = GumpHandle::FromId(windowId).get();
    if (!g || !g->IsChatGump() || g->IsClosed()) return;
    ChatGump* chat = static_cast<ChatGump*>(g);
    const std::u16string p = prefix ? prefix : u"", t = text ? text : u"";
    if (p.empty() && t.empty()) return;
    // The prefix "Guest" and the text "hello" become "Guest: hello". A request made by a click on
    // a line has no prefix and shows the translation alone.
    std::u16string line = p.empty() ? t : p + u": " + t;
    if (line.size() > kChatLineUnits) line.resize(kChatLineUnits);
    // The line is tagged with the user's own language, not that of the sender, because the text is
    // now the translated one.
    chat->log->AddLine(line.c_str(), g_settings.ChatColorText, 0, -1, -1, LanguageManager::getUserLanguageCodeString());
}
