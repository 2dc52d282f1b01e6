/*
 * Shows short texts over their speaker, at the window of an item's container, or on a system stack
 * when there is no speaker. The text constructor records the line in the journal, links the bark
 * into its list, measures it, pushes older barks up, draws the text and registers with the gump
 * manager. Lists run oldest first, and RestackBarks trims and places a list as a whole. Closing a
 * bark unlinks it and lets the speaker's other barks follow the speaker. The journal prefix is
 * shared state used up by the next bark, so it must be set just before that bark is made.
 */
#include "dialogs/text/bark_gump.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "core/text/language_manager.h"
#include "gumps/gump_blit.h"
#include "gumps/gump_compose.h"
#include "gumps/gump_manager.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "world/draw_item.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/targeting.h"

// While true, OnClose only unlinks its bark. Code that deletes several barks in a row needs this:
// a restack in between could delete barks to which that code still holds pointers.
bool CBarkGump::suppressRestack = false;

namespace {
std::vector<GumpHandle> g_systemMessages;  // oldest first
// Mode and name serve one bark: SetBarkPrefix fills them, TakePrefix reads and clears them.
int g_prefixMode = BarkText::kPrefixNone;
char g_speakerName[BarkText::kSpeakerNameBytes] = {};
BarkJournalSink* g_journalSink = nullptr;
// Used when no view is set, so g_gameView is never null and the mouse code can call it untested.
BarkGameView g_noGameView;
BarkGameView* g_gameView = &g_noGameView;
// Fonts whose missing picture was logged already.
std::set<int> g_missingFontLogged;

// True (logged once per font) when texts in the font cannot be shown.
bool FontMissing(uint16_t font) {
    if (FontManager::IsFontLoaded(font)) return false;
    if (g_missingFontLogged.insert(font).second)
        MVReport::warning("CBarkGump::CBarkGump: font %d is not loaded; its texts are not shown.\n", int(font));
    return true;
}

class SuppressRestack {
  public:
    SuppressRestack() : old_(CBarkGump::suppressRestack) { CBarkGump::suppressRestack = true; }
    // Restores the earlier value rather than false, so that an inner scope does not end the
    // suppression of an outer one.
    ~SuppressRestack() { CBarkGump::suppressRestack = old_; }
    SuppressRestack(const SuppressRestack&) = delete;
    SuppressRestack& operator=(const SuppressRestack&) = delete;

  private:
    bool old_;
};

CBarkGump* AsBark(const GumpHandle& h) {
    CGump* g = h.get();
    // Null for a dead handle and for a gump of another kind, so the cast is made only on a bark.
    return g && g->IsBarkGump() ? static_cast<CBarkGump*>(g) : nullptr;
}

// The live barks of a list, oldest first; dead handles are dropped from the list.
std::vector<CBarkGump*> LiveBarks(std::vector<GumpHandle>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const GumpHandle& h) { return !AsBark(h); }), list.end());
    // The result is a snapshot. Closing a bark changes the list but not this vector, so callers
    // may delete while they loop, as long as they do not touch a deleted bark again.
    std::vector<CBarkGump*> out;
    out.reserve(list.size());
    for (const GumpHandle& h : list) out.push_back(AsBark(h));
    return out;
}

Size ScreenSize() { return g_frame.size; }
Size GameAreaSize() { return GetGameViewSize(); }

// The speaker's anchor: the centre of its screen rectangle and its top + 4, in game-area pixels.
Point ObjectAnchor(CObj* o) {
    const Point view = DrawManager::ViewCorner();
    // Worked in 64 bits, as left + right can exceed 32. Edges 100 and 144 with the view's corner
    // at 10 give 122 - 10 = 112.
    const int64_t cx = (int64_t(o->screenRect.left) + o->screenRect.right) / 2 - view.x;
    const int64_t top = int64_t(o->screenRect.top) - view.y + 4;
    // Half the 32-bit range leaves room for later sums and differences with text sizes.
    return {int32_t(std::clamp<int64_t>(cx, INT32_MIN / 2, INT32_MAX / 2)),
            int32_t(std::clamp<int64_t>(top, INT32_MIN / 2, INT32_MAX / 2))};
}

