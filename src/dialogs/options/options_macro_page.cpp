// The options screen's macro page: its controls, the working copy of the macro list and the key
// field's answers to the key path.
#include <algorithm>

#include "controls/button_gump.h"
#include "controls/toggle_control_gump.h"
#include "dialogs/options/macro_page.h"
#include "dialogs/options/options_gump.h"
#include "gumps/dumb_gump.h"
#include "gumps/gump_callbacks.h"
#include "gumps/gump_manager.h"
#include "input/macros.h"

using namespace MacroPage;

namespace {
// Paired by index with the labels of tab 4's rows in section order. Rows beyond the sixth get no
// label, and positions beyond the last row stay unused.
constexpr Point kMacroLabelAt[] = {{147, 135}, {212, 163}, {294, 135}, {294, 163}, {294, 191}, {147, 215}};
}  // namespace

namespace {
// Wraps the hooks that were set before it and answers two of them itself, both for the macro key
// field. The rest goes on to next, which is followed without a null test, so it has to be set
// before this object is installed.
class MacroKeyHooks final : public GumpManagerHooks {
  public:
    GumpManagerHooks* next = nullptr;
    void RedrawSpeechLine() override { next->RedrawSpeechLine(); }
    void RedrawStatusGump(CGump* status) override { next->RedrawStatusGump(status); }
    void RadarTick(CGump* radar) override { next->RadarTick(radar); }
    void InvalidateArea(const Rect& r) override { next->InvalidateArea(r); }
    Point MouseHotSpot() override { return next->MouseHotSpot(); }
    Size CursorSize() override { return next->CursorSize(); }
    void FocusLost(CGump* gump) override { next->FocusLost(gump); }
    FocusKind FocusKindOf(CGump* gump) override {
        OptionsGump* o = TheOptionsGump();
        // keyField is null until the page is built, so without the test on gump a null gump would
        // match it.
        if (gump && o && gump == o->keyField) return FocusKind::KeyCaptureField;
        return next->FocusKindOf(gump);
    }
    void KeyCaptured(CGump* gump, uint32_t virtualKey, uint32_t keyData) override {
        OptionsGump* o = TheOptionsGump();
        if (gump && o && gump == o->keyField) {
            o->OnMacroKeyCaptured(virtualKey, keyData);
            return;
        }
        next->KeyCaptured(gump, virtualKey, keyData);
    }
};
MacroKeyHooks g_keyHooks;
bool g_keyHooksInstalled = false;
}  // namespace

void InstallMacroKeyHooks() {
    // A second run would find g_keyHooks already installed and make next point to itself, so every
    // forwarded call would recurse without end.
    if (g_keyHooksInstalled) return;
    g_keyHooksInstalled = true;
    g_keyHooks.next = &CGumpManager::Hooks();
    CGumpManager::SetHooks(&g_keyHooks);
}

// ---- the screen's macro page ----
void OptionsGump::BuildMacroPage() {
    using namespace OptionsCommand;
    // The page edits this copy. ApplyMacros writes it back, so until then the edits leave the live
    // list as it is.
    workingMacros = Macros();
    currentMacro = workingMacros.empty() ? -1 : 0;
    auto button = [&](Point at, int32_t up, int32_t down, int32_t hover, int32_t command) {
        auto* b = new CButtonGump(at.x, at.y, 0, CButtonGump::kRepeat, 0, &BtnSendCommand, up, down, 0);
        b->hoverArt = hover;
        b->passesValue = 1;
        b->parentValue = command;
        b->page = OptionsPage::kMacros;
        CGumpManager::AddGump(b, this);
    };
    button({162, 111}, 2460, 2461, 2462, kAddMacro);
    button({215, 111}, 2463, 2464, 2465, kDeleteMacro);
    button({283, 111}, 2466, 2467, 2468, kPreviousMacro);
    button({367, 111}, 2469, 2470, 2471, kNextMacro);
    keyField = new MacroKeyField(143, 163);
    keyField->page = OptionsPage::kMacros;
    CGumpManager::AddGump(keyField, this);
    auto toggle = [&](Point at) {
        auto* t = new CToggleControlGump(at.x, at.y, 0, 2151, 2153, 1, kHue, "", false, 0, 0);
        t->hoverArt = 2152;
        t->hoverCheckedArt = 2154;
        t->page = OptionsPage::kMacros;
        CGumpManager::AddGump(t, this);
        t->Redraw();
        return t;
    };
    shiftBox = toggle({258, 130});
    altBox = toggle({258, 158});
    ctrlBox = toggle({258, 186});
    stepList = new CMacroListGump(130, 220, 314, 70, 0, kMaxRows);
    stepList->page = OptionsPage::kMacros;
    CGumpManager::AddGump(stepList, this);
    const std::vector<OptionItem*> labels = RowsOf(4);
    for (size_t k = 0; k < labels.size() && k < std::size(kMacroLabelAt); ++k)
        macroLabels.push_back(MakeLabel(labels[k]->label, kMacroLabelAt[k], OptionsPage::kMacros));
    RefreshMacroPage();
}

