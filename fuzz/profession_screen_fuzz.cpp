// Random user steps on a live profession screen over the forged install: clicks, presses, drags
// and releases at its buttons, sliders, fields and list (or anywhere), idle frames, the arrows'
// actions and stray notifications. After each step: at most one profession screen, its level's
// buttons within their bound, every slider inside its range, every chosen skill -1 or a number of
// the table, the current record inside the list, and the creation request inside its ranges.
//
// Input: records of a selector byte and its data (a point is two bytes: one of the screen's
// places, or a pixel of the 640 x 480 screen).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/files/skill_names.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/unicode_font.h"
#include "core/text/language_manager.h"
#include "dialogs/text/text_windows.h"
#include "forge/forge.h"
#include "fuzz_bounds.h"
#include "fuzz_fatal.h"
#include "fuzz_install.h"
#include "fuzz_kept_screens.h"
#include "fuzz_leaks.h"
#include "fuzz_quarantine.h"
#include "gumps/gump_manager.h"
#include "gumps/gump_mouse.h"
#include "input/mouse_manager.h"
#include "input/window_mouse.h"
#include "login/creation_road.h"
#include "login/login_gump.h"
#include "login/login_hooks.h"
#include "login/login_state.h"
#include "login/profession_gump.h"
#include "platform/message_box.h"

namespace fs = std::filesystem;

