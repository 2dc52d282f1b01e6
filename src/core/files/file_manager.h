// FileManager opens every file the client reads or writes by name: it tries the name on each
// search path in turn (install folder, CD folder, their tutorial folders, then the folders named
// in the configuration), falls back to a case-insensitive match of every path component, and
// keeps a table of each stream it opened. Names may use "\" or "/"; both mean the folder separator.
// Only regular files open: a folder or a pipe at a name is logged with its cause and skipped, so
// that nothing named like a file can block the program or pass for a file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace FileManager {

// The registry key and values that name the install and CD folders.
constexpr const char* kRegistryKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Tremholt\\Moravel\\1.0";
constexpr const char* kExePathValue = "ExePath";
constexpr const char* kCDPathValue = "InstCDPath";

constexpr int MAX_SEARCH_PATHS = 10;  // the addition that fills the table is fatal: nine usable
constexpr size_t MAX_PATH_LENGTH = 512;  // of a search path
constexpr int MAX_OPEN_FILES = 1000;  // registered streams; the one that fills the table is fatal
constexpr size_t MAX_FILENAME_LENGTH = 1024;
constexpr size_t MAX_ACCESS_MODE_LENGTH = 8;
constexpr size_t MAX_CD_PATH_LENGTH = 1024;

using Stream = std::FILE*;

void startup();
void shutdown();
bool isStarted();

void addSearchPath(const std::string& path, uint8_t flag1, uint8_t flag2);
std::vector<std::string> searchPaths();

// The install and CD folders, each ending in "/" when set; the CD folder is "" without one.
std::string getHDPath();
std::string getCDPath();

// Open a name through the search paths (first as given, then ignoring case per component).
// Null when no search path has it. Each open stream has its own table entry, so opening a name
// that is already open leaves the earlier stream alone.
Stream open(const std::string& name, const char* mode);
// Open a full name without the search paths (the journal log files).
Stream openAbsolute(const std::string& fullName, const char* mode);

int seek(Stream stream, long offset, int whence);
size_t read(void* buffer, size_t itemSize, size_t count, Stream stream);
size_t write(const void* buffer, size_t itemSize, size_t count, Stream stream);
int close(Stream stream);
// The full name under which an open stream was found ("" for a stream the table does not hold).
std::string actualName(Stream stream);

// Read a whole file found through the search paths. Empty on failure (and for an empty file).
std::vector<uint8_t> load(const std::string& name);

void reportOpenFiles();

// True when a data file found by name can be read: it must be a regular file (a folder or a pipe
// named like a data file is logged with its cause and refused). Nothing is read.
bool IsReadableDataFile(const std::string& path);

// Turn a name of the system ("Language\chat.ENU") into one for this file system.
std::string NativeName(const std::string& name);

// For tests: what the table knows about a given name (the first entry with it).
struct OpenFileInfo {
    bool found = false;
    bool open = false;
    int timesOpened = 0;
    uint64_t size = 0;
    int reads = 0;
    std::string actualName;
};
OpenFileInfo fileInfo(const std::string& givenName);
int openFileCount();  // entries in the table, open or not

}  // namespace FileManager

namespace CApp {
// Full names in the install and CD folders. They return their own string (nothing shared).
std::string get_HDpath(const std::string& name);
std::string get_CDpath(const std::string& name);
}  // namespace CApp
