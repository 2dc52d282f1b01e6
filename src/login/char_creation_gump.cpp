#include "login/char_creation_gump.h"

#include <algorithm>
#include <string>

#include "controls/button_gump.h"
#include "controls/hue_control_gump.h"
#include "controls/input_control_gump.h"
#include "controls/list_box_gump.h"
#include "controls/scroll_choice_gump.h"
#include "core/app/mv_report.h"
#include "core/app/name_rules.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_compose.h"
#include "input/mouse_manager.h"
#include "login/creation_road.h"
#include "login/login_actions.h"
#include "login/login_screen_buttons.h"
#include "login/login_state.h"

using namespace Appearance;

namespace Appearance {

int32_t HairArt(uint16_t item, bool isFemale) {
    if (item == 0) return -1;
    for (const HairStyle& h : kHair) {
        if (isFemale && h.femaleItem == item) return h.femaleArt;
        if (!isFemale && h.maleItem == item) return h.maleArt;
    }
    return -1;
}

int32_t FacialArt(uint16_t item) {
    if (item == 0) return -1;
    for (const FacialStyle& f : kFacial)
        if (f.item == item) return f.art;
    return -1;
}

}  // namespace Appearance

namespace {

// The label panels: where, what, which grid, which tooltip (skin, shirt, pants, skirt, hair,
// facial, in the order of CCharCreationGump::PanelKind).
struct PanelLayout {
    Point at;
    const char* text;
    Choice grid;
    int32_t tooltip;
};
constexpr PanelLayout kPanelLayouts[CCharCreationGump::kPanels] = {
    {{490, 140}, "Skin Tone", Skin, 100039},          {{490, 185}, "Shirt Color", Shirt, 100040},
    {{490, 230}, "Pants Color", Pants, 100041},       {{490, 230}, "Skirt Color", Pants, 100042},
    {{490, 275}, "Hair Color", Hair, 100035},         {{490, 320}, "Facial Hair Color", Facial, 100037},
};

// The grids in the order they are made (skin, hair, facial hair, shirt, pants), with their
// tooltips; shirt and pants start at a random hue.
struct GridSpec {
    Choice choice;
    int32_t tooltip;
    bool random;
};
constexpr GridSpec kGridSpecs[kChoices] = {
    {Skin, 100039, false}, {Hair, 100035, false}, {Facial, 100037, false}, {Shirt, 100040, true}, {Pants, 100041, true}};

// The swatches' rows (skin, shirt, pants or skirt, hair, facial hair).
struct SwatchSpec {
    Choice choice;
    int32_t y;
    bool maleOnly;
};
constexpr SwatchSpec kSwatches[] = {{Skin, 154, false}, {Shirt, 199, false}, {Pants, 244, false},
                                    {Hair, 289, false}, {Facial, 334, true}};

constexpr int32_t kHairLabelTooltip = 100036, kFacialLabelTooltip = 100037, kGenderTooltip = 100038,
                  kNameTooltip = 100043, kBackTooltip = 100044, kNextTooltip = 100045;
constexpr int32_t kChoiceIconArt = 253;
constexpr int32_t kLabelFont = 9, kNameFont = 5, kHairFieldFont = 9, kFacialFieldFont = 1;

CButtonGump* AddButton(CGump* parent, Point at, int32_t up, int32_t pressed, int32_t hover, ButtonCallback callback,
                       int32_t tooltip) {
    auto* b = new CButtonGump(at.x, at.y, 0, CButtonGump::kPush, 0, callback, up, pressed, 0);
    b->hoverArt = hover;
    b->tooltipNumber = tooltip;
    CGumpManager::AddGump(b, parent);
    return b;
}

CHoverInputControlGump* AddStyleField(CGump* parent, Point at, int32_t font, int32_t tooltip) {
    auto* f = new CHoverInputControlGump(at.x, at.y, 0, 121, 24, InputControl::kChoice, 10, font,
                                         CCharCreationGump::kFieldHue, 0, 0, 0);
    f->iconArt = kChoiceIconArt;
    f->tooltipNumber = tooltip;
    CGumpManager::AddGump(f, parent);
    return f;
}

// Draws art at p through the hue of a chosen value (a hue-table index): plain (colour 0 still
// transparent) when the value says none.
void DrawHued(const Surface16& s, int32_t art, Point p, int32_t value, int32_t plainValue) {
    if (art < 0) return;
    if (value == plainValue) {
        DrawGump(SpanCopy, art, s, p);
        return;
    }
    SetSpanHue(int64_t(value) + 1);
    DrawGump(SpanHueSkipZero, art, s, p);
    SetSpanHue(0);
}

// The style fields' drop list: a press picks its lit row, as every drop list does, and so does
// the release of the press that opened it once the drag has lit another row, so that a press
// on the field, a drag and a release choose a row. A plain click on the field (the list opens
// over it) picks nothing on its release; the next press does.
class StyleDropList : public CDropListBoxControlGump {
  public:
    using CDropListBoxControlGump::CDropListBoxControlGump;
    void Arm() {
        armed = MouseManager::IsLButtonDown();
        openedOn = hoverRow;
    }
    void HandleLButtonUp(int32_t, int32_t) override {
        if (armed && hoverRow >= 0 && hoverRow != openedOn) {
            Pick(true);
            return;
        }
        armed = false;
    }

