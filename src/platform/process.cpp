#include "platform/process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace platform {

LaunchResult LaunchProcess(const std::vector<std::string>& argv, const std::string& workFolder) {
    LaunchResult r;
    if (argv.empty() || argv[0].empty()) return r;
    if (!workFolder.empty()) {
        struct stat st {};
        if (::stat(workFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            r.invalidFolder = true;
            return r;
        }
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!workFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workFolder.c_str());
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc == 0) r.pid = static_cast<int>(pid);
    return r;
}

int WaitProcess(int pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string BrowserCommand() {
    if (const char* b = std::getenv("MORAVEL_BROWSER"); b && *b) return b;
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t start = 0;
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
