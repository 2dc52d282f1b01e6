#include "platform/file_system.h"

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

namespace platform::fs {
namespace {

void SetError(int* error, int value) {
    if (error) *error = value;
}

// The open flags and the stream mode of a C mode text; false for a mode fopen would refuse.
bool ParseMode(const char* mode, int& flags, const char*& streamMode) {
    if (!mode || !*mode) return false;
    const bool plus = std::strchr(mode + 1, '+') != nullptr;
    switch (mode[0]) {
        case 'r':
            flags = plus ? O_RDWR : O_RDONLY;
            streamMode = plus ? "r+" : "r";
            break;
        case 'w':
            flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
            streamMode = plus ? "w+" : "w";  // fdopen never truncates: the open did
            break;
        case 'a':
            flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
            streamMode = plus ? "a+" : "a";
            break;
        default:
            return false;
    }
    if (std::strchr(mode + 1, 'x')) flags |= O_EXCL;
    return true;
}

// A descriptor opened with O_NONBLOCK: kept only when it is a regular file, and then made
// blocking again for ordinary reads and writes.
bool KeepRegular(int fd, int* error) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        SetError(error, errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        SetError(error, S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile);
        return false;
    }
    int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
        SetError(error, errno);
        return false;
    }
    return true;
}

// Open without blocking (a pipe's open would wait for a writer) and keep the descriptor only for a
// regular file; -1 otherwise, with the cause in *error.
int OpenRegular(const std::string& path, int flags, int* error) {
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        SetError(error, errno);
        return -1;
    }
    if (!KeepRegular(fd, error)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::FILE* StreamOf(int fd, const char* streamMode, int* error) {
    std::FILE* f = ::fdopen(fd, streamMode);
    if (!f) {
        SetError(error, errno);
        ::close(fd);
    }
    return f;
}

// "dir/base" into its folder ("" for the working folder) and its last component.
void SplitPath(const std::string& path, std::string& dir, std::string& base) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        dir.clear();
        base = path;
    } else {
        dir = path.substr(0, slash + 1);
        base = path.substr(slash + 1);
    }
}

const char* const kTemporaryMark = ".tmp-";
std::atomic<bool> g_savesReachDisk{true};

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void SyncFolder(const std::string& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // the rename itself reaches the disk; a failure here loses nothing already written
    ::close(fd);
}

}  // namespace

std::string ErrorText(int error) {
    switch (error) {
        case kNotRegularFile:
            return "it is not a regular file (a pipe, a device or a socket)";
        case EISDIR:
            return "it is a folder, not a file";
        case ELOOP:
            return "a symbolic link stands at that name";
        default:
            return std::strerror(error);
    }
}

bool StreamSize(std::FILE* stream, uint64_t& size) {
    if (!stream) return false;
    struct stat st;
    if (::fstat(::fileno(stream), &st) != 0 || st.st_size < 0) return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool FileSize(const std::string& path, uint64_t& size) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || st.st_size < 0) return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string> ListDirectory(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return names;
    while (struct dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
    return names;
}

std::string FindIgnoringCase(const std::string& folder, const std::string& relative) {
    std::string current = folder;
    size_t pos = 0;
    while (pos <= relative.size()) {
        size_t slash = relative.find('/', pos);
        std::string part = relative.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        pos = slash == std::string::npos ? relative.size() + 1 : slash + 1;
        if (part.empty() || part == ".") continue;
        std::string base = current.empty() ? "" : (current.back() == '/' ? current : current + "/");
        if (part == "..") {
            current = base + part;
            continue;
        }
        if (Exists(base + part)) {
            current = base + part;
            continue;
        }
        std::string match;
        for (const std::string& n : ListDirectory(current)) {
            if (n.size() == part.size() && ::strcasecmp(n.c_str(), part.c_str()) == 0) {
                match = n;
                break;
            }
        }
        if (match.empty()) return "";
        current = base + match;
    }
    return Exists(current) ? current : "";
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool MakeDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

bool MakePrivateDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) == 0) return true;
    return errno == EEXIST && IsDirectory(path);
}

std::FILE* OpenRegularFile(const std::string& path, const char* mode, int* error) {
    int flags = 0;
    const char* streamMode = nullptr;
    if (!ParseMode(mode, flags, streamMode)) {
        SetError(error, EINVAL);
        return nullptr;
    }
    int fd = OpenRegular(path, flags, error);
    if (fd < 0) return nullptr;
    return StreamOf(fd, streamMode, error);
}

bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& out, int* error) {
    out.clear();
    maxBytes = std::min(maxBytes, SIZE_MAX / 2);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, errno);
        return false;
    }
    // A regular file's reads do not heed O_NONBLOCK: it need not be cleared for them.
    struct stat st;
    int cause = 0;
    if (::fstat(fd, &st) != 0)
        cause = errno;
    else if (!S_ISREG(st.st_mode))
        cause = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
    else if (st.st_size > 0 && uint64_t(st.st_size) > maxBytes)
        cause = EFBIG;
    // Read to the end, not only to the size the status gave: the file may grow or shrink meanwhile.
    const size_t expected = cause ? 0 : size_t(st.st_size);
    out.resize(std::min(expected, maxBytes) + 1);
    size_t done = 0;
    while (!cause) {
        if (done == out.size()) {
            if (done > maxBytes) {
                cause = EFBIG;
                break;
            }
            out.resize(std::min(std::max<size_t>(done * 2, 4096), maxBytes + 1));
        }
        const size_t asked = out.size() - done;
        const ssize_t n = ::read(fd, out.data() + done, asked);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) cause = errno;
        if (n <= 0) break;
        done += size_t(n);
        // Short of what was asked at the size the status gave: the end, without a read to see it.
        if (size_t(n) < asked && done == expected) break;
    }
    ::close(fd);
    if (!cause && done > maxBytes) cause = EFBIG;
    if (cause) {
        out.clear();
        SetError(error, cause);
        return false;
    }
    out.resize(done);
    return true;
}

