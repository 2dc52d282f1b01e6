/*
 * Shows a palette of hue swatches with a shade slider and a preview, and reports the chosen hue
 * when the window closes. It serves two uses: answering a dye request for an item, and picking a
 * hue for an option. Both constructors set the hue, the shade and one preview flag, then call
 * Build. Palette clicks, the slider and the arrow buttons all change hue and shade together and
 * then call Redraw. The result leaves only through OnClose, as a dye message or a call to
 * HuePickerSink.
 */
#include "charwin/hue_gump.h"

#include <algorithm>

#include "charwin/hue_picker_sink.h"
#include "controls/button_gump.h"
#include "controls/thumb_gump.h"
#include "core/app/mv_report.h"
#include "core/files/tile_data_format.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "core/gfx/skip_draw_handler.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_callbacks.h"
#include "gumps/gump_manager.h"
#include "gumps/window_art.h"
#include "input/mouse_manager.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "world/tile_data.h"

using namespace HueGumpArt;

namespace {
// Null until SetDyeAnsweredHook sets it; its argument tells whether the gump manager is tearing
// down.
void (*g_dyeAnswered)(bool) = nullptr;

// A button over an area of the window's own picture: hit anywhere in its rectangle.
CButtonGump* AreaButton(CButtonGump* b) {
    if (b) b->pixelHitTest = 0;
    return b;
}
// Relies on the exact debugName that Build sets; if the two strings differ, the shade arrows stop
// working.
CHueGump* AsHue(CGump* g) {
    // The appearance screen's grids answer IsHueGump too: only this class has the slider.
    return g && g->IsHueGump() && !g->IsClosed() && std::string_view(g->debugName) == "hue gump"
               ? static_cast<CHueGump*>(g)
               : nullptr;
}

// One entry of the hue's colour table stands for the whole hue; a hue that is not found gives 0.
uint16_t SwatchColour(int32_t hueNumber) {
    const HueManager::HueEntry* e = HueManager::Hue(hueNumber);
    return e ? e->colours[kSwatchColour] : 0;
}
}  // namespace

// One flag shared by every picker: a right click sets it just before deleting the window, and
// OnClose reads and clears it.
bool& HuePickerCancelled() {
    static bool cancelled = false;
    return cancelled;
}

// The dye window. It starts at 0, 0 because its size, needed for centring, is known only after
// Build.
CHueGump::CHueGump(uint32_t serial, uint16_t echo, uint16_t model_) : CGump(0, 0, nullptr, nullptr, 1, 0, 0) {
    itemSerial = serial;
    echoValue = echo;
    model = model_;
    itemPreview = 1;
    dyeReply = 1;
    hue = 3;
    shade = 1;
    Build();
    // Centred on the client's frame, which the windows are drawn into.
    const Size screen = g_frame.size.empty() ? GetScreenSize() : g_frame.size;
    x = (screen.width - width) / 2;
    y = (screen.height - height) / 2;
}

// The option picker: textMode 0 previews a gump picture, anything else previews the text. Null
// text becomes an empty string.
CHueGump::CHueGump(int32_t x_, int32_t y_, int32_t art, int32_t textMode, const char* text, int32_t initialHue)
    : CGump(x_, y_, nullptr, nullptr, 1, 0, 0) {
    previewArt = art;
    if (textMode == 0)
        artPreview = 1;
    else
        textPreview = 1;
    previewText = text ? text : "";
    // A stored hue outside the palette starts at the nearest end of it.
    hue = uint16_t(std::clamp(initialHue, kFirstHue, kLastHue));
    // The shade is the remainder within a group of kShades hues: with five shades, a hue 13 above
    // kFirstHue gets shade 3. Slider, swatches and HueAt all count on this relation.
    shade = uint16_t((hue - kFirstHue) % kShades);
    Build();
}

// Needs hue, shade and the preview flags already set, since Redraw paints from them before the
// slider exists.
void CHueGump::Build() {
    debugName = "hue gump";
    gumpArt = kFrame;
    const Size s = WindowArt::ArtSize(kFrame);
    width = s.width;
    height = s.height;
    WindowArt::MakeFrame(*this, kFrame);
    Redraw();
    auto add = [&](CGump* child) { CGumpManager::AddGump(child, this); };
    auto* t = new CThumbGump(38, 142, 0, 186, 0, kThumb);
    t->hoverArt = kThumbHover;
    add(t);
    // OnThumbMoved accepts only the thumb that this handle names.
    slider = t->handle();
    // Five shades, 0 to 4, make four steps along the track.
    t->SetPosition(shade, 4);
    add(AreaButton(CButtonGump::FromRect(26, 142, 39, 158, 0, CButtonGump::kRepeat, 0, BtnHueShadeDown, 0)));
    add(AreaButton(CButtonGump::FromRect(184, 142, 197, 158, 0, CButtonGump::kRepeat, 0, BtnHueShadeUp, 0)));
    // OK only closes the window; the answer itself is sent from OnClose.
    auto* ok = new CButtonGump(208, 138, 0, CButtonGump::kPush, 0, BtnCloseGump, kOkUp, kOkDown, 0);
    ok->hoverArt = kOkHover;
    add(ok);
}