// The container window that shows an item inside a container or worn by a mobile, or null when
// the item lies in the world. open is set when such a window exists.
CContainerObj* HoldingContainer(CObj* o) {
    if (!o || !o->IsDynamic()) return nullptr;
    CItemObj* parent = static_cast<CItemObj*>(o)->parent;
    // This is the container object, whose window may be closed; callers look at containerGump to
    // learn that.
    return parent && parent->IsContainer() ? static_cast<CContainerObj*>(parent) : nullptr;
}
}  // namespace

void SetBarkJournalSink(BarkJournalSink* sink) { g_journalSink = sink; }
void SetBarkGameView(BarkGameView* view) { g_gameView = view ? view : &g_noGameView; }
BarkGameView& BarkView() { return *g_gameView; }

// ---- the journal prefix ----

void SetBarkPrefix(const char* name, int kind) {
    // An unknown kind counts as no prefix.
    g_prefixMode = (kind == BarkText::kPrefixSpeaker || kind == BarkText::kPrefixLabel) ? kind : BarkText::kPrefixNone;
    std::memset(g_speakerName, 0, sizeof g_speakerName);
    if (!name) return;
    // Stops one byte early, so the zeroed buffer keeps its terminator and a long name is cut.
    // Control bytes become blanks, which keeps the journal entry on one line.
    for (size_t i = 0; i + 1 < sizeof g_speakerName && name[i]; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        g_speakerName[i] = (c < 32 || c == 127) ? ' ' : char(c);
    }
}
int JournalPrefixMode() { return g_prefixMode; }
const char* JournalSpeakerName() { return g_speakerName; }

namespace BarkJournal {
void Record(const char* text, uint16_t hue) {
    // Without a sink the line is dropped.
    if (g_journalSink) g_journalSink->RecordLine(text, hue);
}
void RecordUnicode(const char16_t* text, uint16_t hue) {
    if (g_journalSink) g_journalSink->RecordUnicodeLine(text, hue);
}
// The prefix of the current mode, and the state reset that every bark does after use.
std::string TakePrefix() {
    std::string prefix;
    if (g_prefixMode == BarkText::kPrefixSpeaker)
        prefix = std::string(g_speakerName) + ": ";
    else if (g_prefixMode == BarkText::kPrefixLabel)
        prefix = BarkText::kLabelPrefix;
    g_prefixMode = BarkText::kPrefixNone;
    std::memset(g_speakerName, 0, sizeof g_speakerName);
    return prefix;
}
}  // namespace BarkJournal

std::string BlankControlBytes(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s) {
        // Taken as unsigned, because bytes from 128 up could be negative as char and would then be
        // blanked as control bytes.
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) c = ' ';
    }
    return s;
}

uint32_t BarkLifetime(int32_t pictureHeight) {
    // A one-line text under 15 pixels would count as no line and never be seen.
    const int64_t lines = std::max<int64_t>(1, pictureHeight / BarkText::kLineHeight);
    // A negative setting counts as 0. The modifier is a percentage: 150 gives one and a half times
    // kMsPerLine.
    const int64_t modifier = std::max<int64_t>(0, g_settings.BarkTimeModifier);
    int64_t ms = modifier * int64_t(BarkText::kMsPerLine) / 100;
    // Only with ScaleBarkTimes does a taller text stay longer; with lines of 15 pixels, a picture
    // of 44 counts as 44 / 15 = 2 lines.
    if (g_settings.ScaleBarkTimes) ms *= lines;
    return uint32_t(std::min<int64_t>(ms, UINT32_MAX));
}

// ---- construction ----

