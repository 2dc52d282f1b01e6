/*
 * Shows a board's messages as a scrolling, foldable list and turns clicks on it into message
 * requests. Lines enter through AddMessageLine, which files them in threads_ and bySerial_, and
 * leave through their own OnClose, which calls RemoveMessageLine. Folding and scrolling change
 * just a reply state or topLine; Layout then derives the lines' places, their visibility and the
 * thumb from these. Links between windows are handles, looked up again at each use because the
 * other window may have closed. bySerial_ stores positions in threads_, so the two must change
 * together.
 */
#include "dialogs/board/bb_gump.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/button_gump.h"
#include "controls/thumb_gump.h"
#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/presentation.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "dialogs/board/bb_msg_gump.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"
#include "net/client_sock.h"
#include "net/commerce_book_messages.h"
#include "net/packet_manager.h"
#include "platform/clock.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/object_manager.h"

using namespace BoardArt;

namespace {

// The room counts a terminating zero, so 32 keeps 31 characters. A room of 0 would wrap to the
// largest size and cut nothing.
std::string Cut(std::string_view s, size_t room) { return std::string(s.substr(0, room - 1)); }

// Null for a closed line as well as for another kind of window, so callers need one test before
// they use the result.
CBBLineGump* AsLine(CGump* g) { return g && g->IsBBLineGump() && !g->IsClosed() ? static_cast<CBBLineGump*>(g) : nullptr; }

CBBGump* AsBoard(CGump* g) { return g && g->IsBBGump() && !g->IsClosed() ? static_cast<CBBGump*>(g) : nullptr; }

int32_t FontHeight(int32_t font) {
    auto info = FontManager::CalcInfo(font, "Aq");
    return info ? info->size.height : 0;
}

int32_t FontBase(int32_t font) {
    auto info = FontManager::CalcInfo(font, "Aq");
    return info ? info->baseLine : 0;
}

}  // namespace

// ---- the board window ----

CBBGump::CBBGump(CContainerObj* board, std::string_view name_) : CGump(0, 0, nullptr, nullptr, 1, 0, 0) {
    debugName = "bulletinboard gump";
    name = std::string(name_.substr(0, 255));
    if (board) {
        setOwner(board);
        boardSerial = board->serial;
        // The board points back at its window; OnClose undoes this link.
        board->containerGump = handle();
    }
    const Size size = GetGumpSize(kBoard);
    width = size.width;
    height = size.height;
    // Rounds the width up to a multiple of 8, in 64 bits so that adding 7 cannot overflow: 245
    // gives 252, then 248.
    rowPitch = int32_t((int64_t(width) + 7) & ~int64_t(7));
    x = (g_frame.size.width - width) / 2;
    y = (g_frame.size.height - height) / 2;
    frames.resize(1);
    if (!size.empty()) {
        RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
        const Surface16 view = frames[0]->view();
        DrawGump(CopyPixels, kBoard, view, {0, 0});
        const int32_t w = FontManager::GetStringWidth(kNameFont, int32_t(name.size()), name.c_str());
        const int32_t h = FontHeight(kNameFont);
        // Centres the name on x = 240, so a text 100 wide starts at 190. Vertically the text's box
        // is centred on 47 and the font's base line is then added.
        FontManager::DrawString({240 - w / 2, 47 - h / 2 + FontBase(kNameFont)}, kNameFont, kColour, name.c_str(), view);
    }
    auto* t = new CThumbGump(356, 162, 1, 316, 0, kThumb);
    CGumpManager::AddGump(t, this);
    thumb = t->handle();
    // An empty list uses range 1, the same minimum Layout passes, so the range is never 0.
    t->SetPosition(0, 1);
    auto hot = [&](int32_t l, int32_t tp, int32_t r, int32_t b, int32_t kind, ButtonCallback fn) {
        CButtonGump* button = CButtonGump::FromRect(l, tp, r, b, 0, kind, 0, fn, 0);
        button->pixelHitTest = 0;
        CGumpManager::AddGump(button, this);
    };
    hot(21, 171, 92, 250, CButtonGump::kPush, BtnBBNewMessage);
    hot(356, 144, 374, 156, CButtonGump::kRepeat, BtnBBScrollUp);
    hot(356, 320, 374, 334, CButtonGump::kRepeat, BtnBBScrollDown);
}

