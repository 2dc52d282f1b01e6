// The per-input leak check, off unless the command line asks for it. A target whose world stays
// from one input to the next (caches, screens kept, objects the next input clears) ends nearly
// every input with more allocations than frees, and the check then scans the whole heap after
// each (ten times slower, finding only what is still reachable). The sanitizer's leak check at
// exit still runs. Call from LLVMFuzzerInitialize.
#pragma once
#include <string>
#include <vector>

namespace fuzzing {
inline void TurnOffPerInputLeakCheck(int* argc, char*** argv) {
    static std::vector<char*> args;
    for (int i = 0; i < *argc; ++i) {
        if (std::string((*argv)[i]).rfind("-detect_leaks=", 0) == 0) return;
        args.push_back((*argv)[i]);
    }
    static char off[] = "-detect_leaks=0";
    args.push_back(off);
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
}
}  // namespace fuzzing