CBarkGump::CBarkGump(UnicodeTag, CObj* speaker_, uint16_t hue_, uint16_t font_, CGump* anchor_, bool persistent_)
    : CGump(0, 0, nullptr, nullptr, 1, 0, 0),
      persistent(persistent_),
      anchorGump(anchor_),
      speaker(speaker_),
      hue(hue_),
      font(font_) {}

CBarkGump::CBarkGump(CObj* speaker_, const char* text_, uint16_t hue_, uint16_t font_, CGump* anchor_, bool persistent_)
    : CBarkGump(UnicodeTag{}, speaker_, hue_, font_, anchor_, persistent_) {
    text = BlankControlBytes(text_);
    // An 8-bit text is always in the user's own language.
    if (const char* user = LanguageManager::getUserLanguageCodeString(); user && user[0])
        for (int i = 0; i < 3; ++i) language[i] = user[i];
    // Must be read before TakePrefix on the next line resets the mode; LinkAndAnchor needs it to
    // place a label.
    const bool wasLabel = g_prefixMode == BarkText::kPrefixLabel;
    BarkJournal::Record((BarkJournal::TakePrefix() + text).c_str(), hue);
    debugName = "bark gump";
    // Fails only for an item whose container window is closed. The journal line was written
    // before, so the text is not lost.
    if (!LinkAndAnchor(BarkText::kSystemBottomGap, wasLabel)) {
        Close();
        return;
    }
    // An empty text is measured as a blank, so that it takes up the size of one.
    const char* measured = text.empty() ? " " : text.c_str();
    int32_t w = 0, h = 0;
    if (auto info = FontManager::CalcInfoWrap(font, measured, WrapWidth(), 0)) {
        // Bitmap sizes are 16 bits wide, so both measures are held to 65535 before they are
        // narrowed.
        w = std::clamp(info->widestLine, 0, 0xFFFF);
        h = std::clamp(info->totalHeight, 0, 0xFFFF);
    } else {
        FontMissing(font);
    }
    // Comes after LinkAndAnchor, which set the start point and put this bark in the list that is
    // now restacked.
    PlaceMeasured(w, h);
    if (w > 0 && h > 0) {
        RemakeBitmap(frames[0], uint16_t(w), uint16_t(h));
        FontManager::DrawstringBuf({0, 0}, font, hue, text.c_str(), w, frames[0]->view(), 0, 0, false);
    }
    Register();
}

CBarkGump::~CBarkGump() = default;

bool CBarkGump::ItemInContainer() { return HoldingContainer(speaker.get()) != nullptr; }

bool CBarkGump::UsesGameAreaOffset() { return !ItemInContainer(); }

bool CBarkGump::IsMobileOrCorpseSpeaker() {
    CObj* s = speaker.get();
    return s && (s->IsMobile() || s->IsCorpse());
}

int32_t CBarkGump::WrapWidth() const { return speaker ? BarkText::kSpeakerWrapWidth : BarkText::kSystemWrapWidth; }

Size CBarkGump::Bounds() {
    // A bark of an item in a container is placed in screen pixels, the others in game-area pixels.
    // UsesGameAreaOffset makes the same choice, and the two have to agree.
    const Size s = ItemInContainer() ? ScreenSize() : GameAreaSize();
    return {s.width - 1, s.height - 1};
}

