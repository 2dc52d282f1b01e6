#include "platform/file_system.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::fs {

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

}  // namespace platform::fs
