// Starting other programs: an argument vector, never a shell; every descriptor of ours is closed
// in the child; the working folder is set by the spawn itself.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace platform {

struct LaunchResult {
    int pid = -1;  // -1 on failure
    bool invalidFolder = false;  // the working folder does not exist (or is not a folder)
};

// argv[0] is looked up on PATH when it holds no "/". An empty folder keeps the current one.
LaunchResult LaunchProcess(const std::vector<std::string>& argv, const std::string& workFolder);
// The same, with input written to the child's standard input through a pipe that only the child
// gets (then closed: the child reads it to its end). For a secret that must not stand on a
// command line, where every local user can read it. Input is at most kMaxLaunchInput bytes.
constexpr size_t kMaxLaunchInput = 4096;
LaunchResult LaunchProcessWithInput(const std::vector<std::string>& argv, const std::string& workFolder,
                                    const std::string& input);

// count bytes from the system's random source (for tokens); false when it cannot give them.
bool SecureRandomBytes(unsigned char* out, size_t count);

// Collect every launched child that has ended, without waiting, so none stays a zombie. The game
// tick calls it, and so does every launch. Main thread only.
void ReapFinishedChildren();
// Launched children not yet collected.
int UnreapedChildren();

// What became of a launched child: Running, or Ended with its exit status (-1 when a signal ended
// it), collected here if it was not yet; the last 16 that ReapFinishedChildren collected are
// remembered, so that a starter still learns of the end. Unknown for a number that is not a child
// of ours (or was ended by EndProcess, or is long forgotten). Main thread only.
enum class ChildState { Running, Ended, Unknown };
ChildState ChildStatus(int pid, int* exitStatus = nullptr);

// Ends a launched child (a termination request) and collects it; false when it was not ours or
// had already been collected. Main thread only.
bool EndProcess(int pid);

// This process's parent (a child whose starter ended sees another one).
int ParentProcessId();

// For tests: wait for a launched child and return its exit status (-1 when it did not exit).
int WaitProcess(int pid);
// For tests: wait until a launched child has ended, leaving it to be collected.
bool WaitUntilEnded(int pid);

// The program that opens a web address for the user ("xdg-open"); $MORAVEL_BROWSER overrides
// it (tests point it at a recorder). Empty when none can be found.
std::string BrowserCommand();

}  // namespace platform