bool CBarkGump::LinkAndAnchor(int32_t systemBottomGap, bool wasLabel) {
    CObj* s = speaker.get();
    if (!s) {
        // A bark made for an object that is gone already stands on the system stack.
        speaker.reset();
        g_systemMessages.push_back(handle());
        anchorX = 0;
        // The smaller of the two heights keeps the stack's foot visible in both the window and the
        // game area.
        anchorY = std::min(ScreenSize().height, GameAreaSize().height) - systemBottomGap;
        startX_ = anchorX;
        startY_ = anchorY;
        return true;
    }
    if (CContainerObj* c = HoldingContainer(s)) {
        CGump* window = c->containerGump.get();
        // There is no window to stand at. Nothing has been linked yet, so the object's list stays
        // as it was.
        if (!window) return false;
        int32_t wx = 0, wy = 0;
        CGump::GumpToScreenCoords(window, wx, wy);
        s->barks.push_back(handle());
        anchorX = wx + window->grabX;
        anchorY = wy + window->grabY;
        startX_ = anchorX;
        startY_ = anchorY;
        return true;
    }
    s->barks.push_back(handle());
    const Point a = ObjectAnchor(s);
    anchorX = a.x;
    anchorY = a.y;
    if (s->IsMobile()) anchorY += static_cast<CMobile*>(s)->stepOffsetY;
    // Start and anchor are kept apart: a label may start at the click, while FollowSpeaker later
    // moves it by the distance the anchor has moved.
    startX_ = anchorX;
    startY_ = anchorY;
    if (wasLabel && !s->IsMobile() && !s->IsCorpse()) {
        // A label over something lying in the world stands where the player clicked the view.
        int32_t px = 0, py = 0;
        if (g_gameView->LastPressPoint(px, py)) startX_ = px, startY_ = py;
    }
    return true;
}

void CBarkGump::ClampToBounds() {
    const Size b = Bounds();
    // The wanted place stays unclamped, so a bark pushed to the edge keeps its true position to
    // move from. The outer max wins when the text is larger than the area, which puts it at 0.
    x = std::max(std::min(wantedX, b.width - width), 0);
    y = std::max(std::min(wantedY, b.height - height), 0);
}

void CBarkGump::PlaceMeasured(int32_t w, int32_t h) {
    width = w;
    height = h;
    rowPitch = w;
    minimisedWidth = w;
    minimisedHeight = h;
    CObj* s = speaker.get();
    // Centred over the start point with its foot on it: start 200, 100 and a text of 80 by 30 give
    // 160, 70. System messages stand at the left edge.
    wantedX = s ? startX_ - w / 2 : 0;
    wantedY = startY_ - h;
    ClampToBounds();
    // The older barks of the list move up by this bark's height.
    std::vector<GumpHandle>* list = s ? &s->barks : &g_systemMessages;
    const Size b = Bounds();
    for (CBarkGump* older : LiveBarks(*list)) {
        if (older == this) continue;
        // The unclamped position moves, so even barks held at the top edge keep their order and
        // distances for the later restack.
        older->wantedY -= h;
        older->y = std::max(std::min(older->wantedY, b.height - older->height), 0);
    }
    RestackBarks();
}

void CBarkGump::Register() {
    // The height must be known by now, since the lifetime may depend on it; the clock starts here,
    // after the measuring.
    lifetime = BarkLifetime(height);
    birthTick = platform::GetClock().TickCount();
    CGumpManager::AddGump(this, nullptr);
}

// ---- lists and placement ----

const std::vector<GumpHandle>& SystemMessageList() { return g_systemMessages; }

CBarkGump* NewestSystemMessage() {
    for (auto it = g_systemMessages.rbegin(); it != g_systemMessages.rend(); ++it)
        if (CBarkGump* b = AsBark(*it)) return b;
    return nullptr;
}