  private:
    bool armed = false;
    int32_t openedOn = -1;
};

CCharCreationGump* Current(CGump* given) {
    if (auto* g = dynamic_cast<CCharCreationGump*>(given)) return g;
    return dynamic_cast<CCharCreationGump*>(Login::state().charCreation.get());
}

}  // namespace

CCharCreationGump::CCharCreationGump() : CGump(0, 0, nullptr, nullptr, 1, kSize.width, kSize.height) {
    debugName = "CharCreation gump";
    gumpArt = kArt;
    // 1. Male, hair "Short", no facial hair; the frame, cleared.
    RemakeBitmap(frames[0], uint16_t(kSize.width), uint16_t(kSize.height));

    // 2. The grids, hidden; each chosen value starts as its grid's.
    for (const GridSpec& g : kGridSpecs) {
        auto* grid = new CHueControlGump(kGridAt.x, kGridAt.y, kGridSize.width, kGridSize.height, g.choice, this,
                                         kGridArt, g.random);
        grid->visible = 0;
        grid->tooltipNumber = g.tooltip;
        CGumpManager::AddGump(grid, this);
        grids[size_t(g.choice)] = grid;
        chosen[size_t(g.choice)] = grid->selectedHue;
    }

    // 3. The name field: name characters only.
    nameField = new CInputControlGump(250, 63, 0, 210, 30, InputControl::kText, kNameMaxChars, kNameFont, kFieldHue, 1,
                                      0, 0);
    nameField->marginX = 7;
    nameField->marginY = 2;
    nameField->tooltipNumber = kNameTooltip;
    nameField->nameCharsOnly = 1;
    nameField->Redraw();
    CGumpManager::AddGump(nameField, this);

    // 4, 5. The style labels and fields.
    hairLabel = AddLoginLabel(this, 97, 140, 160, 30, kLabelFont, kLabelHue, "Hair Style");
    hairLabel->tooltipNumber = kHairLabelTooltip;
    hairField = AddStyleField(this, {97, 154}, kHairFieldFont, kHairLabelTooltip);
    facialLabel = AddLoginLabel(this, 97, 185, 160, 30, kLabelFont, kLabelHue, "Facial Hair Style");
    facialLabel->tooltipNumber = kFacialLabelTooltip;
    facialField = AddStyleField(this, {97, 199}, kFacialFieldFont, kFacialLabelTooltip);

    // 6. The label panels (the skirt's hidden).
    for (int32_t k = 0; k < kPanels; ++k) {
        const PanelLayout& panel = kPanelLayouts[k];
        auto* p = new CPanelChoiceGump(panel.at.x, panel.at.y, kLabelPanelSize.width, kLabelPanelSize.height, this,
                                       nullptr, kLabelPanelArt, 0);
        p->AddEntry(k, panel.text, kLabelHue);
        p->tooltipNumber = panel.tooltip;
        p->RedrawList();
        p->visible = k == SkirtPanel ? 0 : 1;
        CGumpManager::AddGump(p, this);
        panels[size_t(k)] = p;
    }

    // 7. The gender buttons at one place, the female one hidden.
    maleButton = AddButton(this, kGenderAt, 1808, 1810, 1809, &BtnCharCreationGender, kGenderTooltip);
    femaleButton = AddButton(this, kGenderAt, 1805, 1807, 1806, &BtnCharCreationGender, kGenderTooltip);
    femaleButton->visible = 0;

    // 8. The arrows.
    nextArrow = AddButton(this, {610, 445}, 5540, 5542, 5541, &BtnCharCreationAccept, kNextTooltip);
    backArrow = AddButton(this, {586, 445}, 5537, 5539, 5538, &BtnCharCreationBack, kBackTooltip);

    // 9. The login-screen buttons (no replay of the intro here).
    AddLoginScreenButtons(this);

    // 10.
    DrawPreview();
}

