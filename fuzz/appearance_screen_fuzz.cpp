// A player's hand on the live appearance screen of character creation, over a forged install:
// clicks, presses, drags and releases anywhere on the screen (panels, grids, style fields, their
// drop lists, the gender and arrow buttons), keys into the focused window, ticks, the gender
// callback, a message box dismissed and the screen opened again. After every step: at most one
// appearance screen and one drop list are open, the top-level windows grew at most a few, the
// screen's style indexes lie in their tables, and the request it fills holds a sex of 0 or 1, hues
// in their grids' ranges plus one, hair and facial-hair items of the tables (facial hair 0 for a
// woman) and a kept name that the name rules accept. Every input starts from the same screen, reset
// to what its constructor makes, and the same windows (fuzz_bounds.h).
//
// Input: records of a selector byte and its data.
//   0 a click at a screen point (two bytes: x / 2.5 in, y / 2 in), as the mouse manager plays it
//   1 a press there; 2 a release there; 3 the mouse moved there and a tick of the mouse manager
//   4 a key to the focused window: a byte, printable or mapped onto Enter, Escape, Backspace and
//     the caret keys
//   5 a tick: the clock on by the byte times 8 ms, the mouse manager and the gump manager
//   6 the gender button's callback
//   7 the box in the message box slot dismissed (its button), or the screen opened again
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "controls/hue_control_gump.h"
#include "controls/input_control_gump.h"
#include "controls/list_box_gump.h"
#include "core/app/name_rules.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/hue_manager.h"
#include "dialogs/text/text_windows.h"
#include "forge/forge.h"
#include "fuzz_bounds.h"
#include "fuzz_fatal.h"
#include "fuzz_install.h"
#include "fuzz_kept_screens.h"
#include "fuzz_leaks.h"
#include "fuzz_quarantine.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"
#include "input/window_mouse.h"
#include "login/char_creation_gump.h"
#include "login/creation_road.h"
#include "login/login_actions.h"
#include "login/login_state.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kKeys[] = {8, 13, 27, 9, 0xE023, 0xE024, 0xE025, 0xE027, 0xE02E};

struct Setup {
    std::string root;
    platform::SteppedClock clock;
    Setup() {
        fuzzing::InstallThrowingFatalHandler();
        platform::SetMessageBoxRecorder([](const std::string&, const std::string&) {});
        platform::SetClock(&clock);
        root = (fs::temp_directory_path() / ("mv-fuzz-appearance-" + std::to_string(std::random_device{}()))).string();
        if (!fuzzing::WriteInstall(root)) std::abort();
        ::setenv("MORAVEL_REGISTRY", (root + "/registry.txt").c_str(), 1);
        g_settings = Settings{};
        FileManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
        HueManager::startup();
        FontManager::startup();
        CGumpManager::startup();
        CGumpManager::SetMouse(&WindowMouseImpl());
        InstallTextWindows();
    }
    ~Setup() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

struct Reader {
    const uint8_t* p;
    size_t n;
    bool more() const { return n > 0; }
    uint8_t byte() {
        if (!n) return 0;
        --n;
        return *p++;
    }
};

CCharCreationGump* Screen() { return dynamic_cast<CCharCreationGump*>(Login::state().charCreation.get()); }

void InRange(const char* what, int64_t v, int64_t low, int64_t high) {
    if (v >= low && v <= high) return;
    std::fprintf(stderr, "%s is %lld, not in %lld..%lld\n", what, (long long)v, (long long)low, (long long)high);
    std::abort();
}

bool HairItemListed(uint16_t item, bool female) {
    for (int32_t r = 0; r < (female ? Appearance::kHairStyles : Appearance::kMaleHairStyles); ++r)
        if (Appearance::kHair[r].femaleItem == item) return true;
    return false;
}

void Check(size_t windowsBefore) {
    CGumpManager::FlushClosedGumps();
    size_t screens = 0, lists = 0;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) {
        screens += g->IsCharCreationGump() ? 1 : 0;
        lists += dynamic_cast<CDropListBoxControlGump*>(g) ? 1 : 0;
    }
    fuzzing::Bound("appearance screens", screens, 1);
    fuzzing::Bound("drop lists", lists, 1);
    fuzzing::Bound("top-level windows", fuzzing::TopLevelWindows(), windowsBefore + fuzzing::kWindowsPerStep);
    CCharCreationGump* g = Screen();
    if (!g) return;
    InRange("the hair index", g->hairIndex, 0, (g->female ? Appearance::kHairStyles : Appearance::kMaleHairStyles) - 1);
    InRange("the facial index", g->facialIndex, 0, Appearance::kFacialStyles - 1);
    Login::CreationRequest r;
    if (!Login::FillRequestFromAppearance(r)) std::abort();
    InRange("the sex", r.sex, 0, 1);
    InRange("the skin hue", r.skinHue, 1002, 1058);
    InRange("the hair hue", r.hairHue, 1102, 1149);
    InRange("the facial-hair hue", r.facialHairHue, 1102, 1149);
    InRange("the shirt hue", r.shirtHue, 2, 1002);
    InRange("the pants hue", r.pantsHue, 2, 1002);
    if (!HairItemListed(r.hairItem, r.sex == 1)) std::abort();
    if (r.sex == 1 && r.facialHairItem != 0) std::abort();
    bool facialListed = false;
    for (const Appearance::FacialStyle& f : Appearance::kFacial) facialListed |= f.item == r.facialHairItem;
    if (!facialListed) std::abort();
    const std::string& name = Login::state().creation.name;
    fuzzing::Bound("the kept name", name.size(), Login::kCharacterNameLength);
    if (!name.empty() && (name.size() < 2 || IsInvalidCharacterName(name))) std::abort();
}

