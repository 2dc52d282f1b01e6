#include "core/files/config_file.h"

#include <algorithm>

#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/files/file_manager.h"
#include "core/files/login_servers.h"
#include "core/files/safe_path.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace {

const char* const kMainConfigFileName = "mv.cfg";
uint64_t g_configFileWrites = 0;

// The deferred settings in the order they were first given, and when they were last saved.
std::vector<std::pair<int, std::string>> g_deferred;
uint32_t g_deferredSavedAt = 0;
bool g_deferredSaved = false;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool EndsValue(char c) { return c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool IsRememberGuardedKey(int keyId) {
    return keyId == ConfigKey::RememberAcctPW || keyId == ConfigKey::AcctPassword || keyId == ConfigKey::NumPassTries;
}

bool FolderOfExists(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return true;
    return platform::fs::IsDirectory(slash == 0 ? "/" : path.substr(0, slash));
}

// The line to store for a key, or false when the key must not be written now: the remembered
// password and its companions stay out of the per-character copy and out of every file while
// the player chose not to save the password.
bool LineToStore(int keyId, const char* value, bool perCharacterRules, std::string& line) {
    if (IsRememberGuardedKey(keyId) && (perCharacterRules || g_login.dontRememberPassword)) return false;
    if (keyId == ConfigKey::AcctPassword && !g_settings.RememberAcctPW) return false;
    line = std::string(ConfigKeyName(keyId)) + "=" + ConfigValueToStore(value ? value : "");
    return true;
}

// The writers: the file searched for the key is the per-character copy when it is active and
// readable, else the main file. A found line is rewritten into the per-character copy when its
// folder exists, else into the main file; a new line goes to the first of them that can be
// written.
struct DirectiveFile {
    bool perActive = false;
    bool perUsable = false;
    bool readPer = false;  // the text is the per-character copy's
    bool read = false;
    std::string perPath, mainPath, text;
};

DirectiveFile ReadDirectiveFile(bool mainOnly) {
    DirectiveFile f;
    f.perActive = !mainOnly && PerCharacterConfigActive();
    f.perUsable = f.perActive && PerCharacterConfigPath(f.perPath);
    f.mainPath = MainConfigFileName();
    f.readPer = f.perUsable && platform::fs::Exists(f.perPath) && ReadConfigFile(f.perPath, f.text);
    f.read = f.readPer || ReadConfigFile(f.mainPath, f.text);
    return f;
}

// A found line's file written with `rewritten`.
bool WriteFound(const char* who, const DirectiveFile& f, const std::string& rewritten) {
    const bool perTarget = f.perUsable && FolderOfExists(f.perPath);
    // The file that would be written already says so (the same value saved again, as each
    // entry into the world saves the forgotten password): it stays as it is. One holding a
    // password is written all the same, which makes it owner-only.
    if (rewritten == f.text && f.readPer == perTarget && !ConfigTextHoldsPassword(f.text)) return true;
    if (perTarget && WriteConfigFileAtomic(f.perPath, rewritten)) return true;
    if (WriteConfigFileAtomic(f.mainPath, rewritten)) return true;
    MVReport::error("%s: cannot open 'mv.cfg'. why? mode is 'wb'.\n", who);
    return false;
}

bool StoreDirective(const char* who, int keyId, const char* value, bool mainOnly) {
    if (!ConfigKeyName(keyId)) {
        MVReport::error("%s: no key with the id %d.\n", who, keyId);
        return false;
    }
    const DirectiveFile f = ReadDirectiveFile(mainOnly);
    std::string line;
    bool store = LineToStore(keyId, value, f.perActive, line);
    bool found = false;
    std::string rewritten;
    if (f.read) rewritten = RewriteConfigText(f.text, keyId, store ? &line : nullptr, &found);
    if (found) return WriteFound(who, f, rewritten);
    if (!store) return true;
    std::vector<std::string> targets;
    if (f.perUsable) targets.push_back(f.perPath);
    targets.push_back(f.mainPath);
    for (const std::string& target : targets) {
        if (!FolderOfExists(target)) continue;
        std::string current;
        if (platform::fs::Exists(target) && !ReadConfigFile(target, current)) continue;  // never clobber
        if (WriteConfigFileAtomic(target, RewriteConfigText(current, keyId, &line))) return true;
    }
    MVReport::error("%s: cannot open 'mv.cfg'.\n", who);
    return false;
}

}  // namespace

