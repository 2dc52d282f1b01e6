/*
 * Shows the account's characters in five fixed fields and lets the user pick one to play, delete
 * or replace by a new one. The constructor makes all the fields empty; AddCharacter and
 * RemoveCharacter then only change their contents. They keep the filled positions together at the
 * front, with count as the first free one and slotIndex beside each field holding the server's own
 * number. Clicks move the selection, and the button actions get only the window, so the selection
 * has to be right before they are called.
 */
#include "login/login_gump.h"

#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "core/gfx/bitmap16.h"
#include "gumps/gump_compose.h"
#include "gumps/window_art.h"
#include "input/mouse_manager.h"
#include "login/login_actions.h"
#include "login/login_screen_buttons.h"
#include "login/login_state.h"

namespace {

constexpr Size kLoginScreen{640, 480};
constexpr int32_t kTitleFont = 2, kTitleHue = 847;
constexpr int32_t kSlotFont = 5, kSlotHue = 902, kSlotHoverColour = 696, kSlotSelectedColour = 35;

// Makes a push button as a child of parent, which is also the gump its callback receives.
CButtonGump* AddButton(CGump* parent, int32_t x, int32_t y, int32_t up, int32_t pressed, int32_t hover,
                       ButtonCallback callback, int32_t tooltip) {
    auto* b = new CButtonGump(x, y, 0, CButtonGump::kPush, 0, callback, up, pressed, 0);
    b->hoverArt = hover;
    b->tooltipNumber = tooltip;
    CGumpManager::AddGump(b, parent);
    return b;
}

}  // namespace

CLoginGump::CLoginGump() : CGump(0, 0, nullptr, nullptr, 1, kLoginScreen.width, kLoginScreen.height) {
    debugName = "Login gump";
    gumpArt = kArt;
    const int32_t sel = Login::state().selectedSlot;
    // A remembered slot outside 0 to 4 becomes 0. OnControlClicked relies on this, as it indexes
    // slotFields with selected unchecked.
    selected = sel >= 0 && sel < kSlots ? sel : 0;

    const Size corner = WindowArt::ArtSize(kFrameArt);
    const int32_t w = corner.width, h = corner.height;
    RemakeBitmap(frames[0], uint16_t(kLoginScreen.width), uint16_t(kLoginScreen.height));
    // Two corners plus the middle part make up each side: 320 more across and 255 more down.
    DrawGumpFrameRecord({160, 70, 2 * w + 320, 2 * h + 255, kFrameArt, frames[0].get(), false});

    AddLoginLabel(this, w + 220, h + 60, 320, 30, kTitleFont, kTitleHue, "Character Selection");

    for (int32_t i = 0; i < kSlots; ++i) {
        auto* f = new CHoverInputControlGump(w + 180, kSlotY[i], 0, 280, 30, InputControl::kText, kNameChars, kSlotFont,
                                             kSlotHue, 0, 1, 0);
        f->hoverColour = kSlotHoverColour;
        f->selectedColour = kSlotSelectedColour;
        f->marginX = i == 3 ? 11 : 22;
        f->marginY = 0;
        f->tooltipNumber = kEmptyTooltip;
        f->selected = i == selected ? 1 : 0;
        // Drawn after the colours, margins and selection are set, since these decide how the field
        // looks.
        f->Redraw();
        CGumpManager::AddGump(f, this);
        slotFields[size_t(i)] = f;
    }

    newButton = AddButton(this, w + 180, 350, 5533, 5535, 5534, &BtnCharSelectNew, 100025);
    deleteButton = AddButton(this, w + 398, 350, 5530, 5532, 5531, &BtnCharSelectDelete, 100024);
    nextArrow = AddButton(this, 610, 445, 5540, 5542, 5541, &BtnCharSelectPlay, 100027);
    backArrow = AddButton(this, 586, 445, 5537, 5539, 5538, &ReconnectAndLogin, 100026);

    AddLoginScreenButtons(this);
}

CLoginGump::~CLoginGump() = default;

// Appends at position count: with two characters present the third goes into field 2 and count
// becomes 3. Once five are held, further names are dropped.
void CLoginGump::AddCharacter(const char* name, const char*, int32_t index) {
    if (!name || !*name || count >= kSlots) return;
    CHoverInputControlGump* f = slotFields[size_t(count)];
    f->SetText(name);
    f->tooltipNumber = kFilledTooltip;
    f->Redraw();
    // The End key moves the caret of a focused field behind the name just set.
    if (f->HasFocus()) f->OnKey(InputControl::kKeyEnd);
    slotIndex[size_t(count)] = index;
    ++count;
}

