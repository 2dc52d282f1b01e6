// The new-handler ends the program without allocating and without running the exit list, after
// leaving full screen so that its box can be seen.
#include "core/app/out_of_memory.h"

// This program replaces the global operator new and delete with a malloc/free pair of its own,
// which GCC's pairing check cannot see through.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "core/app/exit_list.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "platform/message_box.h"
#include "platform/video_headless.h"
#include "support/test_env.h"

namespace {
// Armed, any allocation through operator new ends the process by a signal, so the death test's
// exit-code check fails.
std::atomic<bool> g_trapAllocations{false};
void AbortIfRun() { std::abort(); }
}  // namespace

// The sanitizer's allocator would end the huge request itself instead of returning null.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

void* operator new(std::size_t n) {
    if (g_trapAllocations.load()) std::abort();
    for (;;) {
        if (void* p = std::malloc(n ? n : 1)) return p;
        std::new_handler h = std::get_new_handler();
        if (!h) throw std::bad_alloc();
        h();
    }
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

TEST(OutOfMemoryDeathTest, ShowsTheBoxAndEndsWithCode1WithoutAllocatingOrRunningTheExitList) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            MVReport::start();
            CApp::InstallOutOfMemoryHandler();
            ExitList::Register(&AbortIfRun, "AbortIfRun");
            g_trapAllocations = true;
            CApp::OutOfMemoryHandler();
        },
        testing::ExitedWithCode(1), "\\[Out of memory\\] There is not enough memory to continue execution\\.");
}

TEST(OutOfMemoryDeathTest, LeavesFullScreenBeforeTheBox) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::HeadlessVideo video;
            platform::SetVideoBackend(&video);
            g_settings = Settings{};
            g_settings.MouseThread = false;
            if (!CreateMainWindow()) std::exit(3);
            EnterFullScreen();
            if (!GetDisplayState().fullScreen) std::exit(4);
            platform::SetMessageBoxRecorder([](const std::string& caption, const std::string&) {
                std::fprintf(stderr, "box '%s' full screen %d\n", caption.c_str(), GetDisplayState().fullScreen);
            });
            CApp::InstallOutOfMemoryHandler();
            CApp::OutOfMemoryHandler();
        },
        testing::ExitedWithCode(1), "box 'Out of memory' full screen 0");
}

// Through the real allocator: a request that cannot be met reaches the handler.
TEST(OutOfMemoryDeathTest, AFailedAllocationReachesTheHandler) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CApp::InstallOutOfMemoryHandler();
            volatile size_t huge = static_cast<size_t>(-1) / 2;
            char* p = new char[huge];
            std::printf("%p\n", static_cast<void*>(p));
        },
        testing::ExitedWithCode(1), "\\[Out of memory\\]");
}
