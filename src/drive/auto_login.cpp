#include "drive/auto_login.h"

#include "drive/input_script.h"

#include <cstring>
#include <map>

#include "controls/scroll_choice_gump.h"
#include "core/app/app.h"
#include "core/app/exit_list.h"
#include "core/app/mv_report.h"
#include "core/gfx/main_window.h"
#include "core/gfx/png_writer.h"
#include "core/gfx/presentation.h"
#include "dialogs/text/waiting_gump.h"
#include "gumps/gump_manager.h"
#include "login/acct_login_gump.h"
#include "login/login_gump.h"
#include "login/login_state.h"
#include "login/play_char_gump.h"
#include "login/shard_gump.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/private_file.h"

namespace AutoLogin {
namespace {

// "--name=value" or "--name value": the value, advancing i past it; false when none is there.
bool TakeValue(int argc, const char* const* argv, int& i, const std::string& arg, const std::string& name,
               std::string& value, bool& matched) {
    matched = false;
    if (arg == name) {
        matched = true;
        if (i + 1 >= argc) return false;
        value = argv[++i];
        return true;
    }
    if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=') {
        matched = true;
        value = arg.substr(name.size() + 1);
        return true;
    }
    return false;
}

// A decimal number in [low, high]; digits only (no sign, no spaces), no overflow.
bool ParseCount(const std::string& text, int64_t low, int64_t high, int64_t& out) {
    if (text.empty() || text.size() > 10) return false;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < low || v > high) return false;
    out = v;
    return true;
}

// What the driver looks at: the foremost screen of the road. A message box covers every screen;
// the world is there once entered.
// The creation screens (profession, appearance, city map, tutorial) are the input script's: the
// driver hands the road over when the first shows (or at the selection with --character new).
enum class Screen { None, MainMenu, Login, Servers, Characters, PlayConfirm, Box, World, Creation };

const char* ShotName(Screen s) {
    switch (s) {
        case Screen::MainMenu:
            return "menu";
        case Screen::Login:
            return "login";
        case Screen::Servers:
            return "servers";
        case Screen::Characters:
            return "characters";
        case Screen::PlayConfirm:
            return "play";
        case Screen::Box:
            return "box";
        case Screen::World:
            return "world";
        case Screen::Creation:
        case Screen::None:
            break;
    }
    return "";
}

const char* ScreenWords(Screen s) {
    switch (s) {
        case Screen::MainMenu:
            return "the main menu";
        case Screen::Login:
            return "the account-login panel";
        case Screen::Servers:
            return "the server list";
        case Screen::Characters:
            return "the character selection";
        case Screen::PlayConfirm:
            return "the play confirmation";
        case Screen::Box:
            return "a message box";
        case Screen::World:
            return "the world";
        case Screen::Creation:
            return "a character-creation screen";
        case Screen::None:
            break;
    }
    return "no screen";
}

// Drawn frames a screen stands before its picture: the first draws it, the second shows what
// the driver typed. The world waits for its land to draw and the first messages to arrive.
constexpr uint32_t kSettleFrames = 2;
constexpr uint32_t kWorldSettleFrames = 20;

struct Driver {
    bool active = false;
    Options options;
    std::string password;  // memory only
    Screen current = Screen::None;
    uint32_t currentId = 0;  // the screen's gump handle id (0 for the world)
    uint32_t drawnFrames = 0;  // drawn since the current screen showed
    uint32_t ticks = 0;  // ticks since it showed
    uint32_t shownAt = 0;  // the clock's tick count when it showed (or the driver started)
    bool gaveUp = false;
    // Its picture: the gumps are drawn into the frame only for the presentation, so the picture
    // is asked for here and written at the next frame shown.
    enum class Shot { Waiting, Asked, Written } shot = Shot::Waiting;
    bool acted[9] = {};  // each screen is worked once per run
    bool handedOver = false;  // the input script works the screens before the world
    uint32_t pressedBox = 0;  // the box whose button the driver pressed
    std::map<std::string, int> shotsTaken;
};