namespace {

struct Setup {
    std::string root;
    // The settings as the run starts: the road keeps some of its state in them (the chosen slot,
    // the player's name), and each input starts from these.
    Settings settings;
    Setup() {
        fuzzing::InstallThrowingFatalHandler();
        platform::SetMessageBoxRecorder([](const std::string&, const std::string&) {});
        root = (fs::temp_directory_path() / ("mv-fuzz-prof-" + std::to_string(std::random_device{}()))).string();
        if (!fuzzing::WriteInstall(root)) std::abort();
        ::setenv("MORAVEL_REGISTRY", (root + "/registry.txt").c_str(), 1);
        g_settings = Settings{};
        FileManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
        HueManager::startup();
        FontManager::startup();
        UnicodeLoadFonts();
        LanguageManager::startup();
        LoadSkillNames();
        CGumpManager::startup();
        CGumpManager::SetMouse(&WindowMouseImpl());
        MouseManager::startup();
        InstallTextWindows();
        Login::InstallLoginHooks();
        settings = g_settings;
    }
    ~Setup() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

struct Reader {
    const uint8_t* data;
    size_t size, pos = 0;
    bool more() const { return pos < size; }
    uint8_t u8() { return pos < size ? data[pos++] : 0; }
};

// The places worth hitting: the buttons of a level, the picture, the back button, the sliders'
// thumbs and tracks, the fields, the list's rows and arrows, the two arrows.
constexpr Point kPlaces[] = {
    {558, 139}, {558, 218}, {558, 297}, {558, 376}, {280, 80},  {230, 368}, {598, 141}, {504, 171},
    {504, 201}, {598, 260}, {504, 293}, {504, 323}, {550, 141}, {400, 268}, {400, 301}, {400, 331},
    {160, 152}, {160, 170}, {160, 250}, {334, 145}, {334, 340}, {623, 458}, {597, 458}, {320, 240},
};

Point PointOf(Reader& r) {
    const uint8_t a = r.u8(), b = r.u8();
    if (a < 200) return kPlaces[a % std::size(kPlaces)];
    return {int32_t(b) * 640 / 256 + (a & 1), int32_t(a - 200) * 480 / 56};
}

void Check() {
    size_t screens = 0;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (dynamic_cast<ProfessionGump*>(g) && !g->IsClosed()) ++screens;
    if (screens > 1) std::abort();
    fuzzing::Bound("top-level windows", fuzzing::TopLevelWindows(), 16);
    if (auto* g = dynamic_cast<ProfessionGump*>(Login::state().profession.get())) {
        if (g->buttons.size() > size_t(ProfessionScreen::kMaxButtons)) std::abort();
        for (CSliderGump* s : g->statSliders)
            if (s->value < 10 || s->value > 45) std::abort();
        for (CSliderGump* s : g->skillSliders)
            if (s->value < 0 || s->value > 50) std::abort();
        for (int32_t c : g->chosenSkills)
            if (c < -1 || c > 48) std::abort();
        if (g->current < -1 || g->current >= int32_t(g->professions.size())) std::abort();
    }
    const Login::CreationRequest& q = Login::state().creation;
    for (uint8_t v : {q.strength, q.dexterity, q.intelligence})
        if (v < 10 || v > 45) std::abort();
    for (const auto& s : q.skills)
        if (s.number < -1 || s.number > 48 || s.value > 50) std::abort();
}

// The selection window to go back to is built once and reset for each input: its frame and
// fields cost as much as many inputs do. One that an input closed is made again.
GumpHandle g_selection;

void Reset(const Settings& settings) {
    g_settings = settings;
    Login::ResetStateForTest();
    CLoginGump* selection = fuzzing::KeptSelection(g_selection);
    selection->visible = 1;
    // A character to go back to (the back arrow then makes no connection).
    selection->AddCharacter("Ann", "", 0);
    Login::state().charSelect = GumpHandle(selection);
}

// After an input: every window goes but the selection, and nothing holds the mouse or the keys.
void Tidy() {
    if (MouseManager::IsLButtonDown()) MouseManager::OnLButtonUp(0, 0);
    MouseManager::ReleaseCapture();
    CGumpManager::SetModal(nullptr);
    CGumpManager::KillFocus();
    fuzzing::CloseAllBut(g_selection.get());
}

}  // namespace

// The art, fonts and texts the screen loads stay from one input to the next: the per-input leak
// check would scan the heap after nearly every input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::TurnOffPerInputLeakCheck(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    Reset(setup.settings);
    fuzzing::CheckSameStart(fuzzing::Growth::Now());
    Login::OpenProfessionScreen();
    Check();
    Reader r{data, size};
    for (int steps = 0; r.more() && steps < 200; ++steps) {
        const uint8_t op = r.u8();
        switch (op % 9) {
            case 0:
            case 1: {  // a click
                const Point p = PointOf(r);
                MouseManager::MoveTo(p.x, p.y);
                MouseManager::Update();
                MouseManager::OnLButtonDown(p.x, p.y);
                MouseManager::Update();
                MouseManager::OnLButtonUp(p.x, p.y);
                break;
            }
            case 2: {
                const Point p = PointOf(r);
                MouseManager::MoveTo(p.x, p.y);
                MouseManager::OnLButtonDown(p.x, p.y);
                break;
            }
            case 3: {
                const Point p = PointOf(r);
                MouseManager::MoveTo(p.x, p.y);
                MouseManager::OnLButtonUp(p.x, p.y);
                break;
            }
            case 4: {  // a move (a drag while pressed)
                const Point p = PointOf(r);
                MouseManager::MoveTo(p.x, p.y);
                break;
            }
            case 5:
                for (int i = r.u8() % 4; i >= 0; --i) MouseManager::Update();
                break;
            case 6:
                if (CGump* g = Login::state().profession.get())
                    static_cast<ProfessionGump*>(g)->Notify(int32_t(r.u8() % 14));
                break;
            case 7:
                if (r.u8() & 1)
                    BtnProfessionAccept(Login::state().profession.get());
                else if (Login::state().profession.get())
                    BtnProfessionCancel(Login::state().profession.get());
                break;
            case 8:
                if (!Login::state().profession.get()) Login::OpenProfessionScreen();
                break;
        }
        MouseManager::Update();
        CGumpManager::FlushClosedGumps();
        Check();
    }
    Tidy();
    return 0;
}