// Works in two steps: the oldest barks are deleted until the list fits, then the rest is moved
// only if it reaches past the top or the bottom. The bark it is called on is never deleted, so
// callers use the newest to allow the most trimming.
void CBarkGump::RestackBarks() {
    CObj* s = speaker.get();
    std::vector<GumpHandle>& list = s ? s->barks : g_systemMessages;
    std::vector<CBarkGump*> barks = LiveBarks(list);
    if (barks.empty()) return;
    const int64_t available = (UsesGameAreaOffset() ? GameAreaSize().height : ScreenSize().height) - 1;
    // Every bark counts as at least one line, so that texts without height cannot pile up.
    auto counted = [](const CBarkGump* b) { return std::max<int64_t>(b->height, BarkText::kLineHeight); };
    int64_t sum = 0;
    for (CBarkGump* b : barks) sum += counted(b);
    size_t oldest = 0;
    {
        SuppressRestack quiet;
        // With 99 pixels available and barks of 60, 30 and 30, the sum of 120 is too much;
        // dropping the oldest leaves 60. At least one bark remains, even if it is too tall by
        // itself.
        while (sum > available && barks[oldest] != this && oldest + 1 < barks.size()) {
            sum -= counted(barks[oldest]);
            CGumpManager::DeleteGump(barks[oldest]);
            ++oldest;
        }
    }
    // Removes the pointers of the barks just deleted, before the placing below reads the rest.
    barks.erase(barks.begin(), barks.begin() + ptrdiff_t(oldest));
    // The oldest reaches above the top, so the list is laid out downwards from 0: heights 15 and
    // 30 give y 0 and 15.
    if (barks.front()->wantedY < 0) {
        int64_t yy = 0;
        for (CBarkGump* b : barks) {
            b->y = int32_t(std::clamp<int64_t>(yy, INT32_MIN, INT32_MAX));
            yy += b->height;
        }
        return;
    }
    CBarkGump* newest = barks.back();
    // The newest hangs below the area, so the list is built upwards from the bottom. In 480
    // pixels, a newest bark of 30 stands at 450 and one of 15 before it at 435.
    if (int64_t(newest->wantedY) + newest->height > available + 1) {
        int64_t yy = available + 1 - newest->height;
        for (auto it = barks.rbegin(); it != barks.rend(); ++it) {
            if (it != barks.rbegin()) yy -= (*it)->height;
            (*it)->y = int32_t(std::clamp<int64_t>(yy, INT32_MIN, INT32_MAX));
        }
    }
}

void CBarkGump::RestackBarks(CObj* s) {
    if (!s) return;
    std::vector<CBarkGump*> barks = LiveBarks(s->barks);
    if (!barks.empty()) barks.back()->RestackBarks();
}

void CBarkGump::RestackSpeaker() {
    // The list is restacked from its newest bark, whichever of its barks is asked.
    if (CObj* s = speaker.get())
        RestackBarks(s);
    else
        RestackBarks();
}

void CBarkGump::FollowSpeaker() {
    CObj* s = speaker.get();
    // Barks of the player's own object and of items in containers keep their place, as do those
    // whose speaker is gone.
    if (!s || IsPlayerObject(s) || ItemInContainer()) return;
    const Point a = ObjectAnchor(s);
    // Moves by the anchor's shift: from 200 to 210, a wanted x of 160 becomes 170. Storing the new
    // anchor afterwards keeps the same shift from being added twice.
    wantedX += a.x - anchorX;
    wantedY += a.y - anchorY;
    anchorX = a.x;
    anchorY = a.y;
    ClampToBounds();
}

void CBarkGump::OnClose() {
    CObj* s = speaker.get();
    const GumpHandle me = handle();
    std::vector<GumpHandle>& list = s ? s->barks : g_systemMessages;
    // Unlinking comes before the early return, so the list is right even while restacking is
    // suppressed.
    list.erase(std::remove(list.begin(), list.end(), me), list.end());
    // The system stack is not closed up when a message goes; the others stay where they are.
    if (!s || suppressRestack) return;
    std::vector<CBarkGump*> rest = LiveBarks(s->barks);
    // All barks follow the speaker first, because the restack judges the list by their wanted
    // positions.
    for (CBarkGump* b : rest) b->FollowSpeaker();
    if (!rest.empty()) rest.back()->RestackBarks();
}

// ---- drawing ----