// --- the line format -------------------------------------------------------------------------

std::vector<ConfigLineSpan> SplitConfigLines(std::string_view text) {
    std::vector<ConfigLineSpan> lines;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        ConfigLineSpan span;
        span.begin = i;
        while (i < n && text[i] != '\r' && text[i] != '\n') ++i;
        span.end = i;
        if (i < n) {
            char c = text[i++];
            if (i < n && (text[i] == '\r' || text[i] == '\n') && text[i] != c) ++i;
        }
        span.next = i;
        lines.push_back(span);
    }
    return lines;
}

bool ParseConfigLine(std::string_view line, std::string_view& key, std::string_view& value, bool firstWord) {
    line = line.substr(0, std::min(line.size(), kMaxConfigLineBytes));
    line = line.substr(0, line.find('\0'));
    auto endsKey = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '='; };
    size_t i = 0;
    const size_t n = line.size();
    while (i < n && endsKey(line[i])) ++i;
    if (i == n) return false;
    size_t keyAt = i;
    while (i < n && !endsKey(line[i])) ++i;
    key = line.substr(keyAt, i - keyAt);
    if (i < n) ++i;  // only the byte that ended the key: "Key = v" gives the value "= v"
    while (i < n && IsBlank(line[i])) ++i;  // "Key=\t12" is 12, not an empty value
    size_t valueAt = i;
    while (i < n && !EndsValue(line[i]) && !(firstWord && line[i] == ' ')) ++i;
    while (i > valueAt && line[i - 1] == ' ') --i;
    value = line.substr(valueAt, i - valueAt);
    return true;
}

std::string ConfigValueToStore(std::string_view value) {
    value = value.substr(0, value.find('\0'));
    while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
    size_t end = 0;
    while (end < value.size() && !EndsValue(value[end])) ++end;
    while (end > 0 && value[end - 1] == ' ') --end;
    return std::string(value.substr(0, end));
}

std::string RewriteConfigText(std::string_view text, int keyId, const std::string* newLine, bool* found) {
    if (found) *found = false;
    if (!ConfigKeyName(keyId)) return std::string(text);
    std::vector<ConfigLineSpan> lines = SplitConfigLines(text);
    std::vector<size_t> matches;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view key, value;
        if (ParseConfigLine(text.substr(lines[i].begin, lines[i].end - lines[i].begin), key, value) &&
            LookupConfigKey(key) == keyId)
            matches.push_back(i);
    }
    std::string out;
    if (matches.empty()) {
        out.assign(text);
        if (newLine) {
            if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += "\r\n";  // keep the last line whole
            out += *newLine;
            out += "\r\n";
        }
        return out;
    }
    if (found) *found = true;
    size_t pos = 0;
    for (size_t i : matches) {
        out.append(text.substr(pos, lines[i].begin - pos));
        if (i == matches.back() && newLine) {
            out += *newLine;
            out += "\r\n";
        }
        pos = lines[i].next;
    }
    out.append(text.substr(pos));
    return out;
}

bool ConfigTextHoldsPassword(std::string_view text) {
    for (const ConfigLineSpan& span : SplitConfigLines(text)) {
        std::string_view key, value;
        if (!ParseConfigLine(text.substr(span.begin, span.end - span.begin), key, value) || value.empty()) continue;
        int id = LookupConfigKey(key);
        if (id == ConfigKey::Password || id == ConfigKey::FilterPassword || id == ConfigKey::AcctPassword) return true;
    }
    return false;
}

