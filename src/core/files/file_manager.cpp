/*
 * Finds, opens and reads files by name over an ordered list of folders: the install folder, the
 * CD's client folder if one is registered, then a tutorial folder for each. Startup fills that
 * list from the registry, and the calls that need it run startup themselves when it has not
 * happened yet. An open goes first to the list of files seen before, then through the search paths
 * with the exact name, then through them again ignoring case. Entries of closed files stay in that
 * list until shutdown, so a later open of the same name goes straight to the path found the first
 * time. The state is global to the module and has no locking.
 */
#include "core/files/file_manager.h"

#include <cerrno>
#include <cstring>

#include "core/app/mv_report.h"
#include "platform/file_system.h"
#include "platform/registry.h"

namespace FileManager {
namespace {

// Has no final full stop: some callers print it as it is, others add the stop in their own format
// string.
const char* const kNotInstalled =
    "Moravel does not appear to be installed correctly on your system. Please re-install MV by running the "
    "setup.exe program located on your MV CD-ROM";

struct SearchPathInfo {
    std::string path;  // ends in "/"
    uint8_t flag1 = 0, flag2 = 0;
};

// One entry per stream opened, kept after the close so that reopenKnown can use it again. The size
// is measured at each open and does not follow later writes; reads counts calls to read, not
// bytes.
struct OpenFile {
    std::string givenName;
    std::string actualName;
    std::string mode;
    Stream stream = nullptr;
    bool open = false;
    int timesOpened = 0;
    uint64_t size = 0;
    int reads = 0;
};

// The text "NOT SET!" marks the unset state; setPathSeparator treats it as fatal and shutdown puts
// it back.
std::string g_pathSeparator = "NOT SET!";
std::string g_hdPath;
bool g_hdSet = false;
std::string g_cdPath;
bool g_cdSet = false;
// Order is priority: both passes of open walk this from the front, and the first folder that
// yields a stream wins.
std::vector<SearchPathInfo> g_searchPaths;
// Holds open and closed entries alike. Adding one may move the others in memory, so a pointer from
// FindOpen must not be kept across a call that can reach addFile.
std::vector<OpenFile> g_openFiles;
bool g_started = false;
// True while startup is running, so that a nested startup or ensureStarted returns at once instead
// of recursing.
bool g_starting = false;

// Empty input stays empty; adding a slash there would turn "no folder" into the root of the file
// system. Example: "D:\mv" becomes "D:/mv/", and "D:/mv/" is unchanged.
std::string AsFolder(const std::string& path) {
    std::string p = NativeName(path);
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

// True for the modes that can create a file. "r+" is not among them, since it writes but needs the
// file to exist already.
bool IsWriteMode(const char* mode) { return std::strchr(mode, 'w') || std::strchr(mode, 'a'); }

// Only regular files open: a pipe or a device at a name must not block the program, and a folder
// is not a file. Such a name is reported with its cause; a missing one is left to the caller.
Stream OpenStream(const char* who, const std::string& full, const char* mode) {
    int error = 0;
    Stream s = platform::fs::OpenRegularFile(full, mode, &error);
    if (!s && (error == EISDIR || error == platform::fs::kNotRegularFile))
        MVReport::warning("FileManager::%s: cannot open '%s': %s.\n", who, full.c_str(),
                          platform::fs::ErrorText(error).c_str());
    return s;
}

// Both tests matter: a closed entry has a null stream, and the null check above keeps a null
// argument from matching one.
OpenFile* FindOpen(Stream stream) {
    if (!stream) return nullptr;
    for (OpenFile& f : g_openFiles)
        if (f.open && f.stream == stream) return &f;
    return nullptr;
}

// A size that cannot be read becomes 0, which load later treats the same as an empty file.
uint64_t StreamSizeOrZero(Stream s) {
    uint64_t size = 0;
    if (!platform::fs::StreamSize(s, size)) size = 0;
    return size;
}

void logSearchPaths(const char* title) {
    MVReport::outputText("%s", title);
    for (const SearchPathInfo& p : g_searchPaths) MVReport::outputText(" %s\n", p.path.c_str());
}

void setPathSeparator(const char* sep) {
    g_pathSeparator = sep;
    if (g_pathSeparator == "NOT SET!") MVReport::fatal("FileManager::setPathSeparator: pathSeparator NOT SET!\n");
}

void setHDPath() {
    if (!platform::registry::KeyExists(kRegistryKey)) MVReport::fatal("%s\n", kNotInstalled);
    std::string value;
    if (!platform::registry::ReadPath(kRegistryKey, kExePathValue, value) || value.empty())
        MVReport::fatal("%s.\n", kNotInstalled);
    // The registry value names a file inside the install folder, so the last component is cut off.
    // The separator is kept, because startup appends "tutorial/" directly: "C:\MV\a.exe" gives
    // "C:/MV/".
    size_t cut = value.find_last_of("/\\");
    if (cut == std::string::npos) MVReport::fatal("%s.\n", kNotInstalled);
    g_hdPath = NativeName(value.substr(0, cut + 1));
    if (!platform::fs::IsDirectory(g_hdPath))
        MVReport::fatal("FileManager::setHDPath: the install folder '%s' does not exist. %s.\n", g_hdPath.c_str(),
                        kNotInstalled);
    g_hdSet = true;
    MVReport::outputText("FileManager::setHDPath: set HDPath to '%s'\n", g_hdPath.c_str());
    // Added before the CD path, so an installed file is preferred to the CD's copy of the same
    // name.
    addSearchPath(g_hdPath, 1, 1);
}

void setCDPath() {
    g_cdPath.clear();
    // Set before the value is looked up: a missing CD path is reported as an error but is not
    // fatal, and getCDPath then returns an empty string.
    g_cdSet = true;
    std::string value;
    if (platform::registry::ReadPath(kRegistryKey, kCDPathValue, value) && !value.empty()) {
        if (value.size() >= MAX_CD_PATH_LENGTH)
            MVReport::fatal("FileManager::setCDPath: temp >= MAX_CD_PATH_LENGTH.\n");
        // Example: a value of "D:" or "D:\" gives "D:/client/".
        g_cdPath = AsFolder(value) + "client/";
    }
    if (g_cdPath.empty()) {
        MVReport::error("FileManager::setCDPath: CDPath not set\n");
        return;
    }
    MVReport::outputText("FileManager::setCDPath: set CDPath to '%s'\n", g_cdPath.c_str());
    addSearchPath(g_cdPath, 1, 0);
}

void ensureStarted(const char* who) {
    if (g_started || g_starting) return;
    MVReport::warning("FileManager::%s: had to startup FileManager. MV startup code needs to be re-designed!\n", who);
    startup();
}

// Records a stream that has just been opened. The given name must be exactly the string the caller
// will pass to reopenKnown next time, or the entry will not be found again.
void addFile(const std::string& given, const std::string& actual, const char* mode, Stream stream) {
    if (given.size() >= MAX_FILENAME_LENGTH)
        MVReport::fatal(
            "FileManager::addFile: strlen(given_filename) > SearchPathInfo::MAX_PATH_LENGTH. MV startup code needs "
            "to be re-designed so we can allocate memory here!\n");
    if (actual.size() >= MAX_FILENAME_LENGTH)
        MVReport::fatal(
            "FileManager::addFile: strlen(actual_filename) > SearchPathInfo::MAX_PATH_LENGTH. MV startup code needs "
            "to be re-designed so we can allocate memory here!\n");
    if (std::strlen(mode) >= MAX_ACCESS_MODE_LENGTH)
        MVReport::fatal(
            "FileManager::addFile: strlen(access_mode) > SearchPathInfo::MAX_ACCESS_MODE_LENGTH. MV startup code "
            "needs to be re-designed so we can allocate memory here!\n");
    OpenFile f;
    f.givenName = given;
    f.actualName = actual;
    f.mode = mode;
    f.stream = stream;
    f.open = true;
    f.timesOpened = 1;
    f.size = StreamSizeOrZero(stream);
    g_openFiles.push_back(f);
    MVReport::outputText("FileManager::addOpenFile: file '%s' added to list. size is %lld.\n", actual.c_str(),
                         static_cast<long long>(f.size));
    // Tested after the insert, so reaching the limit is already fatal: with a limit of 10, nine
    // entries fit and the tenth reports. Closed entries count too, but reopening a closed name
    // adds none.
    if (static_cast<int>(g_openFiles.size()) >= MAX_OPEN_FILES)
        MVReport::fatal(
            "FileManager::addOpenFile: numOpenFiles >= MAX_OPEN_FILES. MV startup code needs to be re-designed so "
            "we can allocate memory here!\n");
}

// A closed entry of the same given name is opened again under its actual name; an entry whose
// stream is still open is left to its owner and a new stream gets an entry of its own. Given
// names compare exactly: on a file system that tells case apart, "a.txt" and "A.TXT" may both
// exist, and each must reach its own file.
bool reopenKnown(const char* who, const std::string& given, const char* mode, Stream& out) {
    for (OpenFile& f : g_openFiles) {
        if (f.open || f.givenName != given) continue;
        // Opens the recorded path without searching again, so a file that has since appeared in an
        // earlier search folder is not noticed until the list is cleared by shutdown.
        Stream s = OpenStream(who, f.actualName, mode);
        if (!s)
            MVReport::fatal(
                "FileManager::%s: file '%s' was opened before, but cannot be opened again. check for illegal access "
                "mode.\n",
                who, f.actualName.c_str());
        // The entry is changed once the stream exists, and it must be marked open here, or
        // FindOpen would not know the stream and seek and close would refuse it.
        f.stream = s;
        f.mode = mode;
        f.size = StreamSizeOrZero(s);
        f.open = true;
        ++f.timesOpened;
        MVReport::outputText("FileManager::%s: file '%s' now open %d times.\n", who, f.actualName.c_str(),
                             f.timesOpened);
        out = s;
        return true;
    }
    return false;
}

// Both new and reopened streams pass through here, so callers start at offset 0. In append mode
// writes still go to the end of the file, whatever the position.
Stream rewind(const char* who, Stream s) {
    MVReport::outputText("FileManager::%s: seeking to start of file.\n", who);
    std::fseek(s, 0, SEEK_SET);
    return s;
}

// The second pass: every component of the name compared without case, below one search path.
// A file to be created only needs its folders to match.
std::string findIgnoringCase(const std::string& folder, const std::string& relative, const char* mode) {
    std::string found = platform::fs::FindIgnoringCase(folder, relative);
    // An empty result is final for a read mode. For "w" or "a" the file may not exist yet, so the
    // search goes on with its folder alone.
    if (!found.empty() || !IsWriteMode(mode)) return found;
    size_t slash = relative.rfind('/');
    // A bare name has no folder to match, and the first pass has already tried to create it in
    // this search path.
    if (slash == std::string::npos) return "";
    std::string parent = platform::fs::FindIgnoringCase(folder, relative.substr(0, slash));
    if (parent.empty() || !platform::fs::IsDirectory(parent)) return "";
    // The slash comes along with the last component, whose case is kept as given: for
    // "Save/New.txt" with a folder "save" on disk, the result ends in "save/New.txt".
    return parent + relative.substr(slash);
}

}  // namespace

// Turns backslashes into forward slashes and changes nothing else: case, length and doubled
// separators stay as they were.
std::string NativeName(const std::string& name) {
    std::string n = name;
    for (char& c : n)
        if (c == '\\') c = '/';
    return n;
}

void startup() {
    if (g_started || g_starting) return;
    g_starting = true;
    MVReport::outputText("FileManager::startup: starting...\n");
    // The order of these steps matters: the tutorial paths are built from the two folders set
    // here, and they must come after them in the list so that the main folders are searched first.
    setPathSeparator("\\");
    setHDPath();
    setCDPath();
    addSearchPath(g_hdPath + "tutorial/", 1, 1);
    addSearchPath(g_cdPath + "tutorial/", 1, 1);
    logSearchPaths("FileManager::startup: search paths are:\n");
    g_started = true;
    g_starting = false;
}

void shutdown() {
    MVReport::outputText("FileManager::shutdown: stopping...\n");
    // A start that ended in a fatal report (tests go on after one) is cleared as well.
    if (!g_started && !g_starting) return;
    // Must run before the list is cleared, as it prints from it; files still marked open at this
    // point are the ones their callers never closed.
    if (g_started) reportOpenFiles();
    // Streams left open are closed here, so a handle a caller still holds is dangling after
    // shutdown.
    for (OpenFile& f : g_openFiles)
        if (f.open && f.stream) std::fclose(f.stream);
    g_openFiles.clear();
    g_searchPaths.clear();
    g_hdPath.clear();
    g_cdPath.clear();
    g_hdSet = g_cdSet = false;
    g_pathSeparator = "NOT SET!";
    g_started = g_starting = false;
    MVReport::outputText("FileManager::shutdown: stopped.\n");
}

bool isStarted() { return g_started; }

// Appends at the lowest priority. The length is checked on the path as given, before a trailing
// slash may be added, and duplicates are not filtered out. As with open files, the entry that
// reaches the limit is itself fatal.
void addSearchPath(const std::string& path, uint8_t flag1, uint8_t flag2) {
    if (path.size() >= MAX_PATH_LENGTH)
        MVReport::fatal(
            "FileManager::addSearchPath: strlen(new_path) >= SearchPathInfo::MAX_PATH_LENGTH. MV startup code needs "
            "to be re-designed so we can allocate memory here!\n");
    g_searchPaths.push_back({AsFolder(path), flag1, flag2});
    if (static_cast<int>(g_searchPaths.size()) >= MAX_SEARCH_PATHS)
        MVReport::fatal(
            "FileManager::addSearchPath: numSearchPaths >= MAX_SEARCH_PATHS. MV startup code needs to be re-designed "
            "so we can allocate memory here!\n");
    logSearchPaths("FileManager::addSearchPath: search paths are:\n");
}

std::vector<std::string> searchPaths() {
    std::vector<std::string> out;
    for (const SearchPathInfo& p : g_searchPaths) out.push_back(p.path);
    return out;
}

// May run the whole startup as a side effect when called early. The result ends in "/", so a
// relative name can be appended directly.
std::string getHDPath() {
    ensureStarted("getHDPath");
    if (!g_hdSet)
        MVReport::fatal("FileManager::getHDPath: HDPath is not set. maybe you have not called FileManager::startup?\n");
    return g_hdPath;
}

std::string getCDPath() {
    ensureStarted("getCDPath");
    if (!g_cdSet)
        MVReport::fatal("FileManager::getCDPath: CDPath is not set. maybe you have not called FileManager::startup?\n");
    return g_cdPath;
}

// Returns a stream at offset 0, or null when both passes fail. With a creating mode the file lands
// in the first search folder that accepts it, normally the install folder. The caller owns the
// stream and gives it back through close.
Stream open(const std::string& name, const char* mode) {
    MVReport::outputText("FileManager::open: begin. filename='%s'\n", name.c_str());
    ensureStarted("open");
    Stream s = nullptr;
    // Looks up the name as given, before separators are converted, so "a\b.txt" and "a/b.txt" get
    // separate entries.
    if (reopenKnown("open", name, mode, s)) {
        MVReport::outputText("FileManager::open: finished searching list of opened files.\n");
        return rewind("open", s);
    }
    MVReport::outputText("FileManager::open: finished searching list of opened files.\n");
    std::string native = NativeName(name);
    MVReport::outputText("FileManager::open: looking for file with name 'as-is' on all search paths.\n");
    for (const SearchPathInfo& p : g_searchPaths) {
        std::string full = p.path + native;
        MVReport::outputText("FileManager::open: trying to open '%s' with mode '%s'.\n", full.c_str(), mode);
        s = OpenStream("open", full, mode);
        if (s) {
            addFile(name, full, mode, s);
            MVReport::outputText("FileManager::open: opened '%s' with mode '%s'.\n", full.c_str(), mode);
            return rewind("open", s);
        }
    }
    MVReport::warning("FileManager::open: failed to open '%s' with given mode '%s' on any of paths in searchPaths.\n",
                      name.c_str(), mode);
    MVReport::warning("FileManager::open ('fuzzy find'): looking for '%s' on searchPaths, but ignoring case.\n",
                      name.c_str());
    // Starts once the exact name has failed in all folders, so an exact match on the CD beats a
    // file in the install folder that differs in case.
    for (const SearchPathInfo& p : g_searchPaths) {
        std::string full = findIgnoringCase(p.path, native, mode);
        if (full.empty()) continue;
        s = OpenStream("open", full, mode);
        if (s) {
            addFile(name, full, mode, s);
            MVReport::outputText("FileManager::open: opened '%s' with mode '%s'.\n", full.c_str(), mode);
            return rewind("open", s);
        }
    }
    MVReport::warning(
        "FileManager::open: failed to open '%s' with given mode '%s' on any of paths in searchPaths, even by "
        "ignoring case.\n",
        name.c_str(), mode);
    return nullptr;
}

Stream openAbsolute(const std::string& fullName, const char* mode) {
    MVReport::outputText("FileManager::openAbsolute: begin. filename='%s'\n", fullName.c_str());
    ensureStarted("openAbsolute");
    // Converted before the lookup, unlike in open, so "C:\MV\a.txt" and "C:/MV/a.txt" share one
    // entry. The search paths are not consulted here.
    std::string native = NativeName(fullName);
    Stream s = nullptr;
    if (reopenKnown("openAbsolute", native, mode, s)) {
        MVReport::outputText("FileManager::openAbsolute: finished searching list of opened files.\n");
        return rewind("openAbsolute", s);
    }
    MVReport::outputText("FileManager::openAbsolute: finished searching list of opened files.\n");
    MVReport::outputText("FileManager::openAbsolute: looking for file with name 'as-is'.\n");
    MVReport::outputText("FileManager::openAbsolute: trying to open '%s' with mode '%s'.\n", native.c_str(), mode);
    s = OpenStream("openAbsolute", native, mode);
    if (!s) {
        MVReport::warning("FileManager::openAbsolute: failed to open '%s'.\n", native.c_str());
        return nullptr;
    }
    addFile(native, native, mode, s);
    MVReport::outputText("FileManager::openAbsolute: opened '%s' with mode '%s'.\n", native.c_str(), mode);
    return rewind("openAbsolute", s);
}

// Returns the result of fseek: 0 on success, nonzero on failure.
int seek(Stream stream, long offset, int whence) {
    if (!FindOpen(stream)) MVReport::fatal("FileManager::seek: trying to seek into unopened or unknown file!\n");
    return std::fseek(stream, offset, whence);
}

// Returns the number of whole items read, as fread does. Fewer than asked gives a warning, also at
// a normal end of file, and the items that did arrive are in the buffer.
size_t read(void* buffer, size_t itemSize, size_t count, Stream stream) {
    if (!stream || !buffer) {
        MVReport::warning("FileManager::read: items_read(%d) != count(%d)\n", 0, static_cast<int>(count));
        return 0;
    }
    for (OpenFile& f : g_openFiles)
        if (f.open && f.stream == stream) ++f.reads;
    size_t got = std::fread(buffer, itemSize, count, stream);
    if (got < count)
        MVReport::warning("FileManager::read: items_read(%d) != count(%d)\n", static_cast<int>(got),
                          static_cast<int>(count));
    return got;
}

// Gives no warning on a short write; the returned item count is the caller's sign of one. The size
// held in the file's entry is not updated.
size_t write(const void* buffer, size_t itemSize, size_t count, Stream stream) {
    if (!stream || !buffer) return 0;
    return std::fwrite(buffer, itemSize, count, stream);
}

// Closing null counts as success. A stream that is not listed as open gives EOF and is left alone,
// so a stream opened elsewhere is not closed by mistake.
int close(Stream stream) {
    if (!stream) return 0;
    OpenFile* f = FindOpen(stream);
    if (!f) {
        MVReport::warning("FileManager::close: trying to close unopened or unknown file!\n");
        return EOF;
    }
    MVReport::outputText("FileManager::close: closing file '%s'.\n", f->actualName.c_str());
    // Pending output is flushed here, so a nonzero result can mean that earlier writes were lost
    // even though write reported them complete.
    int rc = std::fclose(stream);
    // Cleared because the C library may hand out the same address for a later stream, which must
    // not match this old entry.
    f->stream = nullptr;
    f->open = false;
    return rc;
}

std::string actualName(Stream stream) {
    const OpenFile* f = FindOpen(stream);
    return f ? f->actualName : std::string();
}

// Reads a whole file into memory. An empty result covers a missing file, an empty one and one that
// cannot be read; the log tells them apart.
std::vector<uint8_t> load(const std::string& name) {
    std::vector<uint8_t> data;
    Stream s = open(name, "rb");
    if (!s) {
        MVReport::warning("FileManager::load: failed to load '%s'.\n", name.c_str());
        return data;
    }
    // Fetched after open, which may have added an entry and moved the list.
    const OpenFile* f = FindOpen(s);
    uint64_t len = 0;
    if (f)
        len = f->size;
    else
        MVReport::error("FileManager::getOpenFileSize: file not found.\n");
    if (len < 1) {
        MVReport::error("FileManager::load: len=%d.\n", 0);
        MVReport::warning("FileManager::load: failed to load '%s'.\n", name.c_str());
        close(s);  // a stream nobody holds would stay open until the name is opened again
        return data;
    }
    MVReport::outputText("FileManager::load: file '%s'. allocating %lld bytes of memory\n", name.c_str(),
                         static_cast<long long>(len));
    data.resize(static_cast<size_t>(len));
    size_t got = read(data.data(), 1, data.size(), s);
    if (got != data.size())
        MVReport::error("FileManager::load: file '%s'. loaded(%lld) != len(%lld)\n", name.c_str(),
                        static_cast<long long>(got), static_cast<long long>(len));
    close(s);
    // Trims the buffer to what arrived, so no zero filling is passed off as data: with 100 bytes
    // expected and 60 read, the caller gets 60.
    data.resize(got);
    if (got == 0) MVReport::warning("FileManager::load: failed to load '%s'.\n", name.c_str());
    return data;
}

void reportOpenFiles() {
    MVReport::outputText("FileManager::reportOpenFiles:\n");
    MVReport::outputText(" open timesOpened         size numreads            givenName actualName\n");
    // Both formats take the same arguments in the same order and differ in the first column; a
    // change to one must be made to the other.
    for (const OpenFile& f : g_openFiles)
        MVReport::outputText(f.open ? "  yes %11d %12lld %8d %20s %s\n" : "   no %11d %12lld %8d %20s %s\n",
                             f.timesOpened, static_cast<long long>(f.size), f.reads, f.givenName.c_str(),
                             f.actualName.c_str());
}

// Reports on the first entry with this exact given name. A name opened twice at once has two
// entries, and the later one is not seen here. For an unknown name the result keeps its default
// values.
OpenFileInfo fileInfo(const std::string& givenName) {
    OpenFileInfo info;
    for (const OpenFile& f : g_openFiles) {
        if (f.givenName != givenName) continue;
        info.found = true;
        info.open = f.open;
        info.timesOpened = f.timesOpened;
        info.size = f.size;
        info.reads = f.reads;
        info.actualName = f.actualName;
        break;
    }
    return info;
}

// Counts closed entries as well, so it does not fall when a file is closed.
int openFileCount() { return static_cast<int>(g_openFiles.size()); }

// Checks the path as given, without the search paths or the list of open files, and logs the cause
// when the answer is no.
bool IsReadableDataFile(const std::string& path) {
    int error = 0;
    if (platform::fs::IsReadableRegularFile(path, &error)) return true;
    MVReport::error("FileManager::IsReadableDataFile: cannot use '%s' as a data file: %s.\n", path.c_str(),
                    platform::fs::ErrorText(error).c_str());
    return false;
}

}  // namespace FileManager

namespace CApp {
namespace {
std::string FullName(const std::string& folder, const std::string& name, const char* who) {
    std::string full = folder;
    // An empty folder gets no slash, so with no CD path set the result is the bare relative name
    // rather than a path from the root.
    if (!full.empty() && full.back() != '/' && full.back() != '\\') full += '/';
    full += FileManager::NativeName(name);
    // Reached with both folder and name empty. Otherwise, for example, "C:/MV/" and "maps\a.mul"
    // give "C:/MV/maps/a.mul".
    if (full.empty())
        MVReport::fatal("CApp::%s: currently no code support for this hardware version of the client.\n", who);
    return FileManager::NativeName(full);
}
}  // namespace

// Builds a path without checking that the file exists, and starts the file manager if needed.
std::string get_HDpath(const std::string& name) { return FullName(FileManager::getHDPath(), name, "get_HDpath"); }
std::string get_CDpath(const std::string& name) { return FullName(FileManager::getCDPath(), name, "get_CDpath"); }
}  // namespace CApp
