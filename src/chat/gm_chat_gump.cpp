/*
 * Runs the game-master chat window: a framed, resizable gump holding a title, a wrapped log with
 * its scroll bar, and an input box whose entered lines go out as messenger commands prefixed with
 * the GM's id and name. Typed keys reach the window, which hands them to the input box; Enter
 * comes back through OnTextEntered and is sent. Log text arrives through AddMessage or a
 * translation answer. The log reports scroll changes to the bar through OnContentRangeChanged, and
 * the bar answers through OnScrollTo and OnScrollStep. Text must be measured and drawn with
 * ChatAntiAlias off, so code that touches a box first holds a GMChatSpacing.
 */
#include "chat/gm_chat_gump.h"

#include <algorithm>

#include "chat/chat_strings.h"
#include "controls/button_gump.h"
#include "core/files/config.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/presentation.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "core/text/language_manager.h"
#include "gumps/gump_callbacks.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"
#include "net/translation_link.h"
#include "platform/clock.h"

namespace {

// Widening char by char is enough because to_string yields only ASCII digits and this number is
// unsigned.
std::u16string Decimal(uint32_t n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// The point must be in the coordinates of g's parent, as g->x and g->y are. The right and bottom
// edges are outside, and a null g holds nothing.
bool Inside(const CGump* g, int32_t px, int32_t py) {
    return g && px >= g->x && py >= g->y && px < g->x + g->width && py < g->y + g->height;
}

// The screen rectangle of a gump and all it holds.
Rect SubtreeRect(CGump* g) {
    int32_t sx = 0, sy = 0;
    CGump::GumpToScreenCoords(g, sx, sy);
    Rect r{sx, sy, sx + g->width, sy + g->height};
    for (CGump* c = g->firstChild; c; c = c->nextSibling) {
        const Rect cr = SubtreeRect(c);
        // An empty child is skipped, since merging it would stretch the rectangle to a point where
        // nothing lies. Children are not tested for visibility, so hidden ones count too.
        if (cr.empty()) continue;
        r = r.empty() ? cr
                      : Rect{std::min(r.left, cr.left), std::min(r.top, cr.top), std::max(r.right, cr.right),
                             std::max(r.bottom, cr.bottom)};
    }
    return r;
}

// A translation asked by a click on the log comes back for the window of that handle id, shown
// as the conference window shows its own; a window that is gone by then gets nothing.
void OnGMChatTranslated(void*, uint32_t windowId, const char16_t* prefix, const char16_t* text) {
    CGump* g = GumpHandle::FromId(windowId).get();
    // The type test has to precede the cast below, because the id alone does not say which kind of
    // gump it names.
    if (!g || !g->IsGMChatGump() || g->IsClosed()) return;
    GMChatGump* chat = static_cast<GMChatGump*>(g);
    const std::u16string p = prefix ? prefix : u"", t = text ? text : u"";
    if (p.empty() && t.empty()) return;
    // A prefix "Ann" with the text "hi" gives "Ann: hi"; without a prefix the text stands alone.
    std::u16string line = p.empty() ? t : p + u": " + t;
    if (line.size() > kChatLineUnits) line.resize(kChatLineUnits);
    // AddLine measures and draws inside ChatTextBox, so the setting must already be off when it
    // runs.
    GMChatSpacing spacing;
    chat->log->AddLine(line.c_str(), g_settings.ChatColorText, 0, -1, -1, LanguageManager::getUserLanguageCodeString());
}

}  // namespace

// ---- the GM parts ----

GMChatSpacing::GMChatSpacing() : was_(g_settings.ChatAntiAlias) { g_settings.ChatAntiAlias = false; }
// Putting back the value found, rather than true, lets scopes nest: an inner one ending leaves the
// setting off for the outer one.
GMChatSpacing::~GMChatSpacing() { g_settings.ChatAntiAlias = was_; }

GMChatTextBox::GMChatTextBox(CGump* parent_, int32_t wrap_, int32_t listMode_, int32_t maxLines_, int32_t id_,
                             int32_t background_)
    : ChatTextBox(parent_, wrap_, listMode_, maxLines_, id_, background_) {
    debugName = "GMChatTextBox";
}

// Enter makes the base call OnTextEntered and then AddLine for the next edit line, all within this
// scope.
void GMChatTextBox::OnKey(uint32_t key) {
    GMChatSpacing spacing;
    ChatTextBox::OnKey(key);
}

void GMChatTextBox::OnFocusLost() {
    GMChatSpacing spacing;
    ChatTextBox::OnFocusLost();
}

void GMChatTextBox::SetRect(int32_t px, int32_t py, int32_t w, int32_t h) {
    GMChatSpacing spacing;
    ChatTextBox::SetRect(px, py, w, h);
}

// Render is not virtual in ChatTextBox, so this covers only direct calls on a GMChatTextBox.
// Redraws started inside the base, as by AddLine or ScrollStep, use the base's Render and rely on
// the caller's GMChatSpacing. The same holds for SetRect and GetTextWidth.
void GMChatTextBox::Render() {
    GMChatSpacing spacing;
    ChatTextBox::Render();
}

int32_t GMChatTextBox::GetTextWidth() {
    GMChatSpacing spacing;
    return ChatTextBox::GetTextWidth();
}

void GMChatScrollBar::SetRect(int32_t px, int32_t py, int32_t h) {
    ChatScrollBar::SetRect(px, py, h);
    const int32_t track = GetGumpSize(ChatArt::kScrollTrack).width;
    // The frame is 2 pixels wider than the track art, in step with the 2 pixels LayoutControls
    // adds before the log.
    Bitmap16& frame = NewFrame(track + 2, height);
    TileGumpVertical(frame, ChatArt::kScrollTrack, 0, 0, height);
}

// ---- the window ----

GMChatGump::GMChatGump(int32_t px, int32_t py, int32_t w, int32_t h, uint32_t id, const char16_t* name)
    : ChatControl(nullptr, 2) {
    using namespace GMChat;
    GMChatSpacing spacing;
    debugName = "GMChatGump";
    CGumpManager::Singles().gmChat = handle();
    gmId = id;
    // A null name gives an empty one, and a long name is cut at kMaxNameUnits.
    for (const char16_t* p = name; p && *p && gmName.size() < kMaxNameUnits; ++p) gmName.push_back(*p);
    x = normalX = px;
    y = normalY = py;
    const Size mini = GetGumpSize(kMinimisedArt);
    // frames[1] holds the minimised picture, which Draw copies and HitTest reads. The size is
    // clamped because the bitmap takes 16-bit dimensions.
    RemakeBitmap(frames[1], uint16_t(std::clamp(mini.width, 0, 0xFFFF)), uint16_t(std::clamp(mini.height, 0, 0xFFFF)));
    DrawGumpToBuffer(CopyPixels, kMinimisedArt, Point{0, 0}, frames[1]->pixels.data(),
                     Size{frames[1]->width, frames[1]->height});
    minimisedWidth = mini.width;
    minimisedHeight = mini.height;

    top = new GMChatBorder(this);
    bottom = new GMChatBorder(this);
    headerDivider = new GMChatBorder(this);
    inputDivider = new GMChatBorder(this);
    left = new GMChatBorder(this);
    right = new GMChatBorder(this);
    titlePiece = new GMChatBorder(this);
    minimiseButton = new CButtonGump(0, 0, 0, CButtonGump::kPush, 0, &CGump::Minimize, kMinimiseUp, kMinimiseDown, 0);
    CGumpManager::AddGump(minimiseButton, this);
    closeButton = new CButtonGump(0, 0, 0, CButtonGump::kPush, 0, &BtnCloseGump, kCloseUp, kCloseDown, 0);
    CGumpManager::AddGump(closeButton, this);
    // The bar is made before the boxes, whose AddLine calls already report scroll changes to this
    // window.
    scrollBar = new GMChatScrollBar(this);
    title = new GMChatTextBox(this, 0, 0, 1, kTitleBoxId, g_settings.ChatColorConferenceMenuBackground);
    log = new GMChatTextBox(this, 1, 0, kLogLines, kLogBoxId, g_settings.ChatColorTextBackground);
    input = new GMChatTextBox(this, 1, 0, kInputLines, kInputBoxId, g_settings.ChatColorInputBackground);

    // The boxes have no final width yet, so the heights measured here are provisional; SetRect in
    // LayoutControls measures every line again.
    title->AddLine(kTitle, g_settings.ChatColorSystemMessage, 0, -1, -1, nullptr);
    log->AddLine(kWelcome, g_settings.ChatColorSystemMessage, 0, -1, -1, nullptr);
    // The input box edits its last line and ignores text and keys other than Escape while it has
    // none, so it needs this empty one.
    input->AddLine(u"", g_settings.ChatColorInput, 0, -1, -1, nullptr);

    grip = new CButtonGump(0, 0, 0, CButtonGump::kPush, 0, &BeginResizeGMChatGump, kGrip, kGrip, 0);
    CGumpManager::AddGump(grip, this);
    // Both layout methods read width and height, so these are set first.
    width = w;
    height = h;
    LayoutBorders();
    LayoutControls();
    CGumpManager::MessengerSendCommand(kJoin, IdAndName());
}

GMChatGump::~GMChatGump() = default;

// Id 7 with the name "Ann" gives "7 Ann", the start of the join, say and end commands.
std::u16string GMChatGump::IdAndName() const { return Decimal(gmId) + u" " + gmName; }

void GMChatGump::OnClose() {
    // The flag is set before sending, so a repeated close sends the end command once.
    if (ended_) return;
    ended_ = true;
    CGumpManager::MessengerSendCommand(GMChat::kEnd, IdAndName());
}

// The y where the log stops and the input divider starts. The input keeps its height as the window
// shrinks, until kMinLogBottom holds the line.
int32_t GMChatGump::LogBottom() const { return std::max(height - inputHeight, GMChat::kMinLogBottom); }

void GMChatGump::LayoutBorders() {
    const int32_t H = GetGumpSize(ChatArt::kBorderH).height;
    const int32_t V = GetGumpSize(ChatArt::kBorderV).width;
    // The scroll arrow's height also serves as the height of the title row.
    const int32_t Ah = GetGumpSize(ChatArt::kScrollDown).height;
    const int32_t W = width, Ht = height, sy = LogBottom();
    top->SetPiece(0, ChatArt::kBorderH, 0, 0, W);
    bottom->SetPiece(0, ChatArt::kBorderH, 0, Ht - H, W);
    headerDivider->SetPiece(0, ChatArt::kBorderH, V, H + Ah, W - 2 * V);
    inputDivider->SetPiece(0, ChatArt::kBorderH, V, sy, W - 2 * V);
    left->SetPiece(1, ChatArt::kBorderV, 0, H, Ht - 2 * H);
    right->SetPiece(1, ChatArt::kBorderV, W - V, H, Ht - 2 * H);
    titlePiece->SetPiece(1, GMChat::kTitlePieceArt, V, H, Ah);
}

// Stacks the rows between the borders. With H 4, arrow height 20, window height 300 and sy 240,
// the log runs from 28 to 240, the divider follows, and the input runs from 244 to 296, where the
// bottom border begins. The numbers must agree with those in LayoutBorders.
void GMChatGump::LayoutControls() {
    const int32_t H = GetGumpSize(ChatArt::kBorderH).height;
    const int32_t V = GetGumpSize(ChatArt::kBorderV).width;
    const Size A = GetGumpSize(ChatArt::kScrollDown);
    const int32_t W = width, Ht = height, sy = LogBottom();
    auto place = [](CGump* g, int32_t px, int32_t py) {
        g->x = g->normalX = px;
        g->y = g->normalY = py;
    };
    place(grip, W - grip->width - V, Ht - grip->height - H);
    place(closeButton, W - closeButton->width - V, H);
    place(minimiseButton, W - closeButton->width - minimiseButton->width - V, H);
    title->SetRect(V, H, W - 2 * V - closeButton->width - minimiseButton->width, A.height);
    // The bar is sized before the log, because log->SetRect moves its view to the bottom and
    // reports the new range to the bar at once.
    scrollBar->SetRect(V, 2 * H + A.height, sy - 2 * H - A.height);
    log->SetRect(V + A.width + 2, 2 * H + A.height, W - 2 * V - A.width - 2, sy - 2 * H - A.height);
    input->SetRect(V, sy + H, W - 2 * V, Ht - 2 * H - sy);
}

// The kind selects the colours; c.name colours the units rangeStart to rangeEnd, both inclusive.
// The language is kept with the line and read again when a click asks for its translation.
void GMChatGump::AddMessage(const char16_t* text, int32_t kind, int32_t rangeStart, int32_t rangeEnd,
                            const char* language) {
    GMChatSpacing spacing;
    const ChatColorPair c = ChatColorsOfKind(kind);
    log->AddLine(text ? text : u"", c.text, c.name, rangeStart, rangeEnd, language);
}

// ---- drawing: the children, or the minimised picture ----

CGump* GMChatGump::GetGumpAt(int32_t px, int32_t py, CGump* excluded) {
    if (!HitTest(px, py)) return nullptr;
    if (minimised) return this;
    int32_t sx = px, sy = py;
    GumpToScreenCoords(this, sx, sy);
    for (CGump* c = firstChild; c; c = c->nextSibling) {
        if (!c->visible || c == excluded) continue;
        // The window is not minimised at this point, so only buttons with the value 0 can be hit.
        if (c->IsButtonGump() && c->GetButtonValue() != minimised) continue;
        // The conversion changes its arguments in place, so each child starts from a fresh copy of
        // the screen point.
        int32_t cx = sx, cy = sy;
        ScreenToGumpCoords(c, cx, cy);
        if (c->HitTest(cx, cy)) return c->GetGumpAt(cx, cy, nullptr);
    }
    return this;
}

void GMChatGump::SaveUnder(const Rect& dirty) {
    if (!visible) return;
    const CGumpManager::DrawTarget& t = CGumpManager::CurrentDrawTarget();
    int32_t sx = 0, sy = 0;
    GumpToScreenCoords(this, sx, sy);
    const Rect whole = minimised ? Rect{sx, sy, sx + minimisedWidth, sy + minimisedHeight} : SubtreeRect(this);
    const Rect r = whole.intersect(dirty).intersect(Rect{0, 0, t.screen.width, t.screen.height});
    if (r.empty()) return;
    // savedUnder is set only when the manager accepted the rectangle.
    if (CGumpManager::AddSaveUnder(r)) savedUnder = 1;
}

void GMChatGump::Draw(const Rect& dirty) {
    if (!visible) return;
    if (!minimised) {
        DrawChildren(dirty);
        return;
    }
    const CGumpManager::DrawTarget& t = CGumpManager::CurrentDrawTarget();
    const Bitmap16* mini = frames.size() > 1 ? frames[1].get() : nullptr;
    if (!t.ready() || !mini || mini->pixels.empty()) return;
    int32_t sx = 0, sy = 0;
    GumpToScreenCoords(this, sx, sy);
    const Rect r = Rect{sx, sy, sx + mini->width, sy + mini->height}.intersect(dirty).intersect(
        Rect{0, 0, t.screen.width, t.screen.height});
    if (r.empty()) return;
    const int32_t n = r.width();
    for (int32_t row = r.top; row < r.bottom; ++row) {
        // The row's place in the target buffer; a row that would start before it or run past its
        // end is skipped.
        const int64_t index = t.base + int64_t(row) * t.pitch + r.left;
        if (index < 0 || index + n > t.count) continue;
        // Clipping shifts the source too: with sx at -10 and r.left at 0, copying starts at column
        // 10 of the picture.
        CopyPixels(t.frame + index, mini->row(row - sy) + (r.left - sx), n);
    }
    MarkFrameAreaChanged(r);
}

bool GMChatGump::HitTest(int32_t px, int32_t py) {
    if (!minimised) return HitTestChildren(px, py);
    const Bitmap16* mini = frames.size() > 1 ? frames[1].get() : nullptr;
    if (!mini || px < 0 || py < 0 || px >= mini->width || py >= mini->height) return false;
    // Pixels of value 0 do not count as part of the minimised picture, so a click there misses the
    // window.
    return mini->row(py)[px] != 0;
}

// ---- mouse and keys ----

void GMChatGump::HandleLButtonDown(int32_t px, int32_t py) {
    BringToFront(this, CGumpManager::GetFocus() == this);
    pressX = px;
    pressY = py;
    dragging = 1;
    if (!minimised) return;
    // A state still at 1 means HandleMouseIdle has not yet expired the first click, so this press
    // makes a double click. Only the minimised window counts clicks.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        clickTime = platform::GetClock().TickCount();
    }
}

