#include "core/app/mv_report.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "core/app/exit_list.h"
#include "core/app/memory_manager.h"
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
FatalHandler g_fatal = &defaultFatalHandler;

void writeLog(const char* text) {
    if (!text || !*text) return;
    if (g_file) {
        std::fputs(text, g_file);
        std::fflush(g_file);
    }
    if (g_echo) {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
}

void boxToLog(const std::string& caption, const std::string& text) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    std::string line = "[box] " + caption + " " + text + "\n";
    writeLog(line.c_str());
}

void report(unsigned mask, const char* fmt, va_list ap);

void reportf(unsigned mask, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    report(mask, fmt, ap);
    va_end(ap);
}

void openFile(const char* pattern) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, g_instance);
    if (g_file) std::fclose(g_file);
    g_file = platform::fs::CreateOwnFile(name);
    g_file_name = g_file ? name : "";
    if (g_file)
        reportf(kPlainMask, "MVReport: created file '%s' for writing.\n", name);
    else
        reportf(kPlainMask, "MVReport: cannot open file '%s' for writing.\n", name);
    reportf(kPlainMask, "MVReport: starting up...\n");
}

void report(unsigned mask, const char* fmt, va_list ap) {
    char buffer[kBufferSize];
    buffer[0] = 0;
    std::lock_guard<std::recursive_mutex> g(g_lock);
    if (fmt) {
        std::vsnprintf(buffer, sizeof buffer, fmt, ap);
        buffer[kBufferSize - 1] = 0;
    }
    if (!g_started || (g_stopped && !g_errata)) {
        start();
        reportf(kPlainMask, "MVReport::outputText: had to call 'start'\n");
    }
    writeLog(buffer);
    if ((mask & 0x20) && (mask & 0x08)) {
        g_fatal(buffer);
        // A handler that returns anyway still ends the program.
        ExitList::Exit(1);
    }
}

}  // namespace

void start() {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    if (!g_started && !g_stopped) {
        g_started = true;
        platform::SetMessageBoxLogSink(&boxToLog);
        if (!g_instance_known) {
            int slot = platform::TakeInstanceSlot();
            if (slot < 0)
                platform::ShowMessageBox("MVReport::startup:", "Cannot CreateMutex.", platform::BoxIcon::Error);
            else
                g_instance = slot;
            g_instance_known = true;
        }
        openFile("MVReport%d.log");
    } else if (g_started && !g_stopped) {
        reportf(kPlainMask, "MVReport::start: already started!\n");
    } else if (g_started && g_stopped && !g_errata) {
        g_errata = true;
        char name[64];
        std::snprintf(name, sizeof name, "MVErrata%d.log", g_instance);
        reportf(kPlainMask, "MVReport::start: already started & stopped! look in file '%s' for further information.\n",
                name);
        openFile("MVErrata%d.log");
    } else if (!g_started && g_stopped) {
        reportf(kFatalMask, "MVReport::start: !started && stopped => freak occurance!\n");
    }
    MonochromeMonitor::startup();
    reportf(kPlainMask, "MVReport: started.\n");
}

void stop() {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    if (!g_started) {
        warning("MVReport::stop: not started!\n");
        return;
    }
    if (g_stopped && !g_errata) {
        warning("MVReport::stop: already stopped!\n");
        return;
    }
    message("MVReport: stopping...\n");
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
    g_stopped = true;
    g_errata = false;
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

std::string logFileName() { return g_file_name; }
void setEcho(bool on) { g_echo = on; }

void resetForTest() {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
    g_file_name.clear();
    g_started = g_stopped = g_errata = false;
}

}  // namespace MVReport
