#include "app/app_startup.h"

#include <new>
#include <string>

#include "core/app/app.h"
#include "core/app/exit_list.h"
#include "core/app/mv_report.h"
#include "core/app/player_data.h"
#include "core/files/config_file.h"
#include "core/files/file_manager.h"
#include "input/macros.h"
#include "input/speech_throttle.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/registry.h"

namespace CApp {
namespace {
void OutOfMemoryHandler() {
    platform::ShowMessageBox("Out of memory",
                             "There is not enough memory to continue execution.  If you do not have virtual memory "
                             "enabled, this could be the problem. Otherwise, you may be low on disk space, or may need "
                             "to increase the amount of space allocated for virtual memory.",
                             platform::BoxIcon::Error);
    ExitList::Exit(1);
}
}  // namespace

void startup() {
    State& s = state();
    if (s.started) return;
    std::set_new_handler(&OutOfMemoryHandler);
    s.clock = GameClock{};
    s.frameInterval = kFrameIntervalMs;

    std::string exe;
    if (!platform::registry::ReadString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Tremholt\\Moravel\\1.0", "ExePath", exe)) {
        platform::ShowMessageBox("ERROR",
                                 "Moravel does not appear to be installed correctly on your system.\n\nPlease "
                                 "re-install MV by running the setup.exe program located on your MV CD-ROM",
                                 platform::BoxIcon::Error);
        return;
    }
    size_t cut = exe.find_last_of("/\\");
    setInstallFolder(cut == std::string::npos ? std::string() : exe.substr(0, cut + 1));

    // The configuration file (after clearing what a killed save left) and the login-server file.
    RemoveStaleConfigTemporaries();
    readConfig("mv.cfg", true);
    readLoginServerFile();
    LoadCharData();
    LoadMacros();

    ResetSpeechThrottle();
    s.lastKeepAlive = platform::GetClock().MonotonicSeconds();
    s.started = true;
}

void shutdown() {
    MVReport::outputText("CApp::shutdown: begin.\n");
    State& s = state();
    if (!s.started) return;
    s.started = false;
}

}  // namespace CApp
