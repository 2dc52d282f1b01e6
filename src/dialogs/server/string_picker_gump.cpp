/*
 * Builds the two windows in which the server asks the player something, and sends the reply. The
 * menu lays out its question and rows in the constructor, OnChildClicked keeps a single box
 * ticked, and OK, cancel and right click go through Answer, which stores the choice and deletes
 * the window; OnClose then sends the packet. The text query works the other way round: Answer
 * sends the reply before the deletion, and OnClose only frees the modal slot. Each has a flag that
 * holds it to one reply. The query makes its field and buttons at once but its picture at the
 * first draw.
 */
#include "dialogs/server/string_picker_gump.h"

#include <algorithm>
#include <cstdint>

#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "controls/toggle_control_gump.h"
#include "core/app/mv_report.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/presentation.h"
#include "core/gfx/bitmap16.h"
#include "gumps/gump_compose.h"
#include "gumps/gump_manager.h"
#include "gumps/gump_mouse.h"
#include "gumps/window_art.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"

namespace {
// Gives 0 when the font manager returns no measurement, so such a text adds only its fixed gap to
// the window.
int32_t WrappedHeight(int32_t font, const std::string& text, int32_t width) {
    const auto info = FontManager::CalcInfoWrap(font, text.c_str(), width, 0);
    return info ? info->totalHeight : 0;
}
// An empty frame size falls back to 640 by 480, so that the centring does not start from zero.
Size ScreenSize() { return g_frame.size.empty() ? Size{640, 480} : g_frame.size; }
}  // namespace

// ---- the text menu ------------------------------------------------------------------------------

CStringPickerGump::CStringPickerGump(const std::string& question, uint32_t s, uint16_t id,
                                     const std::vector<uint16_t>& m, const std::vector<std::string>& texts)
    : CGump(0, 0, nullptr, nullptr, 1, kWidth, 1), serial(s), menuId(id), models(m) {
    debugName = "stringpicker gump";
    // One model per text: missing models become 0 and surplus ones are dropped, so each entry
    // number has a model to look up in OnClose.
    models.resize(texts.size());
    const int32_t q = WrappedHeight(kFont, question, 360);
    std::vector<int32_t> heights;
    // The rows start 36 below the question's height and the other 70 of the 106 hold the buttons.
    // A question of 20 and two rows of 20 give 20 + 106 + 26 + 26 = 178, with rows at 56 and 82
    // and buttons at 134. The sum is 64 bits wide so that many long texts cannot overflow it
    // before the cut.
    int64_t h = int64_t(q) + 106;
    for (const std::string& t : texts) {
        heights.push_back(WrappedHeight(kFont, t, 330));
        h += heights.back() + 6;
    }
    if (h > kMaxHeight) {
        MVReport::warning("CStringPickerGump: a menu of %lld pixels cut to %d.\n", (long long)h, int(kMaxHeight));
        h = kMaxHeight;
    }
    height = int32_t(h);
    rowPitch = kWidth;
    const Size screen = ScreenSize();
    // Centring uses the final height, so it has to come after the cut.
    x = normalX = (screen.width - kWidth) / 2;
    y = normalY = (screen.height - height) / 2;
    RemakeBitmap(frames[0], uint16_t(kWidth), uint16_t(height));
    Bitmap16& f = *frames[0];
    DrawGumpFrame(kFrameArt, f, false);
    FontManager::DrawstringBuf({20, 16}, kFont, kHue, question.c_str(), 360, f.view(), 0, 0, false);
    int32_t yi = q + 36;
    for (size_t i = 0; i < texts.size(); ++i) {
        // Rows that start below a cut window get no box. As yi only grows, the boxes made are the
        // first entries without a gap, and box i stays entry i, which Ticked relies on.
        if (yi < height) {
            auto* box = new CToggleControlGump(20, yi, 0, kBoxOff, kBoxOn, kFont, kHue, "", false, 0, 0);
            CGumpManager::AddGump(box, this);
            boxes.push_back(box);
            FontManager::DrawstringBuf({50, yi + 2}, kFont, kHue, texts[i].c_str(), 330, f.view(), 0, 0, false);
        }
        yi += heights[i] + 6;
    }
    CGumpManager::AddGump(
        new CButtonGump(40, height - 44, 0, CButtonGump::kPush, 0, BtnStringPickerCancel, kCancelUp, kCancelDown, 0),
        this);
    CGumpManager::AddGump(new CButtonGump(160, height - 44, 0, CButtonGump::kPush, 0, BtnStringPickerOK, kOkUp, kOkDown, 0),
                          this);
}

CStringPickerGump::~CStringPickerGump() = default;

