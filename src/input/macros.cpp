/*
 * Loads, saves and plays macros: a key with three modifier flags and a list of steps. File text
 * passes through SplitMacroLines and ParseMacroText into g_macros, and FormatMacroText writes the
 * same form back. PlayMacro only marks a macro as running; UpdateMacroPlayback then runs at most
 * one step a call through RunMacroStep, which sends packets, asks the gump manager or calls the
 * installed hooks. Steps and the update share g_playback, where delays, target waits and failures
 * are kept. Skill and spell names must be loaded before parsing, since such arguments are stored
 * as numbers found in those tables.
 */
#include "input/macros.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/files/config_file.h"
#include "core/files/file_manager.h"
#include "core/files/login_servers.h"
#include "core/files/safe_path.h"
#include "core/files/skill_names.h"
#include "core/text/text_search.h"
#include "gumps/gump_manager.h"
#include "gumps/skill_request.h"
#include "input/screen_messages.h"
#include "input/speech_out.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "net/window_builders.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "scene/view_buffer.h"
#include "world/mobile.h"
#include "world/object_manager.h"
#include "world/targeting.h"
#include "world/war_mode.h"

int g_macroActionDelay = 0;

namespace {

constexpr const char* kMacroFile = "macros.txt";
constexpr const char* kKeyNameFile = "keynames.txt";
constexpr int32_t kBackpackLayer = 21;

// Indexed by action number and also the words of the macro file. ParseMacroAction compares one
// word only, so a name must not hold a blank, and changing one makes saved lines with the old word
// unknown.
constexpr const char* kActionNames[MacroAction::Count] = {
    "NULL",       "Say",         "Emote",      "Whisper",    "Yell",     "Walk",        "War/Peace",  "Paste",
    "Open",       "Close",       "Minimize",   "Maximize",   "OpenDoor", "UseSkill",    "LastSkill",  "CastSpell",
    "LastSpell",  "LastObject",  "Bow",        "Salute",     "QuitGame", "AllNames",    "LastTarget", "TargetSelf",
    "Arm/Disarm", "WaitForTarg", "TargetNext", "AttackLast", "Delay",    "CircleTrans", "Command",    "CloseGumps",
};
constexpr const char* kDirectionNames[8] = {"NW", "N", "NE", "E", "SE", "S", "SW", "W"};
constexpr const char* kWindowKindNames[WindowKind::Count] = {
    "Configuration", "Paperdoll", "Status", "Journal", "Skills", "Spellbook", "Chat", "Backpack", "Overview", "Mail"};

std::vector<Macro> g_macros;
std::array<std::string, kKeyNameCount> g_keyNames;
MacroPlayback g_playback;
MacroMemory g_memory;
std::vector<std::string> g_spellNames;
MacroHooks g_defaultHooks;
// Never null: SetMacroHooks puts the default object back when given null, so callers use the
// reference without a test.
MacroHooks* g_hooks = &g_defaultHooks;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsFlag(char c) { return c == '0' || c == '1'; }

// Delay counts as text as well: its number stays a string in the step and becomes ticks only when
// the step runs.
bool HasTextArgument(int32_t type) {
    using namespace MacroAction;
    return type == Say || type == Emote || type == Whisper || type == Yell || type == Delay;
}
bool HasWindowKind(int32_t type) {
    using namespace MacroAction;
    return type >= Open && type <= Maximize;
}

// Gives views into line, so the line must outlive them. Runs of blanks and tabs separate words and
// never give an empty one.
std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Rebuilds an argument with single blanks, so "Say  hello   there" from word 1 gives "hello
// there". A from past the end gives an empty string.
std::string JoinWords(const std::vector<std::string_view>& words, size_t from) {
    std::string out;
    for (size_t i = from; i < words.size(); ++i) {
        if (!out.empty()) out.push_back(' ');
        out.append(words[i]);
    }
    return out;
}

// The header of a macro: the key name, one blank, then three "0"/"1" flags separated by blanks at
// the end of the line (blanks after the last flag are allowed). False unless the whole tail
// matches, so a short line never yields a key.
bool MatchHeader(std::string_view line, std::string_view& name, int32_t flags[3]) {
    size_t end = line.size();
    while (end > 0 && IsBlank(line[end - 1])) --end;
    // Reads the flags from the right, since a key name may hold blanks: "Page Up 1 0 0" gives
    // "Page Up" and 1, 0, 0. The blank needed before each flag stops "F1 1 0" from taking the 1 of
    // F1 as a flag.
    for (int k = 2; k >= 0; --k) {
        if (end == 0 || !IsFlag(line[end - 1])) return false;
        flags[k] = line[end - 1] == '1' ? 1 : 0;
        --end;
        if (end == 0 || !IsBlank(line[end - 1])) return false;
        if (k > 0)
            while (end > 0 && IsBlank(line[end - 1])) --end;
        else
            --end;  // exactly the one blank before the first flag belongs to the separator
    }
    if (end == 0) return false;
    name = line.substr(0, end);
    return true;
}

// The scan code of a key name: the key-name table first, then the platform's own names (what
// SaveMacros writes), so that a missing or different "keynames.txt" keeps the macros. -1: none.
int32_t FindScanCode(std::string_view name, const std::array<std::string, kKeyNameCount>& names) {
    // Unnamed codes are empty strings in the table, so an empty name would match the first of
    // them.
    if (name.empty()) return -1;
    for (int32_t i = 0; i < kKeyNameCount; ++i)
        if (names[static_cast<size_t>(i)] == name) return i;
    // KeyNameText takes key data, where the scan code starts at bit 16: code 59 is asked as
    // 0x3B0000. This is the layout ParseMacroText stores in keyData.
    for (int32_t i = 0; i < kKeyNameCount; ++i)
        if (platform::KeyNameText(uint32_t(i) << 16) == name) return i;
    return -1;
}

bool InWorld() { return CApp::state().inWorld != 0; }

void Send(const uint8_t* message, size_t length) {
    if (g_clientSock && length > 0) g_clientSock->sendPacket(message, length);
}

void SendMacroTextCommand(uint8_t type, const std::string& text) {
    uint8_t message[512];
    Send(message, PacketManager::buildTextCommand(message, sizeof message, type, text.c_str(), text.size()));
}

uint32_t PlayerSerial() { return pPlayerObject ? pPlayerObject->serial : 0; }

// A target reply with the last target; false (tried again next tick) while nothing asks for one.
bool ReplyLastTarget() {
    if (!IsTargeting()) return false;
    const LastTarget& t = LastTargetState();
    uint8_t message[32];
    // Kind 1 answers with a serial, kinds 2 and 3 with a place, 3 adding the graphic. With another
    // kind n stays 0 and nothing is sent, yet target mode still ends and the step counts as done.
    size_t n = 0;
    if (t.kind == 1)
        n = PacketManager::buildTarget(message, sizeof message, 0, t.serial, 0, 0, 0, 0);
    else if (t.kind == 2)
        n = PacketManager::buildTarget(message, sizeof message, 1, 0, uint16_t(t.x), uint16_t(t.y), uint16_t(t.z), 0);
    else if (t.kind == 3)
        n = PacketManager::buildTarget(message, sizeof message, 1, 0, uint16_t(t.x), uint16_t(t.y), uint16_t(t.z),
                                       t.graphic);
    Send(message, n);
    LeaveTargetMode();
    CurrentTargetRequest().flag = 0;
    return true;
}

void TargetSelf() {
    // Unlike ReplyLastTarget this reports nothing back, so with no target asked for the step
    // passes and is not tried again.
    if (!IsTargeting() || !pPlayerObject) return;
    uint8_t message[32];
    const CPlayerMobile& p = *pPlayerObject;
    Send(message, PacketManager::buildTarget(message, sizeof message, 0, p.serial, uint16_t(p.locX), uint16_t(p.locY),
                                             uint16_t(p.z), p.graphic));
    LeaveTargetMode();
}

void TargetNext() {
    CMobile* head = Lists().mobileHead;
    // Starts at the head when the remembered mobile is 0 or no longer listed; otherwise takes the
    // one after it and wraps at the end. With A, B, C listed, B leads to C and C to A.
    CMobile* start = head;
    for (CMobile* m = head; m; m = m->nextMobile)
        if (m->serial == g_memory.lastSelectedMobile && g_memory.lastSelectedMobile != 0) {
            start = m->nextMobile ? m->nextMobile : head;
            break;
        }
    if (!start) {
        ShowSystemLine("There are no mobiles on screen to select.");
        return;
    }
    g_memory.lastSelectedMobile = start->serial;
    MacroHooksInstalled().ShowTarget(start->serial);
}

void AttackLast() {
    if (LastTargetState().serial == 0xFFFFFFFF) {
        ShowSystemLine("You have no last target set.");
        return;
    }
    uint8_t message[8];
    Send(message, PacketManager::buildAttack(message, sizeof message, LastTargetState().serial));
}

void UseLastObject() {
    uint32_t serial = CObjectManager::LastUsedSerial();
    if (serial == 0) return;
    if (CObj* o = CObjectManager::FindObject(serial)) CObjectManager::UseObject(o);
}

void WalkAction(int32_t number) {
    if (pPlayerObject && pPlayerObject->following) {
        pPlayerObject->following = 0;
        pPlayerObject->AddBark("Stopped following.", 0, 3, nullptr, false);
    }
    MacroHooksInstalled().RequestWalk(number, -1);
}

void QuitGameAction() {
    if (!CGumpManager::GetModal()) MacroHooksInstalled().AskQuit();
}

// The held-item state of a lift the macros start (the server answers it as any other lift). The
// equip or drop request follows the lift at once, so the state counts as dropped from the start.
void HoldItem(CItemObj* item) {
    HeldItemRecord h;
    h.serial = item->serial;
    h.graphic = item->graphic;
    h.graphicOffset = item->graphicOffset;
    h.hue = NormalizeHue(item->hue);
    h.amount = item->amount;
    h.serverFlags = item->serverFlags;
    h.x = item->locX;
    h.y = item->locY;
    h.z = item->z;
    // Records where the item came from: wearer and layer when worn, the container when in one, and
    // for any other item just the position.
    if (CItemObj* parent = item->parent) {
        if (item->IsEquipped()) {
            h.wearerSerial = parent->serial;
            h.layer = item->layer;
        } else if (parent->IsContainer()) {
            h.containerSerial = parent->serial;
        }
    }
    // BeginHeldItem comes first, because dropSent belongs to the record it starts. ArmDisarm then
    // reads the amount to lift from HeldItem, so HoldItem must run before the lift is built.
    BeginHeldItem(h);
    HeldItem.dropSent = 1;
}

}  // namespace

