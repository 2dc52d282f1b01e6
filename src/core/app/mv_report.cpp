#include "core/app/mv_report.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "core/app/exit_list.h"
#include "core/app/report_bounds.h"
#include "platform/file_system.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/signals.h"

namespace MVReport {
namespace {

enum : unsigned { kFatalMask = 0x3f, kErrorMask = 0x1f, kPlainMask = 0x15 };

std::recursive_mutex g_lock;  // reports may come from the cursor thread's callees too
bool g_started = false;
bool g_stopped = false;
bool g_errata = false;
int g_instance = 0;
bool g_instance_known = false;
FILE* g_file = nullptr;
std::string g_file_name;
std::string g_file_path;  // the same, absolute: a later change of the working folder moves nothing
bool g_echo = false;
bool g_flushEach = true;
bool g_signalLog = false;  // the quit-signal handler writes to the open file
FatalHandler g_fatal = &defaultFatalHandler;

// The file's bound: what the open file holds, and everything the log was given.
size_t g_fileBytes = 0;
size_t g_fileBound = 0;  // 0: kMaxLogFileBytes
uint64_t g_bytesLogged = 0;

// The lines of each kind in the current second: how many were written, how many held back since
// (and the first of those, cut, for the count's line). Kinds beyond kMaxKinds in one second are
// written uncounted.
struct Repeats {
    unsigned shown = 0;
    uint64_t held = 0;
    std::string sample;
};
std::unordered_map<std::string, Repeats> g_repeats;
constexpr size_t kMaxKinds = 4096;
constexpr size_t kSampleBytes = 100;

// The log's name once it is rolled over: "MVReport0.log" becomes "MVReport0.old.log".
std::string OldLogName(const std::string& name) {
    const size_t dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + ".old.log";
}

constexpr size_t kRollLineBytes = 512;  // the longest line the roll-over writes

// The handler's descriptor names the file of the usual name, not the one that went aside.
void pointQuitSignalLog() {
    if (g_signalLog) platform::SetQuitSignalLog(g_file_path);
}

void writeFile(const char* text, size_t n) {
    std::fwrite(text, 1, n, g_file);
    g_fileBytes += n;
    if (g_flushEach) std::fflush(g_file);
}

// The file at its bound goes aside (replacing the one that went before) and a fresh one takes
// its name, so the log on the disk never holds more than twice the bound.
void rollFile() {
    const size_t bound = g_fileBound ? g_fileBound : kMaxLogFileBytes;
    const std::string old = OldLogName(g_file_path);
    char line[kRollLineBytes];
    std::snprintf(line, sizeof line, "MVReport: the log reached its bound of %zu bytes; it goes on in a fresh '%s'.\n",
                  bound, g_file_name.c_str());
    writeFile(line, std::strlen(line));
    std::fclose(g_file);
    std::rename(g_file_path.c_str(), old.c_str());
    g_file = platform::fs::CreateOwnFile(g_file_path);
    g_fileBytes = 0;
    if (!g_file) {
        g_file_name.clear();
        g_file_path.clear();
        pointQuitSignalLog();
        return;
    }
    pointQuitSignalLog();
    std::snprintf(line, sizeof line, "MVReport: the lines before these are in '%s'.\n",
                  OldLogName(g_file_name).c_str());
    writeFile(line, std::strlen(line));
}

// mayRoll is false on the paths that must not allocate (the out-of-memory box).
void writeLog(const char* text, bool mayRoll = true) {
    if (!text || !*text) return;
    const size_t n = std::strlen(text);
    g_bytesLogged += n;
    if (g_file) {
        const size_t bound = g_fileBound ? g_fileBound : kMaxLogFileBytes;
        // Room is kept for the closing line, so the file never passes its bound.
        if (mayRoll && g_fileBytes > 0 && g_fileBytes + n + kRollLineBytes > bound) rollFile();
        if (g_file) writeFile(text, n);
    }
    if (g_echo) {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
}

// A line's kind: its text with every word that holds a digit (a number, a serial, an id) as "#".
std::string KindOf(std::string_view text) {
    std::string kind;
    kind.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (!std::isalnum(static_cast<unsigned char>(text[i]))) {
            kind.push_back(text[i++]);
            continue;
        }
        size_t end = i;
        bool digit = false;
        for (; end < text.size() && std::isalnum(static_cast<unsigned char>(text[end])); ++end)
            if (std::isdigit(static_cast<unsigned char>(text[end]))) digit = true;
        if (digit)
            kind.push_back('#');
        else
            kind.append(text.substr(i, end - i));
        i = end;
    }
    return kind;
}

// True when the line is one more of a kind already written kRepeatsShown times this second.
bool holdBack(const char* text) {
    std::string kind = KindOf(text);
    auto it = g_repeats.find(kind);
    if (it == g_repeats.end()) {
        if (g_repeats.size() >= kMaxKinds) return false;
        it = g_repeats.emplace(std::move(kind), Repeats{}).first;
    }
    Repeats& r = it->second;
    if (r.shown < kRepeatsShown) {
        ++r.shown;
        return false;
    }
    if (r.held++ == 0) {
        std::string_view sample(text);
        while (!sample.empty() && (sample.back() == '\n' || sample.back() == '\r')) sample.remove_suffix(1);
        r.sample = std::string(sample.substr(0, kSampleBytes));
    }
    return true;
}

// Piece by piece: the out-of-memory box passes here, and nothing on that path may allocate.
void boxToLog(const std::string& caption, const std::string& text) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    writeLog("[box] ", false);
    writeLog(caption.c_str(), false);
    writeLog(" ", false);
    writeLog(text.c_str(), false);
    writeLog("\n", false);
}

void report(unsigned mask, const char* fmt, va_list ap) MV_PRINTF(2, 0);
void reportf(unsigned mask, const char* fmt, ...) MV_PRINTF(2, 3);

void reportf(unsigned mask, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    report(mask, fmt, ap);
    va_end(ap);
}

// The log of this instance, or its errata file.
void openFile(bool errata) {
    char name[64];
    std::snprintf(name, sizeof name, errata ? "MVErrata%d.log" : "MVReport%d.log", g_instance);
    if (g_file) std::fclose(g_file);
    g_file = platform::fs::CreateOwnFile(name);
    g_file_name = g_file ? name : "";
    std::error_code ec;
    g_file_path = g_file ? std::filesystem::absolute(name, ec).string() : "";
    if (ec) g_file_path = g_file_name;
    g_fileBytes = 0;
    pointQuitSignalLog();
    if (g_file)
        reportf(kPlainMask, "MVReport: created file '%s' for writing.\n", name);
    else
        reportf(kPlainMask, "MVReport: cannot open file '%s' for writing.\n", name);
    reportf(kPlainMask, "MVReport: starting up...\n");
}

void exitListLog(const char* handlerName) { reportf(kPlainMask, "ExitList::Run: calling %s\n", handlerName); }

void report(unsigned mask, const char* fmt, va_list ap) {
    char buffer[kBufferSize];
    buffer[0] = 0;
    if (fmt) {
        std::vsnprintf(buffer, sizeof buffer, fmt, ap);
        buffer[kBufferSize - 1] = 0;
    }
    bool needStart;
    {
        std::lock_guard<std::recursive_mutex> g(g_lock);
        needStart = !g_started || (g_stopped && !g_errata);
    }
    if (needStart) {
        start();
        reportf(kPlainMask, "MVReport::outputText: had to call 'start'\n");
    }
    const bool fatal = (mask & 0x20) && (mask & 0x08);
    {
        std::lock_guard<std::recursive_mutex> g(g_lock);
        if (fatal || !holdBack(buffer)) writeLog(buffer);
    }
    if (fatal) {
        // The lock is free here: the handler runs the exit list, whose handlers report (and may
        // join a thread that is waiting to report).
        g_fatal(buffer);
        // A handler that returns anyway still ends the program.
        ExitList::Exit(1);
    }
}

}  // namespace