CCharCreationGump::~CCharCreationGump() = default;

void CCharCreationGump::OnClose() {
    CloseDropList();
    if (Login::state().charCreation == handle()) Login::state().charCreation.reset();
}

bool CCharCreationGump::HitTest(int32_t px, int32_t py) {
    return px >= 0 && py >= 0 && px < kSize.width && py < kSize.height;
}

void CCharCreationGump::HandleLButtonDown(int32_t px, int32_t py) {
    // The press point in screen coordinates; the screen does not move.
    int32_t sx = px, sy = py;
    GumpToScreenCoords(this, sx, sy);
    grabX = sx;
    grabY = sy;
}

void CCharCreationGump::HandleLButtonUp(int32_t, int32_t) { MouseManager::ReleaseCaptureOf(this); }
void CCharCreationGump::HandleRButtonUp(int32_t, int32_t) { MouseManager::ReleaseCaptureOf(this); }

void CCharCreationGump::CloseDropList() {
    if (CGump* list = dropList.get()) {
        MouseManager::ReleaseCaptureOf(list);
        list->Close();
    }
    dropList.reset();
}

void CCharCreationGump::KeepKeys() {
    if (visible && !IsClosed() && CGumpManager::GetFocus() != nameField) CGumpManager::SetFocus(nameField);
}

void CCharCreationGump::OnChildClicked(CGump* child) {
    if (!child) return;
    // The keys stay with the name field, so that Enter and Escape work after any click here (a
    // panel's press raises it and takes the focus from its sibling).
    KeepKeys();
    for (int32_t k = 0; k < kPanels; ++k) {
        if (child != panels[size_t(k)]) continue;
        const Choice c = kPanelLayouts[k].grid;
        if (c == Facial && female) return;  // the facial-hair colour is a man's only
        CHueControlGump* grid = grids[size_t(c)];
        grid->visible = 1;
        grid->Redraw();
        BringToFront(grid, 1);
        return;
    }
    for (int32_t c = 0; c < kChoices; ++c) {
        if (child != grids[size_t(c)]) continue;
        chosen[size_t(c)] = grids[size_t(c)]->selectedHue;
        DrawPreview();
        return;
    }
    if (child == hairField) {
        // The list has just written a row number: bounded to the rows offered.
        const int32_t offered = female ? kHairStyles : kMaleHairStyles;
        hairIndex = int32_t(std::clamp<int64_t>(hairField->number, 0, offered - 1));
        hairItem = kHair[hairIndex].femaleItem;
        DrawPreview();
        return;
    }
    if (child == facialField) {
        facialIndex = int32_t(std::clamp<int64_t>(facialField->number, 0, kFacialStyles - 1));
        facialItem = kFacial[facialIndex].item;
        DrawPreview();
    }
}

