// The configuration files: the line format, the active file (the per-character copy under
// "Desktop\account\server\character\", else "mv.cfg" in the working folder), the reader
// CApp::readConfig with the login-server file, the single-key lookup getMVCfgDirective and the
// writers saveConfigDirective, saveConfigDirectives and saveMainConfigDirective.
//
// Main thread only. Every file read here is outside input: only regular files are opened, a
// line is cut to 255 bytes, unknown keys and empty values are skipped. Saves replace their file
// atomically (a symbolic link at the name stays and its target gets the new text).
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A configuration line keeps at most this many bytes; the rest of a longer line is ignored.
constexpr size_t kMaxConfigLineBytes = 255;
// Files larger than this are not configuration files; they are refused as unreadable.
constexpr size_t kMaxConfigFileBytes = 4u << 20;

namespace CApp {
// Apply every line of a file. With mainFlag the name is ignored and the active file is read (the
// per-character copy, else "mv.cfg"); while the copy is active the global keys are skipped.
// False when nothing could be opened (logged with the name and the cause; the settings keep
// their values).
bool readConfig(const char* fileName, bool mainFlag);
// The login-server file: the name given by LoginServerFile, read without the main flag.
bool readLoginServerFile();
}  // namespace CApp

// Search the active file for the key and copy its value's first word; the last line wins.
bool getMVCfgDirective(int keyId, std::string& out);
// Store one setting in the active file / in the main file: the key's last line is rewritten in
// place (earlier duplicates dropped), or a line is appended. The file is replaced atomically and
// kept at mode 0600 when it holds a password. The value is stored as the reader reads it back
// (ConfigValueToStore). False when the file could not be written (logged).
bool saveConfigDirective(int keyId, const char* value);
bool saveMainConfigDirective(int keyId, const char* value);
// Several settings saved as saveConfigDirective saves them one after another, reading the file
// once and writing it at most once when it can. False when one could not be written.
struct ConfigDirective {
    int keyId;
    const char* value;
};
bool saveConfigDirectives(std::initializer_list<ConfigDirective> directives);
bool saveConfigDirectives(std::span<const ConfigDirective> directives);

// Settings that a server's messages change, as many times as it sends them (the tips' LastTip and
// CurrentVer): the value is kept here (the last one given for a key) and saved as
// saveConfigDirectives saves, at most once every kDeferredConfigSaveMs. The game tick calls
// saveDeferredConfigDirectives, which saves once that time has passed since the last such save;
// force saves at once (the exit list's call, so nothing deferred is lost at a normal end).
constexpr uint32_t kDeferredConfigSaveMs = 1000;
void deferConfigDirective(int keyId, const std::string& value);
void saveDeferredConfigDirectives(bool force = false);
void saveDeferredConfigDirectivesAtExit();  // force, for the exit list
bool deferredConfigDirectivesPending();
void ForgetDeferredConfigDirectivesForTest();  // unsaved values dropped, no save remembered

// Every configuration file written since the start (a bound of the fuzz targets: the writes a
// burst causes).
uint64_t ConfigFileWrites();

// Lines of a file: [begin, end) is the text, next the start of the following line. CR LF and
// LF CR end one line; two equal line-end bytes end two.
struct ConfigLineSpan {
    size_t begin = 0;
    size_t end = 0;
    size_t next = 0;
};
std::vector<ConfigLineSpan> SplitConfigLines(std::string_view text);
// Cut a line into key and value. The line is first cut to kMaxConfigLineBytes and at a NUL. The
// key is the first run of bytes other than space, tab, LF, CR, FF and "=" (leading ones
// skipped); exactly the one byte that ended it is consumed ("Key = v" gives "= v"). Blanks and
// tabs before the value are skipped, the value runs to the next tab, LF, CR or FF, and blanks at
// its end are dropped. With firstWord the value also ends at a blank. False for a line without
// a key.
bool ParseConfigLine(std::string_view line, std::string_view& key, std::string_view& value, bool firstWord = false);
// A value as a writer stores it: what ParseConfigLine would read back from "Key=<value>", so
// that no value can end its line early or add a line of its own.
std::string ConfigValueToStore(std::string_view value);

// The text of a file after storing one key: the last line of the key becomes newLine (without
// its line end; CR LF is added) and earlier lines of the key are dropped; without such a line
// newLine is appended. A null newLine drops every line of the key. Every other byte is kept.
// found tells whether the key had a line.
std::string RewriteConfigText(std::string_view text, int keyId, const std::string* newLine, bool* found = nullptr);
// True when a line of the text sets Password, FilterPassword or AcctPassword.
bool ConfigTextHoldsPassword(std::string_view text);

// The files. Names are system names ("\" separators) turned into local ones.
const char* MainConfigFileName();
bool PerCharacterConfigActive();
// The per-character copy's local path; false when a name part is not a safe file name.
bool PerCharacterConfigPath(std::string& out);
// Read a whole configuration file; only a regular file of at most kMaxConfigFileBytes is read.
// On failure *error (when given) is the cause, for platform::fs::ErrorText.
bool ReadConfigFile(const std::string& path, std::string& out, int* error = nullptr);
// Write beside the target and rename over it, so that a crash leaves the old or the new file.
// A text that holds a password is written with mode 0600; otherwise an existing file's mode is
// kept.
bool WriteConfigFileAtomic(const std::string& path, const std::string& text);
// Remove what a killed save left beside the main file (its temporary files); at start-up.
void RemoveStaleConfigTemporaries();