CBBGump::~CBBGump() = default;

void CBBGump::OnClose() {
    // Set before the contents are deleted: RemoveMessageLine returns at once for lines that close
    // from here on, instead of laying out a list that is going away.
    destroying = 1;
    CContainerObj* board = Board();
    if (!board) return;
    // Cleared only while it still names this window, so a link to another window is left alone.
    if (board->containerGump == handle()) board->containerGump.reset();
    // The messages are asked for again when the board is opened again.
    board->DeleteContents();
}

CContainerObj* CBBGump::Board() const {
    CObj* o = owner();
    return o && o->IsContainer() ? static_cast<CContainerObj*>(o) : nullptr;
}

CThumbGump* CBBGump::Thumb() const {
    CGump* g = thumb.get();
    return g && g->IsThumbGump() ? static_cast<CThumbGump*>(g) : nullptr;
}

void CBBGump::Draw(const Rect& dirty) {
    LayoutIfPending();
    CGump::Draw(dirty);
}

bool CBBGump::HitTest(int32_t px, int32_t py) {
    LayoutIfPending();  // the lines are hit where they are drawn
    if (px < 0 || py < 0 || px >= width || py >= height) return false;
    Bitmap16* bmp = currentBitmap();
    // Pixels of 0 are not part of the window, so a click on them misses. The bitmap's own bounds
    // are tested too, because the read must stay inside it whatever the window's size says.
    return bmp && px < bmp->width && py < bmp->height && bmp->row(py)[px] != 0;
}

void CBBGump::HandleLButtonDown(int32_t px, int32_t py) {
    BringToFront(this, 1);
    dragging = 1;
    pressX = px;
    pressY = py;
}

void CBBGump::HandleLButtonUp(int32_t px, int32_t py) {
    (void)px, (void)py;
    dragging = 0;
    MouseManager::ReleaseCapture();
}

void CBBGump::HandleRButtonUp(int32_t px, int32_t py) {
    (void)px, (void)py;
    MouseManager::ReleaseCapture();
    // Kept last, since the window must not be used after it is deleted.
    CGumpManager::DeleteGump(this);
}

void CBBGump::HandleMouseDrag(int32_t px, int32_t py) {
    // The offset from the pressed point is what moves the window, so the spot that was grabbed
    // stays the reference for the whole drag.
    if (dragging) Move(px - pressX, py - pressY);
}

// Flattens the threads into display order, folded replies included. The pointers are good only
// until a line closes, so take a new list after anything that can close one.
std::vector<CBBLineGump*> CBBGump::Lines() const {
    std::vector<CBBLineGump*> out;
    out.reserve(bySerial_.size());
    for (const Thread& t : threads_) {
        if (CBBLineGump* l = AsLine(t.top.get())) out.push_back(l);
        for (const GumpHandle& h : t.replies)
            if (CBBLineGump* l = AsLine(h.get())) out.push_back(l);
    }
    return out;
}

// The index can still name a line that closed since the last Sweep, so the handle is resolved and
// the serial compared again before the line is returned.
CBBLineGump* CBBGump::LineOf(const CItemObj* message) const {
    if (!message) return nullptr;
    auto it = bySerial_.find(message->serial);
    if (it == bySerial_.end()) return nullptr;
    CBBLineGump* l = AsLine(it->second.line.get());
    return l && l->messageSerial == message->serial ? l : nullptr;
}

// Rebuilds the index from nothing, because removing one thread shifts the positions of those
// behind it.
void CBBGump::Reindex() {
    bySerial_.clear();
    for (size_t i = 0; i < threads_.size(); ++i) {
        if (CBBLineGump* l = AsLine(threads_[i].top.get())) bySerial_[l->messageSerial] = {threads_[i].top, i};
        for (const GumpHandle& h : threads_[i].replies)
            if (CBBLineGump* l = AsLine(h.get())) bySerial_[l->messageSerial] = {h, i};
    }
}