void CCharCreationGump::OnChoiceFieldClicked(CGump* field) {
    const bool hair = field == hairField;
    if (!hair && !(field == facialField && !female)) return;
    CloseDropList();
    const Point at = hair ? kHairDropAt : kFacialDropAt;
    auto* list = new StyleDropList(at.x, at.y, kDropArt, hair ? kHairDropWidth : kFacialDropWidth,
                                             kDropRowHeight, 0, kDropFont, kFieldHue, 0);
    if (hair) {
        const int32_t offered = female ? kHairStyles : kMaleHairStyles;
        for (int32_t r = 0; r < offered; ++r) list->AddItem(r, kHair[r].name);
    } else {
        for (int32_t r = 0; r < kFacialStyles; ++r) list->AddItem(r, kFacial[r].name);
    }
    list->linkedControl = GumpHandle(field);
    list->visible = 1;
    list->Redraw(-1);
    CGumpManager::AddGump(list);
    dropList = GumpHandle(list);
    MouseManager::SetCapture(list);
    int mx = 0, my = 0;
    MouseManager::GetPosition(mx, my);
    int32_t lx = mx, ly = my;
    ScreenToGumpCoords(list, lx, ly);
    list->HandleMouseDrag(lx, ly);
    list->Arm();
}

void CCharCreationGump::DrawPreview() {
    Bitmap16* frame = currentBitmap();
    if (!frame) return;
    ClearPixels(*frame);
    const int32_t body = female ? kFemaleBody : kMaleBody;
    if (GetGumpSize(body).width != 0) {
        const Surface16 s = frame->view();
        // 1. The two framed panels.
        for (int32_t px : {kPanelLeftX, kPanelRightX})
            DrawGumpFrameRecord({px, kPanelY, kPanelSize.width, kPanelSize.height, kPanelArt, frame, true});
        // 2. The pictures around the doll.
        for (const Decoration& d : kDecorations) DrawGump(SpanCopy, d.art, s, d.at);
        // 3. The doll, layer by layer.
        DrawHued(s, body, previewAt, chosen[Skin], 0);
        DrawGump(SpanCopy, female ? kFemaleUnder : kMaleUnder, s, previewAt);
        DrawHued(s, female ? kSkirtArt : kPantsArt, previewAt, chosen[Pants], -1);
        DrawHued(s, female ? kFemaleShirtArt : kMaleShirtArt, previewAt, chosen[Shirt], -1);
        DrawHued(s, HairArt(hairItem, female != 0), previewAt, chosen[Hair], -1);
        if (!female && facialItem != 0) DrawHued(s, FacialArt(facialItem), previewAt, chosen[Facial], -1);
        // 4. The swatches.
        for (const SwatchSpec& w : kSwatches) {
            if (w.maleOnly && female) continue;
            const HueManager::HueEntry* e = HueManager::Hue(int64_t(chosen[size_t(w.choice)]) + 1);
            const uint16_t colour = e ? e->colours[CHueControlGump::kSwatchColour] : 0;
            const Rect r = Rect::FromPointSize({kSwatchX, w.y}, {kSwatchWidth, kSwatchHeight})
                               .intersect({0, 0, frame->width, frame->height});
            for (int32_t y = r.top; y < r.bottom; ++y) std::fill_n(frame->row(y) + r.left, r.width(), colour);
        }
    }
    // 5. The fields show the styles (the hair field holds the row's item, the list later writes a
    // row: see the header).
    hairField->number = kHair[hairIndex].femaleItem;
    hairField->SetText(kHair[hairIndex].name);
    hairField->Redraw();
    facialField->number = kFacial[facialIndex].item;
    facialField->SetText(kFacial[facialIndex].name);
    facialField->Redraw();
}

