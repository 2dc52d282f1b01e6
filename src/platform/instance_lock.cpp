/*
 * Locks between processes are built from files in one folder: a name becomes a path there, the
 * file is opened, and an flock on its descriptor is the lock. A NamedLock owns that descriptor, so
 * destroying the object gives the lock up. The instance slot is one such lock, kept in a
 * process-wide global together with its number.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

std::string RuntimeFolder() {
    if (const char* d = std::getenv("MORAVEL_RUNTIME_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x) {
        std::string dir = std::string(x) + "/moravel";
        ::mkdir(dir.c_str(), 0700);
        // The result of mkdir is not looked at, because it also fails when the folder already
        // exists; stat decides.
        struct stat st {};
        if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return dir;
    }
    return ".";
}

std::unique_ptr<NamedLock> NamedLock::TryTake(const std::string& name, Failure* failure) {
    std::string path = RuntimeFolder() + "/" + name + ".lock";
    if (failure) *failure = Failure{false, 0, path};
    // The lock file is the program's own: a link planted at its name is not followed.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (failure) failure->error = errno;
        return nullptr;
    }
    // The lock belongs to this open of the file, so a second TryTake of a name held by this same
    // process fails too, with heldElsewhere set.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (failure) {
            failure->heldElsewhere = errno == EWOULDBLOCK;
            failure->error = errno;
        }
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<NamedLock>(new NamedLock(fd));
}

bool NamedLock::IsHeld(const std::string& name) {
    std::string path = RuntimeFolder() + "/" + name + ".lock";
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;  // nobody ever made it
    bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // closing drops our own lock if we got it
    return held;
}

NamedLock::~NamedLock() {
    if (fd_ >= 0) ::close(fd_);
}

namespace {
std::unique_ptr<NamedLock> g_slot;
int g_slot_number = -1;
}  // namespace

int TakeInstanceSlot() {
    // A repeated call returns the slot already held instead of taking a second one.
    if (g_slot) return g_slot_number;
    for (int k = 0; k < 64; ++k) {
        auto lock = NamedLock::TryTake("instance-" + std::to_string(k));
        if (lock) {
            g_slot = std::move(lock);
            g_slot_number = k;
            return k;
        }
    }
    return -1;
}

void ReleaseInstanceSlot() {
    g_slot.reset();
    g_slot_number = -1;
}

}  // namespace platform