void CStringPickerGump::HandleLButtonDown(int32_t, int32_t) { CGump::BringToFront(this, 1); }
void CStringPickerGump::HandleLButtonUp(int32_t, int32_t) { CGumpManager::Mouse().ReleaseCapture(); }
void CStringPickerGump::HandleRButtonUp(int32_t, int32_t) {
    CGumpManager::Mouse().ReleaseCapture();
    Answer(0);
}

// The clicked box is set rather than toggled, so a second click on it leaves it ticked. Boxes
// already in the wanted state are not redrawn.
void CStringPickerGump::OnChildClicked(CGump* child) {
    for (CToggleControlGump* box : boxes) {
        const uint8_t want = box == child ? 1 : 0;
        if (box->checked != want) {
            box->checked = want;
            box->Redraw();
        }
    }
}

int32_t CStringPickerGump::Ticked() const {
    for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i]->checked) return int32_t(i) + 1;
    return 0;
}

void CStringPickerGump::Answer(int32_t choice) {
    // The choice must be stored before the deletion, because OnClose reads it for the packet. A
    // close that does not come through here finds the initial 0, which is a cancel.
    choice_ = choice;
    CGumpManager::DeleteGump(this);
}

void CStringPickerGump::OnClose() {
    if (CGumpManager::GetModal() == this) CGumpManager::SetModal(nullptr);
    if (answered_) return;
    // Raised before anything is sent, so a second close sends nothing. Without a connection the
    // menu still counts as answered.
    answered_ = true;
    if (!g_clientSock) return;
    // Choice 2 reads models[1]; a cancel, or a number past the list, sends model 0.
    const uint16_t model = choice_ > 0 && size_t(choice_) <= models.size() ? models[size_t(choice_ - 1)] : 0;
    uint8_t message[16];
    const size_t n = PacketManager::buildMenuChoice(message, sizeof message, serial, menuId, uint16_t(choice_), model, 0);
    if (n) g_clientSock->sendPacket(message, n);
}

void BtnStringPickerOK(CGump* parent) {
    // A window that is already closing takes no further click, so its stored choice cannot change
    // any more.
    if (!parent || parent->IsClosed()) return;
    auto* picker = static_cast<CStringPickerGump*>(parent);
    const int32_t n = picker->Ticked();
    if (n == 0) {
        CGumpManager::ShowMessage(CStringPickerGump::kMustChoose, picker, 0, 0, nullptr);
        return;
    }
    picker->Answer(n);
}

void BtnStringPickerCancel(CGump* parent) {
    if (parent && !parent->IsClosed()) static_cast<CStringPickerGump*>(parent)->Answer(0);
}

// ---- the text query -----------------------------------------------------------------------------

CStringQueryGump::CStringQueryGump(uint32_t s, uint16_t i, const std::string& prompt, uint8_t cancel, uint8_t st,
                                   uint32_t maximum, const std::string& description)
    : CGump(kX, kY, nullptr, nullptr, 1, 1, 1), serial(s), id(i), style(st), cancelAllowed(cancel & 1) {
    debugName = "Stringquery gump";
    normalX = kX;
    normalY = kY;
    {
        // The window is as large as its art (a missing art: the picture area and a margin).
        const Size art = WindowArt::ArtSize(kArt);
        width = art.empty() ? 300 : art.width;
        height = art.empty() ? 130 : art.height;
    }
    // The art and the texts are composed at the first draw: a query the server replaces before it
    // shows (a flood of them) costs none of it.
    prompt_ = prompt;
    description_ = description;
    // Any other style makes no field: the pointer stays null and FieldText returns an empty text.
    if (style == kTextField || style == kNumberField) {
        // A text field's maximum is its length within the field's room; a number field's is the
        // largest value it takes.
        const int32_t max = style == kNumberField
                                ? int32_t(std::min<uint32_t>(maximum, uint32_t(INT32_MAX)))
                                : int32_t(std::min<uint32_t>(maximum, uint32_t(InputControl::kTextRoom8 - 1)));
        // The limit was clamped while still unsigned. A number maximum of 4294967295 would turn
        // negative as int32_t; it becomes 2147483647 instead.
        field = CInputControlGump::FromArt(60, 130, 0, kFieldArt, 0,
                                           style == kNumberField ? InputControl::kNumber : InputControl::kText, max,
                                           kFieldFont, kHue, 1, 0, 0);
        field->hoverArt = kFieldHover;
        field->selectedArt = kFieldFocus;
        field->marginX = 12;
        field->marginY = 5;
        CGumpManager::AddGump(field, this);
        CGumpManager::KillFocus();
        CGumpManager::SetFocus(field);
        field->Redraw();
    }
    // Only the lowest bit of the server's byte was kept: 1 and 3 allow cancel, 2 does not. Without
    // cancel the OK button stands alone, nearer the middle.
    if (cancelAllowed) {
        auto* ok = new CButtonGump(117, 190, 0, CButtonGump::kPush, 0, BtnStringQueryOK, 1147, 1148, 0);
        ok->hoverArt = 1149;
        auto* no = new CButtonGump(204, 190, 0, CButtonGump::kPush, 0, BtnStringQueryCancel, 1144, 1145, 0);
        no->hoverArt = 1146;
        CGumpManager::AddGump(ok, this);
        CGumpManager::AddGump(no, this);
    } else {
        auto* ok = new CButtonGump(161, 190, 0, CButtonGump::kPush, 0, BtnStringQueryOK, 1147, 1148, 0);
        ok->hoverArt = 1149;
        CGumpManager::AddGump(ok, this);
    }
    CGumpManager::SetModal(this);
}

