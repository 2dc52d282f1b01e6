// Named locks between running copies of the program: lock files taken with flock in the runtime
// folder. They stand in for named mutexes and named file mappings; a lock held by a process is
// released by the system when that process ends, however it ends. A link planted at a lock
// file's name is never followed.
#pragma once
#include <memory>
#include <string>

namespace platform {

// $MORAVEL_RUNTIME_DIR, else $XDG_RUNTIME_DIR/moravel, else the working folder.
std::string RuntimeFolder();

class NamedLock {
  public:
    // Why a lock was not taken: another process holds it, or its file could not be made or
    // opened (error: the system's error number, path: the lock file).
    struct Failure {
        bool heldElsewhere = false;
        int error = 0;
        std::string path;
    };
    // Take the lock "<runtime>/<name>.lock" without waiting; null when another process holds it
    // or the file cannot be made (told apart in *failure).
    static std::unique_ptr<NamedLock> TryTake(const std::string& name, Failure* failure = nullptr);
    // True when some process holds the lock now.
    static bool IsHeld(const std::string& name);
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

  private:
    explicit NamedLock(int fd) : fd_(fd) {}
    int fd_;
};

// The instance number: the first k for which "instance-k" can be taken. The lock is kept until
// the process ends (or ReleaseInstanceSlot for tests). Returns -1 when no slot could be made.
int TakeInstanceSlot();
void ReleaseInstanceSlot();

}  // namespace platform
