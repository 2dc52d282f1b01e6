// The options screen built from an arbitrary "options" section, then clicked, dragged and
// commanded, then applied into a scratch folder, over the forged install's art and fonts. After
// every step: every row stands on a tab 0..9, no row the screen walks passes y 400, the rows'
// working values lie within their kinds (a check box 0 or 1, a font 0..2, a choice among the row's
// choices) and the top-level windows grew at most as fuzz_bounds.h allows. After Apply the fonts
// and colours the settings took lie within their kinds too.
//
// Input: a text count byte, then each text as a length byte and that many token bytes (below 32 a
// fragment of the grammar from kFragments, else the byte itself as a unit); then records of a
// selector and its data:
//   0: a click at (next two bytes x 3) and its release; 1: a press, a drag to the next two bytes
//   x 3 and the release; 2: a command (next byte % 32); 3: an arrow of the scroll bar (next byte
//   bit 0: down); 4: the thumb moved to the next byte of 255; 5: a tab (next byte % 12, 10 and 11
//   are not tabs); 6: the picker answers (next byte; 255 cancels, else the byte x 11); 7: the
//   closed windows freed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "charwin/hue_picker_sink.h"
#include "core/app/speech_lists.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/files/save_config_options.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/unicode_font.h"
#include "dialogs/options/option_items.h"
#include "dialogs/options/options_gump.h"
#include "dialogs/options/settings_access.h"
#include "dialogs/text/text_windows.h"
#include "forge/forge.h"
#include "fuzz_bounds.h"
#include "fuzz_fatal.h"
#include "fuzz_install.h"
#include "fuzz_leaks.h"
#include "fuzz_quarantine.h"
#include "gumps/gump_manager.h"
#include "input/macros.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/message_box.h"

namespace fs = std::filesystem;

namespace {

constexpr const char16_t* kFragments[] = {
    u"##",       u"#TAB",      u"#CHECKBOX%", u"#COLOR%",       u"#HUE%",         u"#RADIO[",
    u"#SLIDER[", u"#UNIFONT%", u"#DUMMY",     u"#END",          u"Sound",         u"Music",
    u"SoundVol", u"%SpeechHue", u"Use565$",   u"GamePlayWindowSize", u"FullScreenRes", u"ChatColorInput",
    u"HighlightColorEnemy", u"ToolTipFont", u"|", u"]%", u"-", u"800x600",
    u"640x480",  u"Footsteps", u"ChatFontNumber", u"CircleTransRadius", u"999999999999", u"MouseThread$",
    u"a label long enough to wrap over the width that the rows of the options screen give it", u"0"};
static_assert(sizeof kFragments / sizeof kFragments[0] == 32);

struct Setup {
    platform::SteppedClock clock;
    std::string root, scratch;
    Setup() {
        fuzzing::InstallThrowingFatalHandler();
        platform::SetMessageBoxRecorder([](const std::string&, const std::string&) {});
        platform::SetClock(&clock);
        platform::fs::SetSavesReachDisk(false);  // Apply saves at every input; the files are thrown away
        const std::string id = std::to_string(std::random_device{}());
        // Apply saves five files at every input, two of them into the install: both folders go
        // beside the run's own files (in memory when the run's folder is), where a save by
        // renaming costs a fraction of one on disk.
        const char* runtime = std::getenv("MORAVEL_RUNTIME_DIR");
        const fs::path base = runtime && *runtime ? fs::path(runtime) : fs::temp_directory_path();
        root = (base / ("mv-fuzz-options-" + id)).string();
        scratch = root + "-scratch";
        if (!fuzzing::WriteInstall(root)) std::abort();
        fs::create_directories(scratch);
        ::setenv("MORAVEL_REGISTRY", (root + "/registry.txt").c_str(), 1);
        g_settings = Settings{};
        FileManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
        HueManager::startup();
        FontManager::startup();
        UnicodeLoadFonts();
        CGumpManager::startup();
        InstallTextWindows();
        RegisterOptionsWindow();
    }
};

std::string g_root, g_scratch;
void RemoveInstall() {
    std::error_code ec;
    fs::remove_all(g_root, ec);
    fs::remove_all(g_scratch, ec);
}

Setup& World() {
    static Setup* s = [] {
        auto* made = new Setup;
        g_root = made->root;
        g_scratch = made->scratch;
        std::atexit(&RemoveInstall);
        return made;
    }();
    return *s;
}

GumpHandle FakePicker(int x, int y, int, int, const char*, int) {
    auto* g = new CGump(x, y, nullptr, nullptr, 1, 4, 4);
    CGumpManager::AddGump(g);
    return g->handle();
}

void CheckRows(const OptionsGump& g) {
    for (const auto& r : g.rows) {
        if (r->tab < 0 || r->tab > 9) std::abort();
        if (auto* c = dynamic_cast<const CheckboxOptionItem*>(r.get()); c && c->value > 1) std::abort();
        if (auto* f = dynamic_cast<const UnifontOptionItem*>(r.get()); f && (f->value < 0 || f->value > 2)) {
            // A font row starts from its setting, which the reader keeps within 0..2.
            std::abort();
        }
        if (auto* c = dynamic_cast<const RadioOptionItem*>(r.get())) {
            if (c->choiceCount < 0 || c->choiceCount > kMaxRadioChoices) std::abort();
            bool found = c->choiceCount == 0;
            for (int32_t i = 0; i < c->choiceCount; ++i) found = found || SettingTextEqualsNoCase(c->choices[size_t(i)], c->current);
            if (!found) std::abort();
        }
    }
    for (const OptionsGump::PlacedRow& p : g.VisibleRows()) {
        if (p.row->tab != g.currentTab) std::abort();
        if (int64_t(p.top) + p.row->GetHeight() > kOptionsRowsBottom || p.top < kOptionsRowsTop) std::abort();
    }
    if (g.firstVisibleRow < 0 || g.firstVisibleRow > g.scrollRange) std::abort();
}

void CheckApplied() {
    for (const UnifontConfigOption* r = unifontConfigOptions; r->key; ++r)
        if (*r->value < 0 || *r->value > 2) std::abort();
    for (const ColorConfigOption* r = colorConfigOptions; r->key; ++r)
        if (*r->value < 0 || *r->value > (r->kind == kColorKindHue ? 0xFFFF : 0x7FFF)) std::abort();
}

}  // namespace