// Drops closed lines and rebuilds the index when anything moved or force is set. With threads
// A(a1) and B(b1, b2), losing B's top leaves A(a1, b1, b2). If the first thread loses its top but
// has replies, it stays as a thread without a top.
void CBBGump::Sweep(bool force) {
    bool changed = force;
    std::vector<Thread> kept;
    kept.reserve(threads_.size());
    int32_t dropped = 0;  // lines gone without a word: they leave the count too
    for (Thread& t : threads_) {
        const size_t before = t.replies.size();
        std::erase_if(t.replies, [](const GumpHandle& h) { return !AsLine(h.get()); });
        dropped += int32_t(before - t.replies.size());
        if (!AsLine(t.top.get())) {
            // Id 0 marks a top that was already reset, by RemoveMessageLine or an earlier sweep,
            // and so has already left the count.
            if (t.top.id() != 0) ++dropped;
            t.top.reset();
            // A thread goes when it is empty or when there is a thread before it to take its
            // replies.
            if (t.replies.empty() || !kept.empty()) {
                // Gone; its replies stay where they stood: after the thread before.
                changed = true;
                if (!kept.empty()) {
                    auto& into = kept.back().replies;
                    into.insert(into.end(), t.replies.begin(), t.replies.end());
                }
                continue;
            }
        }
        kept.push_back(std::move(t));
    }
    threads_ = std::move(kept);
    lineCount = std::max(lineCount - dropped, 0);
    // Must follow the assignment to threads_, because Reindex reads positions from it.
    if (changed || dropped) Reindex();
}

int32_t CBBGump::ShownCount() const {
    int32_t n = 0;
    for (CBBLineGump* l : Lines()) n += l->IsShown() ? 1 : 0;
    return n;
}

// Counts the shown lines ahead of this one. A folded line gets the index of the next shown line; a
// line not in the list gets -1.
int32_t CBBGump::ShownIndex(const CBBLineGump* line) const {
    int32_t n = 0;
    for (CBBLineGump* l : Lines()) {
        if (l == line) return n;
        n += l->IsShown() ? 1 : 0;
    }
    return -1;
}

void CBBGump::LayoutIfPending() {
    if (layoutPending_) Layout();
}

// Sweeps first, so that closed lines take no space, then settles the top line and places the lines
// relative to it. It costs a pass over the whole list, which is why additions and folding only
// mark it pending.
void CBBGump::Layout() {
    layoutPending_ = false;
    Sweep(false);
    const std::vector<CBBLineGump*> lines = Lines();
    CBBLineGump* top = AsLine(topLine.get());
    // A top line that was folded away cannot anchor the list; the first shown line takes over.
    if (top && !top->IsShown()) top = nullptr;
    if (!top)
        for (CBBLineGump* l : lines)
            if (l->IsShown()) {
                top = l;
                break;
            }
    topLine = top ? top->handle() : GumpHandle();
    int32_t topIndex = 0;
    for (CBBLineGump* l : lines) {
        if (l == top) break;
        topIndex += l->IsShown() ? 1 : 0;
    }
    // With two shown lines above the top, the first stands at 159 - 36 = 123, the next at 141 and
    // the top line at 159, the list's top edge.
    int32_t yAt = listTop - kLineHeight * topIndex;  // where the first shown line stands
    int32_t previous = yAt - kLineHeight;
    int32_t shown = 0;
    for (CBBLineGump* l : lines) {
        if (l->IsShown()) {
            l->y = previous + kLineHeight;
            previous = l->y;
        } else {
            // previous is not advanced, so a folded line takes no room and shares its y with the
            // next shown line.
            l->y = previous + kLineHeight;  // folded away under its parent
        }
        // Only lines that fit whole are visible. With the default edges y runs from 159 to at most
        // 306, which gives nine lines, the last at 303.
        l->visible = l->IsShown() && l->y >= listTop && l->y <= listBottom - kLineHeight ? 1 : 0;
        shown += l->IsShown() ? 1 : 0;
    }
    // The thumb's range is the last shown index, at least 1: five shown lines give positions 0 to
    // 4.
    if (CThumbGump* t = Thumb()) t->SetPosition(topIndex, std::max(shown - 1, 1));
}