Driver& D() {
    static Driver d;
    return d;
}

bool Visible(const GumpHandle& h) {
    CGump* g = h.get();
    return g && !g->IsClosed() && g->visible;
}

// The text holds the server's (box texts, names): never a format.
void Log(const std::string& text) { MVReport::outputText("AutoLogin: %s\n", text.c_str()); }

// The play confirmation is a top-level window without a handle in the road's state.
CPlayCharGump* FindPlayConfirmation() {
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (auto* play = dynamic_cast<CPlayCharGump*>(g); play && !play->IsClosed() && play->visible) return play;
    return nullptr;
}

// A box's text as part of its picture's name: lower-case letters and digits, other runs as one
// "-", at most 40 characters ("box-incorrect-password").
std::string BoxShotName(const CWaitingGump* box) {
    std::string slug;
    if (!box) return "box";
    for (char c : box->text) {
        if (slug.size() >= 40) break;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (keep)
            slug += c;
        else if (!slug.empty() && slug.back() != '-')
            slug += '-';
    }
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    return slug.empty() ? "box" : "box-" + slug;
}

// As a screen first shows, before its picture: the panel gets the account and the password
// typed into its fields, as the player would type them.
void Prepare(Driver& d, Screen s) {
    if (s != Screen::Login || d.acted[static_cast<int>(s)]) return;
    auto* panel = dynamic_cast<CAcctLoginGump*>(Login::state().acctLogin.get());
    if (!panel || !panel->accountField || !panel->passwordField) return;
    panel->accountField->SetText(d.options.account.c_str());
    if (!d.password.empty()) {
        panel->passwordField->SetText(d.password.c_str());
        Log("typed the account '" + d.options.account + "' and the password from the file into the panel");
    } else if (*panel->passwordField->text()) {
        Log("typed the account '" + d.options.account + "'; the panel's remembered password stays");
    } else {
        Log("typed the account '" + d.options.account +
            "'; there is no password (no password file, none remembered): the panel is left to the player");
        d.acted[static_cast<int>(s)] = true;
    }
    panel->accountField->Redraw();
    panel->passwordField->Redraw();
}

void HandOver(Driver& d, const std::string& why) {
    if (d.handedOver) return;
    d.handedOver = true;
    Log(why + ": the input script works the screens from here");
    InputScript::AllowBeforeWorld();
}