void GMChatGump::HandleMouseDrag(int32_t px, int32_t py) {
    // The press point stays fixed during the drag: a press at (10, 5) dragged to (14, 5) passes 4
    // and 0.
    if (dragging) Move(px - pressX, py - pressY);
}

void GMChatGump::HandleMouseIdle() {
    if (clickState != 1) return;
    // Once the double-click time has passed, the first click is forgotten, and a button still held
    // turns it into a long press, whose release does not restore the window.
    if (platform::GetClock().TickCount() - clickTime <= MouseManager::DoubleClickTime()) return;
    clickState = 0;
    if (MouseManager::IsLButtonDown()) longPress = 1;
}

void GMChatGump::HandleLButtonUp(int32_t px, int32_t py) {
    GMChatSpacing spacing;
    dragging = 0;
    if (longPress) {
        longPress = 0;
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
        if (minimised) {
            // The window opens on the release of the second click, not on its press. The plain
            // minimised picture is then drawn again for the next time.
            Restore(this);
            alerted = 0;
            DrawGumpToBuffer(CopyPixels, GMChat::kMinimisedArt, Point{0, 0}, frames[1]->pixels.data(),
                             Size{frames[1]->width, frames[1]->height});
        }
    }
    // Tested again because Restore may have run above; a window that is still minimised takes no
    // focus and no translation click.
    if (minimised) {
        MouseManager::ReleaseCapture();
        return;
    }
    if (Inside(title, px, py)) {
        OnCommand(0);
    } else {
        CGumpManager::SetFocus(this);
        // The caret is -1 after a loss of focus, and the box draws none until it is placed again.
        input->MoveCaretToEnd();
    }
    if (LanguageTranslationServer::TranslateOnClick() && log) {
        if (const ChatLine* line = log->LineAtMouse(nullptr)) {
            // The line's own language code is offered as the target; when it is refused, nothing
            // is requested.
            if (LanguageTranslationServer::setTargetLanguageCode(line->language))
                LanguageTranslationServer::requestTranslation(nullptr, line->text.c_str(), &OnGMChatTranslated,
                                                              nullptr, handleId());
        }
    }
    MouseManager::ReleaseCapture();
}