// ---- names and tables ----

const char* MacroActionName(int32_t type) {
    return type >= 0 && type < MacroAction::Count ? kActionNames[type] : nullptr;
}
const char* MacroDirectionName(int32_t number) { return number >= 0 && number < 8 ? kDirectionNames[number] : nullptr; }
const char* WindowKindName(int32_t kind) {
    return kind >= 0 && kind < WindowKind::Count ? kWindowKindNames[kind] : nullptr;
}

std::vector<Macro>& Macros() { return g_macros; }
std::array<std::string, kKeyNameCount>& KeyNames() { return g_keyNames; }
MacroPlayback& MacroPlaybackState() { return g_playback; }
MacroMemory& MacroMemoryState() { return g_memory; }
// Has to be filled before LoadMacros, or CastSpell names find no number.
std::vector<std::string>& SpellNameTable() { return g_spellNames; }

void MacroHooks::RequestWalk(int32_t direction, int32_t run) {
    MVReport::outputText("RequestWalk: no walking module; direction %d, run %d not sent.\n", direction, run);
}
void MacroHooks::ShowTarget(uint32_t serial) {
    MVReport::outputText("CTargetGump::ShowTarget: no target bar; mobile 0x%08x.\n", serial);
}
void MacroHooks::Paste() { MVReport::outputText("PasteClipboardText: no key path installed.\n"); }
void MacroHooks::AskQuit() { MVReport::outputText("QuitGame: no quit question installed.\n"); }
void SetMacroHooks(MacroHooks* hooks) { g_hooks = hooks ? hooks : &g_defaultHooks; }
MacroHooks& MacroHooksInstalled() { return *g_hooks; }

