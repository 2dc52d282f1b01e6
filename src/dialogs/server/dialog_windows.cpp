#include "dialogs/server/dialog_windows.h"

#include <vector>

#include "core/app/mv_report.h"
#include "dialogs/server/generic_gump.h"
#include "dialogs/server/obj_picker_gump.h"
#include "dialogs/server/string_picker_gump.h"
#include "dialogs/text/tips_gump.h"
#include "world/obj.h"
#include "gumps/gump.h"

namespace {
// Closes the oldest open top-level windows that `is` picks until fewer than `most` are left.
template <class Is>
void MakeRoom(const char* kind, size_t most, Is is) {
    std::vector<CGump*> open;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (!g->IsClosed() && is(g)) open.push_back(g);
    if (open.size() < most) return;
    MVReport::message("DialogWindows: %zu %s are open, at most %zu; the oldest closes.\n", open.size(), kind, most);
    while (open.size() >= most) {
        CGumpManager::DeleteGump(open.back());  // the bottom-most is the oldest; a closed one is let be
        open.pop_back();
    }
}
bool IsItemMenu(CGump* g) { return dynamic_cast<CObjPickerGump*>(g) || dynamic_cast<CStringPickerGump*>(g); }
bool IsTextEntry(CGump* g) { return dynamic_cast<CStringQueryGump*>(g) != nullptr; }
bool IsTips(CGump* g) { return dynamic_cast<CTipsGump*>(g) != nullptr; }
}  // namespace

void DialogWindows::openGenericGump(const GenericGumpRecord& g) {
    std::vector<CGump*> same;
    for (CGump* w = CGumpManager::TopGump(); w; w = w->nextSibling)
        if (w->IsGenericGump() && !w->IsClosed() && static_cast<GenericGump*>(w)->serial == g.serial &&
            static_cast<GenericGump*>(w)->gumpId == g.gumpId)
            same.push_back(w);
    for (CGump* w : same) CGumpManager::DeleteGump(w);  // the new layout replaces it
    MakeRoom("layout windows", kMaxGenericGumps, [](CGump* w) { return w->IsGenericGump(); });
    new GenericGump(g.x, g.y, g.layout, g.lines, g.serial, g.gumpId);  // the gump list owns it
}

void DialogWindows::openItemMenu(const ItemMenuRecord& m) {
    MakeRoom("item menus", kMaxItemMenus, IsItemMenu);
    std::vector<uint16_t> models, hues;
    std::vector<std::string> texts;
    for (const ItemMenuRecord::Entry& e : m.entries) {
        models.push_back(e.graphic);
        hues.push_back(e.hue);
        texts.push_back(e.text);
    }
    if (!m.pictures()) {
        // The text menu is the modal window: the world under it takes no click until it answers.
        auto* picker = new CStringPickerGump(m.question, m.serial, m.menuId, models, texts);
        CGumpManager::AddGump(picker, nullptr);
        CGumpManager::SetModal(picker);
        return;
    }
    // An empty text is the item's name from the tile data.
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i].empty() && models[i] < 0x4000)
            if (const char* name = GetItemName(models[i], false)) texts[i] = name;
    CGumpManager::AddGump(new CObjPickerGump(0, 0, m.question, m.serial, m.menuId, models, hues, texts), nullptr);
}

void DialogWindows::openTextEntry(const TextEntryRecord& e) {
    MakeRoom("text queries", kMaxTextEntries, IsTextEntry);
    CGumpManager::AddGump(
        new CStringQueryGump(e.serial, e.id, e.prompt, e.flag, e.style, e.maximum, e.description), nullptr);
}

void DialogWindows::openTips(const TipRecord& t) {
    MakeRoom("tip windows", kMaxTipWindows, IsTips);
    CGumpManager::AddGump(new CTipsGump(t.lines, t.kind == 0), nullptr);
}

namespace {
DialogWindows g_dialogWindows;
}  // namespace

void InstallDialogWindows() {
    InstallGenericGumps();
    SetServerWindowSink(&g_dialogWindows);
}

void UninstallDialogWindows() { SetServerWindowSink(nullptr); }
