/*
 * Keeps a stack of handlers and unwinds it newest first before the process ends, naming each one
 * to the sink if one is set.
 */
#include "core/app/exit_list.h"

#include <vector>

#include "platform/process_exit.h"

namespace ExitList {
namespace {
struct Entry {
    Handler handler;
    const char* name;
};
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}
LogSink g_sink = nullptr;
}  // namespace

void Register(Handler h, const char* name) { Entries().push_back({h, name}); }

void Run() {
    auto& e = Entries();
    while (!e.empty()) {
        Entry last = e.back();
        // The entry leaves the list before its handler runs, so a nested Run cannot call it twice
        // and handlers registered meanwhile run next.
        e.pop_back();
        if (g_sink) g_sink(last.name ? last.name : "(unnamed)");
        if (last.handler) last.handler();
    }
}

void Exit(int code) {
    Run();
    platform::ExitProcessNow(code);
}

void ExitImmediately(int code) { platform::ExitProcessNow(code); }

void SetLogSink(LogSink sink) { g_sink = sink; }

void Clear() { Entries().clear(); }
int Count() { return static_cast<int>(Entries().size()); }
}  // namespace ExitList
