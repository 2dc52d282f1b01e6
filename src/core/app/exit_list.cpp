#include "core/app/exit_list.h"

#include <cstdlib>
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
}  // namespace

void Register(Handler h, const char*) { Entries().push_back({h, nullptr}); }

void Run() {
    auto& e = Entries();
    while (!e.empty()) {
        Entry last = e.back();
        e.pop_back();
        if (last.handler) last.handler();
    }
}

void Exit(int code) {
    Run();
    platform::ExitProcessNow(code);
}

void ExitImmediately(int code) { platform::ExitProcessNow(code); }

void Clear() { Entries().clear(); }
int Count() { return static_cast<int>(Entries().size()); }
}  // namespace ExitList