// Replaces any earlier hook; null removes it.
void SetDyeAnsweredHook(void (*hook)(bool tearingDown)) { g_dyeAnswered = hook; }

CHueGump::~CHueGump() = default;

// answered_ is set before anything is sent, so a second call cannot answer twice.
void CHueGump::OnClose() {
    if (answered_) return;
    answered_ = true;
    if (dyeReply) {
        uint8_t message[16];
        const size_t n = PacketManager::buildDye(message, sizeof message, itemSerial, echoValue, hue);
        // The reply goes out only in the world on a live connection; otherwise a warning is
        // logged. The hook below runs either way.
        if (n && g_clientSock && g_clientSock->isConnected() && g_inGame)
            g_clientSock->sendPacket(message, n);
        else
            MVReport::warning("CHueGump: not in the world; the dye reply for 0x%08x (hue %u) is lost.\n", itemSerial,
                              unsigned(hue));
        if (g_dyeAnswered) g_dyeAnswered(CGumpManager::TearingDown());
    }
    // Minus one tells the option's owner that the choice was cancelled.
    if (optionCallback) HuePickerSink::OnOptionHuePicked(HuePickerCancelled() ? -1 : int(hue));
    // Cleared at each close, so that a cancel does not carry over to the next picker.
    HuePickerCancelled() = false;
}

CThumbGump* CHueGump::Slider() const {
    CGump* g = slider.get();
    return g && g->IsThumbGump() ? static_cast<CThumbGump*>(g) : nullptr;
}

bool CHueGump::InPalette(int32_t px, int32_t py) {
    return px >= kPaletteLeft && px <= kPaletteRight && py >= kPaletteTop && py <= kPaletteBottom;
}

// Counts swatches along the row and then down, each worth kShades hues, and adds the current
// shade. It does no range check, so callers test InPalette first.
int32_t CHueGump::HueAt(int32_t px, int32_t py) const {
    return ((px - kPaletteLeft) / kSwatch + kColumns * ((py - kPaletteTop) / kSwatch)) * kShades + shade + kFirstHue;
}

// Repaints the whole picture from hue and shade, so callers must update both first. The order
// counts: swatches go over the frame art, and the marker over the swatches.
void CHueGump::Redraw() {
    Bitmap16* frame = currentBitmap();
    if (!frame || frame->pixels.empty()) return;
    ClearPixels(*frame);
    DrawGump(CopyPixels, kFrame, frame->view(), {0, 0});
    const Rect whole{0, 0, int32_t(frame->width), int32_t(frame->height)};
    // Swatches: entry v = shade + 1 + 5k shows hue number v + 1.
    int32_t v = shade + 1;
    // v runs on across the rows. At shade 1 the third cell of the top row has v = 12 and shows hue
    // number 13.
    for (int32_t row = 0; row < kRows; ++row)
        for (int32_t col = 0; col < kColumns; ++col, v += kShades) {
            const uint16_t c = SwatchColour(v + 1);
            // Cut to the bitmap, so the fill below cannot write past its edges when the art is
            // smaller than the grid.
            const Rect cell = Rect{kPaletteLeft + col * kSwatch, kPaletteTop + row * kSwatch,
                                   kPaletteLeft + (col + 1) * kSwatch, kPaletteTop + (row + 1) * kSwatch}
                                  .intersect(whole);
            for (int32_t yy = cell.top; yy < cell.bottom; ++yy) std::fill(frame->row(yy) + cell.left, frame->row(yy) + cell.right, c);
        }
    // The marker: a small cross on the chosen swatch.
    const int32_t h = std::max(0, int32_t(hue) - kFirstHue);
    // A row holds 100 hues, so kColumns times kShades must stay 100. With h = 213 the column is 13
    // / 5 = 2 and the row is 2.
    const int32_t cx = kPaletteLeft + 3 + ((h % 100) / kShades) * kSwatch, cy = kPaletteTop + 3 + (h / 100) * kSwatch;
    auto put = [&](int32_t px, int32_t py) {
        if (whole.contains({px, py})) frame->row(py)[px] = kMarkerPixel;
    };
    for (int32_t i = 0; i < 3; ++i) {
        put(cx + i, cy + 1);
        put(cx + 1, cy + i);
    }
    // Clipping keeps a large preview off the swatches; positions are still given in window
    // coordinates.
    const Surface16 box = frame->view().clipped(kPreviewBox);
    if (artPreview) {
        // The span hue is shared drawing state, so it is set back to 0 after use, here and in the
        // item branch.
        SetSpanHue(hue);
        DrawGump(hue ? SpanHueSkipZero : SpanCopy, previewArt, box, {kPaletteRight - 40, kPaletteTop - 70});
        SetSpanHue(0);
    } else if (textPreview) {
        auto info = FontManager::CalcInfoWrap(kTextFont, previewText.c_str(), kTextWidth, 0);
        const int32_t th = info ? info->totalHeight : 0;
        // Centres the text in a height of 50 pixels: text 20 high starts 15 down. Without a layout
        // the height counts as 0 and the text starts 25 down.
        FontManager::DrawstringBuf({kPreviewBox.left, kPreviewBox.top + (50 - th) / 2}, kTextFont, hue,
                                   previewText.c_str(), kTextWidth, box, 0, 0, false);
    } else if (itemPreview) {
        // A model without art shows the first item art instead; if that is missing too, the
        // preview stays empty.
        ArtItem art = GetArt(int32_t(model) + kFirstItemArt);
        if (!art) art = GetArt(kFirstItemArt);
        if (art) {
            const Size s = SkipDrawHandler::size(art);
            // Centred between the palette and the right edge, then moved 10 pixels left;
            // vertically centred in the window.
            const Point at{(int32_t(frame->width) - kPaletteRight - s.width) / 2 + kPaletteRight - 10,
                           int32_t(frame->height) / 2 - s.height / 2};
            const bool partial = (TileData::ItemFlags(model) & TileFlags::PartialHue) != 0;
            SetSpanHue(hue);
            SkipDrawHandler::draw(partial ? SpanPartialHue : SpanHue, art, box, at);
            SetSpanHue(0);
        }
    }
}