// --- files -----------------------------------------------------------------------------------

const char* MainConfigFileName() { return kMainConfigFileName; }

bool PerCharacterConfigActive() { return !g_login.serverName.empty() && !g_settings.PlayerName.empty(); }

bool PerCharacterConfigPath(std::string& out) {
    std::string system;
    if (!MakeCharacterPath(g_settings.AcctID, g_login.serverName, g_settings.PlayerName, kMainConfigFileName, system)) {
        out.clear();
        return false;
    }
    out = FileManager::NativeName(system);
    return true;
}

bool ReadConfigFile(const std::string& path, std::string& out, int* error) {
    int cause = 0;
    if (platform::fs::ReadRegularFile(path, kMaxConfigFileBytes, out, &cause)) return true;
    if (cause == EFBIG)
        MVReport::error("ReadConfigFile: '%s' is larger than %zu bytes; not read.\n", path.c_str(), kMaxConfigFileBytes);
    if (error) *error = cause ? cause : EIO;
    return false;
}

bool WriteConfigFileAtomic(const std::string& path, const std::string& text) {
    ++g_configFileWrites;
    int error = 0;
    if (platform::fs::WriteFileAtomic(path, text, ConfigTextHoldsPassword(text), &error)) return true;
    MVReport::warning("WriteConfigFileAtomic: cannot save '%s': %s.\n", path.c_str(),
                      platform::fs::ErrorText(error).c_str());
    return false;
}

void RemoveStaleConfigTemporaries() {
    int removed = platform::fs::RemoveStaleTemporaries(kMainConfigFileName);
    if (removed > 0)
        MVReport::outputText(
            "RemoveStaleConfigTemporaries: removed %d temporary file(s) of an unfinished save of '%s'.\n", removed,
            kMainConfigFileName);
}

// --- the reader and the writers --------------------------------------------------------------

namespace CApp {

bool readConfig(const char* fileName, bool mainFlag) {
    const bool perActive = mainFlag && PerCharacterConfigActive();
    std::string text;
    std::string tried;
    int error = 0;
    bool opened = false;
    if (mainFlag) {
        std::string perPath;
        if (perActive && PerCharacterConfigPath(perPath)) opened = ReadConfigFile(perPath, text, &error);
        if (!opened) {
            tried = kMainConfigFileName;
            opened = ReadConfigFile(tried, text, &error);
        }
    } else if (fileName) {
        tried = FileManager::NativeName(fileName);
        opened = ReadConfigFile(tried, text, &error);
    }
    if (!opened) {
        MVReport::error("File:%s, Function:CApp::readConfig: cannot open file '%s': %s.\n", __FILE__, tried.c_str(),
                        tried.empty() ? "no name given" : platform::fs::ErrorText(error).c_str());
        return false;
    }
    for (const ConfigLineSpan& span : SplitConfigLines(text)) {
        std::string_view key, value;
        if (!ParseConfigLine(std::string_view(text).substr(span.begin, span.end - span.begin), key, value)) continue;
        int id = LookupConfigKey(key);
        if (id == ConfigKey::NoKey || value.empty()) continue;
        // The per-character copy (or the main file read in its place) must not change the global
        // settings.
        if (perActive && IsGlobalConfigKey(id)) continue;
        applyConfigDirective(id, value, mainFlag);
    }
    return true;
}

bool readLoginServerFile() {
    const std::string& name =
        g_settings.LoginServerFile.empty() ? std::string("login.cfg") : g_settings.LoginServerFile;
    return readConfig(name.c_str(), false);
}

}  // namespace CApp