// Goes one way, from the working macro to the controls; OnChildClicked goes the other. Without a
// current macro the key text is empty, the boxes are off and the list has a single blank row.
void OptionsGump::RefreshMacroPage() {
    const Macro* m = currentMacro >= 0 && size_t(currentMacro) < workingMacros.size() ? &workingMacros[size_t(currentMacro)] : nullptr;
    if (keyField) {
        keyField->SetText(m ? MacroKeyFieldText(m->keyData) : std::string());
        keyField->Redraw();
    }
    auto set = [](CToggleControlGump* box, bool on) {
        if (!box) return;
        box->checked = on ? 1 : 0;
        box->Redraw();
    };
    set(ctrlBox, m && m->ctrl);
    set(altBox, m && m->alt);
    set(shiftBox, m && m->shift);
    if (!stepList) return;
    stepList->RemoveAllRows();
    // The stored count is clamped because it bounds the index into the actions array below.
    const int32_t count = m ? std::clamp(m->actionCount, 0, kMaxMacroActions) : 0;
    for (int32_t i = 0; i < count; ++i) {
        const MacroStep& s = m->actions[size_t(i)];
        stepList->AddRow(s.type, s.number, s.text);
    }
    // The blank row is where a further step can be entered: three steps give four rows. A full
    // macro gets none, and RebuildStepsFromRows leaves out type 0, so an untouched blank row is
    // not stored.
    if (count < kMaxMacroActions) stepList->AddRow(0, 0, std::string());
}

// Writes the key into the macro first; OnChildClicked then refreshes the page from it, so the
// field's text comes from keyData.
void OptionsGump::OnMacroKeyCaptured(uint32_t virtualKey, uint32_t keyData) {
    if (currentMacro < 0 || size_t(currentMacro) >= workingMacros.size()) return;
    Macro& m = workingMacros[size_t(currentMacro)];
    m.key = virtualKey;
    m.keyData = keyData;
    OnChildClicked(keyField);
}

// Carries one control's state into the current macro. A null child is caught by the first branch,
// so it cannot match a control pointer that is still null.
void OptionsGump::OnChildClicked(CGump* child) {
    Macro* m = currentMacro >= 0 && size_t(currentMacro) < workingMacros.size() ? &workingMacros[size_t(currentMacro)] : nullptr;
    if (!m) return;
    // A row that removed itself reports with no child: its step goes as well.
    if (!child || child == stepList) {
        RebuildStepsFromRows();
    } else if (child == keyField) {
        RefreshMacroPage();
    } else if (child == ctrlBox) {
        m->ctrl = ctrlBox->checked ? 1 : 0;
    } else if (child == altBox) {
        m->alt = altBox->checked ? 1 : 0;
    } else if (child == shiftBox) {
        m->shift = shiftBox->checked ? 1 : 0;
    }
}

void OptionsGump::RebuildStepsFromRows() {
    Macro* m = currentMacro >= 0 && size_t(currentMacro) < workingMacros.size() ? &workingMacros[size_t(currentMacro)] : nullptr;
    if (!m || !stepList) return;
    // Starts from cleared steps, then packs the rows that have an action: an action, a blank row
    // and another action give two steps and a count of 2. Nothing of a removed step stays behind
    // the count.
    m->actions = {};
    int32_t n = 0;
    for (CMacroCmdGump* r : stepList->Rows()) {
        if (r->Action() == 0 || r->Action() == kNoneValue || n >= kMaxMacroActions) continue;
        MacroStep& s = m->actions[size_t(n++)];
        s.type = r->Action();
        s.number = r->Argument();
        s.text = r->Text();
    }
    m->actionCount = n;
}

void OptionsGump::MacroCommand(int32_t command) {
    using namespace OptionsCommand;
    // The focus goes before the macro changes: OnMacroKeyCaptured writes to whichever macro is
    // current, so a key pressed later would land in the newly shown one.
    if (keyField && CGumpManager::GetFocus() == keyField) CGumpManager::KillFocus();
    const int32_t count = int32_t(workingMacros.size());
    switch (command) {
        case kAddMacro:
            workingMacros.emplace_back();
            currentMacro = int32_t(workingMacros.size()) - 1;
            break;
        case kDeleteMacro:
            if (currentMacro < 0 || currentMacro >= count) return;
            // The index stays, so the macro after the deleted one is shown; past the end it steps
            // back. Of three macros, deleting index 2 leaves two and selects 1, while deleting
            // index 0 keeps 0.
            workingMacros.erase(workingMacros.begin() + currentMacro);
            if (workingMacros.empty()) currentMacro = -1;
            else if (currentMacro >= int32_t(workingMacros.size())) currentMacro = int32_t(workingMacros.size()) - 1;
            break;
        case kPreviousMacro:
            if (currentMacro <= 0) return;
            --currentMacro;
            break;
        case kNextMacro:
            if (currentMacro < 0 || currentMacro + 1 >= count) return;
            ++currentMacro;
            break;
        default: return;
    }
    RefreshMacroPage();
}

// Copies rather than moves, so the page can go on editing after an Apply.
void OptionsGump::ApplyMacros() { Macros() = workingMacros; }
