#include "gumps/tool_tip_gump.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/files/data_files.h"
#include "core/gfx/draw_primitives.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "core/gfx/unicode_font.h"
#include "gumps/dumb_gump.h"
#include "gumps/gump_compose.h"
#include "gumps/gump_mouse.h"

namespace {

// The frame pieces in art order and the sizes the layout below is built for.
constexpr Size kToolTipArtSizes[9] = {{4, 4},   {245, 4}, {4, 4},   {4, 244}, {240, 240},
                                      {4, 244}, {4, 4},   {245, 4}, {4, 4}};
constexpr int32_t kTopLeft = kToolTipArtFirst, kTop = kToolTipArtFirst + 1, kTopRight = kToolTipArtFirst + 2,
                  kLeft = kToolTipArtFirst + 3, kBackground = kToolTipArtFirst + 4, kRight = kToolTipArtFirst + 5,
                  kBottomLeft = kToolTipArtFirst + 6, kBottom = kToolTipArtFirst + 7,
                  kBottomRight = kToolTipArtFirst + 8;
constexpr int32_t kBorder = 4;  // frame pixels on each side
constexpr int32_t kTextMargin = 1;  // around the text inside the text block
constexpr int32_t kWrapStep = 16;
constexpr uint16_t kOutlineColour = 1;
// Large enough for any tooltip text; the picture's sides are 16-bit.
constexpr int32_t kMaxSide = 4096;

// The first art of a wrong size, or -1.
int32_t WrongSizedArt() {
    for (int32_t i = 0; i < 9; ++i)
        if (GetGumpSize(kToolTipArtFirst + i) != kToolTipArtSizes[i]) return kToolTipArtFirst + i;
    return -1;
}

// Widest word at any position of the text: the narrowest wrap that breaks no word.
int32_t WidestWord(const std::u16string& text) {
    int32_t widest = 0;
    for (size_t i = 0; i < text.size(); ++i) widest = std::max(widest, UnicodeGetWordWidth(text.c_str() + i));
    return widest;
}

}  // namespace

bool ToolTipGump::CheckArtSizes() {
    const int32_t wrong = WrongSizedArt();
    if (wrong < 0) return true;
    // The file and item beside the size: a cut or damaged gump-art file is what a user can mend.
    const Size s = GetGumpSize(wrong), want = kToolTipArtSizes[wrong - kToolTipArtFirst];
    const std::string& file = DataFile::PathOf(DataFile::GumpArt);
    const char* name = file.empty() ? DataFile::kTable[DataFile::GumpArt].name : file.c_str();
    if (s.empty())
        MVReport::error(
            "ToolTipGump::CheckArtSizes: gump art %d is missing or cut off, not %d x %d (item %d of '%s').\n", wrong,
            want.width, want.height, wrong, name);
    else
        MVReport::error("ToolTipGump::CheckArtSizes: gump art %d is %d x %d, not %d x %d (item %d of '%s').\n", wrong,
                        s.width, s.height, want.width, want.height, wrong, name);
    return false;
}