void start() {
    bool freak = false;
    std::unique_lock<std::recursive_mutex> g(g_lock);
    if (!g_started && !g_stopped) {
        g_started = true;
        platform::SetMessageBoxLogSink(&boxToLog);
        ExitList::SetLogSink(&exitListLog);
        if (!g_instance_known) {
            int slot = platform::TakeInstanceSlot();
            if (slot < 0)
                platform::ShowMessageBox("MVReport::startup:", "Cannot CreateMutex.", platform::BoxIcon::Error);
            else
                g_instance = slot;
            g_instance_known = true;
        }
        openFile(false);
    } else if (g_started && !g_stopped) {
        reportf(kPlainMask, "MVReport::start: already started!\n");
    } else if (g_started && g_stopped && !g_errata) {
        g_errata = true;
        char name[64];
        std::snprintf(name, sizeof name, "MVErrata%d.log", g_instance);
        reportf(kPlainMask, "MVReport::start: already started & stopped! look in file '%s' for further information.\n",
                name);
        openFile(true);
    } else if (!g_started && g_stopped) {
        freak = true;
    }
    g.unlock();
    if (freak) reportf(kFatalMask, "MVReport::start: !started && stopped => freak occurance!\n");
    reportf(kPlainMask, "MVReport: started.\n");
}

