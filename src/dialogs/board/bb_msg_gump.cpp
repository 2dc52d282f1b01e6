/*
 * Builds the bulletin-board message window, paints it, edits its text and turns its buttons into
 * packets. Painting has two stages: RedrawStatic draws the fixed parts into frames[1], then
 * RedrawBody copies that frame into frames[0] and adds the visible lines and the caret, so the
 * static frame must be ready first. Reading and composing share the class, and the compose flag
 * picks the buttons, the subject field and whether keys are taken. Scrolling, the thumb and the
 * editor meet in lines and firstVisible, and the editor brings its caret back inside lines after
 * an edit.
 */
#include "dialogs/board/bb_msg_gump.h"

#include <algorithm>
#include <cstring>

#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "controls/thumb_gump.h"
#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/presentation.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_callbacks.h"
#include "gumps/gump_manager.h"
#include "gumps/tiled_background.h"
#include "input/mouse_manager.h"
#include "net/client_sock.h"
#include "net/commerce_book_messages.h"
#include "net/packet_manager.h"
#include "world/obj.h"

using namespace BBMsgArt;

namespace {

// room counts a terminating zero, so one character fewer is kept: kPosterRoom 30 leaves at most
// 29. A room of 0 would wrap around and cut nothing.
std::string Cut(std::string_view s, size_t room) { return std::string(s.substr(0, room - 1)); }

CBBMsgGump* AsMessage(CGump* g) {
    return g && g->IsBBMsgGump() && !g->IsClosed() ? static_cast<CBBMsgGump*>(g) : nullptr;
}

int32_t TextWidth(int32_t font, std::string_view s) {
    // The copy supplies the terminating zero that c_str() needs; a view such as the text before
    // the caret has none at its end.
    const std::string copy(s);
    return FontManager::GetStringWidth(font, int32_t(copy.size()), copy.c_str());
}

// The caret of a message window goes when the window loses the keyboard focus.
bool MessageFocusLost(CGump* gump) {
    CBBMsgGump* m = AsMessage(gump);
    if (!m) return false;
    m->RedrawBody();
    return true;
}

// The game stream is up and the player is in the world (a lost connection ends the game phase).
bool ConnectedInWorld() { return g_clientSock && g_clientSock->isGamePhase() && CApp::state().inWorld; }

}  // namespace

