/*
 * Builds the macro page's step list, where each row has an action drop-down and, depending on the
 * action, a second drop-down or a text box. The fields themselves hold the step, which is read
 * back through Action, Argument and Text. A report from the action field makes the row rebuild its
 * argument and tell the list, which adds a blank row under a changed bottom row and then tells its
 * own parent. Row order is simply the order of y, and scrolling shifts y by whole steps, so code
 * that moves a row must change y and normalY together.
 */
#include "dialogs/options/macro_page.h"

#include <algorithm>

#include "controls/button_gump.h"
#include "controls/list_box_gump.h"
#include "controls/toggle_control_gump.h"
#include "core/files/skill_names.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/bitmap16.h"
#include "gumps/dumb_gump.h"
#include "gumps/gump_callbacks.h"
#include "gumps/gump_manager.h"
#include "input/macros.h"
#include "input/mouse_manager.h"
#include "platform/keyboard.h"

using namespace MacroPage;

namespace {

constexpr const char* kDirections[] = {"NW (top)",        "N (topright)",   "NE (right)",    "E (bottomright)",
                                       "SE (bottom)",     "S (bottomleft)", "SW (left)",     "W (topleft)"};
// The position in the table is the argument value a step holds, and it is also compared with
// WindowKind::Overview, so the table must stay in the order of that enumeration.
constexpr const char* kWindows[] = {"Configuration", "Paperdoll", "Status",   "Journal",  "Skills",
                                    "Spellbook",     "Chat",      "Backpack", "Overview", "Mail"};

// Shown rows of a drop-down list: all, or 10 for the long lists.
int32_t VisibleRowsFor(int32_t action, bool actionList) {
    if (actionList) return 0;
    return action == MacroAction::UseSkill || action == MacroAction::CastSpell || action == MacroAction::ArmDisarm ? 10 : 0;
}

CInputControlGump* Field(CGump* parent, Point at, int32_t art, int32_t kind, int32_t length) {
    auto* f = CInputControlGump::FromArt(at.x, at.y, 0, art, 0, kind, length, 1, kHue, kind == InputControl::kText, 0, 0);
    CGumpManager::AddGump(f, parent);
    return f;
}

// The name a choice argument shows (empty when it has none).
std::string ShownArgument(int32_t action, int32_t argument, int32_t* value) {
    *value = argument;
    if (action == MacroAction::UseSkill) {
        // The first usable skill from the argument on.
        for (int32_t s = std::max(argument, 0); s < g_skillNames.count && s < kMaxSkills; ++s) {
            // Bit 0 of usable decides. With argument 3, skill 3 not usable and skill 4 usable, the
            // row shows skill 4 and *value becomes 4, so the number kept agrees with the name
            // shown.
            if (g_skillNames.usable[size_t(s)] & 1) {
                *value = s;
                return g_skillNames.name[size_t(s)];
            }
        }
        return std::string();
    }
    if (action == MacroAction::ArmDisarm) return argument == 1 ? "Left Hand" : argument == 2 ? "Right Hand" : "";
    // A value that is not among the choices shows as empty text, but *value still carries it, so
    // the row keeps the number.
    for (const auto& [v, name] : MacroArgumentChoices(action))
        if (v == argument) return name;
    return std::string();
}

}  // namespace

// ---- the tables ----
std::vector<std::pair<int32_t, std::string>> MacroActionChoices() {
    std::vector<std::pair<int32_t, std::string>> out;
    for (int32_t a = 1; a < MacroAction::Count; ++a) {
        // The list leaves "Command" out; a loaded Command step still shows and saves unchanged.
        if (a == MacroAction::Command) continue;
        const char* n = MacroActionName(a);
        out.emplace_back(a, n ? n : "");
    }
    // This value is a request and not a step: CMacroCmdGump::OnChildClicked removes the row when
    // its action field holds it.
    out.emplace_back(kNoneValue, "(NONE)");
    return out;
}

bool MacroActionTakesText(int32_t action) {
    return (action >= MacroAction::Say && action <= MacroAction::Yell) || action == MacroAction::Delay ||
           action == MacroAction::Command;
}