// ---- text form ----

std::vector<std::string> SplitMacroLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        size_t begin = i;
        while (i < n && text[i] != '\r' && text[i] != '\n') ++i;
        if (i >= n) break;  // the last line has no line end: not used
        size_t end = i;
        char c = text[i++];
        // Two different end characters in a row are one line end, two equal ones are two: "a\r\n"
        // gives one line, while "b\n\n" gives "b" and an empty one.
        if (i < n && (text[i] == '\r' || text[i] == '\n') && text[i] != c) ++i;
        std::string_view line = text.substr(begin, end - begin);
        size_t nul = line.find('\0');
        if (nul != std::string_view::npos) line = line.substr(0, nul);
        if (line.size() > kMaxMacroLineBytes) line = line.substr(0, kMaxMacroLineBytes);
        lines.emplace_back(line);
    }
    return lines;
}

void ParseKeyNames(std::string_view text, std::array<std::string, kKeyNameCount>& names) {
    // A line's position is the scan code, so blank lines must keep their place: the third line
    // names code 2. Codes past the last line stay empty.
    for (auto& n : names) n.clear();
    // keynames.txt is a plain list: its last line counts even without a line end.
    std::string withEnd(text);
    if (!withEnd.empty() && withEnd.back() != '\n' && withEnd.back() != '\r') withEnd.push_back('\n');
    std::vector<std::string> lines = SplitMacroLines(withEnd);
    for (size_t i = 0; i < lines.size() && i < names.size(); ++i) names[i] = lines[i];
}

int32_t MacroDelayTicks(std::string_view text) {
    if (text.empty()) return 0;
    // Anything but digits gives 0, as in "-5" and "12a". The 64-bit value is checked after each
    // digit, so it cannot overflow; 2147483648 gives 0 as well, not the largest delay.
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
        if (value > INT32_MAX) return 0;
    }
    return static_cast<int32_t>(value);
}

// Cuts a spell entry to its name: in "Heal (abc)" the "(" is at 5, so 4 characters remain. Without
// a "(" the whole text stays, up to kParenSuffixRoom - 1 characters. Parsing and formatting both
// go through here, so a saved name compares equal when read.
std::string StripParenSuffix(std::string_view text) {
    const size_t p = text.find('(');
    if (p == std::string_view::npos) return std::string(text.substr(0, kParenSuffixRoom - 1));
    // The one character before the "(" is the blank between a spell's name and its words.
    return std::string(text.substr(0, std::min(p == 0 ? 0 : p - 1, kParenSuffixRoom - 1)));
}