void CCharCreationGump::ToggleGender() {
    female = !female;
    const bool male = !female;
    maleButton->visible = male;
    femaleButton->visible = female;
    if (male && hairIndex == kMaleHairStyles) {
        // "Buns" is a woman's style: no hair (the hair colour stays as chosen).
        hairIndex = 0;
        hairItem = 0;
    }
    CloseDropList();
    facialField->visible = male;
    facialField->Redraw();
    facialLabel->visible = male;
    panels[FacialPanel]->visible = male;
    panels[FacialPanel]->RedrawList();
    if (!male) grids[Facial]->visible = 0;
    panels[PantsPanel]->visible = male;
    panels[SkirtPanel]->visible = female;
    panels[PantsPanel]->RedrawList();
    panels[SkirtPanel]->RedrawList();
    RefreshPreview();
    KeepKeys();
}

void CCharCreationGump::ShowAgain() {
    visible = 1;
    CGumpManager::SetFocus(nameField);
}

void CCharCreationGump::Hide(bool dropFocus) {
    CloseDropList();
    if (CGump* f = CGumpManager::GetFocus(); dropFocus && f && f == nameField) CGumpManager::KillFocus();
    visible = 0;
}

void CCharCreationGump::OnOK() { BtnCharCreationAccept(this); }
void CCharCreationGump::OnCancel() { BtnCharCreationBack(this); }

// ---- the callbacks ----

void BtnCharCreationGender(CGump* given) {
    if (CCharCreationGump* g = Current(given)) g->ToggleGender();
}

void BtnCharCreationAccept(CGump* given) {
    CCharCreationGump* g = Current(given);
    if (!g) return;
    const std::string name = g->nameField->text();
    if (name.size() <= 1 || IsInvalidCharacterName(name)) {
        g->Hide(false);
        Login::ShowBox(name.size() <= 1 ? kNameTooShort : kUnacceptableName, g, 0);
        return;
    }
    g->Hide();
    Login::State& s = Login::state();
    s.creation.name = name.substr(0, Login::kCharacterNameLength);
    if (CGump* map = s.cityMap.get())
        map->visible = 1;
    else
        Login::OpenCityMapScreen();
}

void BtnCharCreationBack(CGump* given) {
    CCharCreationGump* g = Current(given);
    Login::State& s = Login::state();
    if (s.profession.get())
        Login::ShowScreen(s.profession);
    else
        Login::OpenProfessionScreen();
    if (g) g->Hide();
}

namespace Login {

void OpenCharCreationScreen() {
    State& s = state();
    if (auto* g = dynamic_cast<CCharCreationGump*>(s.charCreation.get())) {
        g->ShowAgain();
        CGump::BringToFront(g, 1);
        return;
    }
    auto* g = new CCharCreationGump();
    CGumpManager::AddGump(g);
    s.charCreation = GumpHandle(g);
    CGumpManager::SetFocus(g->nameField);
}

bool FillRequestFromAppearance(CreationRequest& r) {
    auto* g = dynamic_cast<CCharCreationGump*>(state().charCreation.get());
    if (!g) return false;
    r.sex = g->female ? 1 : 0;
    auto plusOne = [](int32_t v) { return uint16_t(v + 1); };
    r.skinHue = plusOne(g->Chosen(Skin));
    r.hairHue = plusOne(g->Chosen(Hair));
    r.facialHairHue = plusOne(g->Chosen(Facial));
    r.shirtHue = plusOne(g->Chosen(Shirt));
    r.pantsHue = plusOne(g->Chosen(Pants));
    // The screen's own index and item, never the field's alternating value.
    const int32_t offered = g->female ? kHairStyles : kMaleHairStyles;
    const int32_t hair = std::clamp(g->hairIndex, 0, offered - 1);
    r.hairItem = kHair[hair].femaleItem;
    // A facial choice made while male stays stored but is not sent for a woman.
    r.facialHairItem = g->female ? 0 : kFacial[std::clamp(g->facialIndex, 0, kFacialStyles - 1)].item;
    return true;
}

}  // namespace Login