std::vector<std::pair<int32_t, std::string>> MacroArgumentChoices(int32_t action) {
    std::vector<std::pair<int32_t, std::string>> out;
    switch (action) {
        case MacroAction::Walk:
            for (int32_t i = 0; i < 8; ++i) out.emplace_back(i, kDirections[i]);
            break;
        case MacroAction::Open:
        case MacroAction::Close:
        case MacroAction::Minimize:
        case MacroAction::Maximize:
            for (int32_t i = 0; i < 10; ++i) {
                if (i == WindowKind::Overview && (action == MacroAction::Minimize || action == MacroAction::Maximize))
                    continue;
                out.emplace_back(i, kWindows[i]);
            }
            break;
        case MacroAction::UseSkill:
            for (int32_t i = 0; i < g_skillNames.count && i < kMaxSkills; ++i) {
                // The sorted table sets the order of the list, while the value stored is the
                // skill's own index.
                const int32_t s = g_skillNames.sorted[size_t(i)];
                if (s < kMaxSkills && (g_skillNames.usable[size_t(s)] & 1)) out.emplace_back(s, g_skillNames.name[size_t(s)]);
            }
            break;
        case MacroAction::CastSpell: {
            // The list ends at the first empty name or at the list box's limit. The value is the
            // index in the table; the suffix is cut just from the shown text.
            const std::vector<std::string>& spells = SpellNameTable();
            for (size_t i = 0; i < spells.size() && !spells[i].empty() && i < size_t(CListBoxControlGump::kMaxItems); ++i)
                out.emplace_back(int32_t(i), StripParenSuffix(spells[i]));
            break;
        }
        case MacroAction::ArmDisarm:
            out.emplace_back(1, "Left Hand");
            out.emplace_back(2, "Right Hand");
            break;
        default: break;
    }
    return out;
}

std::string MacroKeyFieldText(uint32_t keyData) {
    std::string name = platform::KeyNameText(keyData & ~(1u << 30));
    if (name.size() > size_t(kKeyNameLength)) name.resize(size_t(kKeyNameLength));
    return name;
}

// ---- the key field ----
MacroKeyField::MacroKeyField(int32_t x_, int32_t y_)
    : CInputControlGump(x_, y_, 0, GetGumpSize(kKeyFieldArt).width, GetGumpSize(kKeyFieldArt).height + 1,
                        InputControl::kText, kChoiceLength, 1, kHue, 1, 0, 0) {
    gumpArt = kKeyFieldArt;
    plainBackground = 0;
    Redraw();
}

// ---- a step row ----
CMacroCmdGump::CMacroCmdGump(int32_t x_, int32_t y_, int32_t w, int32_t h, int32_t action, int32_t argument,
                             const std::string& text)
    : CGump(x_, y_, nullptr, nullptr, 1, w, h) {
    debugName = "CMacroCmdGump";
    gumpArt = -1;
    RemakeBitmap(frames[0], uint16_t(std::clamp(w, 0, 0xFFFF)), uint16_t(std::clamp(h, 0, 0xFFFF)));
    ClearPixels(*frames[0]);
    actionField = Field(this, {4, 4}, kActionFieldArt, InputControl::kChoice, kChoiceLength);
    actionField->number = action;
    const char* name = action > 0 ? MacroActionName(action) : nullptr;
    actionField->SetText(name ? name : "");
    actionField->Redraw();
    // The action must already be in its field: BuildArgument reads it to choose the kind of
    // argument field, and the field's width to place it.
    BuildArgument();
    if (choiceField) {
        // BuildArgument has filled in a default choice, which the caller's argument now replaces.
        int32_t value = argument;
        const std::string shown = ShownArgument(action, argument, &value);
        choiceField->number = value;
        choiceField->SetText(shown);
        choiceField->Redraw();
    }
    if (textField) {
        textField->SetText(text.substr(0, size_t(kTextLength)));
        textField->Redraw();
    }
}

// Replaces the argument field to fit the current action. Afterwards at most one of choiceField and
// textField is set, and neither for an action without an argument; Argument() then gives 0 and
// Text() an empty string.
void CMacroCmdGump::BuildArgument() {
    if (choiceField) CGumpManager::DeleteGump(choiceField);
    if (textField) CGumpManager::DeleteGump(textField);
    choiceField = textField = nullptr;
    const int32_t action = Action();
    const Point at{actionField->x + actionField->width + 4, 4};
    if (MacroActionTakesText(action)) {
        textField = Field(this, at, kArgumentFieldArt, InputControl::kText, kTextLength);
        return;
    }
    const auto choices = MacroArgumentChoices(action);
    if (choices.empty()) return;
    choiceField = Field(this, at, kArgumentFieldArt, InputControl::kChoice, kChoiceLength);
    // The number must match the text set next. Skills come in sorted order, so the first may be
    // skill 12, and 0 would name another one. The other lists start at value 0, except ArmDisarm,
    // whose choices start at 1: its field begins with 0 and no text.
    choiceField->number = action == MacroAction::UseSkill ? choices[0].first : 0;
    if (action != MacroAction::ArmDisarm) choiceField->SetText(choices[0].second.substr(0, size_t(kChoiceLength)));
    choiceField->Redraw();
}

int32_t CMacroCmdGump::Action() const { return actionField ? int32_t(actionField->number) : 0; }
int32_t CMacroCmdGump::Argument() const { return choiceField ? int32_t(choiceField->number) : 0; }
std::string CMacroCmdGump::Text() const { return textField ? std::string(textField->text()) : std::string(); }

