#include "app/window_setup.h"

#include "app/cursor_timer.h"
#include "core/files/config.h"
#include "core/gfx/main_window.h"
#include "input/mouse_manager.h"
#include "input/window_routing.h"

namespace {

// The routing, plus the one message the program's entry answers itself: the cursor timer is
// started on the window's creation.
class ProgramWindowSink final : public WindowRouting {
  public:
    bool OnWindowMessage(const WindowMessage& msg) override {
        if (msg.kind == WindowMessageKind::Create) {
            if (g_settings.MouseThread) StartCursorTimer();
            return true;
        }
        return WindowRouting::OnWindowMessage(msg);
    }
};

// Lives as long as the process: the window hands it messages until it is gone.
ProgramWindowSink g_sink;

}  // namespace

void InstallWindowRouting() { SetWindowMessageSink(&g_sink); }

bool OpenMainWindow() {
    InstallWindowRouting();
    if (!CreateMainWindow()) return false;
    if (MainWindowState().systemCursorShown) SetSystemCursorShown(false);
    MouseManager::EnableCursor(1);
    return true;
}
