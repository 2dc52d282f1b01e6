#include "dialogs/server/dialog_windows.h"

#include "dialogs/server/generic_gump.h"
#include "dialogs/server/obj_picker_gump.h"
#include "dialogs/server/string_picker_gump.h"
#include "dialogs/text/tips_gump.h"
#include "world/obj.h"
#include "gumps/gump.h"

void DialogWindows::openGenericGump(const GenericGumpRecord& g) {
    new GenericGump(g.x, g.y, g.layout, g.lines, g.serial, g.gumpId);  // the gump list owns it
}

void DialogWindows::openItemMenu(const ItemMenuRecord& m) {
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
    CGumpManager::AddGump(
        new CStringQueryGump(e.serial, e.id, e.prompt, e.flag, e.style, e.maximum, e.description), nullptr);
}

void DialogWindows::openTips(const TipRecord& t) { CGumpManager::AddGump(new CTipsGump(t.lines, t.kind == 0), nullptr); }

namespace {
DialogWindows g_dialogWindows;
}  // namespace

void InstallDialogWindows() {
    InstallGenericGumps();
    SetServerWindowSink(&g_dialogWindows);
}

void UninstallDialogWindows() { SetServerWindowSink(nullptr); }