CBBMsgGump::CBBMsgGump(CItemObj* object, uint32_t replyTo_, std::string_view poster_, std::string_view subject_,
                       std::string_view time_, uint16_t body_, uint16_t hue_,
                       std::vector<std::pair<uint16_t, uint16_t>> layers_, bool compose_)
    : CGump(0, 0, nullptr, nullptr, 2, 0, 0) {
    debugName = "bbmsg gump";
    InputControl::AddFocusLostHandler(MessageFocusLost);
    compose = compose_ ? 1 : 0;
    replyTo = replyTo_;
    poster = Cut(poster_, kPosterRoom);
    subject = Cut(subject_, kSubjectRoom);
    time = Cut(time_, kTimeRoom);
    body = body_;
    hue = hue_;
    layers = std::move(layers_);
    if (object) {
        setOwner(object);
        objectSerial = object->serial;
        // Only a reading window records itself in window2. A compose window is owned by the board,
        // whose window2 is left alone.
        if (!compose) object->window2 = handle();
    }
    if (compose) lines.emplace_back();
    width = GetGumpSize(kBackground).width;
    height = kHeight;
    // Without font metrics lineHeight stays 0, so the methods that divide by it test for that
    // first.
    if (auto info = FontManager::CalcInfo(kTextFont, "Aq")) {
        lineHeight = info->size.height;
        baseLine = info->baseLine;
    }
    MakeFrames();
    RedrawStatic();

    const int32_t grip = GetGumpSize(kGrip).height;
    if (compose) {
        const int32_t fx = 30 + TextWidth(kLabelFont, "Subject:") + 4;
        auto* field = new CInputControlGump(fx, 76, 0, std::max(textRight - fx, 8), std::max(lineHeight, 8) + 4,
                                            InputControl::kText, kSubjectChars, kTextFont, kTextColour, 1, 0, 0);
        field->SetText(subject.c_str());
        field->SetCaret(field->textLength());
        field->Redraw();
        CGumpManager::AddGump(field, this);
        subjectField = field->handle();
        CGumpManager::SetFocus(field);
    }
    RedrawBody();
    auto* t = new CThumbGump(254, 120, 1, TextBottom(), 0, kThumb);
    CGumpManager::AddGump(t, this);
    thumb = t->handle();
    t->SetPosition(0, 1);
    auto* gripButton = new CButtonGump(139, height - grip - 3, 0, CButtonGump::kPush, 0, BeginResizeBBMsgGump, kGrip,
                                       kGrip, 0);
    gripButton->hoverArt = kGripHover;
    CGumpManager::AddGump(gripButton, this);
    CGumpManager::AddGump(new CButtonGump(246, 106, 0, CButtonGump::kRepeat, 0, BtnBBMsgScrollUp, kScrollUp, kScrollUp, 0),
                          this);
    CGumpManager::AddGump(new CButtonGump(246, height - grip - 52, 0, CButtonGump::kRepeat, 0, BtnBBMsgScrollDown,
                                          kScrollDown, kScrollDown, 0),
                          this);
    const int32_t by = height - grip - 24;
    auto* action = compose ? new CButtonGump(37, by, 0, CButtonGump::kPush, 0, BtnBBMsgPost, kPost, kPost, 0)
                           : new CButtonGump(37, by, 0, CButtonGump::kPush, 0, BtnBBMsgReply, kReply, kReply, 0);
    CGumpManager::AddGump(action, this);
    actionButton = action->handle();
}

void CBBMsgGump::AddRemoveButton() {
    if (compose || removeDropped || removeButton.get()) return;
    auto* remove = new CButtonGump(235, height - GetGumpSize(kGrip).height - 24, 0, CButtonGump::kPush, 0,
                                   BtnBBMsgRemove, kRemove, kRemove, 0);
    CGumpManager::AddGump(remove, this);
    removeButton = remove->handle();
}

CBBMsgGump::~CBBMsgGump() = default;

void CBBMsgGump::OnClose() {
    CObj* o = owner();
    if (o && o->IsDynamic() && !compose) {
        auto* m = static_cast<CItemObj*>(o);
        // Several windows may show one message and window2 holds the one built last, so only that
        // window clears the link when it closes.
        if (m->window2 == handle()) m->window2.reset();
    }
}

void CBBMsgGump::Update() {
    // A compose window's owner is the board, or nothing, so the parent test below would not fit
    // it.
    if (compose) return;
    // The message left its board (or the world): its windows go with it.
    CObj* o = owner();
    if (!o || !o->IsDynamic() || !static_cast<CItemObj*>(o)->parent) CGumpManager::DeleteGump(this);
}

CThumbGump* CBBMsgGump::Thumb() const {
    CGump* g = thumb.get();
    return g && g->IsThumbGump() ? static_cast<CThumbGump*>(g) : nullptr;
}

int32_t CBBMsgGump::TextBottom() const { return height - GetGumpSize(kGrip).height - 50; }

int32_t CBBMsgGump::VisibleLines() const {
    if (lineHeight <= 0) return 1;
    return std::max((TextBottom() - textTop) / lineHeight, 1);
}

void CBBMsgGump::MakeFrames() {
    rowPitch = int32_t((int64_t(width) + 7) & ~int64_t(7));
    frames.resize(2);
    // Both frames get the same size, which lets RedrawBody copy the pixels across whole. A size
    // that is not positive or does not fit 16 bits leaves them null, and the redraw methods then
    // return early.
    for (auto& f : frames)
        f = width > 0 && height > 0 && width <= 0xFFFF && height <= 0xFFFF
                ? std::make_unique<Bitmap16>(uint16_t(width), uint16_t(height))
                : nullptr;
    frameCount = 2;
    currentFrame = 0;
}