ToolTipGump::ToolTipGump(int32_t x_, int32_t y_, const std::u16string& text) {
    x = x_, y = y_;
    frameCount = 1;
    frames.resize(1);
    // A wrong size was reported at start-up; the pieces that are there are still drawn, clipped.
    static bool wrongSizeLogged = false;
    if (!wrongSizeLogged && WrongSizedArt() >= 0) {
        wrongSizeLogged = true;
        CheckArtSizes();
    }

    // Measured and drawn in one font and the plain style; both put back at the end.
    const int32_t oldFont = UnicodeGetFont();
    UnicodeSetStyle(0);
    UnicodeSetFont(g_settings.ToolTipFont);

    // The narrowest wrap that breaks no word, widened until the block is at least twice as wide
    // as high (a whole-number ratio above 1.6).
    const char16_t* t = text.c_str();
    int32_t wrap = WidestWord(text);
    UnicodeTextInfo info;
    UnicodeCalcInfoWrap(t, wrap, &info);
    while (info.height > 0 && wrap / info.height <= 1 && wrap < kMaxSide) {
        wrap += kWrapStep;
        UnicodeCalcInfoWrap(t, wrap, &info);
    }
    const int32_t w = std::clamp(info.width, 0, kMaxSide), h = std::clamp(info.height, 0, kMaxSide);
    const int32_t tw = w + 2 * kTextMargin, th = h + 2 * kTextMargin;
    width = tw + 2 * kBorder;
    height = th + 2 * kBorder;
    rowPitch = width;
    RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
    Bitmap16& frame = *frames[0];
    uint16_t* px = frame.pixels.data();
    const Size fs{width, height};

    const Rect inner{kBorder, kBorder, kBorder + tw, kBorder + th};
    const Size bg = kToolTipArtSizes[kBackground - kToolTipArtFirst];
    for (int32_t j = 0; bg.height * j < th; ++j)
        for (int32_t i = 0; bg.width * i < tw; ++i)
            DrawGumpClipped(SpanCopy, kBackground, inner, {kBorder + bg.width * i, kBorder + bg.height * j}, px, fs);
    const int32_t hStep = kToolTipArtSizes[kTop - kToolTipArtFirst].width;
    for (int32_t k = 0; hStep * k < tw; ++k) {
        DrawGumpToBuffer(SpanCopy, kTop, {kBorder + hStep * k, 0}, px, fs);
        DrawGumpToBuffer(SpanCopy, kBottom, {kBorder + hStep * k, th + kBorder}, px, fs);
    }
    const int32_t vStep = kToolTipArtSizes[kLeft - kToolTipArtFirst].height;
    for (int32_t k = 0; vStep * k < th; ++k) {
        DrawGumpToBuffer(SpanCopy, kLeft, {0, kBorder + vStep * k}, px, fs);
        DrawGumpToBuffer(SpanCopy, kRight, {tw + kBorder, kBorder + vStep * k}, px, fs);
    }
    DrawGumpToBuffer(SpanCopy, kTopLeft, {0, 0}, px, fs);
    DrawGumpToBuffer(SpanCopy, kTopRight, {tw + kBorder, 0}, px, fs);
    DrawGumpToBuffer(SpanCopy, kBottomLeft, {0, th + kBorder}, px, fs);
    DrawGumpToBuffer(SpanCopy, kBottomRight, {tw + kBorder, th + kBorder}, px, fs);

    // The letters in a picture of their own, outlined, then laid over the background without
    // their 0 pixels so that the background shows between them.
    std::vector<uint16_t> letters(size_t(tw) * size_t(th), 0);
    const Surface16 block = Surface16(letters.data(), tw, th, tw).clipped({1, 1, tw - 1, th - 1});
    UnicodeDrawStringBuf(block, tw - 2 * kTextMargin, t, {kTextMargin, kTextMargin},
                         uint16_t(g_settings.ToolTipTextColor), false);
    OutlineImage16(letters.data(), tw, th, kOutlineColour);
    BlitBufferRows(SpanCopy, letters.data(), {tw, th}, {kBorder, kBorder}, px, fs);

    UnicodeRestoreStyle();
    UnicodeSetFont(oldFont);
    CGumpManager::AddGump(this);
}

ToolTipGump::~ToolTipGump() = default;

void ToolTipGump::HandleLButtonDown(int32_t, int32_t) { CGump::BringToFront(this, 0); }
void ToolTipGump::HandleRButtonUp(int32_t, int32_t) { CGumpManager::DeleteGump(this); }
void ToolTipGump::HandleMouseMoveAway() { CGumpManager::DeleteGump(this); }
void ToolTipGump::OnClose() { CGumpManager::ClearPassTooltip(this); }

// ---- the resize outline ----

