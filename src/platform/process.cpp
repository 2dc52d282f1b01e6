/*
 * Starts child programs and tracks them until their exit status is collected. Spawn puts each new
 * pid in g_children, and whichever function waits for the child takes it out again;
 * ReapFinishedChildren also saves the exit status in g_ended, where ChildStatus finds it later.
 * The kernel does not reuse a pid before its child has been waited for, so a pid that is still in
 * g_children may be signalled. Both lists are without a lock. The random bytes and the browser
 * lookup at the end stand apart from this.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace platform {
namespace {
std::vector<pid_t> g_children;
// Children that ended by themselves and were collected, newest last, with their exit status: their
// starters ask after them later (ChildStatus).
struct EndedChild {
    pid_t pid;
    int status;
};
constexpr size_t kRememberedEnds = 16;
std::vector<EndedChild> g_ended;

void Forget(pid_t pid) { g_children.erase(std::remove(g_children.begin(), g_children.end(), pid), g_children.end()); }

int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

void RememberEnd(pid_t pid, int status) {
    // The oldest end makes room: with 16 remembered, a seventeenth pushes out the first.
    if (g_ended.size() >= kRememberedEnds) g_ended.erase(g_ended.begin());
    g_ended.push_back({pid, ExitStatus(status)});
}
}  // namespace

void ReapFinishedChildren() {
    // The index moves on only past a child that stays. With pids 7, 8, 9 and 8 ended, erasing at
    // index 1 moves 9 into its place, and the next round looks at index 1 again.
    for (size_t i = 0; i < g_children.size();) {
        int status = 0;
        const pid_t pid = g_children[i];
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == 0 || (r < 0 && errno == EINTR)) {
            ++i;  // still running
        } else {
            // Any other error, such as ECHILD when the status was already taken, drops the pid
            // with no end remembered, and ChildStatus then answers Unknown.
            if (r == pid) RememberEnd(pid, status);
            g_children.erase(g_children.begin() + static_cast<std::ptrdiff_t>(i));  // ended, or not ours any more
        }
    }
}

ChildState ChildStatus(int pid, int* exitStatus) {
    if (pid <= 0) return ChildState::Unknown;
    if (std::find(g_children.begin(), g_children.end(), static_cast<pid_t>(pid)) != g_children.end()) {
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r == 0) return ChildState::Running;
        // An end collected here does not go into g_ended, so the caller should keep the answer:
        // asking again gives Unknown.
        Forget(static_cast<pid_t>(pid));
        if (r != static_cast<pid_t>(pid)) return ChildState::Unknown;
        if (exitStatus) *exitStatus = ExitStatus(status);
        return ChildState::Ended;
    }
    for (auto it = g_ended.rbegin(); it != g_ended.rend(); ++it) {
        if (it->pid != static_cast<pid_t>(pid)) continue;
        if (exitStatus) *exitStatus = it->status;
        return ChildState::Ended;
    }
    return ChildState::Unknown;
}

int UnreapedChildren() { return static_cast<int>(g_children.size()); }

namespace {
LaunchResult Spawn(const std::vector<std::string>& argv, const std::string& workFolder, const std::string* input) {
    LaunchResult r;
    ReapFinishedChildren();
    if (argv.empty() || argv[0].empty()) return r;
    if (!workFolder.empty()) {
        struct stat st {};
        // A bad folder would otherwise show only as a failed spawn, which looks the same as a
        // missing program; this check lets the caller tell the two apart.
        if (::stat(workFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            r.invalidFolder = true;
            return r;
        }
    }
    std::vector<char*> args;
    // The pointers lead into the caller's strings, which must stay unchanged until the spawn has
    // returned.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    if (input) {
        // Refused before anything starts: 4097 bytes of input give pid -1 and no child.
        if (input->size() > kMaxLaunchInput) return r;
        // Both ends close on exec: only the duplicate on the child's descriptor 0 survives.
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return r;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input) posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
    // The actions run in the order they were added. The duplication onto descriptor 0 has to come
    // before this one, which closes the pipe's original read end along with everything else from 3
    // up; 0, 1 and 2 stay open.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!workFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workFolder.c_str());
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (input) {
        if (rc == 0) {
            // Smaller than a pipe's buffer: the write does not wait for the child. Our read end is
            // still open, so a child that ended at once cannot make the write raise SIGPIPE.
            const char* p = input->data();
            size_t left = input->size();
            while (left > 0) {
                const ssize_t n = ::write(pipeEnds[1], p, left);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                p += n;
                left -= static_cast<size_t>(n);
            }
        }
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
    }
    if (rc == 0) {
        r.pid = static_cast<int>(pid);
        g_children.push_back(pid);
        // A number used again: the end of the child that had it before is no longer this one's.
        g_ended.erase(std::remove_if(g_ended.begin(), g_ended.end(), [&](const EndedChild& e) { return e.pid == pid; }),
                      g_ended.end());
    }
    return r;
}
}  // namespace

LaunchResult LaunchProcess(const std::vector<std::string>& argv, const std::string& workFolder) {
    return Spawn(argv, workFolder, nullptr);
}

LaunchResult LaunchProcessWithInput(const std::vector<std::string>& argv, const std::string& workFolder,
                                    const std::string& input) {
    return Spawn(argv, workFolder, &input);
}

bool SecureRandomBytes(unsigned char* out, size_t count) {
    size_t got = 0;
    // getrandom may be interrupted or give fewer bytes than asked for, so the loop goes on from
    // where it stopped. After false the buffer may be partly filled and is not to be used.
    while (got < count) {
        const ssize_t n = ::getrandom(out + got, count - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool EndProcess(int pid) {
    if (pid <= 0 || std::find(g_children.begin(), g_children.end(), static_cast<pid_t>(pid)) == g_children.end())
        return false;  // never signal a number that may belong to somebody else by now
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    // Blocks until the child has ended, and takes it off g_children.
    WaitProcess(pid);
    return true;
}

int ParentProcessId() { return static_cast<int>(::getppid()); }

int WaitProcess(int pid) {
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    Forget(pid);
    // The same -1 stands for a pid that could not be waited for and for a child ended by a signal.
    if (r != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WaitUntilEnded(int pid) {
    siginfo_t info{};
    int r;
    do {
        // WNOWAIT leaves the child waitable and g_children untouched, so a later
        // ReapFinishedChildren or ChildStatus still gets the exit status.
        r = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    } while (r < 0 && errno == EINTR);
    return r == 0;
}

std::string BrowserCommand() {
    // The override is returned as it stands, without checking that such a program exists.
    if (const char* b = std::getenv("MORAVEL_BROWSER"); b && *b) return b;
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // Walks the entries between colons. For "/usr/bin:/bin" (13 characters) it tries 0 to 8, then
    // 9 to 13, and stops when start becomes 14.
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::string cand = p.substr(start, end - start) + "/xdg-open";
        if (::access(cand.c_str(), X_OK) == 0) return cand;
        start = end + 1;
    }
    return "";
}

}  // namespace platform
