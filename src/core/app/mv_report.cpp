#include "core/app/mv_report.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "core/app/exit_list.h"
#include "platform/file_system.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"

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
bool g_echo = false;
bool g_flushEach = true;
FatalHandler g_fatal = &defaultFatalHandler;

void writeLog(const char* text) {
    if (!text || !*text) return;
    if (g_file) {
        std::fputs(text, g_file);
        if (g_flushEach) std::fflush(g_file);
    }
    if (g_echo) {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
}

// Piece by piece: the out-of-memory box passes here, and nothing on that path may allocate.
void boxToLog(const std::string& caption, const std::string& text) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    writeLog("[box] ");
    writeLog(caption.c_str());
    writeLog(" ");
    writeLog(text.c_str());
    writeLog("\n");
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
    {
        std::lock_guard<std::recursive_mutex> g(g_lock);
        writeLog(buffer);
    }
    if ((mask & 0x20) && (mask & 0x08)) {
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
        writeLog(text.c_str());
        writeLog("\n");
        g_lock.unlock();
    }
    platform::ShowMessageBox(caption, text, platform::BoxIcon::Error);
    ExitList::ExitImmediately(1);
}

std::string logFileName() { return g_file_name; }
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
    g_started = g_stopped = g_errata = false;
    g_flushEach = true;
}

}  // namespace MVReport