namespace {
enum EdgeTag : int32_t { kEdgeTop = 1, kEdgeRight = 2, kEdgeBottom = 3, kEdgeLeft = 4 };
constexpr int32_t kEdgeThickness = 2;
constexpr uint16_t kWhite = 0x7FFF;
int32_t RaiseToEven(int32_t n) { return n & 1 ? n + 1 : n; }
}  // namespace

CResizeGump::CResizeGump(int32_t x_, int32_t y_, int32_t width_, int32_t height_, int32_t minWidth_, int32_t minHeight_,
                         int32_t maxWidth_, int32_t maxHeight_, CGump* target_, int32_t userData_) {
    debugName = "resize gump";
    x = x_, y = y_;
    frameCount = 0;
    minWidth = RaiseToEven(std::max(minWidth_, 0));
    maxWidth = RaiseToEven(std::max(maxWidth_, 0));
    minHeight = std::max(minHeight_, 0);
    maxHeight = std::max(maxHeight_, 0);
    width = maxWidth;
    height = maxHeight;
    rowPitch = width;
    target = GumpHandle(target_);
    userData = userData_;

    const struct {
        int32_t tag, w, h;
    } edges[] = {{kEdgeTop, maxWidth, kEdgeThickness},
                 {kEdgeRight, kEdgeThickness, maxHeight},
                 {kEdgeBottom, maxWidth, kEdgeThickness},
                 {kEdgeLeft, kEdgeThickness, maxHeight}};
    // Each edge goes in as the first child, so the list ends up left, bottom, right, top.
    for (const auto& e : edges) CGumpManager::AddGump(new CDumbGump(0, 0, this, e.w, e.h, e.tag), this);

    // The size shown first is where the window was grabbed, as a drag to that point would give.
    if (CGump* t = target.get())
        SetSize(t->grabX, t->grabY);
    else
        SetSize(width_, height_);
    // Every mouse movement reaches HandleMouseDrag until the button is released.
    CGumpManager::Mouse().SetCapture(this);
}

CResizeGump::~CResizeGump() = default;

void CResizeGump::SaveUnder(const Rect& dirty) {
    for (CGump* c = firstChild; c; c = c->nextSibling) c->SaveUnder(dirty);
}

void CResizeGump::Draw(const Rect& dirty) {
    for (CGump* c = firstChild; c; c = c->nextSibling) c->Draw(dirty);
}

void CResizeGump::HandleLButtonUp(int32_t, int32_t) {
    CGumpManager::Mouse().SetCapture(nullptr);
    if (CGump* t = target.get()) t->Resize(newWidth, newHeight, userData);
    CGumpManager::DeleteGump(this);
}

void CResizeGump::HandleMouseDrag(int32_t x_, int32_t y_) { SetSize(x_, y_); }

void CResizeGump::SetSize(int32_t w, int32_t h) {
    newWidth = RaiseToEven(std::min(std::max(w, minWidth), maxWidth));
    newHeight = std::min(std::max(h, minHeight), maxHeight);
    for (CGump* c = firstChild; c; c = c->nextSibling) {
        auto* edge = dynamic_cast<CDumbGump*>(c);
        if (!edge) continue;
        Bitmap16& p = edge->picture();
        ClearPixels(p);
        switch (edge->tag) {
            case kEdgeRight:
                edge->x = newWidth - kEdgeThickness;
                FillRect16(0, 0, 1, newHeight - 1, kWhite, p);
                break;
            case kEdgeBottom:
                edge->y = newHeight - kEdgeThickness;
                FillRect16(0, 0, newWidth - 1, 1, kWhite, p);
                break;
            case kEdgeTop:
                FillRect16(0, 0, newWidth - 1, 1, kWhite, p);
                break;
            case kEdgeLeft:
                FillRect16(0, 0, 1, newHeight - 1, kWhite, p);
                break;
        }
    }
}
