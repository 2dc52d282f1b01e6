// Macros: a key combination bound to up to ten actions. The list is read from "macros.txt" (the
// per-character copy, else the shared one) with the key names of "keynames.txt", matched by the
// key path, played one action per game tick with waits, delays and retries, and saved again.
//
// Main thread only. Both files are outside input: a line keeps at most 255 bytes (the rest is
// dropped), a header that does not end in a key name and three flags skips its macro, and every
// number read from them is checked.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t kMaxMacroLineBytes = 255;
constexpr int32_t kMaxMacroActions = 10;
constexpr int32_t kKeyNameCount = 89;
// Failed tries a macro may accumulate before it stops (the 11th ends it).
constexpr int32_t kMaxMacroFailures = 10;
// Ticks a "WaitForTarg" waits at most for a target request.
constexpr int32_t kMaxTargetWaitTicks = 100;
// Ticks between two arm/disarm actions.
constexpr int32_t kArmDisarmDelayTicks = 22;

// Action types: the index into the action name table.
namespace MacroAction {
enum Type : int32_t {
    None = 0,
    Say,
    Emote,
    Whisper,
    Yell,
    Walk,
    WarPeace,
    Paste,
    Open,
    Close,
    Minimize,
    Maximize,
    OpenDoor,
    UseSkill,
    LastSkill,
    CastSpell,
    LastSpell,
    LastObject,
    Bow,
    Salute,
    QuitGame,
    AllNames,
    LastTarget,
    TargetSelf,
    ArmDisarm,
    WaitForTarg,
    TargetNext,
    AttackLast,
    Delay,
    CircleTrans,
    Command,
    CloseGumps,
    Count
};
}  // namespace MacroAction

// Window kinds of the open, close, minimise and maximise actions.
namespace WindowKind {
enum : int32_t {
    Configuration = 0,
    Paperdoll,
    Status,
    Journal,
    Skills,
    Spellbook,
    Chat,
    Backpack,
    Overview,
    Mail,
    Count
};
}  // namespace WindowKind

// The file's words for action types, directions and window kinds (null outside their range).
const char* MacroActionName(int32_t type);
const char* MacroDirectionName(int32_t number);
const char* WindowKindName(int32_t kind);

struct MacroStep {
    int32_t type = MacroAction::None;
    int32_t number = 0;
    std::string text;  // the argument of say, emote, whisper, yell and delay
};

struct Macro {
    uint32_t key = 0;  // virtual-key code
    uint32_t keyData = 0;  // scan code << 16, the form of a key message's flags
    int32_t ctrl = 0, alt = 0, shift = 0;
    int32_t actionCount = 0;
    std::array<MacroStep, kMaxMacroActions> actions;
};

// The macro list in file order; a macro's number is its index.
std::vector<Macro>& Macros();
// The key-name table: entry i names scan code i (all empty without "keynames.txt").
std::array<std::string, kKeyNameCount>& KeyNames();

// ---- files ----
// Reads the key names and the macros. The list is replaced only by a file that yields at least
// one macro; without a file it stays as it was.
void LoadMacros();
namespace CApp {
// Writes the list to the per-character "macros.txt", else the shared one, atomically; a failure is
// logged and the old file stays. False when nothing could be written.
bool SaveMacros();
}  // namespace CApp

// The text form, without the files (the loaders and the fuzz target use these).
// The lines of a text: CR LF and LF CR end one line, two equal line-end bytes two; a line is cut
// at a NUL and to kMaxMacroLineBytes. A last line without a line end is not returned.
std::vector<std::string> SplitMacroLines(std::string_view text);
// Fills the key-name table from the text of "keynames.txt" (lines past its end stay empty).
void ParseKeyNames(std::string_view text, std::array<std::string, kKeyNameCount>& names);
// The macros of a text of "macros.txt" with this key-name table.
std::vector<Macro> ParseMacroText(std::string_view text, const std::array<std::string, kKeyNameCount>& names);
// The text SaveMacros writes (line ends "\n").
std::string FormatMacroText(const std::vector<Macro>& macros);
// The key's name as the file keeps it ("" for no key, or a key the platform cannot name: such a
// macro is written, but the loader drops it).
std::string MacroKeyName(const Macro& macro);
MacroStep ParseMacroAction(std::string_view line);
// The action's name, one blank and its argument.
std::string FormatMacroAction(const MacroStep& step);
// A delay's length: the text as a decimal number in 0..2^31-1, else 0.
int32_t MacroDelayTicks(std::string_view text);
// A spell entry's name: the text before its first "(", less the one character just before it
// (the blank between the name and its words); "(" first gives an empty text, no "(" the whole
// text. At most 255 characters. How spell names are matched and written by the macros, the
// macro editor and the spellbook.
constexpr size_t kParenSuffixRoom = 256;
std::string StripParenSuffix(std::string_view text);

// ---- the key path and playback ----
// The number of the macro bound to this key and exactly these modifiers, or -1.
int FindMacroForKey(uint32_t virtualKey, bool ctrl, bool alt, bool shift);
// Starts macro number index (outside the list: nothing). While one plays, only its delay and its
// wait for a target end.
void PlayMacro(int index);
// Once per game tick: one action of the playing macro, or one tick of its wait or delay.
void UpdateMacroPlayback();
// 1 when the action is done, 0 when it must be tried again next tick.
int RunMacroStep(const Macro& macro, int32_t index);
// The macro being played, or -1.
int PlayingMacro();

struct MacroPlayback {
    bool playing = false;
    int32_t current = -1;
    int32_t nextAction = 0;
    int32_t failures = 0;
    int32_t targetWait = 0;  // 0: not waiting
    bool delaying = false;
    int32_t delayCount = 0;
    int32_t delayLength = 0;
};
MacroPlayback& MacroPlaybackState();

// ---- values the actions read; written also by the windows that own them ----
// The last target is the targeting state's (world/targeting.h: LastTargetState).
struct MacroMemory {
    int32_t lastSkill = -1;
    int32_t lastSpell = -1;
    uint32_t lastSelectedMobile = 0;  // "TargetNext"
    std::array<uint32_t, 3> disarmed{};  // by hand (1 left, 2 right): the weapon taken off
};
MacroMemory& MacroMemoryState();
// The spell names in spell-number order (the spell windows fill it; empty until then).
std::vector<std::string>& SpellNameTable();
// The arm/disarm action-delay counter; each game tick lowers it while above 0.
extern int g_macroActionDelay;

// Sends what the window kinds ask for and finds their windows.
void OpenWindowByKind(int32_t kind);
class CGump;
CGump* FindWindowByKind(int32_t kind);
void ArmDisarm(int32_t hand);
void SendAllNames();

// What the actions ask of modules that come later (walking, the target bar) or that stand above
// this one (the clipboard's key path, the quit question); the defaults log that nothing was done.
// The program installs its own at start-up (app/app_macro_hooks.h); tests install recorders.
class MacroHooks {
  public:
    virtual ~MacroHooks() = default;
    // direction: the macro's number (0 "NW" .. 7 "W"), the walk request's 1-based direction
    // argument as the action passes it; run -1 keeps the current mode.
    virtual void RequestWalk(int32_t direction, int32_t run);
    // The target bar shows this mobile.
    virtual void ShowTarget(uint32_t serial);
    // The clipboard's text into the key path.
    virtual void Paste();
    // The quit question (asked only while no modal window is open): its yes ends the game.
    virtual void AskQuit();
};
void SetMacroHooks(MacroHooks* hooks);  // null: the defaults
MacroHooks& MacroHooksInstalled();

// Back to an empty list, no playback, nothing remembered (tests).
void ResetMacrosForTest();