MacroStep ParseMacroAction(std::string_view line) {
    MacroStep step;
    std::vector<std::string_view> words = SplitWords(line);
    if (words.empty()) return step;
    // Case counts here. A word that matches nothing leaves the step at its defaults; the loop
    // starts at 1, so "NULL" does too.
    for (int32_t t = 1; t < MacroAction::Count; ++t)
        if (words[0] == kActionNames[t]) step.type = t;
    const std::string rest = JoinWords(words, 1);
    const std::string_view next = words.size() > 1 ? words[1] : std::string_view();
    if (HasTextArgument(step.type)) {
        step.text = rest;
    } else if (step.type == MacroAction::Walk) {
        // Directions and window kinds are single words, so only the second word counts; skill and
        // spell names may hold blanks and are compared with the joined rest.
        for (int32_t d = 0; d < 8; ++d)
            if (next == kDirectionNames[d]) step.number = d;
    } else if (HasWindowKind(step.type)) {
        for (int32_t k = 0; k < WindowKind::Count; ++k)
            if (next == kWindowKindNames[k]) step.number = k;
    } else if (step.type == MacroAction::UseSkill) {
        // Unnamed skills are passed over, or a UseSkill without an argument would match one of
        // them.
        for (int32_t s = 0; s < g_skillNames.count && s < kMaxSkills; ++s)
            if (!g_skillNames.name[size_t(s)].empty() && g_skillNames.name[size_t(s)] == rest) step.number = s;
    } else if (step.type == MacroAction::CastSpell) {
        // The first empty entry ends the table. With equal names the last one wins, as the loop
        // does not stop at a match.
        for (size_t s = 0; s < g_spellNames.size() && !g_spellNames[s].empty(); ++s)
            if (StripParenSuffix(g_spellNames[s]) == rest) step.number = int32_t(s);
    } else if (step.type == MacroAction::ArmDisarm) {
        step.number = EqualsNoCase(next, "LeftHand") ? 1 : 2;
    }
    return step;
}

// The inverse of ParseMacroAction: an argument out of range is left out, and the blank after the
// name is then ignored on reading, since SplitWords drops it.
std::string FormatMacroAction(const MacroStep& step) {
    const char* name = MacroActionName(step.type);
    std::string out = name ? name : kActionNames[0];
    out.push_back(' ');
    const char* arg = nullptr;
    std::string owned;
    if (HasTextArgument(step.type)) {
        owned = step.text;
    } else if (step.type == MacroAction::Walk) {
        arg = MacroDirectionName(step.number);
    } else if (HasWindowKind(step.type)) {
        arg = WindowKindName(step.number);
    } else if (step.type == MacroAction::UseSkill) {
        if (step.number >= 0 && step.number < kMaxSkills) owned = g_skillNames.name[size_t(step.number)];
    } else if (step.type == MacroAction::CastSpell) {
        if (step.number >= 0 && size_t(step.number) < g_spellNames.size())
            owned = StripParenSuffix(g_spellNames[size_t(step.number)]);
    } else if (step.type == MacroAction::ArmDisarm) {
        arg = step.number == 1 ? "LeftHand" : "RightHand";
    }
    if (arg) owned = arg;
    // A line end inside an argument would turn the rest into a line of its own.
    for (char c : owned)
        if (c != '\r' && c != '\n' && c != '\0') out.push_back(c);
    return out;
}

// Reads blocks of one header, its steps and a line starting with '#'. A last block without that
// line still counts. Example: "F1 1 0 0", "Say hi", "########" give one macro on Ctrl+F1 with one
// step. Steps are resolved against the skill and spell tables while parsing.
std::vector<Macro> ParseMacroText(std::string_view text, const std::array<std::string, kKeyNameCount>& names) {
    std::vector<Macro> out;
    const std::vector<std::string> lines = SplitMacroLines(text);
    size_t i = 0;
    // Used after a bad header: its steps have to be passed over too, or each would be tried as a
    // header and warned about.
    auto skipPastSeparator = [&] {
        while (i < lines.size() && (lines[i].empty() || lines[i][0] != '#')) ++i;
        if (i < lines.size()) ++i;
    };
    while (i < lines.size()) {
        const std::string& header = lines[i];
        // Blank lines and a stray separator between macros are no headers.
        if (header.empty() || header[0] == '#') {
            ++i;
            continue;
        }
        std::string_view name;
        int32_t flags[3] = {};
        int32_t scan = -1;
        if (!MatchHeader(header, name, flags)) {
            MVReport::warning("LoadMacros: '%s' is no macro header (a key name and three flags); macro skipped.\n",
                              header.c_str());
        } else if ((scan = FindScanCode(name, names)) < 0) {
            MVReport::warning("LoadMacros: unknown key name '%.*s'; macro skipped.\n", int(name.size()), name.data());
        }
        if (scan < 0) {
            ++i;
            skipPastSeparator();
            continue;
        }
        Macro m;
        m.key = platform::ScanCodeToVirtualKey(uint32_t(scan));
        m.keyData = uint32_t(scan) << 16;
        m.ctrl = flags[0];
        m.alt = flags[1];
        m.shift = flags[2];
        ++i;
        while (i < lines.size() && (lines[i].empty() || lines[i][0] != '#')) {
            // Steps past kMaxMacroActions are dropped but still consumed, so the next header is
            // found in its place.
            if (m.actionCount < kMaxMacroActions) m.actions[size_t(m.actionCount++)] = ParseMacroAction(lines[i]);
            ++i;
        }
        if (i < lines.size()) ++i;  // the separator
        out.push_back(std::move(m));
    }
    return out;
}