void CBBGump::PlaceThumb() {
    CThumbGump* t = Thumb();
    if (!t) return;
    const int32_t shown = ShownCount();
    CBBLineGump* top = AsLine(topLine.get());
    t->SetPosition(top ? std::max(ShownIndex(top), 0) : 0, std::max(shown - 1, 1));
}

CBBLineGump* CBBGump::AddMessageLine(CItemObj* message, CItemObj* parentMessage, std::string_view poster,
                                     std::string_view subject, std::string_view time) {
    if (!message) return nullptr;
    // A repeated summary changes the texts alone; the line keeps its place, its thread and its
    // fold state.
    if (CBBLineGump* existing = LineOf(message)) {
        existing->SetTexts(poster, subject, time);
        return existing;
    }
    // Replies hang under a top-level line; a parent without a line here makes a top-level line.
    CBBLineGump* parentLine = parentMessage && parentMessage != message ? LineOf(parentMessage) : nullptr;
    // Threads are one level deep: a reply to a reply climbs to the top-level line and is filed
    // there. If that line is closed, ParentLine gives null and the new message becomes top-level.
    for (int32_t up = 0; parentLine && parentLine->IsReply() && up < 2; ++up) parentLine = parentLine->ParentLine();
    auto* line = new CBBLineGump(this, message, parentLine ? static_cast<CItemObj*>(parentLine->owner()) : nullptr,
                                 poster, subject, time);
    if (parentLine) {
        line->parentSerial = parentLine->messageSerial;
        line->parentLine = parentLine->handle();
    }
    CGumpManager::AddGump(line, this);
    ++lineCount;
    if (!parentLine) {
        threads_.push_back({line->handle(), {}});
        bySerial_[line->messageSerial] = {line->handle(), threads_.size() - 1};
    } else {
        // The first reply turns "no replies" into "folded", so the parent gains its fold mark and
        // the reply starts hidden.
        if (parentLine->replyState == -1) {
            parentLine->replyState = 0;
            parentLine->Redraw();
            // The parent has replies now: its open windows lose Remove.
            for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
                if (g->IsBBMsgGump() && !g->IsClosed() && static_cast<CBBMsgGump*>(g)->objectSerial == parentLine->messageSerial &&
                    !static_cast<CBBMsgGump*>(g)->compose)
                    static_cast<CBBMsgGump*>(g)->DropRemoveButton();
        }
        // At the end of the parent's thread.
        const size_t t = bySerial_.at(parentLine->messageSerial).thread;
        threads_[t].replies.push_back(line->handle());
        bySerial_[line->messageSerial] = {line->handle(), t};
    }
    // The first line anchors the list; later ones leave the scroll position alone.
    if (!topLine.get()) topLine = line->handle();
    layoutPending_ = true;
    return line;
}

