/*
 * Wraps malloc and free with reports, keeps a started flag, and holds an 80 by 25 text screen in
 * memory. GetMem and FreeMem work without start, since the flag only steers the log lines of start
 * and shutdown. The screen's putchar writes at the current line and column, and the scroll setting
 * decides whether a full page moves up or wraps to the top.
 */
#include "core/app/memory_manager.h"

#include <cstdlib>
#include <cstring>

#include "core/app/mv_report.h"

namespace MemoryManager {
namespace {
bool g_started = false;
}

void start() {
    MVReport::outputText("MemoryManager::start\n");
    if (!g_started) {
        g_started = true;
        MVReport::outputText("MemoryManager::started\n");
    }
}

void shutdown() {
    MVReport::outputText("MemoryManager::shutdown: stopping...\n");
    if (g_started) {
        MVReport::outputText("MemoryManager::report:\n");
        MVReport::outputText(" MemoryManager__OVERLOAD_GLOBAL_NEW_AND_DELETE not defined. nothing to report.\n");
        g_started = false;
        MVReport::outputText("MemoryManager::stopped.\n");
    }
}

bool isStarted() { return g_started; }

void* GetMem(long size) {
    // A size of 0 or less is reported, then served as one byte, because malloc(0) may return null
    // and would end in the fatal report below.
    if (size <= 0) MVReport::error("MemoryManager::GetMem: size <= 0\n");
    void* m = std::malloc(size > 0 ? static_cast<size_t>(size) : 1);
    // MVReport::fatal ends the process, so callers never get null back.
    if (!m) MVReport::fatal("MemoryManager::GetMem: m == 0\n");
    return m;
}

void FreeMem(void* p, const char*) { std::free(p); }

bool validateRawPointer(const void* p, uint32_t validationWord, const char* file, int line) {
    if (!p) {
        MVReport::warning("MemoryManager::validateRawPointer: p == 0, from file '%s', line '%d'\n", file, line);
        return false;
    }
    if (validationWord != VALID_OBJECT_BIT_PATTERN) {
        MVReport::warning(
            "MemoryManager::validateRawPointer: validation_code != MemoryManager::VALID_OBJECT_BIT_PATTERN, "
            "from file '%s', line '%d'\n",
            file, line);
        return false;
    }
    return true;
}
}  // namespace MemoryManager

std::unique_ptr<ObjectTracker> g_objectTracker;
void CreateObjectTracker() {
    if (!g_objectTracker) g_objectTracker = std::make_unique<ObjectTracker>();
}
void DeleteObjectTracker() {
    if (g_objectTracker) g_objectTracker->Clear();
    g_objectTracker.reset();
}
bool IsLivePointer(const void* p) { return p != nullptr; }

namespace MonochromeMonitor {
namespace {
uint8_t g_page[SCREEN_WIDTH * SCREEN_HEIGHT * 2];
int g_col = 0, g_line = 0, g_mode = 0;
bool g_scroll = false, g_started = false;
}  // namespace

void startup() {
    if (g_started) return;
    for (int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; ++i) putchar(' ');
    g_col = 0;
    g_line = 0;
    g_started = true;
}

void setMode(int mode) {
    // Mode 0 leaves the scroll setting as it was, and values other than 0, 1 and 2 change nothing.
    if (mode == 0) {
        g_mode = 0;
    } else if (mode == 1) {
        g_mode = 1;
        g_scroll = false;
    } else if (mode == 2) {
        g_mode = 2;
        g_scroll = true;
    }
}

void putchar(char c) {
    if (c == '\n') {
        g_col = 0;
        ++g_line;
    } else {
        long offset = (static_cast<long>(g_line) * SCREEN_WIDTH + g_col) * 2;
        if (offset < 0 || offset >= SCREEN_WIDTH * SCREEN_HEIGHT * 2) {
            MVReport::error("MonochromeMonitor::putchar: offset >= SCREEN_WIDTH * SCREEN_HEIGHT * 2\n");
            g_col = 0;
            g_line = 0;
            return;
        }
        g_page[offset] = static_cast<uint8_t>(c);
        g_page[offset + 1] = 7;
        // Filling column 79 moves to the next line at once, so a newline right after it leaves an
        // empty line.
        if (++g_col >= SCREEN_WIDTH) {
            g_col = 0;
            ++g_line;
        }
    }
    if (g_line >= SCREEN_HEIGHT) {
        if (g_scroll) {
            // Source and target overlap, so this must be memmove. 3840 bytes move up one row, and
            // the last row is then zeroed.
            std::memmove(g_page, g_page + SCREEN_WIDTH * 2, (SCREEN_HEIGHT - 1) * SCREEN_WIDTH * 2);
            std::memset(g_page + (SCREEN_HEIGHT - 1) * SCREEN_WIDTH * 2, 0, SCREEN_WIDTH * 2);
            g_line = SCREEN_HEIGHT - 1;
        } else {
            // Wrapping clears nothing: old text stays until it is overwritten.
            g_line = 0;
        }
        g_col = 0;
    }
}

const uint8_t* page() { return g_page; }
int column() { return g_col; }
int line() { return g_line; }
void resetForTest() {
    std::memset(g_page, 0, sizeof g_page);
    g_col = g_line = g_mode = 0;
    g_scroll = g_started = false;
}
}  // namespace MonochromeMonitor