bool IsReadableRegularFile(const std::string& path, int* error) {
    int fd = OpenRegular(path, O_RDONLY, error);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::FILE* CreateOwnFile(const std::string& path, bool append, int* error) {
    // Not truncated by the open: only a regular file found at the name may lose its text.
    int fd = OpenRegular(path, O_WRONLY | O_CREAT | O_NOFOLLOW | (append ? O_APPEND : 0), error);
    if (fd < 0) return nullptr;
    if (!append && ::ftruncate(fd, 0) != 0) {
        SetError(error, errno);
        ::close(fd);
        return nullptr;
    }
    return StreamOf(fd, append ? "a" : "w", error);
}

std::string ResolveLinks(const std::string& path) {
    std::string p = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        char buf[4096];
        ssize_t n = ::readlink(p.c_str(), buf, sizeof buf - 1);
        if (n <= 0) return p;
        std::string link(buf, static_cast<size_t>(n));
        if (link[0] != '/') {
            std::string dir, base;
            SplitPath(p, dir, base);
            link = dir + link;
        }
        p = link;
    }
    return p;
}

std::string TemporaryNameFor(const std::string& target, long pid, uint32_t tag) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, "%s%ld-%08x", kTemporaryMark, pid, tag);
    return target + suffix;
}

namespace {

int RemoveStaleTemporariesOf(const std::string& target) {
    std::string dir, base;
    SplitPath(target, dir, base);
    const std::string stem = base + kTemporaryMark;
    int removed = 0;
    for (const std::string& name : ListDirectory(dir)) {
        if (name.compare(0, stem.size(), stem) != 0) continue;
        // Exactly "<pid>-<8 hex digits>" after the stem: nothing else is one of ours.
        const char* s = name.c_str() + stem.size();
        char* end = nullptr;
        errno = 0;
        long pid = std::strtol(s, &end, 10);
        if (end == s || *end != '-' || errno != 0 || pid <= 0) continue;
        const char* hex = end + 1;
        if (std::strlen(hex) != 8 || std::strspn(hex, "0123456789abcdef") != 8) continue;
        bool running = pid != static_cast<long>(::getpid()) && pid <= INT32_MAX &&
                       (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
        if (running) continue;  // another client is saving right now
        if (::unlink((dir + name).c_str()) == 0) ++removed;
    }
    return removed;
}

// The targets this process has swept already. A save's own temporary goes with it (renamed or
// removed), so what a killed save left is found at the first save of its file in a process; the
// folder is not listed at every save again (the login key is saved at each list of servers).
// Past kMaxSweptTargets every save sweeps.
constexpr size_t kMaxSweptTargets = 64;
std::mutex g_sweptLock;
std::vector<std::string> g_swept;

void SweepOnce(const std::string& target) {
    {
        std::lock_guard<std::mutex> guard(g_sweptLock);
        if (std::find(g_swept.begin(), g_swept.end(), target) != g_swept.end()) return;
        if (g_swept.size() < kMaxSweptTargets) g_swept.push_back(target);
    }
    RemoveStaleTemporariesOf(target);
}

}  // namespace

int RemoveStaleTemporaries(const std::string& path) { return RemoveStaleTemporariesOf(ResolveLinks(path)); }

bool WriteFileAtomic(const std::string& path, const std::string& bytes, bool ownerOnly, int* error) {
    SetError(error, 0);
    const std::string target = ResolveLinks(path);
    struct stat st;
    bool exists = false;
    mode_t keep = 0;
    if (::lstat(target.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {  // a loop of links
            SetError(error, ELOOP);
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            SetError(error, S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile);
            return false;
        }
        exists = true;
        keep = st.st_mode & 07777;
    }
    SweepOnce(target);

    static std::mt19937 rng{std::random_device{}()};
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        tmp = TemporaryNameFor(target, static_cast<long>(::getpid()), static_cast<uint32_t>(rng()));
        // Exclusive and without following a link: nothing planted at the name is written through.
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    ownerOnly || exists ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        SetError(error, errno);
        return false;
    }
    // The mode is set while the file is still empty, before any secret reaches it.
    bool ok = true;
    if (ownerOnly)
        ok = ::fchmod(fd, 0600) == 0;
    else if (exists)
        ok = ::fchmod(fd, keep) == 0;
    ok = ok && WriteAll(fd, bytes);
    ok = ok && (!g_savesReachDisk.load() || ::fsync(fd) == 0);
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        SetError(error, saved);
        return false;
    }
    if (!g_savesReachDisk.load()) return true;
    std::string dir, base;
    SplitPath(target, dir, base);
    SyncFolder(dir);
    return true;
}

void SetSavesReachDisk(bool on) { g_savesReachDisk = on; }

}  // namespace platform::fs