// The coordinates are relative to the window, and its whole rectangle counts as hit, transparent
// pixels included.
bool CHueGump::HitTest(int32_t px, int32_t py) { return px >= 0 && py >= 0 && px < width && py < height; }

// The place of the press decides the whole drag: inside the palette it picks hues, elsewhere it
// moves the window.
void CHueGump::HandleLButtonDown(int32_t px, int32_t py) {
    CGump::BringToFront(this, 0);
    buttonDown = 1;
    downPoint = {px, py};
    if (InPalette(px, py)) {
        palettePress = 1;
        hue = uint16_t(HueAt(px, py));
        Redraw();
    } else {
        palettePress = 0;
        MouseManager::SetCursorKind(kPointerCursor);
    }
}

void CHueGump::HandleMouseDrag(int32_t px, int32_t py) {
    if (!buttonDown) return;
    if (!palettePress) {
        MouseManager::SetCursorKind(kPointerCursor);
        Move(px - downPoint.x, py - downPoint.y);
    } else if (InPalette(px, py)) {
        // Reached only inside the palette; when a picking drag leaves it, the last hue stays.
        hue = uint16_t(HueAt(px, py));
        Redraw();
    }
}

void CHueGump::HandleLButtonUp(int32_t, int32_t) {
    buttonDown = 0;
    MouseManager::ReleaseCaptureOf(this);
}

void CHueGump::HandleRButtonUp(int32_t, int32_t) {
    MouseManager::ReleaseCaptureOf(this);
    if (dyeReply) return;  // the dye window closes only with OK
    // Must be set before the delete, because OnClose reads it to report the cancel.
    HuePickerCancelled() = true;
    CGumpManager::DeleteGump(this);
}

void CHueGump::OnThumbMoved(int32_t position, int32_t range, CThumbGump* thumb) {
    if (thumb != Slider() || range <= 0) return;  // an empty track keeps the shade
    // Rounds down, so shade 4 needs the very end of the track: on a range of 100, position 99
    // gives 3 and 100 gives 4.
    const int32_t s = std::clamp(int32_t(int64_t(position) * 4 / range), 0, kShades - 1);
    // Takes the old shade out and puts the new one in, which keeps the same swatch: hue 13 at
    // shade 1 becomes 16 at shade 4.
    hue = uint16_t(hue - shade + s);
    shade = uint16_t(s);
    Redraw();
}

namespace {
void StepShade(CGump* g, int32_t step) {
    CHueGump* p = AsHue(g);
    if (!p) return;
    // At either end of the range the step is ignored. Otherwise hue and shade move by the same
    // amount, so the chosen swatch does not change.
    if ((step < 0 && p->shade > 0) || (step > 0 && p->shade < kShades - 1)) {
        p->shade = uint16_t(p->shade + step);
        p->hue = uint16_t(p->hue + step);
    }
    p->Redraw();
    // Brings the thumb to the new shade, since the arrows change the value without touching the
    // slider.
    if (CThumbGump* t = p->Slider()) t->SetPosition(p->shade, 4);
}
}  // namespace

void BtnHueShadeDown(CGump* picker) { StepShade(picker, -1); }
void BtnHueShadeUp(CGump* picker) { StepShade(picker, 1); }

// Returns a handle, not a pointer, because the player can close the picker at any time.
GumpHandle OpenOptionHuePicker(int x, int y, int previewArt, int textMode, const char* text, int initialHue) {
    auto* picker = new CHueGump(x, y, previewArt, textMode, text, initialHue);
    // Without this flag OnClose would report nothing to HuePickerSink.
    picker->optionCallback = 1;
    CGumpManager::AddGump(picker);
    return picker->handle();
}