void stop() {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    if (!g_started) {
        warning("MVReport::stop: not started!\n");
        return;
    }
    // Once stopped, a later report goes to the errata file, which stays open to the end: closing
    // it here would make the next report create it anew and lose what it held.
    if (g_stopped) {
        warning("MVReport::stop: already stopped!\n");
        return;
    }
    endRepeatWindow();
    message("MVReport: stopping...\n");
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
    g_stopped = true;
}

int getInstance() { return g_instance; }

#define MV_REPORT_BODY(mask) \
    va_list ap;              \
    va_start(ap, fmt);       \
    report(mask, fmt, ap);   \
    va_end(ap)

void fatal(const char* fmt, ...) {
    MV_REPORT_BODY(kFatalMask);
    ExitList::Exit(1);
}
void error(const char* fmt, ...) { MV_REPORT_BODY(kErrorMask); }
void warning(const char* fmt, ...) { MV_REPORT_BODY(kPlainMask); }
void message(const char* fmt, ...) { MV_REPORT_BODY(kPlainMask); }
void outputText(const char* fmt, ...) { MV_REPORT_BODY(kPlainMask); }

void setFatalHandler(FatalHandler handler) { g_fatal = handler ? handler : &defaultFatalHandler; }

void defaultFatalHandler(const char* text) {
    platform::ShowMessageBox("MVReport::fatal: ", text, platform::BoxIcon::Error);
    ExitList::Exit(1);
}

void fatalAtOnce(const std::string& caption, const std::string& text) {
    // try_lock: the thread that ran out of memory may be another one's, holding the lock.
    if (g_lock.try_lock()) {
        writeLog(text.c_str(), false);
        writeLog("\n", false);
        g_lock.unlock();
    }
    platform::ShowMessageBox(caption, text, platform::BoxIcon::Error);
    ExitList::ExitImmediately(1);
}

void endRepeatWindow() {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    for (const auto& [kind, r] : g_repeats) {
        if (!r.held) continue;
        char line[kSampleBytes + 64];
        std::snprintf(line, sizeof line, "... %llu more like this: %s\n", static_cast<unsigned long long>(r.held),
                      r.sample.c_str());
        writeLog(line);
    }
    g_repeats.clear();
}

bool repeatWindowOpen() {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    return !g_repeats.empty();
}

uint64_t bytesLogged() {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    return g_bytesLogged;
}

void setLogFileBoundForTest(size_t bytes) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    g_fileBound = bytes;
}

void forgetRepeatsForTest() {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    g_repeats.clear();
}

std::string logFileName() { return g_file_name; }

void logQuitSignalsHere() {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    g_signalLog = true;
    pointQuitSignalLog();
}
void setEcho(bool on) { g_echo = on; }

void setFlushEachReport(bool on) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    g_flushEach = on;
    if (on && g_file) std::fflush(g_file);
}

bool lockIsFreeForTest() {
    bool free = false;
    std::thread probe([&free] {
        free = g_lock.try_lock();
        if (free) g_lock.unlock();
    });
    probe.join();
    return free;
}

void resetForTest() {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
    g_file_name.clear();
    g_file_path.clear();
    g_started = g_stopped = g_errata = false;
    g_flushEach = true;
    if (g_signalLog) platform::SetQuitSignalLog("");
    g_signalLog = false;
    g_repeats.clear();
    g_fileBytes = 0;
    g_fileBound = 0;
}

}  // namespace MVReport
