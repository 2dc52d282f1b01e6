#include "app/win_main.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/app_audio_hooks.h"
#include "app/app_desktop_hooks.h"
#include "app/app_startup.h"
#include "app/cursor_timer.h"
#include "app/presentation_host.h"
#include "app/window_setup.h"
#include "audio/music_manager.h"
#include "audio/sound_manager.h"
#include "charwin/book_gump.h"
#include "dialogs/board/board_messages.h"
#include "charwin/container_gump.h"
#include "charwin/item_messages.h"
#include "charwin/object_windows.h"
#include "charwin/radar_gump.h"
#include "charwin/skill_profile_messages.h"
#include "chat/chat_messages.h"
#include "chat/popup_help_gump.h"
#include "charwin/character_messages.h"
#include "charwin/commerce_messages.h"
#include "charwin/paperdoll_gump.h"
#include "charwin/spell_messages.h"
#include "charwin/spell_table.h"
#include "app/app_paperdoll_hooks.h"
#include "dialogs/text/death_status.h"
#include "dialogs/sequence/effect_sequence.h"
#include "dialogs/sequence/sequence_messages.h"
#include "dialogs/server/dialog_windows.h"
#include "core/app/app.h"
#include "core/app/exit_list.h"
#include "core/app/memory_manager.h"
#include "core/app/mv_report.h"
#include "core/app/report_bounds.h"
#include "core/app/player_data.h"
#include "core/app/version_manager.h"
#include "core/files/config.h"
#include "core/files/config_file.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/files/skill_names.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "core/gfx/skip_draw_handler.h"
#include "core/gfx/unicode_font.h"
#include "core/text/language_manager.h"
#include "dialogs/text/screen_message_stack.h"
#include "dialogs/text/skill_report.h"
#include "dialogs/text/speech_messages.h"
#include "dialogs/text/object_barks.h"
#include "dialogs/text/text_manager.h"
#include "drive/auto_login.h"
#include "drive/input_script.h"
#include "dialogs/options/options_gump.h"
#include "dialogs/text/text_windows.h"
#include "gumps/gump_manager.h"
#include "gumps/map_gump.h"
#include "gumps/missile_gump.h"
#include "gumps/surroundings_messages.h"
#include "gumps/tool_tip_gump.h"
#include "html/web_browser.h"
#include "input/input_targeting.h"
#include "input/input_window.h"
#include "input/mouse_manager.h"
#include "input/speech_out.h"
#include "input/weather_particles.h"
#include "input/world_mouse.h"
#include "input/window_mouse.h"
#include "login/login_actions.h"
#include "login/login_hooks.h"
#include "login/login_messages.h"
#include "messenger/messenger_lines.h"
#include "movie/avi_player.h"
#include "movie/intro_movie.h"
#include "net/client_sock.h"
#include "net/gms_sock.h"
#include "net/packet_manager.h"
#include "net/prompt_messages.h"
#include "net/translation_link.h"
#include "platform/audio_device.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/signals.h"
#include "scene/animated_mobiles.h"
#include "scene/draw_manager.h"
#include "scene/item_painter.h"
#include "scene/light_manager.h"
#include "scene/rotated_blit.h"
#include "scene/view_buffer.h"
#include "world/draw_map.h"
#include "world/flagged_mobile_list.h"
#include "world/map_manager.h"
#include "world/mdari_vunager.h"
#include "world/mobile.h"
#include "world/multi_preview.h"
#include "world/object_manager.h"
#include "world/object_messages.h"
#include "world/path_manager.h"
#include "world/player_movement.h"
#include "world/position_messages.h"
#include "world/region_manager.h"
#include "world/target_messages.h"
#include "world/weather_manager.h"
#include "world/world_requests.h"
#include "world/world_sinks.h"