std::string MacroKeyName(const Macro& macro) {
    // The previous-down bit tells of key repeat and not which key it is, so it is cleared before
    // the name is asked for.
    return platform::KeyNameText(macro.keyData & ~platform::keydata::kPreviousDown).substr(0, 20);
}

std::string FormatMacroText(const std::vector<Macro>& macros) {
    std::string out;
    for (const Macro& m : macros) {
        std::string name = MacroKeyName(m);
        char flags[32];
        // The order ctrl, alt, shift is the one ParseMacroText reads. Values are brought to 0 or 1
        // because MatchHeader accepts no other digit.
        std::snprintf(flags, sizeof flags, " %d %d %d\n", m.ctrl ? 1 : 0, m.alt ? 1 : 0, m.shift ? 1 : 0);
        out += name;
        out += flags;
        for (int32_t a = 0; a < m.actionCount && a < kMaxMacroActions; ++a) {
            out += FormatMacroAction(m.actions[size_t(a)]);
            out += '\n';
        }
        out += "########\n";
    }
    return out;
}

// ---- files ----

namespace {

// "Desktop\account\server\character\macros.txt" as a local path, when a character is chosen: in
// the character's folder beside the desktop file.
bool PerCharacterMacroPath(std::string& out) {
    out.clear();
    // Before a server and a character are chosen there is no folder to name, and both loading and
    // saving turn to the shared file.
    if (g_login.serverName.empty() || g_settings.PlayerName.empty()) return false;
    std::string system;
    if (!MakeCharacterPath(g_settings.AcctID, g_login.serverName, g_settings.PlayerName, kMacroFile, system))
        return false;
    out = CharacterFolderLocalName(system);
    return true;
}

bool ReadKeyNameFile(std::string& text) {
    if (ReadConfigFile(kKeyNameFile, text)) return true;
    if (!FileManager::isStarted()) return false;
    FileManager::Stream s = FileManager::open(kKeyNameFile, "rb");
    if (!s) return false;
    char buf[4096];
    size_t n;
    while ((n = FileManager::read(buf, 1, sizeof buf, s)) > 0 && text.size() < kMaxConfigFileBytes) text.append(buf, n);
    FileManager::close(s);
    return true;
}

}  // namespace

void LoadMacros() {
    MVReport::outputText("LoadMacros: begin.\n");
    if (g_skillNames.count == 0) LoadSkillNames();
    std::string keyText;
    if (ReadKeyNameFile(keyText))
        ParseKeyNames(keyText, g_keyNames);
    else
        ParseKeyNames({}, g_keyNames);

    // The character's own file first, else the shared one. Only a file that is not there passes
    // on to the next: one that is there and refused (too large, a folder) is said as such.
    std::string text;
    std::string perPath;
    std::string tried;
    // Starts as not found, so without a character path the shared file is tried at once.
    int error = ENOENT;
    bool read = false;
    if (PerCharacterMacroPath(perPath)) {
        tried = perPath;
        read = ReadConfigFile(perPath, text, &error);
    }
    if (!read && error == ENOENT) {
        tried = kMacroFile;
        read = ReadConfigFile(kMacroFile, text, &error);
    }
    if (!read && error == ENOENT) {
        MVReport::outputText("LoadMacros: no macro file; the list stays as it was.\n");
        return;
    }
    if (!read) {
        const std::string why = error == EFBIG ? "it is larger than " + std::to_string(kMaxConfigFileBytes) + " bytes"
                                               : platform::fs::ErrorText(error);
        MVReport::warning("LoadMacros: the macro file '%s' is not read: %s; the list stays as it was.\n", tried.c_str(),
                          why.c_str());
        return;
    }
    std::vector<Macro> macros = ParseMacroText(text, g_keyNames);
    if (macros.empty()) {
        MVReport::warning("LoadMacros: the macro file holds no macro; the list stays as it was.\n");
        return;
    }
    // A list change under a playing macro would leave it pointing at another one.
    g_playback = MacroPlayback{};
    g_macros = std::move(macros);
    MVReport::outputText("LoadMacros: %zu macros.\n", g_macros.size());
}

bool CApp::SaveMacros() {
    const std::string text = FormatMacroText(g_macros);
    std::string perPath;
    int error = 0;
    if (PerCharacterMacroPath(perPath)) {
        switch (SaveCharacterFile(perPath, text, &error)) {
            case CharacterFileSave::Saved:
                return true;
            case CharacterFileSave::Failed:
                // The shared file is the macros of the characters without their own.
                MVReport::error(
                    "CApp::SaveMacros: cannot write the character's file '%s': %s; the old macros stay, "
                    "and the shared 'macros.txt' is not touched.\n",
                    perPath.c_str(), platform::fs::ErrorText(error).c_str());
                return false;
            case CharacterFileSave::NoFolder:
                break;
        }
    }
    if (platform::fs::WriteFileAtomic(kMacroFile, text, false, &error)) return true;
    MVReport::error("CApp::SaveMacros: cannot open file 'macros.txt' for writing: %s.\n",
                    platform::fs::ErrorText(error).c_str());
    return false;
}

