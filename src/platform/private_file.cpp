/*
 * Reads a small secret file after checking it through the open descriptor, so that the file
 * checked is also the file read, even if the name is given to another one meanwhile. Each refusal
 * goes through Fail, which hands the caller the fault and the error number. PrivateFileFaultText
 * puts a fault into words, and PermissionBits reads the mode bits that such a text can show.
 */
#include "platform/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform::fs {
namespace {

bool Fail(PrivateFileFault* fault, PrivateFileFault f, int* error, int e) {
    if (fault) *fault = f;
    if (error) *error = e;
    return false;
}

}  // namespace

bool ReadPrivateFile(const std::string& path, size_t maxBytes, std::string& bytes, PrivateFileFault* fault,
                     int* error) {
    bytes.clear();
    if (fault) *fault = PrivateFileFault::None;
    if (error) *error = 0;
    // Without blocking (a pipe's open waits for a writer) and not through a link.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        const int e = errno;
        if (e == ENOENT) return Fail(fault, PrivateFileFault::Missing, error, e);
        // With O_NOFOLLOW a link as the last part of the path fails with ELOOP; links among the
        // folders before it are still followed.
        if (e == ELOOP) return Fail(fault, PrivateFileFault::Link, error, e);
        return Fail(fault, PrivateFileFault::Unreadable, error, e);
    }
    struct stat st {};
    PrivateFileFault f = PrivateFileFault::None;
    int e = 0;
    // The first test that matches decides the fault: another user's folder is reported as
    // NotRegular, not as OtherOwner. Only a failed fstat has an error number; the other faults
    // leave it at 0.
    if (::fstat(fd, &st) != 0) {
        f = PrivateFileFault::Unreadable;
        e = errno;
    } else if (!S_ISREG(st.st_mode)) {
        f = PrivateFileFault::NotRegular;
    } else if (st.st_uid != ::geteuid()) {
        f = PrivateFileFault::OtherOwner;
    } else if ((st.st_mode & 077) != 0) {
        // 077 covers all bits of the group and of others: 0640 leaves 040 and is refused, 0600
        // leaves 0 and passes.
        f = PrivateFileFault::OpenToOthers;
    } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        f = PrivateFileFault::TooLarge;
    }
    if (f != PrivateFileFault::None) {
        ::close(fd);
        return Fail(fault, f, error, e);
    }
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            e = errno;
            ::close(fd);
            bytes.clear();
            return Fail(fault, PrivateFileFault::Unreadable, error, e);
        }
        if (n == 0) break;
        // The file may have grown since the check.
        if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            bytes.clear();
            return Fail(fault, PrivateFileFault::TooLarge, error, 0);
        }
        bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

std::string PrivateFileFaultText(PrivateFileFault fault, unsigned mode) {
    char octal[16];
    // The mask drops the file type bits, so a whole st_mode of 0100644 prints as 0644.
    std::snprintf(octal, sizeof octal, "%04o", mode & 07777);
    switch (fault) {
        case PrivateFileFault::None:
            return "";
        case PrivateFileFault::Missing:
            return "no such file";
        case PrivateFileFault::NotRegular:
            return "it is not a regular file";
        case PrivateFileFault::Link:
            return "a symbolic link stands at that name";
        case PrivateFileFault::OtherOwner:
            return "it belongs to another user";
        case PrivateFileFault::OpenToOthers:
            return std::string("its group or other users have access (mode ") + octal + "); chmod 600 it";
        case PrivateFileFault::TooLarge:
            return "it is too large for a password";
        case PrivateFileFault::Unreadable:
            return "it cannot be read";
    }
    // The switch has no default, so that the compiler can warn of a fault without a text; this
    // line serves a value outside the enum.
    return "";
}

unsigned PermissionBits(const std::string& path) {
    struct stat st {};
    // A file with mode 0000 gives 0 as well, so 0 alone does not prove that lstat failed.
    if (::lstat(path.c_str(), &st) != 0) return 0;
    return static_cast<unsigned>(st.st_mode & 07777);
}

}  // namespace platform::fs