// Searches by the server's slot index, not by position; an unknown index changes nothing. Removing
// 2 from {0, 2, 4} leaves {0, 4, -1} and count 2. The selection stays at its position, whichever
// character moves there.
void CLoginGump::RemoveCharacter(int32_t index) {
    int32_t at = -1;
    for (int32_t i = 0; i < count; ++i)
        if (slotIndex[size_t(i)] == index) {
            at = i;
            break;
        }
    if (at < 0) return;
    // Goes upwards, so each field copies its successor before that one is overwritten. For the
    // last character the loop does not run.
    for (int32_t i = at; i + 1 < count; ++i) {
        CHoverInputControlGump* f = slotFields[size_t(i)];
        f->SetText(slotFields[size_t(i + 1)]->text());
        f->tooltipNumber = kFilledTooltip;  // it still shows a character
        f->Redraw();
        slotIndex[size_t(i)] = slotIndex[size_t(i + 1)];
    }
    CHoverInputControlGump* last = slotFields[size_t(count - 1)];
    last->SetText("");
    last->tooltipNumber = kEmptyTooltip;
    last->editable = 0;
    last->Redraw();
    slotIndex[size_t(count - 1)] = -1;
    --count;
}

// Taking the last entry each time avoids moving the others up.
void CLoginGump::RemoveAllCharacters() {
    while (count > 0) RemoveCharacter(slotIndex[size_t(count - 1)]);
}

void CLoginGump::ResetForNewList() {
    // As RemoveAllCharacters leaves the fields, each drawn once: those that were emptied or whose
    // selection changes (the others already show what they hold).
    std::array<bool, kSlots> changed{};
    // Positions from count on are already empty and need no clearing.
    for (int32_t i = 0; i < count; ++i) {
        CHoverInputControlGump* f = slotFields[size_t(i)];
        f->SetText("");
        f->tooltipNumber = kEmptyTooltip;
        f->editable = 0;
        slotIndex[size_t(i)] = -1;
        changed[size_t(i)] = true;
    }
    // Zeroed only after the loop that depends on it; the next AddCharacter then starts at field 0
    // again.
    count = 0;
    const int32_t sel = Login::state().selectedSlot;
    selected = sel >= 0 && sel < kSlots ? sel : 0;
    for (int32_t i = 0; i < kSlots; ++i) {
        CHoverInputControlGump* f = slotFields[size_t(i)];
        const int32_t want = i == selected ? 1 : 0;
        // A selection that moves from 3 to 1 marks both fields: 3 loses it and 1 gains it.
        if (f->selected != want) changed[size_t(i)] = true;
        f->selected = want;
        if (changed[size_t(i)]) f->Redraw();
    }
    BringToFront(this, 1);
}

const char* CLoginGump::SelectedName() const {
    if (selected < 0 || selected >= kSlots) return "";
    return slotFields[size_t(selected)]->text();
}

// This is the server's number, which can differ from the position once a gap has been closed.
int32_t CLoginGump::SelectedSlotIndex() const {
    if (selected < 0 || selected >= kSlots) return -1;
    return slotIndex[size_t(selected)];
}

// The whole rectangle counts, whatever is drawn there. The far edges are outside: with width 640,
// 639 hits and 640 does not.
bool CLoginGump::HitTest(int32_t px, int32_t py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CLoginGump::HandleLButtonUp(int32_t, int32_t) { MouseManager::ReleaseCaptureOf(this); }
void CLoginGump::HandleRButtonUp(int32_t, int32_t) { MouseManager::ReleaseCaptureOf(this); }

void CLoginGump::HandleMouseMove(int32_t, int32_t) {
    for (CHoverInputControlGump* f : slotFields) f->Redraw();
    MouseManager::SetCursorKind(0);
}

void CLoginGump::OnOK() { BtnCharSelectPlay(this); }
void CLoginGump::OnCancel() { BtnCharSelectBack(this); }

// Compares pointers, so a gump that is not one of the slot fields gives -1, which the click
// handlers use to ignore it.
int32_t CLoginGump::PositionOf(const CGump* field) const {
    for (int32_t i = 0; i < kSlots; ++i)
        if (slotFields[size_t(i)] == field) return i;
    return -1;
}

void CLoginGump::OnControlClicked(CGump* control) {
    const int32_t at = PositionOf(control);
    // A click on the selected field ends here, which saves two redraws.
    if (at < 0 || at == selected) return;
    CHoverInputControlGump* old = slotFields[size_t(selected)];
    selected = at;
    old->selected = 0;
    old->Redraw();
    slotFields[size_t(at)]->selected = 1;
    slotFields[size_t(at)]->Redraw();
}

void CLoginGump::OnControlDoubleClicked(CGump* control) { OnSlotDoubleClick(control); }

void CLoginGump::OnSlotDoubleClick(CGump* field) {
    if (PositionOf(field) < 0) return;
    // Selects first, so that SelectedName below reads the field that was clicked and the play
    // action finds it selected.
    OnControlClicked(field);
    if (*SelectedName())
        BtnCharSelectPlay(this);
    else
        BtnCharSelectNew(this);
}

void CLoginGump::OnClose() {
    // Cleared only while it still refers to this window; a newer selection window keeps its
    // handle.
    if (Login::state().charSelect == handle()) Login::state().charSelect.reset();
}
