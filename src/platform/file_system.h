// File-system queries the layers above need and may not make themselves: a file's size, folder
// listings, the case-insensitive lookup of a relative name below a folder, and removal. Also the
// opens that the program relies on being safe: only regular files are read (a pipe or a device
// in place of a file must not block the start), files the program makes for itself never follow
// a link planted in their place, and saves replace their target atomically.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform::fs {

// An error number of our own beside the system's: the name exists but is neither a regular file
// nor a folder (a pipe, a device, a socket). A folder gives EISDIR.
constexpr int kNotRegularFile = -1000;
// The cause of a failure in words, for reports ("No such file or directory", "it is a folder,
// not a file", ...).
std::string ErrorText(int error);

// Size of the file an open stream refers to; false when the system cannot tell.
bool StreamSize(std::FILE* stream, uint64_t& size);
bool FileSize(const std::string& path, uint64_t& size);
bool IsDirectory(const std::string& path);
bool Exists(const std::string& path);
// Names in a folder (without "." and ".."); empty when it cannot be read.
std::vector<std::string> ListDirectory(const std::string& folder);
// Find `relative` ("a/b/c", "/"-separated) below `folder` comparing each component without
// ASCII case; an exact match of a component is preferred. The full name, or "" when none.
std::string FindIgnoringCase(const std::string& folder, const std::string& relative);
bool RemoveFile(const std::string& path);
bool MakeDirectory(const std::string& path);
// A folder only its owner may enter (0700); true when it exists afterwards as a folder.
bool MakePrivateDirectory(const std::string& path);

// fopen with a C mode ("rb", "r+b", "wb", "ab", "w+", with 'x' and 'e' as glibc reads them), but
// only for a regular file: the name is opened without blocking and refused unless it is one, so
// a pipe never blocks and a folder never opens. Null with *error set on failure.
std::FILE* OpenRegularFile(const std::string& path, const char* mode, int* error = nullptr);
// The whole of a regular file into `out`, refused as OpenRegularFile refuses (never blocking on a
// pipe) and when it holds more than maxBytes (EFBIG). Without a stream: a small file costs an open,
// a status, one read and a close. False with *error set and `out` empty on failure.
bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& out, int* error = nullptr);
// True when the name is a regular file that can be opened for reading (nothing is read).
bool IsReadableRegularFile(const std::string& path, int* error = nullptr);

// A file the program makes for itself (a log): created or truncated (or appended to), never
// through a symbolic link at its name, and only when it is a regular file. Null with *error on
// failure.
std::FILE* CreateOwnFile(const std::string& path, bool append = false, int* error = nullptr);

// Replace the file at `path` with `bytes`: a temporary file beside the real target (a symbolic
// link at `path` is followed, so the link stays and its target gets the new text), created
// exclusively, written, flushed to the disk, then renamed over the target. With ownerOnly the
// file gets mode 0600; otherwise an existing target keeps its mode. False with *error set on
// failure; the temporary file is then removed.
bool WriteFileAtomic(const std::string& path, const std::string& bytes, bool ownerOnly, int* error = nullptr);
// Whether WriteFileAtomic waits until the bytes and the rename are on the disk (on unless turned
// off). A process whose files are thrown away when it ends (a fuzz target, which saves the
// settings at each list a server sends) turns it off and keeps the saves atomic without the
// disk's wait of milliseconds. Any thread.
void SetSavesReachDisk(bool on);
// The real file that `path` names after following symbolic links (`path` itself when it is none;
// a dangling link gives the name it points at).
std::string ResolveLinks(const std::string& path);
// Remove the temporary files that WriteFileAtomic left beside the target of `path` when a save
// was killed (those of processes that no longer run). The number removed. WriteFileAtomic does
// it at its first save of each file in a process.
int RemoveStaleTemporaries(const std::string& path);
// The temporary name WriteFileAtomic would use for `target` in process `pid` (for tests).
std::string TemporaryNameFor(const std::string& target, long pid, uint32_t tag);

}  // namespace platform::fs