// ---- the key path and playback ----

int FindMacroForKey(uint32_t virtualKey, bool ctrl, bool alt, bool shift) {
    // The modifiers must match exactly, so a plain F1 macro does not answer Ctrl+F1. When two
    // macros share a key the earlier one in the list is found.
    for (size_t i = 0; i < g_macros.size(); ++i) {
        const Macro& m = g_macros[i];
        if (m.key == virtualKey && (m.ctrl != 0) == ctrl && (m.alt != 0) == alt && (m.shift != 0) == shift)
            return static_cast<int>(i);
    }
    return -1;
}

void PlayMacro(int index) {
    // Starting a macro while one runs does not replace it: the call cuts short the delay or target
    // wait, and the running macro goes on with its next step.
    if (g_playback.playing) {
        g_playback.delaying = false;
        g_playback.delayCount = 0;
        g_playback.targetWait = 0;
        return;
    }
    if (index < 0 || static_cast<size_t>(index) >= g_macros.size()) return;
    g_playback.current = index;
    g_playback.nextAction = 0;
    // Failures of an earlier run do not count against this one.
    g_playback.failures = 0;
    g_playback.playing = true;
    MVReport::outputText("PlayMacro: %d.\n", index);
}

int PlayingMacro() { return g_playback.playing ? g_playback.current : -1; }

// Each call either counts a wait or runs one step, never both. Waits are tested first, because a
// Delay or WaitForTarg step has already been counted as done and nextAction points past it.
void UpdateMacroPlayback() {
    MacroPlayback& p = g_playback;
    if (p.delaying) {
        // The count is raised before the test, so a delay of 2 uses three calls (1, 2, 3 > 2) and
        // the following step runs in the fourth. A delay of 0 still uses one.
        if (++p.delayCount > p.delayLength) {
            p.delaying = false;
            p.delayCount = 0;
        }
        return;
    }
    if (!p.playing) return;
    if (p.current < 0 || static_cast<size_t>(p.current) >= g_macros.size()) {
        p.playing = false;
        return;
    }
    if (p.targetWait != 0) {
        // Counts up from 1, so the wait lasts at most kMaxTargetWaitTicks calls. Running out of
        // time and a target request end it alike: the macro goes on either way.
        if (++p.targetWait > kMaxTargetWaitTicks || IsTargeting()) p.targetWait = 0;
        return;
    }
    // A copy: an action may replace the list (none does today, but the options screen can).
    const Macro macro = g_macros[static_cast<size_t>(p.current)];
    if (p.nextAction < macro.actionCount) {
        // A step that returns 0 stays next and is tried again on the following call. Failures add
        // up over the whole run and are not cleared by a step that succeeds; one more than
        // kMaxMacroFailures stops the macro.
        if (RunMacroStep(macro, p.nextAction)) {
            ++p.nextAction;
        } else if (++p.failures > kMaxMacroFailures) {
            p.playing = false;
            p.failures = 0;
            return;
        }
    }
    if (p.nextAction >= macro.actionCount) p.playing = false;
}