// The order matters: the parent's state and the new top line are worked out while the leaving line
// still has its place in the threads, and only then is it taken out and the list laid out again.
void CBBGump::RemoveMessageLine(CBBLineGump* line) {
    if (destroying || !line) return;
    const GumpHandle h = line->handle();
    Thread* found = nullptr;
    for (Thread& t : threads_)
        if (t.top == h || std::find(t.replies.begin(), t.replies.end(), h) != t.replies.end()) {
            found = &t;
            break;
        }
    if (!found) return;
    Thread& thread = *found;
    if (line->IsReply()) {
        bool others = false;
        for (const GumpHandle& h : thread.replies)
            if (CBBLineGump* l = AsLine(h.get())) others = others || (l != line && l->parentSerial == line->parentSerial);
        // When the last reply under this parent leaves, the parent returns to -1: its fold mark
        // goes and ToggleReplies ignores it.
        if (!others)
            if (CBBLineGump* parent = line->ParentLine()) {
                parent->replyState = -1;
                parent->Redraw();
            }
    }
    if (topLine == h) {
        // The next shown line after it; else the one before (the list scrolls up); else none. The
        // leaving line is already unlinked (its handle answers null), so its place in the list is
        // found by its handle in the threads.
        CBBLineGump* next = nullptr;
        CBBLineGump* before = nullptr;
        bool after = false;
        // Returns true once the search is over. With A, B, C shown and B leaving, before is A, the
        // handle match sets after, and C becomes next. If C leaves instead, the walk ends with
        // before = B.
        auto visit = [&](const GumpHandle& at) {
            if (at == h) {
                after = true;
                return false;
            }
            CBBLineGump* l = AsLine(at.get());
            if (!l || !l->IsShown()) return false;
            if (after) {
                next = l;
                return true;
            }
            before = l;
            return false;
        };
        bool found = false;
        for (const Thread& t : threads_) {
            found = visit(t.top);
            for (size_t r = 0; r < t.replies.size() && !found; ++r) found = visit(t.replies[r]);
            if (found) break;
        }
        topLine = next ? next->handle() : before ? before->handle() : GumpHandle();
    }
    // The line is taken out here, ahead of Sweep, so that Sweep does not count it as dropped a
    // second time.
    if (thread.top == h) thread.top.reset();
    std::erase(thread.replies, h);
    // The entry is erased only if it still belongs to this line; the serial could by now lead to
    // another one.
    if (auto it = bySerial_.find(line->messageSerial); it != bySerial_.end() && it->second.line == h) bySerial_.erase(it);
    lineCount = std::max(lineCount - 1, 0);
    // Forced, because Sweep may find nothing closed although the threads have changed, and the
    // index has to follow.
    Sweep(true);
    Layout();
}

void CBBGump::ToggleReplies(CBBLineGump* line) {
    // A state of -1 has nothing to unfold, and flipping it would give the line a fold mark without
    // replies.
    if (!line || line->replyState < 0) return;
    line->replyState = line->replyState == 0 ? 1 : 0;
    line->Redraw();
    layoutPending_ = true;
}

// Moves the top line to the nearest shown line before it, passing over folded replies; at the
// first shown line nothing happens.
void CBBGump::ScrollUp() {
    CBBLineGump* top = AsLine(topLine.get());
    if (!top) return;
    CBBLineGump* before = nullptr;
    for (CBBLineGump* l : Lines()) {
        if (l == top) break;
        if (l->IsShown()) before = l;
    }
    if (!before) return;
    topLine = before->handle();
    Layout();
}

void CBBGump::ScrollDown() {
    CBBLineGump* top = AsLine(topLine.get());
    if (!top) return;
    bool after = false;
    for (CBBLineGump* l : Lines()) {
        if (l == top) {
            after = true;
            continue;
        }
        // The first shown line behind the top becomes the new top. If there is none, the loop ends
        // and the list stays.
        if (after && l->IsShown()) {
            topLine = l->handle();
            Layout();
            return;
        }
    }
}

void CBBGump::OnThumbMoved(int32_t position, int32_t range, CThumbGump* t) {
    (void)t;
    const int32_t shown = ShownCount();
    if (range <= 0 || shown == 0) return;
    // Scales the thumb to a line index, in 64 bits so the product cannot overflow. With 5 shown
    // lines and range 4, position 2 gives 10 / 4 = 2 and position 4 gives 5, one past the end.
    const int32_t target = int32_t(std::clamp<int64_t>(int64_t(position) * shown / range, 0, shown));
    int32_t n = 0;
    CBBLineGump* last = nullptr;
    for (CBBLineGump* l : Lines()) {
        if (!l->IsShown()) continue;
        last = l;
        if (n++ == target) {
            topLine = l->handle();
            Layout();
            return;
        }
    }
    // Reached when the target equals the number of shown lines: the thumb at its end selects the
    // last one.
    if (last) {
        topLine = last->handle();
        Layout();
    }
}