// The third argument is ignored. Laying out again also takes the log's view to its bottom.
void GMChatGump::Resize(int32_t w, int32_t h, int32_t) {
    GMChatSpacing spacing;
    width = w;
    height = h;
    LayoutBorders();
    LayoutControls();
}

void GMChatGump::OnKey(uint32_t key) { input->OnKey(key); }

void GMChatGump::OnFocusLost() { input->OnFocusLost(); }

void GMChatGump::OnChildNotify(const char16_t* text, CGump*) {
    GMChatSpacing spacing;
    // A text ending in "$" is submitted at once: appending "hi$" to an empty line ends in
    // OnTextEntered with "hi".
    input->AppendText(text ? text : u"");
    CGumpManager::SetFocus(this);
    input->MoveCaretToEnd();
}

int32_t GMChatGump::OnTextEntered(const char16_t* text, CGump*) {
    std::u16string line = IdAndName() + u" ";
    // The limit covers the id and name as well, so a long name leaves less room for the text.
    for (const char16_t* p = text; p && *p && line.size() < GMChat::kMaxLineUnits - 1; ++p) line.push_back(*p);
    CGumpManager::MessengerSendCommand(GMChat::kSay, line);
    // A non-zero answer makes the input box start a new empty line; 0 would leave the text in
    // place.
    return 1;
}

void GMChatGump::OnContentRangeChanged(int32_t position, int32_t range, int32_t boxId) {
    // The title and input boxes report here too, but only the log drives the bar.
    if (boxId == GMChat::kLogBoxId && scrollBar) scrollBar->SetPosition(position, range);
}

void GMChatGump::OnScrollTo(int32_t position, int32_t range, ChatScrollBar*) {
    GMChatSpacing spacing;
    // Position 50 of range 100 puts a log with a scroll range of 400 at 200. The box does not
    // report this back, so the bar is not moved by its own drag.
    log->ScrollToFraction(position, range);
}

void GMChatGump::OnScrollStep(int32_t down, ChatScrollBar*) {
    GMChatSpacing spacing;
    // Unlike a drag, a step is reported through OnContentRangeChanged when the position changes,
    // and so the bar follows.
    log->ScrollStep(down);
}
