// The windows the server opens through the speech module's records (ServerWindowSink): the layout
// windows of 0xB0 now; the others keep the logging default until their windows exist. Installed
// once at start-up.
#pragma once
#include "dialogs/text/speech_messages.h"

class DialogWindows : public ServerWindowSink {
  public:
    void openGenericGump(const GenericGumpRecord& gump) override;
};

// Installs the sink and the layout windows' focus clean-up (once); UninstallDialogWindows puts the
// default back (tests).
void InstallDialogWindows();
void UninstallDialogWindows();
