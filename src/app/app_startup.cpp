#include "app/app_startup.h"

#include <string>

#include "app/app_macro_hooks.h"
#include "core/app/app.h"
#include "core/app/exit_list.h"
#include "core/app/mv_report.h"
#include "core/app/out_of_memory.h"
#include "core/app/player_data.h"
#include "core/files/config.h"
#include "core/files/config_file.h"
#include "core/files/file_manager.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/span_handlers.h"
#include "input/macros.h"
#include "input/speech_throttle.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "scene/circle_trans.h"

namespace CApp {

void startup() {
    State& s = state();
    if (s.started) return;
    InstallOutOfMemoryHandler();
    s.clock = GameClock{};
    s.frameInterval = kFrameIntervalMs;

    std::string exe;
    if (!platform::registry::ReadString(FileManager::kRegistryKey, FileManager::kExePathValue, exe)) {
        platform::ShowMessageBox("ERROR",
                                 "Moravel does not appear to be installed correctly on your system.\n\nPlease "
                                 "re-install MV by running the setup.exe program located on your MV CD-ROM",
                                 platform::BoxIcon::Error);
        return;
    }

    // The configuration file (after clearing what a killed save left) and the login-server file.
    RemoveStaleConfigTemporaries();
    readConfig("mv.cfg", true);
    HueManager::ResolveHighlightSlots();  // the hue table was loaded before the settings were read
    GraphicManager::applyGameplayWindowSizeSetting();  // so was the game view's size
    CircleTrans::ApplySettings();  // after the view size: the position is limited to the view
    SetBloodColour(static_cast<uint16_t>(g_settings.CensoredBloodColor));  // 5-5-5 from the colour parser
    readLoginServerFile();
    LoadCharData();
    SetMacroHooks(&TheAppMacroHooks());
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