bool getMVCfgDirective(int keyId, std::string& out) {
    std::string text;
    std::string perPath;
    bool opened = PerCharacterConfigActive() && PerCharacterConfigPath(perPath) && ReadConfigFile(perPath, text);
    if (!opened) opened = ReadConfigFile(kMainConfigFileName, text);
    if (!opened) return false;
    bool found = false;
    for (const ConfigLineSpan& span : SplitConfigLines(text)) {
        std::string_view key, value;
        if (!ParseConfigLine(std::string_view(text).substr(span.begin, span.end - span.begin), key, value, true))
            continue;
        MVReport::outputText("getMVCfgDirective: found '%s'.\n", std::string(key).c_str());
        if (LookupConfigKey(key) == keyId && keyId != ConfigKey::NoKey && !value.empty()) {
            out.assign(value);
            found = true;
        }
    }
    return found;
}

bool saveConfigDirective(int keyId, const char* value) {
    return StoreDirective("saveConfigDirective", keyId, value, false);
}

bool saveMainConfigDirective(int keyId, const char* value) {
    return StoreDirective("saveMainConfigDirective", keyId, value, true);
}

bool saveConfigDirectives(std::initializer_list<ConfigDirective> directives) {
    return saveConfigDirectives(std::span<const ConfigDirective>(directives.begin(), directives.size()));
}

bool saveConfigDirectives(std::span<const ConfigDirective> directives) {
    // One read and at most one write when every key's line is found, has nothing to store and is
    // absent (the common case: the same values saved again), or is a line to append to the very
    // file that was read (the file a new line goes to) or to a main file not there yet; the file
    // ends as the saves one after another would leave it. Anything else (a line to append to
    // another file, an unknown key, a file that cannot be read) is saved one key after another.
    bool known = true;
    for (const ConfigDirective& d : directives) known = known && ConfigKeyName(d.keyId);
    if (known) {
        const DirectiveFile f = ReadDirectiveFile(false);
        const bool perTarget = f.perUsable && FolderOfExists(f.perPath);
        // No file yet (a first run): the new lines make the main file.
        const bool fresh = !f.read && !perTarget && FolderOfExists(f.mainPath) && !platform::fs::Exists(f.mainPath);
        const bool appendHere = (f.read && f.readPer == perTarget) || fresh;
        std::string text = f.text;
        bool changed = false, resolved = f.read || fresh;
        for (const ConfigDirective& d : directives) {
            if (!resolved) break;
            std::string line;
            const bool store = LineToStore(d.keyId, d.value, f.perActive, line);
            bool found = false;
            text = RewriteConfigText(text, d.keyId, store ? &line : nullptr, &found);
            changed = changed || found || store;
            resolved = found || !store || appendHere;
        }
        if (resolved) return !changed || WriteFound("saveConfigDirective", f, text);
    }
    bool ok = true;
    for (const ConfigDirective& d : directives) ok = saveConfigDirective(d.keyId, d.value) && ok;
    return ok;
}

// --- the deferred settings -------------------------------------------------------------------

void deferConfigDirective(int keyId, const std::string& value) {
    for (auto& [key, kept] : g_deferred) {
        if (key == keyId) {
            kept = value;
            return;
        }
    }
    g_deferred.emplace_back(keyId, value);
}

void saveDeferredConfigDirectives(bool force) {
    if (g_deferred.empty()) return;
    const uint32_t now = platform::GetClock().TickCount();
    if (!force && g_deferredSaved && now - g_deferredSavedAt < kDeferredConfigSaveMs) return;
    std::vector<ConfigDirective> directives;
    directives.reserve(g_deferred.size());
    for (const auto& [key, value] : g_deferred) directives.push_back({key, value.c_str()});
    saveConfigDirectives(directives);  // a failure is logged; the values stay in the settings
    g_deferred.clear();
    g_deferredSavedAt = now;
    g_deferredSaved = true;
}

void saveDeferredConfigDirectivesAtExit() { saveDeferredConfigDirectives(true); }

bool deferredConfigDirectivesPending() { return !g_deferred.empty(); }

void ForgetDeferredConfigDirectivesForTest() {
    g_deferred.clear();
    g_deferredSaved = false;
}

uint64_t ConfigFileWrites() { return g_configFileWrites; }