// Once a screen has stood (and its picture is taken): what the player would do next. Each screen
// is worked once in a run; shown again (after a refusal), it is only pictured. A message box is
// pressed each time it has stood --dismiss-after ticks, unless it only waits (no button).
void Act(Driver& d, Screen s) {
    bool& acted = d.acted[static_cast<int>(s)];
    Login::State& st = Login::state();
    switch (s) {
        case Screen::Login: {
            if (acted) return;
            acted = true;
            auto* panel = dynamic_cast<CAcctLoginGump*>(st.acctLogin.get());
            if (!panel) return;
            Log("the panel's OK");
            panel->OnOK();
            // The reply may show the panel again before the next tick sees it hidden (a refusal
            // without a box): whatever stands then is a new showing.
            d.current = Screen::None;
            d.currentId = 0;
            return;
        }
        case Screen::Servers: {
            if (acted) return;
            acted = true;
            auto* shard = dynamic_cast<CShardGump*>(st.shard.get());
            CScrollChoiceGump* list = shard ? shard->GetList() : nullptr;
            if (!list) return;
            const int32_t row = d.options.shard - 1;
            if (row >= list->count) {
                Log("the server list has " + std::to_string(list->count) + " rows: there is no row " +
                    std::to_string(d.options.shard) + "; the list is left to the player");
                return;
            }
            Log("chose the server list's row " + std::to_string(d.options.shard) + ", '" +
                list->texts[static_cast<size_t>(row)].data() + "' (id " +
                std::to_string(list->ids[static_cast<size_t>(row)]) + ")");
            shard->OnListChoice(list->ids[static_cast<size_t>(row)], list->texts[static_cast<size_t>(row)].data());
            return;
        }
        case Screen::Characters: {
            if (acted) return;
            acted = true;
            auto* selection = dynamic_cast<CLoginGump*>(st.charSelect.get());
            if (!selection) return;
            if (d.options.character == kNewCharacter) return HandOver(d, "the selection stands (--character new)");
            const int32_t row = d.options.character - 1;
            if (row >= selection->count || selection->slotIndex[static_cast<size_t>(row)] < 0 ||
                !selection->slotFields[static_cast<size_t>(row)]) {
                Log("the character selection has " + std::to_string(selection->count) +
                    " characters: there is no row " + std::to_string(d.options.character) +
                    "; the selection is left to the player");
                return;
            }
            Log("double-clicked the character row " + std::to_string(d.options.character) + ", '" +
                selection->slotFields[static_cast<size_t>(row)]->text() + "'");
            selection->OnSlotDoubleClick(selection->slotFields[static_cast<size_t>(row)]);
            return;
        }
        case Screen::PlayConfirm: {
            if (acted) return;
            acted = true;
            if (CPlayCharGump* play = FindPlayConfirmation()) {
                Log("the play confirmation's OK");
                play->OnOK();
            }
            return;
        }
        case Screen::Box: {
            auto* box = dynamic_cast<CWaitingGump*>(st.waiting.get());
            if (!box || d.options.dismissAfter == 0 || d.ticks < d.options.dismissAfter) return;
            if (box->buttonRect().empty()) return;  // it only waits
            if (d.pressedBox == d.currentId) return;
            d.pressedBox = d.currentId;
            Log("pressed the button of the box \"" + box->text + "\" after " + std::to_string(d.ticks) + " ticks");
            box->PressButton();
            return;
        }
        case Screen::World:
            if (acted) return;
            acted = true;
            Log("in the world as '" + Login::state().playerName + "': the road is done");
            return;
        case Screen::Creation:
            return HandOver(d, std::string(ScreenWords(s)) + " shows");
        case Screen::MainMenu:
        case Screen::None:
            return;
    }
}

Screen CurrentScreen(uint32_t& id) {
    Login::State& st = Login::state();
    id = 0;
    if (Visible(st.waiting)) return id = st.waiting.id(), Screen::Box;
    if (CApp::state().inWorld) return Screen::World;
    if (CGump* play = FindPlayConfirmation()) return id = GumpHandle(play).id(), Screen::PlayConfirm;
    for (const GumpHandle* h : {&st.tutorial, &st.cityMap, &st.charCreation, &st.profession})
        if (Visible(*h)) return id = h->id(), Screen::Creation;
    if (Visible(st.charSelect)) return id = st.charSelect.id(), Screen::Characters;
    if (Visible(st.shard)) return id = st.shard.id(), Screen::Servers;
    if (Visible(st.acctLogin)) return id = st.acctLogin.id(), Screen::Login;
    if (Visible(st.mainMenu)) return id = st.mainMenu.id(), Screen::MainMenu;
    return Screen::None;
}

// The road has stood on one screen for the --give-up-after time: the run ends as the window's
// close does, with its own exit code. The world is the road's end: nothing is given up there.
bool GiveUpIfStuck(Driver& d) {
    if (d.gaveUp || d.options.giveUpAfter == 0 || d.current == Screen::World) return d.gaveUp;
    const uint32_t stood = platform::GetClock().TickCount() - d.shownAt;
    if (stood < d.options.giveUpAfter * 1000u) return false;
    d.gaveUp = true;
    std::string what = ScreenWords(d.current);
    if (d.current == Screen::Box)
        if (auto* box = dynamic_cast<CWaitingGump*>(Login::state().waiting.get()))
            what += " \"" + box->text + "\"" + (box->buttonRect().empty() ? " (it has no button)" : "");
    Log("gave up after " + std::to_string(d.options.giveUpAfter) + " s waiting on " + what +
        ": the road does not go on; the client closes with exit code " + std::to_string(kExitGaveUp));
    PostWindowMessage(MakeMessage(WindowMessageKind::Close, kExitGaveUp));
    return true;
}