void CBBMsgGump::RedrawStatic() {
    if (frames.size() < 2 || !frames[1]) return;
    Bitmap16& frame = *frames[1];
    FillPixels(frame.pixels.data(), frame.pixels.size(), uint16_t(0));
    DrawTiledVertical(kBackground, 2, frame, 0, 0);
    const Surface16 view = frame.view();
    const int32_t grip = GetGumpSize(kGrip).height;
    if (compose) DrawGump(CopyPixels, kComposeTitle, view, {97, 12});
    DrawGump(CopyPixels, kRule, view, {30, 34});
    DrawGump(CopyPixels, kRule, view, {30, height - grip - 48});
    auto centred = [&](int32_t px, int32_t cy, int32_t font, int32_t colour, const std::string& text) {
        auto info = FontManager::CalcInfo(font, "Aq");
        const int32_t h = info ? info->size.height : 0, b = info ? info->baseLine : 0;
        FontManager::DrawStringBufEllips({px, cy - h / 2 + b}, font, colour, text.c_str(),
                                         view.clipped({0, 0, textRight, height}));
    };
    centred(30, 40, kLabelFont, 0, "Author:");
    centred(30, 56, kLabelFont, 0, "Time:");
    centred(30, 72, kLabelFont, 0, "Subject:");
    centred(30 + TextWidth(kLabelFont, "Author:") + 4, 46, kTextFont, kTextColour, poster);
    centred(30 + TextWidth(kLabelFont, "Time:") + 4, 62, kTextFont, kTextColour, time);
    if (!compose) centred(30 + TextWidth(kLabelFont, "Subject:") + 4, 78, kTextFont, kTextColour, subject);
    TileGumpRow({0, 110}, kLeader, frame, {0, 110, width, 110 + std::max(GetGumpSize(kLeader).height, 1)});
}

void CBBMsgGump::RedrawBody() {
    if (frames.size() < 2 || !frames[0] || !frames[1]) return;
    frames[0]->pixels = frames[1]->pixels;
    if (lineHeight <= 0) return;
    const Surface16 view = frames[0]->view();
    const Surface16 area = view.clipped({textLeft, textTop, textRight, TextBottom()});
    const int32_t count = int32_t(lines.size());
    for (int32_t k = 0; firstVisible + k < count && textTop + (k + 1) * lineHeight <= TextBottom(); ++k)
        FontManager::DrawStringBufEllips({textLeft, textTop + k * lineHeight + baseLine}, kTextFont, kTextColour,
                                         lines[size_t(firstVisible + k)].c_str(), area);
    if (compose && CGumpManager::GetFocus() == this) {
        const int32_t row = caretLine - firstVisible;
        if (row >= 0 && textTop + (row + 1) * lineHeight <= TextBottom()) {
            int32_t cx = textLeft;
            // caretLine may equal count after a click below the last line; the caret then stands
            // at the left edge.
            if (caretLine < count) cx += TextWidth(kTextFont, std::string_view(lines[size_t(caretLine)]).substr(0, size_t(caretColumn)));
            FontManager::DrawString({cx, textTop + row * lineHeight + baseLine}, kTextFont, kCaretColour, "_", area);
        }
    }
}

void CBBMsgGump::AddBodyLine(std::string_view text) {
    // Lines past the 80th are dropped and each is cut to 79 characters. Nothing is painted here,
    // so the caller must redraw.
    if (lines.size() >= kMaxReadLines) return;
    lines.push_back(Cut(text, kLineRoom));
}

void CBBMsgGump::PlaceThumb() {
    // The range is the last line's index: 10 lines give 0 to 9. It is at least 1, since
    // OnThumbMoved ignores a range of 0.
    if (CThumbGump* t = Thumb()) t->SetPosition(firstVisible, std::max(int32_t(lines.size()) - 1, 1));
}

