#include "core/app/out_of_memory.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "core/app/exit_list.h"
#include "core/app/mv_report.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"

namespace CApp {
namespace {
// Given back when memory runs out, so that leaving full screen and the box find room.
constexpr size_t kReserveBytes = 1 << 20;
void* g_reserve = nullptr;  // raw memory: given back with free, which cannot fail
std::unique_ptr<std::string> g_caption;
std::unique_ptr<std::string> g_text;
std::atomic<bool> g_entered{false};
}  // namespace

void InstallOutOfMemoryHandler() {
    if (!g_text) {
        g_caption = std::make_unique<std::string>("Out of memory");
        g_text = std::make_unique<std::string>(
            "There is not enough memory to continue execution.  If you do not have virtual memory enabled, this "
            "could be the problem. Otherwise, you may be low on disk space, or may need to increase the amount of "
            "space allocated for virtual memory.");
    }
    if (!g_reserve) g_reserve = std::malloc(kReserveBytes);
    std::set_new_handler(&OutOfMemoryHandler);
}

void OutOfMemoryHandler() {
    // A failure while ending (here or on another thread) ends at once.
    if (g_entered.exchange(true) || !g_text) ExitList::ExitImmediately(1);
    std::free(g_reserve);
    g_reserve = nullptr;
    if (GetDisplayState().started && GetDisplayState().fullScreen) LeaveFullScreen();
    MVReport::fatalAtOnce(*g_caption, *g_text);
}

}  // namespace CApp