CStringQueryGump::~CStringQueryGump() = default;

void CStringQueryGump::Draw(const Rect& dirty) {
    if (!composed_) {
        // Raised first, so the frame and the texts are made once, even if no bitmap comes out of
        // it.
        composed_ = true;
        WindowArt::MakeFrame(*this, kArt);
        if (Bitmap16* f = currentBitmap()) {
            // The text wraps 60 pixels in from either side: a width of 300 leaves 180. The lower
            // limit of 1 keeps the wrap width positive for very narrow art.
            FontManager::DrawstringBuf({60, 50}, kFont, kHue, prompt_.c_str(), std::max(width - 120, 1), f->view(), 0,
                                       0, false);
            FontManager::DrawString({60, 125}, kFont, kHue, description_.c_str(), f->view());
        }
    }
    CGump::Draw(dirty);
}

// The whole rectangle takes the mouse, whatever the picture shows there; right and bottom edges
// are exclusive.
bool CStringQueryGump::HitTest(int32_t px, int32_t py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CStringQueryGump::HandleLButtonDown(int32_t px, int32_t py) {
    CGump::BringToFront(this, 1);
    dragged = 1;
    pressX_ = px;
    pressY_ = py;
}
void CStringQueryGump::HandleLButtonUp(int32_t, int32_t) {
    dragged = 0;
    CGumpManager::Mouse().ReleaseCapture();
}
// Unlike in the menu, a right click neither answers nor closes the query.
void CStringQueryGump::HandleRButtonUp(int32_t, int32_t) { CGumpManager::Mouse().ReleaseCapture(); }
void CStringQueryGump::HandleMouseDrag(int32_t px, int32_t py) {
    // The distance is measured from the pressed point inside the window: pressed at 10, 10 and
    // dragged to 14, 9, it passes 4, -1.
    if (dragged) Move(px - pressX_, py - pressY_);
}
void CStringQueryGump::OnOK() { Answer(true); }
void CStringQueryGump::OnCancel() {
    // Ignored where the server did not allow cancel. BtnStringQueryCancel needs no such test, as
    // its button exists only where cancel is allowed.
    if (cancelAllowed) Answer(false);
}

std::string CStringQueryGump::FieldText() const {
    if (!field) return {};
    return field->ShownValue();
}

void CStringQueryGump::Answer(bool ok) {
    // One reply per query: a second OK, or one that arrives while the window closes, stops here.
    if (answered_ || IsClosed()) return;
    answered_ = true;
    // A number field is first rewritten with the value it shows, so the field and the text read
    // for the packet agree.
    if (field && field->kind == InputControl::kNumber) field->SetText(FieldText());
    if (g_clientSock) {
        const std::string text = FieldText();
        uint8_t message[300];
        const size_t n =
            PacketManager::buildTextEntryReply(message, sizeof message, serial, id, ok ? 1 : 0, text.c_str());
        if (n) g_clientSock->sendPacket(message, n);
    }
    // Comes last, since the reply is read from the field, a child of this window. The window
    // closes even when there was no connection or no packet could be built.
    CGumpManager::DeleteGump(this);
}

void CStringQueryGump::OnClose() {
    // The slot is freed only if this window holds it; another modal window keeps its place.
    if (CGumpManager::GetModal() == this) CGumpManager::SetModal(nullptr);
}

void BtnStringQueryOK(CGump* parent) {
    if (parent && !parent->IsClosed()) static_cast<CStringQueryGump*>(parent)->Answer(true);
}
void BtnStringQueryCancel(CGump* parent) {
    if (parent && !parent->IsClosed()) static_cast<CStringQueryGump*>(parent)->Answer(false);
}