bool IsCovered(CBarkGump* bark) {
    if (!bark || bark->IsClosed()) return false;
    int32_t bx = 0, by = 0;
    CGump::GumpToScreenCoords(bark, bx, by);
    const Rect mine{bx, by, bx + bark->width, by + bark->height};
    // Walks down from the top window and stops at this bark, so only barks above it count; other
    // kinds of window are passed over.
    for (CGump* g = CGumpManager::TopGump(); g && g != bark; g = g->nextSibling) {
        if (!g->IsBarkGump() || !g->visible) continue;
        int32_t gx = 0, gy = 0;
        CGump::GumpToScreenCoords(g, gx, gy);
        if (RectsIntersect(mine, Rect{gx, gy, gx + g->width, gy + g->height})) return true;
    }
    return false;
}

void CBarkGump::Draw(const Rect& dirty) {
    if (!visible) return;
    // Without a picture there is nothing to draw: the walk over the windows above is skipped.
    Bitmap16* bmp = currentBitmap();
    if (!bmp || bmp->pixels.empty()) return;
    // A bark under another one is drawn with the averaging span handler below instead of the usual
    // drawing.
    if (!IsCovered(this)) {
        CGump::Draw(dirty);
        return;
    }
    int32_t sx = 0, sy = 0;
    GumpToScreenCoords(this, sx, sy);
    CGumpManager::DrawBitmapToScreen(*bmp, Point{sx, sy}, Size{width, height}, dirty, SpanAverageSkipZero);
}

void CBarkGump::RenderText(uint16_t hue_, const Rect& clip) {
    Bitmap16* bmp = currentBitmap();
    if (!bmp || bmp->pixels.empty()) return;
    Surface16 view = bmp->view();
    view = view.clipped(clip);
    // Draws over the old text without clearing it: the same font and wrap width put the letters in
    // the same places, and only the hue changes.
    FontManager::DrawstringBuf({0, 0}, font, hue_, text.c_str(), width, view, 0, 0, false);
}

// ---- mouse ----

void CBarkGump::HandleMouseMove(int32_t, int32_t) {
    // Once the bark is the top window, IsCovered finds nothing above it.
    if (CGumpManager::TopGump() != this) CGump::BringToFront(this, 1);
    if (IsMobileOrCorpseSpeaker()) RenderText(BarkText::kHoverHue, Rect{0, 0, width, height});
}

void CBarkGump::HandleMouseMoveAway() {
    if (IsMobileOrCorpseSpeaker()) RenderText(hue, Rect{0, 0, width, height});
}

void CBarkGump::HandleLButtonDown(int32_t px, int32_t py) {
    grabX = px;
    grabY = py;
    buttonDown = true;
    // A second press within the waiting time makes a double click, which is acted on at its
    // release. The first press starts the clock that HandleMouseIdle watches.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        clickTick = platform::GetClock().TickCount();
    }
}

void CBarkGump::HandleMouseIdle() {
    if (clickState != 1) return;
    // A single click counts only once a second press can no longer make it double. The unsigned
    // difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it is 32.
    if (platform::GetClock().TickCount() - clickTick <= platform::GetDoubleClickTime()) return;
    clickState = 0;
    // Still held after the wait, the press is a long one, and its release then makes no click.
    if (buttonDown)
        longPress = true;
    else
        OnClick(grabX, grabY);
}

void CBarkGump::HandleLButtonUp(int32_t, int32_t) {
    buttonDown = false;
    // After a first short press the state stays 1 here, so HandleMouseIdle can still report the
    // click.
    if (longPress) {
        longPress = false;
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
        if (IsMobileOrCorpseSpeaker()) {
            // The use may close this bark; nothing of it is read afterwards.
            CObj* s = speaker.get();
            g_gameView->ReleaseCapture(this);
            g_gameView->UseObject(s);
            return;
        }
    }
    g_gameView->ReleaseCapture(this);
}

void CBarkGump::HandleRButtonUp(int32_t, int32_t) { CGumpManager::DeleteGump(this); }