namespace {

// The player object: made with the player file at start-up (the world model lies above the core,
// so the program's entry makes it), released by the exit list, so it outlives every tick and
// every connection and goes before the object manager stops.
constexpr uint16_t kDefaultPlayerBody = 400;  // replaced by the server's at entering
std::unique_ptr<CPlayerMobile> g_player;

void CreatePlayerObject() {
    g_player = std::make_unique<CPlayerMobile>(0, kDefaultPlayerBody, 0);
    if (pPlayerObject != g_player.get())
        MVReport::error(
            "CApp::LoadPlayerFile: either pointer 'pPlayerObject' is not valid, or the data it points to "
            "is not valid. the program may crash!\n");
}

void DeletePlayerObject() {
    if (g_player && !g_player->notPlaced) g_player->RemoveFromWorld();
    g_player.reset();
}

// Named locks standing in for the named file mappings of a running client.
std::unique_ptr<platform::NamedLock> g_instanceMapping;

// After the first start the intro plays only when ShowIntroAnim asks for it.
void SaveClientFirstLaunchOff() { saveConfigDirective(ConfigKey::ClientFirstLaunch, "no"); }

void CloseInstanceMapping() { g_instanceMapping.reset(); }

void MVReportStop() { MVReport::stop(); }

void RefuseSecondInstance() {
    // Another copy's main window: the copy that refuses to start says so with a failing code.
    if (platform::NamedLock::IsHeld(kMainWindowLockName)) {
        platform::ShowMessageBox("", "Another copy of MV is already running!", platform::BoxIcon::Information);
        ExitList::Exit(1);
    }
}

void CheckSingleInstanceAndColour() {
    platform::NamedLock::Failure failure;
    g_instanceMapping = platform::NamedLock::TryTake("MvClientApp", &failure);
    if (!g_instanceMapping) {
        // Only a lock that another process holds means another client; a lock file that cannot
        // be made is said as it is, with the folder to fix.
        std::string text = failure.heldElsewhere
                               ? "Another instance of MV is already running."
                               : "Cannot create the lock file '" + failure.path +
                                     "': " + platform::fs::ErrorText(failure.error) + ". Check that the folder '" +
                                     platform::RuntimeFolder() + "' exists and is writable.";
        platform::ShowMessageBox("ERROR", text, platform::BoxIcon::Error);
        ExitList::ExitImmediately(1);
    }
    if (platform::NamedLock::IsHeld("MvPatchApp")) {
        platform::ShowMessageBox("ERROR", "An instance of MV Patch is already running.", platform::BoxIcon::Error);
        ExitList::ExitImmediately(1);
    }
    if (GetDesktopBitsPerPixel() < 16) {
        platform::ShowMessageBox("Error: Color Mode",
                                 "ERROR: Moravel requires that Windows be in 16-bit color mode in order to run.\n\n"
                                 "Please go to the Windows Display Settings in the Control Panel and change the color "
                                 "setting before attempting to run MV.",
                                 platform::BoxIcon::Error);
        ExitList::ExitImmediately(1);
    }
}

// A 640 x 480 screen, or an 800 x 600 one with an 800 x 600 game view, leaves no room to resize.
void ApplyWindowResizeRule() {
    const Size screen = GetScreenSize();
    const bool view800 = GetGameViewSize() == Size{800, 600};
    if (screen == Size{640, 480} || (screen == Size{800, 600} && view800)) g_settings.AllowWindowResize = false;
}

void DeleteProgramObjects() {
    g_inputWindow.reset();
    g_clientSock.reset();
    g_netInfo.reset();
    g_gmsSock.reset();
    CMultiPreview::destroy();
}

// Handle every pending window message; true when the quit message came (with its code).
// dispatched: a message was handled.
bool HandlePendingMessages(int& exitCode, bool& dispatched) {
    bool quit = false;
    while (PeekAndDispatchMessage(&quit, &exitCode)) {
        if (quit) return true;
        dispatched = true;
        CGumpManager::FlushClosedGumps();  // windows closed by the message's handlers
        SoundManager::Update();
        LanguageTranslationServer::Packet::update();
    }
    return false;
}

// The sockets the next pass reads from (and sends on while bytes wait).
void WatchConnections(platform::SocketWatch& watch) {
    watch.Clear();
    if (g_clientSock) g_clientSock->watch(watch);
    if (g_gmsSock) g_gmsSock->watch(watch);
}

// Ticks keep their pace this long after the last window message, byte or wake-up (what the player
// or the server started settles in that time); then, while nothing of the game changes at every
// tick, the loop sleeps through the ticks until the game's next timer.
constexpr uint32_t kAwakeAfterActivityMs = 2000;
// A tooltip shows once the mouse rested on a gump for ToolTipPreDelay (a drawing pass makes it):
// the ticks keep their pace that long too (up to half a minute).
uint32_t AwakeAfterActivityMs(uint32_t frameInterval) {
    if (!g_settings.UseToolTips) return kAwakeAfterActivityMs;
    const uint64_t tip = uint64_t(std::max(g_settings.ToolTipPreDelay, 0)) + 2 * uint64_t(frameInterval);
    return uint32_t(std::clamp<uint64_t>(tip, kAwakeAfterActivityMs, 30000));
}

int MainLoop() {
    CApp::State& s = CApp::state();
    platform::Clock& clock = platform::GetClock();
    platform::SocketWatch watch;
    int exitCode = 0;
    uint32_t lastActivity = clock.TickCount();
    uint64_t wakes = platform::MainThreadWakeCount();
    bool dozing = false;  // sleeping through ticks until dozeUntil
    uint32_t dozeUntil = 0;
    bool activity = false;  // found by the last wait
    for (;;) {
        if (HandlePendingMessages(exitCode, activity)) return exitCode;
        // Replies also come on passes without a window message.
        LanguageTranslationServer::Packet::update();
        PollClientConnection();  // polls, then rebuilds a lost connection outside its own poll
        CGumpManager::FlushClosedGumps();  // windows closed by the server's messages
        if (g_gmsSock) g_gmsSock->poll();
        SoundManager::Update();
        MusicManager::PollSequencer();  // a song's end becomes the window's notification
        // Nothing heard for a while (every channel free, no song playing, or sound and music
        // off): the audio output stops until the next sound or song.
        if (auto device = platform::CurrentAudioDevice()) device->RestIfQuiet();
        PresentScreenCopyIfFlagged();  // what the cursor timer drew since the last pass

        const uint32_t now = clock.TickCount();
        if (activity) lastActivity = now;
        if (dozing && (activity || int32_t(now - dozeUntil) >= 0)) {
            // Awake: one drawing step is due now (the slept ones are not made up for).
            dozing = false;
            s.lastStepTime = now - s.frameInterval;
        }
        activity = false;
        if (!dozing) {
            CApp::PassIdleFrameSteps(clock.TickCount(), s.lastStepTime, s.lastFullRun, s.frameInterval);
            CApp::FrameStep step =
                CApp::DecideFrameStep(clock.TickCount(), s.lastStepTime, s.frameInterval, g_settings.FrameSkipping);
            const uint32_t runsBefore = s.lastFullRun;
            if (step.tickWithoutDrawing) CApp::Update(1);
            if (step.tickWithDrawing) CApp::Update(0);
            // After a tick that ran, long enough after the last activity: the ticks before the
            // game's next timer have nothing to do.
            const uint32_t after = clock.TickCount();
            if (s.lastFullRun != runsBefore && after - lastActivity >= AwakeAfterActivityMs(s.frameInterval)) {
                const uint32_t work = CApp::MsUntilTickWork(after);
                if (work > CApp::MsUntilWorkingStep(after, s.lastStepTime, s.lastFullRun, s.frameInterval)) {
                    dozing = true;
                    dozeUntil = after + work;
                }
            }
        }

        // Nothing more is due before the next step whose tick runs (or, dozing, before the game's
        // next timer): sleep until then, or until a window event, a byte on a connection (or
        // room for bytes that wait) or another thread's wake-up comes.
        const uint32_t at = clock.TickCount();
        const uint32_t wait = dozing ? (int32_t(dozeUntil - at) > 0 ? dozeUntil - at : 0)
                                     : CApp::MsUntilWorkingStep(at, s.lastStepTime, s.lastFullRun, s.frameInterval);
        if (wait > 0) {
            WatchConnections(watch);
            WaitForMessage(wait, watch);
            // Bytes (or room for them) on a connection, or another thread's wake-up: awake.
            const uint64_t rung = platform::MainThreadWakeCount();
            activity = rung != wakes || platform::AnyWatchedReady(watch);
            wakes = rung;
        }
    }
}

void Shutdown() {
    LanguageTranslationServer::shutdown();  // before the language manager it asks for language ids
    LanguageManager::shutdown();
    KillCursorTimer();
    DeleteProgramObjects();
    TextManager::closeJournalLog();
}

// The walk's fall sounds play when sound is on.
class WalkSoundHooks final : public WalkHooks {
  public:
    void PlaySound(int32_t sound) override { SoundManager::PlayIfEnabled(sound, 0, 0); }
};
WalkSoundHooks g_walkSoundHooks;

// A single skill's change told to the player by the text services.
class SkillReports final : public SkillChangeReporter {
  public:
    void Report(int32_t skill, int32_t oldValue, int32_t newValue) override {
        ReportSkillChange(skill, oldValue, newValue);
    }
};
SkillReports g_skillReports;

}  // namespace