bool PrintableText(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace

std::string Usage() {
    return "usage: moravel [--auto-login ACCOUNT [--password-file FILE] [--shard N] [--character N]\n"
           "               [--dismiss-after TICKS] [--give-up-after SECONDS] [--shots DIR]\n"
           "               [--input-script FILE]]\n"
           "  --auto-login ACCOUNT   log in unattended with this account (the login server is the one\n"
           "                         login.cfg names)\n"
           "  --password-file FILE   the password: the first line of FILE, which must be your own\n"
           "                         regular file of mode 0600 (without it: the remembered password)\n"
           "  --shard N              the Nth server of the list as it shows (from 1; default 1)\n"
           "  --character N          the Nth character of the selection (from 1; default 1); \"new\":\n"
           "                         the input script works the selection (its new button)\n"
           "  --dismiss-after TICKS  press a message box's button once it has stood TICKS ticks\n"
           "  --give-up-after SECONDS  end with exit code 3 when one screen of the road stands that\n"
           "                         long (default 120; 0: wait for ever)\n"
           "  --shots DIR            write a PNG of the window into DIR as each screen first shows\n"
           "  --input-script FILE    play the keys, clicks and pictures of FILE once in the world (or\n"
           "                         from the first character-creation screen on)\n";
}

bool ParseCommandLine(int argc, const char* const* argv, Options& out, std::string& error) {
    out = Options{};
    bool driverOption = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        std::string value;
        bool matched = false;
        struct Number {
            const char* name;
            int64_t low, high;
        };
        if (TakeValue(argc, argv, i, arg, "--auto-login", value, matched) || matched) {
            if (!matched || value.empty()) return error = "--auto-login needs an account name", false;
            if (value.size() > kMaxPassword || !PrintableText(value))
                return error = "--auto-login: the account name must be 1 to 31 printable characters", false;
            out.autoLogin = true;
            out.account = value;
            continue;
        }
        if (TakeValue(argc, argv, i, arg, "--password-file", value, matched) || matched) {
            if (!matched || value.empty()) return error = "--password-file needs a file name", false;
            out.passwordFile = value;
            driverOption = true;
            continue;
        }
        if (TakeValue(argc, argv, i, arg, "--input-script", value, matched) || matched) {
            if (!matched || value.empty()) return error = "--input-script needs a file name", false;
            out.inputScript = value;
            driverOption = true;
            continue;
        }
        if (TakeValue(argc, argv, i, arg, "--shots", value, matched) || matched) {
            if (!matched || value.empty()) return error = "--shots needs a folder", false;
            out.shotsDir = value;
            driverOption = true;
            continue;
        }
        if (arg == "--character" && i + 1 < argc && argv[i + 1] && std::strcmp(argv[i + 1], "new") == 0) {
            out.character = kNewCharacter;
            driverOption = true;
            ++i;
            continue;
        }
        static const Number kNumbers[] = {{"--shard", 1, 100},
                                          {"--character", 1, 5},
                                          {"--dismiss-after", 1, 1000000},
                                          {"--give-up-after", 0, kMaxGiveUpSeconds}};
        bool numberDone = false;
        for (const Number& n : kNumbers) {
            if (!TakeValue(argc, argv, i, arg, n.name, value, matched) && !matched) continue;
            int64_t v = 0;
            if (!matched || !ParseCount(value, n.low, n.high, v))
                return error = std::string(n.name) + " needs a number from " + std::to_string(n.low) + " to " +
                               std::to_string(n.high),
                       false;
            if (std::strcmp(n.name, "--shard") == 0) out.shard = static_cast<int32_t>(v);
            if (std::strcmp(n.name, "--character") == 0) out.character = static_cast<int32_t>(v);
            if (std::strcmp(n.name, "--dismiss-after") == 0) out.dismissAfter = static_cast<uint32_t>(v);
            if (std::strcmp(n.name, "--give-up-after") == 0) out.giveUpAfter = static_cast<uint32_t>(v);
            driverOption = numberDone = true;
            break;
        }
        if (numberDone) continue;
        // A password given on the command line would show in every process listing.
        if (arg == "--password" || arg.rfind("--password=", 0) == 0)
            return error = "a password is never taken on the command line: use --password-file FILE", false;
        return error = "unknown argument '" + (PrintableText(arg) ? arg : std::string("?")) + "'", false;
    }
    if (driverOption && !out.autoLogin) return error = "these options need --auto-login ACCOUNT", false;
    return true;
}