Point At(Reader& in) { return {int32_t(in.byte()) * 5 / 2, int32_t(in.byte()) * 2}; }

// The screen is built once and reset for each input to what its constructor makes: its frame,
// grids, fields and panels cost more than most inputs do. One that an input closed is made again.
GumpHandle g_screen;
// Its controls in the order it made them, front first (a click on a panel raises a grid).
std::vector<GumpHandle> g_order;

void ResetScreen(CCharCreationGump& g, platform::Random& random) {
    if (g.female) g.ToggleGender();
    g.Hide();
    g.visible = 1;
    g.hairIndex = 1;
    g.hairItem = Appearance::kHair[1].femaleItem;
    g.facialIndex = 0;
    g.facialItem = 0;
    // The grids as made: row 0, column 0, but shirt and pants at a random cell (row first), drawn
    // in the grids' order.
    for (int32_t c = 0; c < Appearance::kChoices; ++c) {
        CHueControlGump* grid = g.Grid(Appearance::Choice(c));
        grid->visible = 0;
        const bool randomPick = c == Appearance::Shirt || c == Appearance::Pants;
        grid->selectedRow = randomPick ? int32_t(random.Next() % uint32_t(grid->rows)) : 0;
        grid->selectedColumn = randomPick ? int32_t(random.Next() % uint32_t(grid->columns)) : 0;
        grid->selectedHue = uint16_t(grid->hueTable[size_t(grid->selectedRow)][size_t(grid->selectedColumn)]);
        g.chosen[size_t(c)] = grid->selectedHue;
    }
    g.nameField->SetText("");
    g.nameField->Redraw();
    for (auto h = g_order.rbegin(); h != g_order.rend(); ++h)
        if (CGump* child = h->get()) CGump::BringToFront(child, 1);
    g.DrawPreview();
}