// Returns 1 when playback may go on and 0 when the step must be tried again, which LastTarget
// alone asks for. A bad index gives 1, so it cannot hold the macro in place. Steps that need the
// world and find none do nothing and count as done.
int RunMacroStep(const Macro& macro, int32_t index) {
    namespace A = MacroAction;
    if (index < 0 || index >= macro.actionCount || index >= kMaxMacroActions) return 1;
    const MacroStep& s = macro.actions[size_t(index)];
    const bool world = InWorld();
    switch (s.type) {
        case A::Say:
        case A::Emote:
        case A::Whisper:
        case A::Yell: {
            if (!world) break;
            // Indexed by the action number, with slot 0 unused: Say 1 gives 0, Emote 2 gives 2,
            // Whisper 3 gives 8, Yell 4 gives 9, the speech line's own modes.
            static constexpr int kModes[] = {0, 0, 2, 8, 9};
            SendSpeech(s.text.c_str(), int(s.text.size()) + 1, kModes[s.type]);
            break;
        }
        case A::Walk:
            if (world) WalkAction(s.number);
            break;
        case A::WarPeace:
            if (world) RequestWarMode(-1);
            break;
        case A::Paste:
            MacroHooksInstalled().Paste();
            break;
        case A::Open:
            if (world) OpenWindowByKind(s.number);
            break;
        case A::Close:
            if (!world) break;
            if (CGump* g = FindWindowByKind(s.number)) CGumpManager::DeleteGump(g);
            break;
        case A::Minimize:
        case A::Maximize: {
            if (!world) break;
            CGump* g =
                s.number == WindowKind::Mail ? CGumpManager::Singles().mailbox.get() : FindWindowByKind(s.number);
            if (!g) break;
            if (s.type == A::Minimize)
                CGump::Minimize(g);
            else
                CGump::Restore(g);
            break;
        }
        case A::OpenDoor:
            if (world) SendMacroTextCommand(0x58, "");
            break;
        case A::UseSkill:
        case A::LastSkill: {
            if (!world) break;
            // A negative number stands for no skill and sends nothing. Skill 9 goes out as "9 0".
            int32_t skill = s.type == A::UseSkill ? s.number : g_memory.lastSkill;
            if (skill < 0) break;
            SendMacroTextCommand(36, std::to_string(skill) + " 0");
            break;
        }
        case A::CastSpell:
        case A::LastSpell: {
            if (!world) break;
            int32_t spell = s.type == A::CastSpell ? s.number : g_memory.lastSpell;
            if (spell < 0) break;
            // Spells count from 0 here and from 1 in the message: index 0 sends "1". The sum is
            // done in 64 bits so that the largest int32 does not overflow.
            SendMacroTextCommand(0x56, std::to_string(int64_t(spell) + 1));
            break;
        }
        case A::LastObject:
            if (world) UseLastObject();
            break;
        case A::Bow:
            if (world) SendMacroTextCommand(199, "bow");
            break;
        case A::Salute:
            if (world) SendMacroTextCommand(199, "salute");
            break;
        case A::QuitGame:
            if (world) QuitGameAction();
            break;
        case A::AllNames:
            if (world) SendAllNames();
            break;
        case A::LastTarget:
            if (world && !ReplyLastTarget()) return 0;
            break;
        case A::TargetSelf:
            if (world) TargetSelf();
            break;
        case A::ArmDisarm:
            if (world) ::ArmDisarm(s.number);
            break;
        case A::WaitForTarg:
            // 1 and not 0, since 0 means no wait; UpdateMacroPlayback counts on from it in its
            // next call.
            g_playback.targetWait = 1;
            break;
        case A::TargetNext:
            TargetNext();
            break;
        case A::AttackLast:
            AttackLast();
            break;
        case A::Delay:
            g_playback.delaying = true;
            g_playback.delayCount = 0;
            g_playback.delayLength = MacroDelayTicks(s.text);
            break;
        case A::CircleTrans:
            g_settings.UseCircleTrans = !g_settings.UseCircleTrans;
            SceneView::InvalidateView();
            break;
        case A::CloseGumps:
            CGumpManager::CloseDisposableGumps();
            break;
        default:  // "NULL", "Command" and unknown types do nothing
            break;
    }
    return 1;
}

// ---- the windows of the window kinds ----

void OpenWindowByKind(int32_t kind) {
    uint8_t message[64];
    const uint32_t player = PlayerSerial();
    switch (kind) {
        case WindowKind::Configuration:
            CGumpManager::OpenGump(nullptr, 5000, nullptr, false);
            break;
        case WindowKind::Paperdoll:
            // The high bit set on the serial asks for the paperdoll instead of plain use: player
            // 0x1234 is sent as 0x80001234.
            if (player) Send(message, PacketManager::buildUseObject(message, sizeof message, player | 0x80000000u));
            break;
        case WindowKind::Status:
            if (!pPlayerObject) break;
            CGumpManager::OpenGump(pPlayerObject, 8, nullptr, false);
            Send(message, PacketManager::buildStatusRequest(message, sizeof message, 4, player));
            break;
        case WindowKind::Journal:
            CGumpManager::OpenGump(nullptr, 7, nullptr, false);
            break;
        case WindowKind::Skills:
            SetSkillGumpRequested(true);
            if (player) Send(message, PacketManager::buildStatusRequest(message, sizeof message, 5, player));
            break;
        case WindowKind::Spellbook:
            SendMacroTextCommand(67, "");
            break;
        case WindowKind::Chat:
            // One chat window at a time: an open one is raised, and the server is asked only when
            // there is none and the socket is connected.
            if (CGump* chat = CGumpManager::Singles().chat.get())
                CGump::BringToFront(chat, 0);
            else if (g_clientSock && g_clientSock->isConnected())
                Send(message, BuildChatOpen(message, sizeof message, u""));
            break;
        case WindowKind::Backpack:
            if (!pPlayerObject) break;
            if (CItemObj* pack = pPlayerObject->Layer(kBackpackLayer)) CObjectManager::UseObject(pack);
            break;
        case WindowKind::Overview:
            CGumpManager::OpenGump(nullptr, 5010, nullptr, false);
            break;
        case WindowKind::Mail:
            CGumpManager::OpenMessengerMailbox();
            break;
        default:
            break;
    }
}

CGump* FindWindowByKind(int32_t kind) {
    CItemObj* pack = pPlayerObject ? pPlayerObject->Layer(kBackpackLayer) : nullptr;
    // Takes the first match from the top of the list. Paperdolls and status windows must belong to
    // the player, since those of others can be open too, and a container must be the one of the
    // worn backpack. An unknown kind, like no match, gives null.
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) {
        const bool players = pPlayerObject && g->owner() == pPlayerObject;
        switch (kind) {
            case WindowKind::Configuration:
                if (g->IsOptionsGump() || g->IsConfigDialogGump()) return g;
                break;
            case WindowKind::Paperdoll:
                if (g->IsPaperdollGump() && players) return g;
                break;
            case WindowKind::Status:
                if (g->IsStatusGump() && players) return g;
                break;
            case WindowKind::Journal:
                if (g->IsTextGump()) return g;
                break;
            case WindowKind::Skills:
                if (g->IsSkillGump()) return g;
                break;
            case WindowKind::Spellbook:
                if (g->IsSpellbookGump()) return g;
                break;
            case WindowKind::Chat:
                if (g->IsChatGump()) return g;
                break;
            case WindowKind::Backpack:
                if (g->IsContainerGump() && pack && g->owner() == pack) return g;
                break;
            case WindowKind::Overview:
                if (g->IsRadarGump()) return g;
                break;
            case WindowKind::Mail:
                if (g->IsMessengerBox()) return g;
                break;
            default:
                return nullptr;
        }
    }
    return nullptr;
}