void CBarkGump::OnClick(int32_t, int32_t) {
    CObj* s = speaker.get();
    // Held in a local, so the reply is still at hand after target mode has been left below.
    const TargetReply reply = GetTargetReply();
    // The click chooses the speaker as the target only while a target is asked for and a reply is
    // waiting.
    if (s && (s->IsMobile() || s->IsCorpse()) && IsTargeting() && reply) {
        if (g_settings.NotorietyQuery && s->IsMobile()) {
            auto* m = static_cast<CMobile*>(s);
            const uint8_t kind = CurrentTargetRequest().flag;
            if ((kind == 1 && !m->IsNotInnocent()) || (kind == 2 && !m->IsNotCriminal())) {
                // The choice is put to the player first: target mode ends and the reply goes to
                // ConfirmTarget with the serial, instead of being called here.
                LeaveTargetMode();
                CurrentTargetRequest().flag = 0;
                g_gameView->ConfirmTarget(m->serial, reply);
                return;
            }
        }
        reply(s);
    }
    RequestClickTranslation();
}

void CBarkGump::RequestClickTranslation() {}

// ---- the system-message stack ----

GumpHandle ShowScreenMessage(uint16_t hue, int font, const char* text) {
    if (!text || !FontManager::IsFontLoaded(font)) return {};
    // Clears any prefix left over from an earlier call, so it is not put before this message in
    // the journal.
    SetBarkPrefix(nullptr, BarkText::kPrefixNone);
    auto* bark = new CBarkGump(nullptr, text, hue, uint16_t(font), nullptr, false);  // the gump list owns it
    return bark->handle();
}

namespace BarkJournal {
// Where no bark can be made (an item in a closed container, a font that is not loaded), the line
// is still recorded, with its prefix, and the prefix state reset.
void RecordOnly(const char* text, uint16_t hue) { Record((TakePrefix() + BlankControlBytes(text)).c_str(), hue); }

bool ShownInClosedContainer(CObj* o) {
    // A null object or one lying in the world has no container and gives false.
    CContainerObj* c = HoldingContainer(o);
    return c && !c->containerGump.get();
}
}  // namespace BarkJournal

// ---- the object's overhead texts (CObj forwards them here, through dialogs/text/object_barks.h) ----

namespace SpeakerBarks {

GumpHandle Add(CObj* speaker, const char* text, uint16_t hue, uint16_t font, CGump* parentGump, bool persistent) {
    // A bark that shows nothing would still stand in its list: persistent ones would pile up.
    if (BarkJournal::ShownInClosedContainer(speaker) || FontMissing(font)) {
        BarkJournal::RecordOnly(text, hue);
        return {};
    }
    // Needs a speaker, as Trim reads its list. Trimming before the new bark is linked makes sure
    // that the new one is not among those deleted.
    Trim(speaker);
    auto* bark = new CBarkGump(speaker, text, hue, font, parentGump, persistent);  // the gump list owns it
    return bark->handle();
}

void Trim(CObj* speaker) {
    SuppressRestack quiet;
    std::vector<CBarkGump*> live = LiveBarks(speaker->barks);
    size_t count = live.size();
    for (CBarkGump* b : live) {
        // Leaves two, so that the new bark makes three: of four ordinary barks the two oldest go.
        // Persistent ones are counted but never deleted, so with three or more of them the list
        // stays longer.
        if (count < 3) break;
        if (b->IsPersistent()) continue;
        CGumpManager::DeleteGump(b);
        --count;
    }
}

void Clear(CObj* speaker) {
    // The guard keeps each deletion from moving and restacking the barks that remain; those keep
    // their present places.
    SuppressRestack quiet;
    for (CBarkGump* b : LiveBarks(speaker->barks))
        if (!b->IsPersistent()) CGumpManager::DeleteGump(b);
}

void DeleteAll(CObj* speaker) {
    // Takes the persistent barks as well, unlike Clear. The guard saves restacking a list that is
    // about to be empty.
    SuppressRestack quiet;
    for (CBarkGump* b : LiveBarks(speaker->barks)) CGumpManager::DeleteGump(b);
}

}  // namespace SpeakerBarks