void CBBMsgGump::ScrollBy(int32_t delta) {
    const int32_t count = int32_t(lines.size());
    firstVisible = std::clamp(firstVisible + delta, 0, std::max(count - 1, 0));
    RedrawBody();
    PlaceThumb();
}

void CBBMsgGump::DropRemoveButton() {
    // The flag outlives the button and makes later AddRemoveButton calls do nothing.
    removeDropped = 1;
    if (CGump* g = removeButton.get()) CGumpManager::DeleteGump(g);
    removeButton = GumpHandle();
}

std::string CBBMsgGump::Subject() const {
    if (CGump* g = subjectField.get(); g && g->IsInputControlGump()) return static_cast<CInputControlGump*>(g)->text();
    return subject;
}

bool CBBMsgGump::Post() {
    if (!ConnectedInWorld()) {
        MVReport::warning("CBBMsgGump::Post: not connected in the world; the message is not posted.\n");
        return false;
    }
    CObj* board = owner();
    const std::string subjectText = Subject();
    std::vector<const char*> texts;
    // These pointers, like post.subject, borrow the strings' memory: lines and subjectText must
    // stay unchanged until the packet is built.
    for (const std::string& l : lines) texts.push_back(l.c_str());
    PacketManager::BulletinPost post;
    post.boardSerial = board && board->IsContainer() ? static_cast<CItemObj*>(board)->serial : 0;
    post.replyTo = replyTo;
    post.subject = subjectText.c_str();
    post.lines = texts.data();
    post.lineCount = texts.size();
    // Room for 16 bytes plus 260 for each line and one more share of 260: 2 lines give 16 + 3 *
    // 260 = 796.
    std::vector<uint8_t> message(16 + (texts.size() + 1) * 260);
    const size_t n = PacketManager::buildBulletinBoardPost(message.data(), message.size(), BoardWire::kPost, post);
    return n && g_clientSock->sendPacket(message.data(), n);
}

// ---- mouse ----