// Toggles one hand: a worn item goes to the backpack and is remembered, and an empty hand takes
// the remembered item back. The refusals come before the held-item record is touched, so a record
// is begun only when a lift follows.
void ArmDisarm(int32_t hand) {
    if (g_macroActionDelay > 0) {
        ShowSystemLine("You must wait to perform another action.");
        return;
    }
    // Set before the hand and item checks, so a call that ends in one of their messages also
    // starts the delay.
    g_macroActionDelay = kArmDisarmDelayTicks;
    if (hand != 1 && hand != 2) {
        ShowSystemLine("You must select the right or left arm in the macro options.");
        return;
    }
    if (!pPlayerObject) return;
    // Hand 1 is the left and uses layer 2, hand 2 is the right and uses layer 1. The serial is
    // kept by hand, not by layer, so disarmed needs a place for index 2.
    const int32_t layer = hand == 2 ? 1 : 2;
    uint32_t& remembered = g_memory.disarmed[size_t(hand)];
    CItemObj* worn = pPlayerObject->Layer(layer);
    // The weapon taken off earlier is looked up again: it may have gone since.
    CItemObj* weapon = nullptr;
    if (remembered != 0 && remembered != 0xFFFFFFFF) {
        weapon = WorldObjects::FindDynamic(remembered);
        // A serial that now names nothing, or a mobile, is forgotten, so an empty hand then leads
        // to the message below.
        if (!weapon || weapon->IsMobile()) {
            weapon = nullptr;
            remembered = 0;
        }
    }
    if (remembered == 0 && !worn) {
        ShowSystemLine("You must first disarm a weapon in order to arm one.");
        return;
    }
    // One lift at a time: a lift the server has not answered yet keeps its record.
    if (HeldItemBusy()) return;
    uint8_t message[32];
    if (!worn && weapon) {
        HoldItem(weapon);
        // The lift has to go before the equip request, which acts on the held item. The remembered
        // serial stays, and the next disarm overwrites it.
        Send(message, PacketManager::buildLiftItem(message, sizeof message, weapon->serial, HeldItem.amount));
        Send(message, PacketManager::buildEquipRequest(message, sizeof message, weapon->serial, uint8_t(layer),
                                                       pPlayerObject->serial));
        return;
    }
    CItemObj* pack = pPlayerObject->Layer(kBackpackLayer);
    if (!worn || !pack) return;
    HoldItem(worn);
    Send(message, PacketManager::buildLiftItem(message, sizeof message, worn->serial, HeldItem.amount));
    Send(message, PacketManager::buildDropItem(message, sizeof message, worn->serial, 0xFFFF, 0xFFFF, 0, pack->serial));
    // Stored only once lift and drop are handed over, so the exits for a busy hand or a missing
    // backpack leave the earlier weapon remembered.
    remembered = worn->serial;
}

void SendAllNames() {
    // The game view's columns in world pixels; an object counts when its rectangle reaches into
    // them (edges inclusive).
    const Point corner = DrawManager::ViewCorner();
    const int32_t left = corner.x, right = corner.x + SceneView::ViewRect().width();
    // Only left and right are tested, so height does not matter. With a corner at 100 and a view
    // 800 wide, an object ending at exactly 100 or starting at 900 counts.
    auto inView = [&](const CDrawItem* o) { return o->screenRect.right >= left && o->screenRect.left <= right; };
    uint8_t message[8];
    for (CMobile* m = Lists().mobileHead; m; m = m->nextMobile) {
        if (m->IsPlayer() || (m->serverFlags & 0x80) || m->graphic == 0 || !inView(m)) continue;
        Send(message, PacketManager::buildClickObject(message, sizeof message, m->serial));
    }
    for (CItemObj* o = Lists().dynamicHead; o; o = o->nextDynamic)
        if (o->IsCorpse() && inView(o))
            Send(message, PacketManager::buildClickObject(message, sizeof message, o->serial));
}

void ResetMacrosForTest() {
    g_macros.clear();
    for (auto& n : g_keyNames) n.clear();
    g_playback = MacroPlayback{};
    g_memory = MacroMemory{};
    // This state belongs to targeting, but AttackLast and ReplyLastTarget read it, so a test has
    // to start without it.
    LastTargetState() = LastTarget{};
    g_spellNames.clear();
    g_macroActionDelay = 0;
    g_hooks = &g_defaultHooks;
}