// A reset now and then (the first of a run among them) is checked against a screen made new from
// the same random draws: the same values, the same controls in the same order and places, the
// same preview. Each check costs a construction.
constexpr uint32_t kCheckEvery = 64;
void CheckAsMade(CCharCreationGump& kept, platform::Random& random, uint32_t seed) {
    random.Seed(seed);
    const auto fresh = std::make_unique<CCharCreationGump>();
    auto same = [](bool ok, const char* what) {
        if (ok) return;
        std::fprintf(stderr, "the reset screen differs from a new one: %s\n", what);
        std::abort();
    };
    same(fresh->female == kept.female && fresh->hairIndex == kept.hairIndex && fresh->facialIndex == kept.facialIndex &&
             fresh->hairItem == kept.hairItem && fresh->facialItem == kept.facialItem,
         "its styles");
    same(fresh->chosen == kept.chosen, "its colours");
    same(std::string(fresh->nameField->text()) == kept.nameField->text(), "its name");
    const CGump* a = fresh->firstChild;
    const CGump* b = kept.firstChild;
    for (; a && b; a = a->nextSibling, b = b->nextSibling)
        same(a->x == b->x && a->y == b->y && a->width == b->width && a->visible == b->visible &&
                 typeid(*a) == typeid(*b),
             "its controls");
    same(!a && !b, "its number of controls");
    same(fresh->frames[0]->pixels == kept.frames[0]->pixels, "its preview");
}

void Tidy() {
    MouseManager::ReleaseCapture();
    CGumpManager::KillFocus();
    fuzzing::CloseAllBut(g_screen.get());
}

void Reset(platform::Random& random, uint32_t seed) {
    Tidy();
    Login::ResetStateForTest();
    random.Seed(seed);
    if (auto* g = dynamic_cast<CCharCreationGump*>(g_screen.get())) {
        static uint32_t resets = 0;
        ResetScreen(*g, random);
        if (resets++ % kCheckEvery == 0) {
            CheckAsMade(*g, random, seed);
            random.Seed(seed);
            ResetScreen(*g, random);
        }
        Login::state().charCreation = g_screen;
        CGumpManager::SetFocus(g->nameField);
        return;
    }
    Login::OpenCharCreationScreen();
    g_screen = Login::state().charCreation;
    g_order.clear();
    for (CGump* c = g_screen.get()->firstChild; c; c = c->nextSibling) g_order.push_back(c->handle());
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
    platform::Random& random = platform::GetRandom();
    Reset(random, uint32_t(size));
    fuzzing::CheckSameStart(fuzzing::Growth::Now());
    Reader in{data, size};
    for (int steps = 0; in.more() && steps < 400; ++steps) {
        const size_t before = fuzzing::TopLevelWindows();
        switch (in.byte() % 8) {
            case 0: {
                const Point p = At(in);
                MouseManager::MoveTo(p.x, p.y);
                MouseManager::OnLButtonDown(p.x, p.y);
                MouseManager::Update();
                MouseManager::OnLButtonUp(p.x, p.y);
                break;
            }
            case 1: {
                const Point p = At(in);
                MouseManager::MoveTo(p.x, p.y);
                MouseManager::OnLButtonDown(p.x, p.y);
                break;
            }
            case 2: {
                const Point p = At(in);
                MouseManager::MoveTo(p.x, p.y);
                MouseManager::OnLButtonUp(p.x, p.y);
                break;
            }
            case 3: {
                const Point p = At(in);
                MouseManager::MoveTo(p.x, p.y);
                MouseManager::Update();
                break;
            }
            case 4: {
                const uint8_t b = in.byte();
                const uint32_t key = b >= 32 && b < 127 ? b : kKeys[b % (sizeof kKeys / sizeof kKeys[0])];
                if (CGump* focus = CGumpManager::GetFocus()) focus->OnKey(key);
                break;
            }
            case 5:
                setup.clock.Advance(uint32_t(in.byte()) * 8);
                MouseManager::Update();
                CGumpManager::Update();
                break;
            case 6:
                BtnCharCreationGender(Screen());
                break;
            case 7:
                if (CGump* box = Login::WaitingGump())
                    BtnWaitingCancel(box);
                else
                    Login::OpenCharCreationScreen();
                break;
        }
        Check(before);
    }
    MouseManager::ReleaseCapture();
    return 0;
}