void CBBGump::RequestMessage(CBBLineGump* line) {
    if (!line || requestPending) return;
    // Set before sending, so another double click stops at the guard above.
    requestPending = 1;
    threadSerial = line->parentSerial;
    uint8_t message[16];
    const size_t n = PacketManager::buildBulletinBoardRequest(message, sizeof message, BoardWire::kRequestBody,
                                                              boardSerial, line->messageSerial);
    if (n && g_clientSock) g_clientSock->sendPacket(message, n);
}

void CBBGump::ComposeMessage(uint32_t replyToSerial, std::string_view subjectText) {
    uint16_t bodyGraphic = 0, bodyHue = 0;
    std::vector<std::pair<uint16_t, uint16_t>> worn;
    // Without a player object the window gets body and hue 0.
    if (pPlayerObject) {
        bodyGraphic = pPlayerObject->graphic;
        bodyHue = pPlayerObject->hue;
    }
    auto* window = new CBBMsgGump(Board(), replyToSerial, g_settings.PlayerName, subjectText, "Date/Time", bodyGraphic,
                                  bodyHue, std::move(worn), true);
    CGumpManager::AddGump(window);
}

// ---- summary lines ----

CBBLineGump::CBBLineGump(CBBGump* board, CItemObj* message, CItemObj* parentMessage, std::string_view poster_,
                         std::string_view subject_, std::string_view time_)
    : CGump(0, 0, nullptr, nullptr, 1, 0, kLineHeight) {
    debugName = "bbline gump";
    // A handle rather than the pointer, so Board() answers null once the window has closed.
    board_ = board ? board->handle() : GumpHandle();
    if (message) {
        setOwner(message);
        messageSerial = message->serial;
        message->window1 = handle();
    }
    if (parentMessage) parentSerial = parentMessage->serial;
    if (board) {
        x = parentMessage ? board->listLeft + kReplyIndent : board->listLeft;
        // Both kinds end at the same right edge: with the default list a top-level line covers 109
        // + 246 = 355 and a reply 129 + 226 = 355.
        width = parentMessage ? board->listRight - board->listLeft - 19 : board->listRight - board->listLeft + 1;
    }
    rowPitch = int32_t((int64_t(width) + 7) & ~int64_t(7));
    frames.resize(1);
    // Without a board the width stays 0 and no bitmap is made; Redraw then returns early.
    if (width > 0) RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
    // Hidden until Layout has given it a place.
    visible = 0;
    // Comes last because it draws into the bitmap made above.
    SetTexts(poster_, subject_, time_);
}

CBBLineGump::~CBBLineGump() = default;

void CBBLineGump::OnClose() {
    // Runs first, while the line's serials and parent link are still there for the board to read.
    if (CBBGump* b = Board()) b->RemoveMessageLine(this);
    if (CObj* o = owner(); o && o->IsDynamic()) {
        auto* m = static_cast<CItemObj*>(o);
        if (m->window1 == handle()) m->window1.reset();
    }
}

CBBGump* CBBLineGump::Board() const { return AsBoard(board_.get()); }

CBBLineGump* CBBLineGump::ParentLine() const { return parentSerial ? AsLine(parentLine.get()) : nullptr; }

// A reply whose parent line has closed counts as not shown, since there is no state left to unfold
// it.
bool CBBLineGump::IsShown() const {
    if (!parentSerial) return true;
    const CBBLineGump* p = ParentLine();
    return p && p->replyState == 1;
}

void CBBLineGump::SetTexts(std::string_view poster_, std::string_view subject_, std::string_view time_) {
    poster = Cut(poster_, kPosterRoom);
    subject = Cut(subject_, kSubjectRoom);
    time = Cut(time_, kTimeRoom);
    summary = poster + " - " + subject + " [" + time + "]";
    // Full texts make 31 + 3 + 79 + 2 + 79 + 1 = 195 characters, so the joined summary needs its
    // own cut to 123.
    if (summary.size() > kSummaryRoom - 1) summary.resize(kSummaryRoom - 1);
    Redraw();
}