bool ReadPasswordFile(const std::string& path, std::string& password, std::string& error) {
    password.clear();
    std::string bytes;
    platform::fs::PrivateFileFault fault = platform::fs::PrivateFileFault::None;
    int code = 0;
    if (!platform::fs::ReadPrivateFile(path, kMaxPasswordFileBytes, bytes, &fault, &code)) {
        const unsigned mode = platform::fs::PermissionBits(path);
        std::string why = platform::fs::PrivateFileFaultText(fault, mode);
        if (fault == platform::fs::PrivateFileFault::Unreadable && code != 0)
            why += " (" + platform::fs::ErrorText(code) + ")";
        error = "the password file '" + path + "' is refused: " + why;
        return false;
    }
    const size_t end = bytes.find_first_of("\r\n");
    std::string line = bytes.substr(0, end);
    // Wipe the rest of the file's text from memory as soon as it is not needed.
    std::fill(bytes.begin(), bytes.end(), '\0');
    if (line.empty()) {
        error = "the password file '" + path + "' is refused: its first line is empty";
        return false;
    }
    if (line.size() > kMaxPassword || line.find('\0') != std::string::npos) {
        std::fill(line.begin(), line.end(), '\0');
        error = "the password file '" + path + "' is refused: the password must be 1 to 31 characters";
        return false;
    }
    password = std::move(line);
    return true;
}

std::string TakeShot(const std::string& name) {
    Driver& d = D();
    if (d.options.shotsDir.empty()) return "";
    const int n = ++d.shotsTaken[name];
    const std::string file = name + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
    const std::string path = d.options.shotsDir + "/" + file;
    std::string error;
    if (!PngWriter::WriteShownFrame(path, &error)) {
        Log("the picture " + file + " is not written: " + error);
        return "";
    }
    Log("picture " + path + " (window \"" + GetMainWindowTitle() + "\", " + std::to_string(g_frame.size.width) + "x" +
        std::to_string(g_frame.size.height) + ")");
    return file;
}

void Start(const Options& options, const std::string& password) {
    Driver& d = D();
    d = Driver{};
    d.active = true;
    d.options = options;
    d.password = password;
    d.shownAt = platform::GetClock().TickCount();
    Log("driving the login road for account '" + options.account + "' (server row " + std::to_string(options.shard) +
        ", character row " + std::to_string(options.character) + ", password " +
        (password.empty() ? "the remembered one" : "from the password file") + ", giving up after " +
        (options.giveUpAfter ? std::to_string(options.giveUpAfter) + " s" : "never") + " on one screen)");
}

void Stop() {
    InputScript::Stop();
    Driver& d = D();
    std::fill(d.password.begin(), d.password.end(), '\0');
    d = Driver{};
}

bool Active() { return D().active; }

bool Busy() {
    const Driver& d = D();
    if (!d.active) return false;
    const bool worldDone = d.current == Screen::World && d.shot == Driver::Shot::Written &&
                           d.acted[static_cast<int>(Screen::World)];
    return !worldDone || (InputScript::Active() && !InputScript::Done());
}