int WinMain(int argc, char** argv) {
    if (const char* e = std::getenv("MORAVEL_LOG_STDERR"); e && *e == '1') MVReport::setEcho(true);
    platform::InstallQuitSignalHandlers();

    // 1-3: the report facility, a second copy's window, memory and debug aids.
    MVReport::start();
    MVReport::logQuitSignalsHere();  // an at-once ending is logged too
    ExitList::Register(&MVReportStop, "MVReport::stop");
    MVReport::outputText("reached winmain!\n");
    // An unattended run's command line and password file are refused here, before anything starts.
    AutoLogin::StartFromCommandLine(argc, argv);
    ExitList::Register(&AutoLogin::Stop, "AutoLogin::Stop");
    RefuseSecondInstance();
    MemoryManager::start();
    ExitList::Register(&MemoryManager::shutdown, "MemoryManager::shutdown");
    CreateObjectTracker();
    ExitList::Register(&DeleteObjectTracker, "DeleteObjectTracker");
    MonochromeMonitor::startup();
    MonochromeMonitor::setMode(2);

    // 4-19: the managers in their fixed order, each shutdown registered right after its start.
    FileManager::startup();
    ExitList::Register(&FileManager::shutdown, "FileManager::shutdown");
    MouseManager::startup();
    ExitList::Register(&MouseManager::shutdown, "MouseManager::shutdown");
    MouseManager::InstallWorldMouse();
    CGumpManager::SetMouse(&WindowMouseImpl());
    GraphicManager::startup();
    ExitList::Register(&GraphicManager::deletePalette, "GraphicManager::deletePalette");
    DrawManager::buildDrawOrder();
    DrawManager::clearMap();
    DrawManager::startup();
    SceneView::InstallSceneHooks();
    SceneView::InstallItemPainter();
    RotatedBlit::BuildTables();  // the angle, grey and render-mode shade tables
    TextManager::startup();
    ExitList::Register(&TextManager::shutdown, "TextManager::shutdown");
    InstallScreenMessageStack();  // the system lines of input and the controls go on its stack
    InstallObjectBarks();  // the texts over world objects
    InstallSpeechOut();  // the senders of typed speech as the throttle's output
    MapManager::startup();
    SkipDrawHandler::startup();
    CVersionManager::startup();
    ExitList::Register(&CVersionManager::shutdown, "CVersionManager::shutdown");
    HueManager::startup();
    FontManager::startup();
    ExitList::Register(&FontManager::shutdown, "FontManager::shutdown");
    // The unicode fonts would map on their first use; mapping them beside the 8-bit fonts puts a
    // missing or damaged font file in the log at start. They stay mapped until the process ends.
    if (!UnicodeFontsLoaded()) UnicodeLoadFonts();
    CObjectManager::startup();
    ExitList::Register(&CObjectManager::shutdown, "CObjectManager::shutdown");
    CGumpManager::startup();
    ExitList::Register(&CGumpManager::shutdown, "CGumpManager::shutdown");
    CGumpManager::FreeClosedAfterEachMessage(true);  // a burst of replaced windows keeps none
    InstallObjectWindows();
    RegisterObjectWindows();
    InstallTextWindows();
    RegisterOptionsWindow();
    SetDesktopHooks(&TheAppDesktopHooks());
    AnimatedObjects::Install();
    InstallMissileEffects();
    InstallPresentationHost();
    PacketManager::startup();
    InstallChatHandlers();
    Messenger::Install();  // the messenger's line handler, the framework's hooks and 0xBB
    InstallPopupHelpWindow();  // the window of the server's popup-help texts
    InstallWorldRequests();
    InstallInputTargeting();  // the target bar and the command scrolls of the world's requests
    InstallPositionMessages();
    InstallObjectMessages();
    InstallItemMessages();
    InstallCharacterMessages();  // status, combat, war mode, paperdoll and feature messages
    InstallSpellWindowMessages();  // map, pins, walk keys, help mail, quest arrow, editor messages
    FillSpellNameTable();
    InstallDeathStatusMessage();
    SetPaperdollHooks(&TheAppPaperdollHooks());
    InstallSkillAndProfileWindows();  // also the first read of the skill groups
    InstallBookMessages();  // 0x93, 0x66: the book window
    InstallBoardMessages();  // 0x71: the bulletin board and its messages
    SetSkillChangeReporter(&g_skillReports);
    SetWalkHooks(&g_walkSoundHooks);
    InstallContainerWalkHooks();
    InstallGameViewGumps();
    PacketManager::InstallPromptHandlers();
    InstallSpeechMessages();
    InstallWebBrowser();  // the browser of the server's web page message
    InstallDialogWindows();  // the server's layout windows (0xB0) through the speech module's sink
    InstallTargetMessages();
    InstallSurroundingsMessages();  // light, weather, music, time, carried items
    InstallSequenceMessages();  // sound, effects, actions and their recorded sequences
    ExitList::Register(&SequenceReplay::EndAll, "SequenceReplay::EndAll");
    InstallRadarLightRedraw();  // the light message redraws the open radar
    InstallWeatherParticles();
    MVReport::outputText("CWinApp::startup(): begin.\n");
    CApp::state().cursorTimerId = 0;
    MainWindowState().suppressQuit = false;
    MainWindowState().applicationActive = true;
    CDHDCache::startup();
    ExitList::Register(&CDHDCache::shutdown, "CDHDCache::shutdown");
    CApp::startup();
    ExitList::Register(&CApp::shutdown, "CApp::shutdown");
    MusicManager::UseFluidSynth();  // the sequencer opens nothing until a song starts
    InstallAudioHooks();
    MusicManager::CMusicManager();
    ExitList::Register(&MusicManager::Shutdown, "MusicManager::Shutdown");
    SoundManager::CSoundManager();
    ExitList::Register(&SoundManager::Shutdown, "SoundManager::Shutdown");
    PathManager::startup();
    ExitList::Register(&PathManager::shutdown, "PathManager::shutdown");
    FlaggedMobileList::startup();
    MdariVunager::startup();
    RegionManager::startup();
    WeatherManager::startup();
    ExitList::Register(&WeatherManager::shutdown, "WeatherManager::shutdown");
    GraphicManager::LoadAnimData();
    thelightthingie::startup();
    ExitList::Register(&thelightthingie::shutdown, "thelightthingie::shutdown");

    // 20-22: single instance and colour depth end the process at once; the wait cursor shows
    // while the data loads.
    CheckSingleInstanceAndColour();
    ShowWaitCursor(true);
    ExitList::Register(&CloseInstanceMapping, "CloseInstanceMapping");
    ExitList::Register(&KillCursorTimer, "KillCursorTimer");
    CMultiPreview::instance();
    MapManager::SetWorldSink(WorldSinks::Map());
    MdariVunager::SetComponentSink(WorldSinks::Components());
    CMultiPreview::instance()->SetSink(WorldSinks::Preview());
    SetMobileHooks(WorldSinks::Mobiles());
    InstallCommerceMessages();  // shop, bill, trade and dye; the trade's cancel joins the mobile hooks

    // 23-25: lists, the window-resize rule, data files and player files.
    LoadIgnoreAndObsceneLists();
    ApplyWindowResizeRule();
    CDHDCache::Init();
    LoadVersionFile();
    MouseManager::LoadCursors();
    CApp::LoadPlayerFile();
    CreatePlayerObject();
    ExitList::Register(&DeletePlayerObject, "DeletePlayerObject");
    LoadSkillNames();
    // A tooltip is built from these arts at fixed sizes; a wrong one ends the program here
    // rather than at the first hover during play.
    if (!ToolTipGump::CheckArtSizes())
        ShowErrorBox("Gump Tooltip art is wrong size!", "ToolTipGump::ToolTipGump:", true);

    // 26-31: the window, sound, network, language, intro, messenger, game gumps, connection.
    if (!OpenMainWindow()) MVReport::fatal("WinMain: cannot create the main window.\n");
    SoundManager::Init();
    g_netInfo = std::make_unique<CNetInfo>();
    LanguageManager::startup();
    LanguageTranslationServer::install();  // with the user's language known
    AviPlayer::SetFrameHook(&InputScript::OnAviFrame);  // a script may open on the fall-back movie
    if (g_settings.ShowIntroAnim || g_settings.ClientFirstLaunch) {
        PlayIntroMovie();
        if (g_settings.ClientFirstLaunch) SaveClientFirstLaunchOff();
    }
    g_gmsSock.reset();  // an existing messenger link goes before the new one is made
    g_gmsSock = std::make_unique<CGMSSock>();
    // 30: the accelerator table is the routing's (installed with the window); loading is done.
    ShowWaitCursor(false);
    GraphicManager::createGameGumps();
    // The login flow: its seams in the lists, the connection and the message box, its server
    // messages, and the login screen on top of the game gumps.
    Login::InstallLoginHooks();
    InstallLoginMessages();
    Login::ReplaceMainMenu();
    g_inputWindow = std::make_unique<CInputWindow>();
    g_inputWindow->SetFocus();
    g_clientSock = std::make_unique<CClientSock>();

    // 32: into the main loop.
    CApp::state().lastStepTime = platform::GetClock().TickCount();
    MusicManager::PlaySong(8, 1, 0);
    ExitList::Register(&SetShutdownSequenceStarted, "SetShutdownSequenceStarted");
    ExitList::Register(&saveDeferredConfigDirectivesAtExit, "saveDeferredConfigDirectivesAtExit");
    MVReport::outputText("WinMain: just before main program loop.\n");

    int code = MainLoop();
    Shutdown();
    return code;
}