// The art, fonts and texts the screen loads stay from one input to the next: the per-input leak
// check would scan the heap after nearly every input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::TurnOffPerInputLeakCheck(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setup& world = World();
    // Apply saves into the working folder: the scratch folder for this input only (libFuzzer
    // reads its corpus by the paths it was given).
    const fs::path before = fs::current_path();
    fs::current_path(world.scratch);
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    g_settings = Settings{};
    // Apply replaces the macros and the filter lists: every input starts with none.
    Macros().clear();
    GetSpeechLists() = SpeechLists{};
    for (RestartBoolConfigOption* r = restartBoolConfigOptions; r->key; ++r) r->pending = false;
    SetOptionHuePickerOpener(&FakePicker);
    const fuzzing::Growth start = fuzzing::Growth::Now();
    fuzzing::CheckSameStart(start);
    size_t at = 0, steps = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    std::vector<std::u16string> texts(next());
    for (std::u16string& t : texts) {
        const size_t n = next();
        for (size_t i = 0; i < n && at < size; ++i) {
            const uint8_t b = next();
            if (b < 32) t += kFragments[b];
            else t += char16_t(b);
        }
    }
    try {
        auto* g = new OptionsGump(&texts);
        CGumpManager::AddGump(g);
        const GumpHandle h = g->handle();
        CheckRows(*g);
        while (at < size && h.get()) {
            ++steps;
            switch (next() % 8) {
                case 0: {
                    const int32_t px = next() * 3, py = next() * 3;
                    g->HandleLButtonDown(px, py);
                    if (h.get()) g->HandleLButtonUp(px, py);
                    break;
                }
                case 1: {
                    const int32_t px = next() * 3, py = next() * 3, qx = next() * 3, qy = next() * 3;
                    g->HandleLButtonDown(px, py);
                    if (h.get()) g->HandleMouseDrag(qx, qy);
                    if (h.get()) g->HandleLButtonUp(qx, qy);
                    break;
                }
                case 2: g->HandleButtonPress(next() % 32); break;
                case 3:
                    if (g->scrollBar) g->scrollBar->OnCommand(next() & 1);
                    break;
                case 4:
                    if (g->scrollBar) g->scrollBar->OnThumbMoved(next(), 255, nullptr);
                    break;
                case 5: g->SetTab(next() % 12); break;
                case 6: {
                    const uint8_t b = next();
                    HuePickerSink::OnOptionHuePicked(b == 255 ? -1 : b * 11);
                    break;
                }
                case 7: CGumpManager::FlushClosedGumps(); break;
            }
            if (h.get()) CheckRows(*g);
            start.Check(steps, at);
        }
        if (h.get()) {
            g->Apply();
            CheckApplied();
        }
    } catch (const fuzzing::FatalReport&) {
        std::abort();
    }
    CloseColorPicker();
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    fs::current_path(before);
    return 0;
}
