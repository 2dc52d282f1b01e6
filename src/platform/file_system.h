// File-system queries the layers above need and may not make themselves: a file's size, folder
// listings, the case-insensitive lookup of a relative name below a folder, and removal.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform::fs {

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

}  // namespace platform::fs
