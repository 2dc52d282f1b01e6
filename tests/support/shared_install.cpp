/*
 * Describes a folder tree as sorted text, compares two such descriptions and copies a tree. A
 * description is built from names, sizes and modification times without opening a file, so
 * checking a large install stays cheap. The copy creates each folder before the walk enters it,
 * and hands each file to a pair of helpers that open both ends and move the data. It stops at the
 * first failure and leaves what was already copied in place.
 */
#include "support/shared_install.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace mvtest {
namespace {

// Copies the data of one open file into another, region by region, seeking over the holes.
bool CopyData(int in, int out, off_t size) {
    std::vector<char> buffer(1 << 16);
    for (off_t at = 0; at < size;) {
        off_t data = ::lseek(in, at, SEEK_DATA);
        off_t hole = size;
        if (data < 0) {
            if (errno == ENXIO) break;  // only a hole up to the end
            data = at;  // a file system that cannot tell: copy the rest whole
        } else {
            // The end of a file counts as a hole, so a file without holes yields its size here and
            // is copied as one region.
            hole = ::lseek(in, data, SEEK_HOLE);
            if (hole < 0) hole = size;
        }
        for (off_t pos = data; pos < hole;) {
            const size_t want = size_t(std::min<off_t>(hole - pos, off_t(buffer.size())));
            const ssize_t got = ::pread(in, buffer.data(), want, pos);
            if (got <= 0) return false;
            // A write may take fewer bytes than asked, so the rest is offered again from where it
            // stopped.
            for (ssize_t done = 0; done < got;) {
                const ssize_t put = ::pwrite(out, buffer.data() + done, size_t(got - done), pos + done);
                if (put <= 0) return false;
                done += put;
            }
            pos += got;
        }
        at = hole;
    }
    // Skipped holes write nothing, so a file that ends in one would come out short. Setting the
    // length restores it.
    return ::ftruncate(out, size) == 0;
}

bool CopyFile(const fs::path& from, const fs::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    // O_EXCL makes an existing target a failure instead of overwriting it.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    bool ok = out >= 0;
    if (ok) {
        const off_t size = ::lseek(in, 0, SEEK_END);
        ok = size >= 0 && CopyData(in, out, size);
        // The close stands first so that it runs even after a failed copy, and its own error
        // counts too.
        ok = ::close(out) == 0 && ok;
    }
    ::close(in);
    return ok;
}

}  // namespace

std::string InstallManifest(const std::string& dir) {
    std::vector<std::string> lines;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code fileEc;
        const std::string name = fs::relative(it->path(), dir).string();
        if (!it->is_regular_file(fileEc)) {
            // A folder gets no line, so an empty one does not show in the listing.
            if (!it->is_directory(fileEc)) lines.push_back(name + " (not a file)");
            continue;
        }
        const auto size = it->file_size(fileEc);
        const auto when = it->last_write_time(fileEc).time_since_epoch().count();
        lines.push_back(name + " " + std::to_string(size) + " " + std::to_string(when));
    }
    if (ec) lines.push_back("(cannot list " + dir + ": " + ec.message() + ")");
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

std::string ManifestPath(const std::string& root, const std::string& layout) {
    return root + "/" + layout + ".manifest";
}

std::string ManifestDifference(const std::string& forged, const std::string& now) {
    if (forged == now) return "";
    size_t at = 0;
    while (at < forged.size() && at < now.size() && forged[at] == now[at]) ++at;
    // Back up to the start of the differing line. For "a 1\nb 2\n" and "a 1\nb 3\n" the texts part
    // at 6, the newline before is at 3, and both lines are read from 4.
    const size_t from = at == 0 ? 0 : forged.rfind('\n', at - 1) + 1;  // npos + 1 is 0: the first line
    auto lineAt = [from](const std::string& text) {
        if (from >= text.size()) return std::string("(nothing)");
        return text.substr(from, text.find('\n', from) - from);
    };
    return "forged: " + lineAt(forged) + "; now: " + lineAt(now);
}

bool CopyInstall(const std::string& from, const std::string& to, std::string* error) {
    std::error_code ec;
    // An existing folder also returns false here, without an error code, so a copy is never merged
    // into one.
    if (!fs::create_directory(to, ec)) {
        *error = "cannot create " + to;
        return false;
    }
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path target = fs::path(to) / fs::relative(it->path(), from);
        std::error_code entryEc;
        const bool ok =
            it->is_directory(entryEc) ? fs::create_directory(target, entryEc) : CopyFile(it->path(), target);
        if (!ok) {
            *error = "cannot copy " + it->path().string() + " to " + target.string();
            return false;
        }
    }
    if (ec) {
        *error = "cannot list " + from + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace mvtest
