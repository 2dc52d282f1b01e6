// Reading a secret the user keeps in a file of their own (a password for an unattended run):
// only a regular file, not through a symbolic link, owned by the user the program runs as, that
// neither the group nor others may read or write (mode 0600, or 0400). Anything else is refused
// before a byte is read, with the reason, so that a secret left open to others is never used.
#pragma once
#include <cstddef>
#include <string>

namespace platform::fs {

enum class PrivateFileFault {
    None,
    Missing,  // no such file
    NotRegular,  // a folder, pipe, device or socket
    Link,  // a symbolic link stands at the name
    OtherOwner,  // owned by another user
    OpenToOthers,  // the group or others have some access
    TooLarge,  // more than maxBytes
    Unreadable,  // any other failure (error number in *error)
};

// The whole file into bytes when it passes the checks above and holds at most maxBytes; false with
// the fault (and the system's error number, when one) otherwise.
bool ReadPrivateFile(const std::string& path, size_t maxBytes, std::string& bytes, PrivateFileFault* fault,
                     int* error = nullptr);
// The fault in words, for the refusal ("it is readable by others (mode 0644): ...").
std::string PrivateFileFaultText(PrivateFileFault fault, unsigned mode = 0);
// The permission bits of a name (without following a link), 0 when it cannot be read.
unsigned PermissionBits(const std::string& path);

}  // namespace platform::fs
