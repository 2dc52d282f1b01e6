// The windows the server opens through the speech module's records (ServerWindowSink): the layout
// windows of 0xB0, the item menus of 0x7C (pictures or texts), the text queries of 0xAB and the
// tips and notices of 0xA6.
// Installed once at start-up.
#pragma once
#include "dialogs/text/speech_messages.h"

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