bool CBBLineGump::InBox(int32_t px, int32_t py) const {
    const Size box = GetGumpSize(kBoxArea);
    return px >= 0 && py >= 0 && px < box.width && py < box.height;
}

void CBBLineGump::Redraw() {
    if (frames.empty() || !frames[0]) return;
    Bitmap16& frame = *frames[0];
    // Clears the old picture first; otherwise a shorter text or a removed fold mark would leave
    // its pixels behind.
    FillPixels(frame.pixels.data(), frame.pixels.size(), uint16_t(0));
    const Surface16 view = frame.view();
    if (replyState >= 0) DrawGump(CopyPixels, replyState == 0 ? kFolded : kUnfolded, view, {0, 0});
    DrawGump(CopyPixels, kLineIcon, view, {18, 0});
    const int32_t h = FontHeight(kLineFont);
    FontManager::DrawStringBufEllips({GetGumpSize(kLineIcon).width + 24, (kLineHeight - h) / 2 + FontBase(kLineFont)},
                                     kLineFont, kColour, summary.c_str(), view);
}

void CBBLineGump::Draw(const Rect& dirty) { CGump::Draw(dirty); }

// The test of visible is needed because a folded line shares its y with the next shown line and
// would take its clicks.
bool CBBLineGump::HitTest(int32_t px, int32_t py) { return visible && px >= 0 && py >= 0 && px < width && py < height; }

void CBBLineGump::HandleLButtonDown(int32_t px, int32_t py) {
    if (CBBGump* b = Board()) BringToFront(b, 1);
    // A second press while the first click is still waiting makes it a double click. The time is
    // taken at the first press only, so both clicks are measured from there.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = platform::GetClock().TickCount();
    }
    pressed = 1;
    moved = 0;
    pressX = px;
    pressY = py;
}

void CBBLineGump::HandleLButtonUp(int32_t px, int32_t py) {
    (void)py;
    pressed = 0;
    MouseManager::ReleaseCapture();
    CBBGump* b = Board();
    if (!b) return;
    // Too long since the first press: the clicks are forgotten, whether one or two were made.
    const bool held = platform::GetClock().TickCount() - firstClickTime > MouseManager::DoubleClickTime();
    if (held) {
        clickState = 0;
        return;
    }
    if (clickState == 2) {
        clickState = 0;
        b->RequestMessage(this);
    } else if (clickState == 1 && px < 22) {
        clickState = 0;
        b->ToggleReplies(this);
    }
}

void CBBLineGump::HandleMouseIdle() {
    // Ends a single click that no second press followed in time. The state is reset before the
    // checks below, so each click is settled once.
    if (clickState != 1 || platform::GetClock().TickCount() - firstClickTime <= MouseManager::DoubleClickTime()) return;
    clickState = 0;
    if (pressed) return;  // still held: a press, not a click
    if (InBox(pressX, pressY))
        if (CBBGump* b = Board()) b->ToggleReplies(this);
}

void CBBLineGump::HandleRButtonUp(int32_t px, int32_t py) {
    // The right click goes to the board, which closes itself; nothing may use this line
    // afterwards.
    if (CBBGump* b = Board()) b->HandleRButtonUp(px, py);
}

void CBBLineGump::HandleMouseDrag(int32_t px, int32_t py) {
    if (!pressed) return;
    moved = 1;
    // Dragging a line moves the whole board by the offset from the pressed point.
    if (CBBGump* b = Board()) b->Move(px - pressX, py - pressY);
}

// ---- buttons ----

void BtnBBNewMessage(CGump* parent) {
    // AsBoard gives null for a closed window or another kind, and the click is then ignored.
    // Serial 0 starts a new thread.
    if (CBBGump* b = AsBoard(parent)) b->ComposeMessage(0, "");
}

void BtnBBScrollUp(CGump* parent) {
    if (CBBGump* b = AsBoard(parent)) b->ScrollUp();
}

void BtnBBScrollDown(CGump* parent) {
    if (CBBGump* b = AsBoard(parent)) b->ScrollDown();
}
