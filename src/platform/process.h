// Starting other programs: an argument vector, never a shell; every descriptor of ours is closed
// in the child; the working folder is set by the spawn itself.
#pragma once
#include <string>
#include <vector>

namespace platform {

struct LaunchResult {
    int pid = -1;  // -1 on failure
    bool invalidFolder = false;  // the working folder does not exist (or is not a folder)
};

// argv[0] is looked up on PATH when it holds no "/". An empty folder keeps the current one.
LaunchResult LaunchProcess(const std::vector<std::string>& argv, const std::string& workFolder);

// For tests: wait for a launched child and return its exit status (-1 when it did not exit).
int WaitProcess(int pid);

// The program that opens a web address for the user ("xdg-open"); $MORAVEL_BROWSER overrides
// it (tests point it at a recorder). Empty when none can be found.
std::string BrowserCommand();

}  // namespace platform
