// The windows the server opens through the speech module's records (ServerWindowSink): the layout
// windows of 0xB0, the item menus of 0x7C (pictures or texts), the text queries of 0xAB and the
// tips and notices of 0xA6.
// Installed once at start-up.
#pragma once
#include <cstddef>

#include "dialogs/text/speech_messages.h"

// The windows of each kind the server may keep open at once; past the bound the oldest (the
// bottom-most) closes, with one line in the log. A layout window of a serial and id already open
// replaces that one, whatever the bound.
constexpr size_t kMaxGenericGumps = 16;  // layout windows (0xB0)
constexpr size_t kMaxItemMenus = 4;  // item menus (0x7C), pictures and texts together
constexpr size_t kMaxTextEntries = 4;  // text queries (0xAB)
constexpr size_t kMaxTipWindows = 4;  // tips and notices (0xA6)

class DialogWindows : public ServerWindowSink {
  public:
    void openGenericGump(const GenericGumpRecord& gump) override;
    void openItemMenu(const ItemMenuRecord& menu) override;
    void openTextEntry(const TextEntryRecord& entry) override;
    void openTips(const TipRecord& tips) override;
};

// Installs the sink and the layout windows' focus clean-up (once); UninstallDialogWindows puts the
// default back (tests).
void InstallDialogWindows();
void UninstallDialogWindows();