bool CBBMsgGump::HitTest(int32_t px, int32_t py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CBBMsgGump::Draw(const Rect& dirty) { CGump::Draw(dirty); }

void CBBMsgGump::HandleLButtonDown(int32_t px, int32_t py) {
    BringToFront(this, 1);
    dragging = 1;
    pressX = px;
    pressY = py;
    if (!compose || lineHeight <= 0) return;
    if (px < textLeft || px > textRight || py < textTop || py > TextBottom()) return;
    CGumpManager::SetFocus(this);
    const int32_t count = int32_t(lines.size());
    caretLine = std::min(firstVisible + (py - textTop) / lineHeight, count);
    caretColumn = caretLine < count ? FontManager::CharsThatFit(kTextFont, lines[size_t(caretLine)].c_str(), px - textLeft) : 0;
    RedrawBody();
}

void CBBMsgGump::HandleLButtonUp(int32_t px, int32_t py) {
    (void)px, (void)py;
    dragging = 0;
    MouseManager::ReleaseCapture();
}

void CBBMsgGump::HandleRButtonUp(int32_t px, int32_t py) {
    (void)px, (void)py;
    MouseManager::ReleaseCapture();
    CGumpManager::DeleteGump(this);
}

void CBBMsgGump::HandleMouseDrag(int32_t px, int32_t py) {
    if (dragging) Move(px - pressX, py - pressY);
}

void CBBMsgGump::OnThumbMoved(int32_t position, int32_t range, CThumbGump* t) {
    (void)t;
    const int32_t count = int32_t(lines.size());
    if (range <= 0 || count == 0) return;
    // Scales the thumb position to a line: position 5 of 9 with 10 lines gives 50 / 9 = 5, and 9
    // of 9 gives 10, clamped to 9. The product is 64-bit so it cannot overflow.
    firstVisible = int32_t(std::clamp<int64_t>(int64_t(position) * count / range, 0, count - 1));
    RedrawBody();
}

void CBBMsgGump::Resize(int32_t newWidth, int32_t newHeight, int32_t userData) {
    (void)newWidth, (void)userData;
    // Within the screen, and never shorter than the window's parts need.
    const int32_t screenRoom = std::max(g_frame.size.height - y, 200);
    newHeight = std::clamp(newHeight, 200, std::max(screenRoom, 200));
    const int32_t dh = newHeight - height;
    if (dh == 0) return;
    const int32_t half = height / 2;
    for (CGump* c = firstChild; c; c = c->nextSibling) {
        if (c->IsThumbGump()) {
            // maxY was set from TextBottom(), which moves by dh as well, so the thumb's travel
            // keeps ending at the text's lower edge. The thumb itself is not shifted; PlaceThumb
            // sets it at the end.
            static_cast<CThumbGump*>(c)->maxY += dh;
            continue;
        }
        if (c->y > half) c->y += dh;
    }
    height = newHeight;
    MakeFrames();
    RedrawStatic();
    RedrawBody();
    PlaceThumb();
}

// ---- the body editor ----

void CBBMsgGump::Rewrap(int32_t from) {
    const int32_t wrapWidth = textRight - textLeft - 2;
    for (int32_t i = std::max(from, 0); i < int32_t(lines.size()); ++i) {
        std::string& text = lines[size_t(i)];
        // Both limits count: 79 characters and, with the default margins, 245 - 30 - 2 = 213
        // pixels.
        if (text.size() <= kLineRoom - 1 && TextWidth(kTextFont, text) <= wrapWidth) break;
        size_t cut = kLineRoom - 1;
        if (TextWidth(kTextFont, text) > wrapWidth) {
            const int32_t w = FontManager::FindWrapPoint(kTextFont, text.c_str(), wrapWidth);
            if (w >= 0) {
                cut = size_t(w) + 1;
                // A space at the cut stays on the upper line. For "hello world" with w 4, cut goes
                // from 5 to 6, leaving "hello " above and "world" below.
                if (cut < text.size() && text[cut] == ' ') ++cut;
            }
        }
        // For a text of two or more characters both parts end up non-empty, so the upper line
        // shrinks and something moves down.
        cut = std::clamp<size_t>(cut, 1, std::min(kLineRoom - 1, text.size() - 1));
        std::string rest = text.substr(cut);
        text.resize(cut);
        // With cut 6, a caret at column 7 goes to column 1 of the next line, and one at 6 to
        // column 0.
        const bool caretMoves = caretLine == i && size_t(caretColumn) >= cut;
        if (i + 1 < int32_t(lines.size())) {
            lines[size_t(i + 1)].insert(0, rest);
        } else if (lines.size() < kMaxComposeLines) {
            // push_back may move the strings in memory, so text must not be used after this.
            lines.push_back(std::move(rest));
        } else {
            // No line may be opened past the last: the text is dropped.
            if (caretMoves) caretColumn = int32_t(lines[size_t(i)].size());
            return;
        }
        if (caretMoves) {
            caretLine = i + 1;
            caretColumn -= int32_t(cut);
        }
    }
}

void CBBMsgGump::FollowCaret() {
    const int32_t shown = VisibleLines();
    if (caretLine < firstVisible) firstVisible = caretLine;
    if (caretLine >= firstVisible + shown) firstVisible = caretLine - shown + 1;
    firstVisible = std::clamp(firstVisible, 0, std::max(int32_t(lines.size()) - 1, 0));
}

void CBBMsgGump::OnKey(uint32_t key) {
    namespace ic = InputControl;
    if (!compose) return;
    if (lines.empty()) lines.emplace_back();
    const int32_t count = int32_t(lines.size());
    caretLine = std::clamp(caretLine, 0, count - 1);
    auto length = [&](int32_t l) { return int32_t(lines[size_t(l)].size()); };
    caretColumn = std::clamp(caretColumn, 0, length(caretLine));
    switch (key) {
        case ic::kBackspace:
            if (caretColumn > 0) {
                lines[size_t(caretLine)].erase(size_t(caretColumn - 1), 1);
                --caretColumn;
            } else if (caretLine > 0) {
                // The caret goes to the seam: joining "ab" and "cd" puts it at column 2. The
                // joined line may be too long, hence the Rewrap, which may move the caret on.
                const int32_t join = length(caretLine - 1);
                lines[size_t(caretLine - 1)] += lines[size_t(caretLine)];
                lines.erase(lines.begin() + caretLine);
                --caretLine;
                caretColumn = join;
                Rewrap(caretLine);
            }
            break;
        case ic::kEnter:
            // At 79 lines Enter does nothing. No Rewrap follows a split, as neither part is longer
            // than the line was.
            if (lines.size() < kMaxComposeLines) {
                std::string tail = lines[size_t(caretLine)].substr(size_t(caretColumn));
                lines[size_t(caretLine)].resize(size_t(caretColumn));
                lines.insert(lines.begin() + caretLine + 1, std::move(tail));
                ++caretLine;
                caretColumn = 0;
            }
            break;
        case ic::kKeyHome: caretColumn = 0; break;
        case ic::kKeyEnd: caretColumn = length(caretLine); break;
        case ic::kKeyLeft:
            if (caretColumn > 0)
                --caretColumn;
            else if (caretLine > 0)
                caretColumn = length(--caretLine);
            break;
        case ic::kKeyRight:
            if (caretColumn < length(caretLine))
                ++caretColumn;
            else if (caretLine + 1 < count)
                ++caretLine, caretColumn = 0;
            break;
        // Up and Down leave the column alone; the clamp after the switch shortens it if the new
        // line is shorter.
        case ic::kKeyUp:
            if (caretLine > 0) --caretLine;
            break;
        case ic::kKeyDown:
            if (caretLine + 1 < count) ++caretLine;
            break;
        case ic::kNavBase + 0x21: caretLine = 0; break;
        case ic::kNavBase + 0x22: caretLine = count - 1; break;
        default:
            // A key outside the single-byte printable range, or without a glyph in the text font,
            // changes nothing and skips the repaint.
            if (key < 32 || key > 255 || key == 127 || !FontManager::HasGlyph(kTextFont, int32_t(key))) return;
            lines[size_t(caretLine)].insert(size_t(caretColumn), 1, static_cast<char>(key));
            ++caretColumn;
            Rewrap(caretLine);
            break;
    }
    // An edit may have changed the number of lines since count was read, so the size is read
    // again; FollowCaret relies on a valid caretLine.
    caretLine = std::clamp(caretLine, 0, int32_t(lines.size()) - 1);
    caretColumn = std::clamp(caretColumn, 0, length(caretLine));
    FollowCaret();
    RedrawBody();
    PlaceThumb();
}

// ---- buttons ----

void BtnBBMsgPost(CGump* parent) {
    CBBMsgGump* m = AsMessage(parent);
    if (!m || !m->compose) return;
    m->Post();
    CGumpManager::DeleteGump(m);
}

void BtnBBMsgRemove(CGump* parent) {
    CBBMsgGump* m = AsMessage(parent);
    if (!m || m->compose || !g_clientSock) return;
    CObj* o = m->owner();
    CItemObj* message = o && o->IsDynamic() ? static_cast<CItemObj*>(o) : nullptr;
    const uint32_t board = message && message->parent ? message->parent->serial : 0;
    uint8_t bytes[16];
    const size_t n =
        PacketManager::buildBulletinBoardRequest(bytes, sizeof bytes, BoardWire::kRemove, board, m->objectSerial);
    // The window stays open here. Update closes it once the message has lost its parent.
    if (n) g_clientSock->sendPacket(bytes, n);
}

void BtnBBMsgScrollUp(CGump* parent) {
    if (CBBMsgGump* m = AsMessage(parent)) m->ScrollBy(-1);
}

void BtnBBMsgScrollDown(CGump* parent) {
    if (CBBMsgGump* m = AsMessage(parent)) m->ScrollBy(1);
}