void Tick(bool drewFrame) {
    Driver& d = D();
    if (!d.active) return;
    uint32_t id = 0;
    const Screen now = CurrentScreen(id);
    if (now != d.current || id != d.currentId) {
        d.current = now;
        d.currentId = id;
        d.drawnFrames = 0;
        d.ticks = 0;
        d.shownAt = platform::GetClock().TickCount();
        // The creation screens' pictures are the input script's.
        d.shot = now == Screen::None || now == Screen::Creation ? Driver::Shot::Written : Driver::Shot::Waiting;
        if (now != Screen::None) {
            Log(std::string(ScreenWords(now)) + " shows");
            Prepare(d, now);
        }
        return;  // drawn at the next drawing tick at the earliest
    }
    if (GiveUpIfStuck(d) || now == Screen::None) return;
    ++d.ticks;
    if (drewFrame) ++d.drawnFrames;
    if (d.shot == Driver::Shot::Waiting) {
        const uint32_t settle = now == Screen::World ? kWorldSettleFrames : kSettleFrames;
        if (d.drawnFrames < settle) return;
        d.shot = d.options.shotsDir.empty() ? Driver::Shot::Written : Driver::Shot::Asked;
    }
    if (d.shot != Driver::Shot::Written) return;
    Act(d, now);
    if (now == Screen::World || d.handedOver) InputScript::Run(false);
}

void FramePresented() {
    Driver& d = D();
    if (!d.active || d.shot != Driver::Shot::Asked) return;
    // A screen that changed since the picture was asked for is seen anew by the next tick.
    uint32_t id = 0;
    const Screen now = CurrentScreen(id);
    if (now != d.current || id != d.currentId) return;
    if (now == Screen::Box) {
        auto* box = dynamic_cast<CWaitingGump*>(Login::state().waiting.get());
        if (box) Log("the box says \"" + box->text + "\"");
        TakeShot(BoxShotName(box));
    } else {
        TakeShot(ShotName(now));
    }
    d.shot = Driver::Shot::Written;
}

void FramePresentedWithCursor() {
    Driver& d = D();
    // The world's own picture is taken: the script's pictures are of frames after it.
    if (d.active && d.shot == Driver::Shot::Written &&
        ((d.current == Screen::World && d.acted[static_cast<int>(Screen::World)]) || d.handedOver))
        InputScript::Run(true);
}

void StartFromCommandLine(int argc, char** argv) {
    Options options;
    std::string error;
    if (!ParseCommandLine(argc, argv, options, error)) {
        Log("the command line is refused: " + error);
        platform::ShowMessageBox("Moravel", error + "\n\n" + Usage(), platform::BoxIcon::Error);
        ExitList::Exit(2);
    }
    if (!options.autoLogin) return;
    std::string password;
    if (!options.passwordFile.empty() && !ReadPasswordFile(options.passwordFile, password, error)) {
        Log(error);
        platform::ShowMessageBox("Moravel", error, platform::BoxIcon::Error);
        ExitList::Exit(2);
    }
    if (!options.shotsDir.empty() && !platform::fs::IsDirectory(options.shotsDir) &&
        !platform::fs::MakeDirectory(options.shotsDir)) {
        error = "the pictures folder '" + options.shotsDir + "' cannot be made";
        Log(error);
        platform::ShowMessageBox("Moravel", error, platform::BoxIcon::Error);
        ExitList::Exit(2);
    }
    std::vector<InputScript::Step> steps;
    if (!options.inputScript.empty() && !InputScript::Load(options.inputScript, steps, error)) {
        Log(error);
        platform::ShowMessageBox("Moravel", error, platform::BoxIcon::Error);
        ExitList::Exit(2);
    }
    Start(options, password);
    if (!options.inputScript.empty()) {
        Log("the input script '" + options.inputScript + "' has " + std::to_string(steps.size()) +
            " steps: they play once in the world, or from the first creation screen");
        InputScript::Start(std::move(steps), &TakeShot);
    }
}

}  // namespace AutoLogin