bool CMacroCmdGump::HitTest(int32_t px, int32_t py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CMacroCmdGump::HandleLButtonDown(int32_t, int32_t) {
    pressed = 1;
    if (parent) BringToFront(parent, 1);
}

void CMacroCmdGump::HandleLButtonUp(int32_t, int32_t) {
    pressed = 0;
    MouseManager::ReleaseCapture();
}

void CMacroCmdGump::HandleRButtonUp(int32_t px, int32_t py) {
    // The parent gets its own coordinates: a click at (5, 6) in a row at (10, 40) is passed on as
    // (15, 46).
    if (parent) parent->HandleRButtonUp(px + x, py + y);
}

void CMacroCmdGump::OnChildClicked(CGump* child) {
    auto* list = parent && !parent->IsClosed() ? dynamic_cast<CMacroListGump*>(parent) : nullptr;
    if (child == actionField && Action() == kNoneValue) {
        // The owner is read first, because RemoveRow hands this row to DeleteGump and its members
        // must not be used afterwards. The owner gets a null child, as the row is gone.
        CGump* owner = list ? list->parent : nullptr;
        if (list) list->RemoveRow(this);
        if (owner) owner->OnChildClicked(nullptr);
        return;
    }
    if (child == actionField) BuildArgument();
    if (list) list->OnChildClicked(this);
}

void CMacroCmdGump::OnChoiceFieldClicked(CGump* control) {
    auto* field = static_cast<CInputControlGump*>(control);
    if (!field || (field != actionField && field != choiceField)) return;
    const bool actionList = field == actionField;
    const auto items = actionList ? MacroActionChoices() : MacroArgumentChoices(Action());
    int32_t sx = 0, sy = 0;
    GumpToScreenCoords(field, sx, sy);
    auto* list = new CListBoxControlGump(sx - 2, sy + field->height + 1, actionList ? kActionListArt : kArgumentListArt,
                                         field->width + 4, 0, 1, kHue, VisibleRowsFor(Action(), actionList));
    for (const auto& [value, text] : items) list->AddItem(value, text.c_str());
    list->Redraw(-1);
    list->visible = 1;
    CGumpManager::AddGump(list);
    list->linkedControl = field->handle();
    MouseManager::SetCapture(list);
    int mx = 0, my = 0;
    MouseManager::GetPosition(mx, my);
    int32_t lx = mx, ly = my;
    ScreenToGumpCoords(list, lx, ly);
    list->HandleMouseDrag(lx, ly);
}

// ---- the step list ----
CMacroListGump::CMacroListGump(int32_t x_, int32_t y_, int32_t w, int32_t h, int32_t art, int32_t maxRows_)
    : CGump(x_, y_, nullptr, nullptr, 1, w, h), maxRows(maxRows_) {
    debugName = "CMacroListGump";
    gumpArt = -1;
    (void)art;
    RemakeBitmap(frames[0], uint16_t(std::clamp(w, 0, 0xFFFF)), uint16_t(std::clamp(h, 0, 0xFFFF)));
    ClearPixels(*frames[0]);
    upButton = new CButtonGump(w - 8, 4, 0, CButtonGump::kRepeat, 0, &BtnMacroListScrollUp, 2435, 2435, 0);
    upButton->hoverArt = 2436;
    upButton->visible = 0;
    downButton = new CButtonGump(w - 8, h - 14, 0, CButtonGump::kRepeat, 0, &BtnMacroListScrollDown, 2437, 2437, 0);
    downButton->hoverArt = 2438;
    downButton->visible = 0;
    CGumpManager::AddGump(upButton, this);
    CGumpManager::AddGump(downButton, this);
}

// The children also include the two arrow buttons, and closed rows must not count. The order comes
// from y and not from the child chain; rows scrolled off the top have a negative y and sort first.
std::vector<CMacroCmdGump*> CMacroListGump::Rows() const {
    std::vector<CMacroCmdGump*> out;
    for (CGump* c = firstChild; c; c = c->nextSibling)
        if (c->IsMacroCmdGump() && !c->IsClosed()) out.push_back(static_cast<CMacroCmdGump*>(c));
    std::stable_sort(out.begin(), out.end(), [](const CGump* a, const CGump* b) { return a->y < b->y; });
    return out;
}

CMacroCmdGump* CMacroListGump::BottomRow() const {
    const auto rows = Rows();
    return rows.empty() ? nullptr : rows.back();
}

CMacroCmdGump* CMacroListGump::AddRow(int32_t action, int32_t argument, const std::string& text) {
    const auto rows = Rows();
    // Rows go at 14, 40, 66 and so on; measuring from the bottom row keeps the spacing when the
    // list is scrolled. OnChildClicked checks maxRows, not this method.
    const int32_t rowY = rows.empty() ? 14 : rows.back()->y + kRowStep;
    auto* row = new CMacroCmdGump(10, rowY, kRowWidth, kRowHeight, action, argument, text);
    // A row shows when all of it fits: at height 100 the row at 66 ends at 92 and shows, while the
    // one at 92 would end at 118 and is hidden.
    row->visible = rowY < 8 || rowY + kRowHeight > height ? 0 : 1;
    CGumpManager::AddGump(row, this);
    if (!rows.empty()) downButton->visible = 1;
    return row;
}

void CMacroListGump::RemoveRow(CMacroCmdGump* row) {
    const auto rows = Rows();
    auto it = std::find(rows.begin(), rows.end(), row);
    if (it == rows.end()) return;
    const bool wasBottom = row == rows.back();
    const bool wasFull = int32_t(rows.size()) == maxRows;
    // The rows beneath close the gap. The test uses the old y: at height 100 a row at 92 moves to
    // 66, ends at 92 and so fits.
    for (auto below = it + 1; below != rows.end(); ++below) {
        const int32_t before = (*below)->y;
        (*below)->y = (*below)->normalY = before - kRowStep;
        if (before < height) (*below)->visible = 1;
    }
    CGumpManager::DeleteGump(row);
    const auto left = Rows();
    const bool topHoldsAction = !left.empty() && left.front()->Action() != 0;
    // Leaves a blank row at the end for the next step. Removing the bottom row may have taken the
    // blank away, and a list with all its rows filled had none.
    if (wasBottom || (wasFull && topHoldsAction)) AddRow(0, 0, std::string());
}

void CMacroListGump::RemoveAllRows() {
    // Rows() returns a copy, so deleting does not disturb the walk.
    for (CMacroCmdGump* r : Rows()) CGumpManager::DeleteGump(r);
    upButton->visible = downButton->visible = 0;
}

void CMacroListGump::ScrollUp() {
    auto rows = Rows();
    // Rows above the top edge have a negative y. Starting at 14 and moving in steps of 26, y goes
    // 14, -12, -38 and does not land on 0, so the tests on its sign miss no row.
    const auto above = std::count_if(rows.begin(), rows.end(), [](CGump* r) { return r->y < 0; });
    if (above < 1) return;
    for (CGump* r : rows) r->y = r->normalY = r->y + kRowStep;
    for (CGump* r : rows) r->visible = r->y > 0 && r->y + kRowHeight < height ? 1 : 0;
    if (above == 1) upButton->visible = 0;
    downButton->visible = 1;
}

void CMacroListGump::ScrollDown() {
    auto rows = Rows();
    // The count includes the top row in view, so below 2 the last row is already at the top. Rows
    // at 14, 40 and 66 count 3 and move to -12, 14 and 40; the next call counts 2, brings the last
    // row to 14 and hides the down arrow.
    const auto below = std::count_if(rows.begin(), rows.end(), [](CGump* r) { return r->y > 0; });
    if (below < 2) return;
    for (CGump* r : rows) r->y = r->normalY = r->y - kRowStep;
    for (CGump* r : rows) r->visible = r->y > 0 && r->y + kRowHeight < height ? 1 : 0;
    if (below == 2) downButton->visible = 0;
    upButton->visible = 1;
}

bool CMacroListGump::HitTest(int32_t px, int32_t py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CMacroListGump::HandleLButtonDown(int32_t px, int32_t py) {
    pressX = px;
    pressY = py;
    held = 1;
    if (parent) BringToFront(parent, 1);
}

void CMacroListGump::HandleLButtonUp(int32_t, int32_t) {
    held = 0;
    MouseManager::ReleaseCapture();
}

void CMacroListGump::HandleRButtonUp(int32_t px, int32_t py) {
    if (parent) parent->HandleRButtonUp(px + x, py + y);
}

void CMacroListGump::HandleMouseDrag(int32_t px, int32_t py) {
    // Dragging on the list acts on the page around it: the parent gets the offset from the point
    // where the button went down.
    if (held && parent) parent->Move(px - pressX, py - pressY);
}

void CMacroListGump::OnChildClicked(CGump* child) {
    // A change in the bottom row adds a blank one under it, up to maxRows: with 10, the ninth row
    // gets a tenth, but the tenth gets no eleventh.
    if (child && child->IsMacroCmdGump() && int32_t(Rows().size()) <= maxRows - 1 && child == BottomRow())
        AddRow(0, 0, std::string());
    if (parent) parent->OnChildClicked(this);
}

void BtnMacroListScrollUp(CGump* list) {
    if (auto* l = dynamic_cast<CMacroListGump*>(list)) l->ScrollUp();
}
void BtnMacroListScrollDown(CGump* list) {
    if (auto* l = dynamic_cast<CMacroListGump*>(list)) l->ScrollDown();
}

