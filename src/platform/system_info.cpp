/*
 * Fills a SystemInfo from text files under a root's proc folder, with sysconf, statvfs and the C
 * library's local time for the rest. Read() calls one small reader per value; each opens its file
 * afresh, keeps nothing between calls and gives 0 when it finds no answer. The free functions at
 * the end go through one shared source pointer, which starts at the built-in reader. That pointer
 * does not own what it points to, so an installed source must live until it is replaced.
 */
#include "platform/system_info.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace platform {
namespace {

// Saturates where a plain cast would wrap: 70000 gives 65535, not 4464.
uint16_t Clamp16(uint64_t v) { return static_cast<uint16_t>(std::min<uint64_t>(v, 65535)); }

// The path must start with a slash, since one trailing slash of the root is dropped: "/tmp/t/" and
// "/proc/mounts" give "/tmp/t/proc/mounts".
std::string Under(const std::string& root, const char* path) {
    if (root.empty() || root == "/") return path;
    return (root.back() == '/' ? root.substr(0, root.size() - 1) : root) + path;
}

uint32_t CpuMHz(const std::string& root) {
    std::ifstream in(Under(root, "/proc/cpuinfo"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("cpu MHz", 0) == 0) {
            size_t colon = line.find(':');
            if (colon != std::string::npos) {
                double mhz = std::atof(line.c_str() + colon + 1);
                // The range test comes before the cast because converting a double that does not
                // fit is undefined. The fraction is cut: 2399.9 gives 2399. The first matching
                // line with a colon decides, even when it yields 0.
                return mhz > 0 && mhz < 4294967295.0 ? static_cast<uint32_t>(mhz) : 0;
            }
        }
    }
    return 0;
}

// Bytes of physical memory from MemTotal (in kB); 0 when unknown.
uint64_t MemTotalBytes(const std::string& root) {
    std::ifstream in(Under(root, "/proc/meminfo"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("MemTotal:", 0) != 0) continue;
        // 9 is the length of "MemTotal:"; strtoull skips the blanks after it and stops at the
        // unit.
        unsigned long long kb = std::strtoull(line.c_str() + 9, nullptr, 10);
        return kb > (UINT64_MAX >> 10) ? UINT64_MAX : static_cast<uint64_t>(kb) << 10;
    }
    return 0;
}

// The size of each block device in /proc/partitions (in 1 KiB blocks), by name.
std::map<std::string, uint64_t> PartitionBlocks(const std::string& root) {
    std::map<std::string, uint64_t> out;
    std::ifstream in(Under(root, "/proc/partitions"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ss(line);
        unsigned long long major = 0, minor = 0, blocks = 0;
        std::string name;
        // The heading and the blank line fail to parse as numbers and so add no entry.
        if (ss >> major >> minor >> blocks >> name) out[name] = blocks;
    }
    return out;
}

// The largest mounted fixed drive: the partition's size where the system lists it, else the size
// of the file system mounted there.
uint64_t LargestFixedPartitionMB(const std::string& root) {
    std::map<std::string, uint64_t> partitions = PartitionBlocks(root);
    std::ifstream in(Under(root, "/proc/mounts"));
    std::string line;
    std::set<std::string> seen;
    uint64_t best = 0;
    while (std::getline(in, line)) {
        std::istringstream ss(line);
        std::string dev, dir;
        ss >> dev >> dir;
        // A device mounted in several places counts once, at its first line.
        if (dev.rfind("/dev/", 0) != 0 || !seen.insert(dev).second) continue;  // fixed drives only
        uint64_t mb = 0;
        // The 5 characters of "/dev/" go, so "/dev/sda1" is looked up as "sda1".
        auto p = partitions.find(dev.substr(5));
        if (p != partitions.end()) {
            mb = p->second >> 10;
        } else {
            struct statvfs vfs {};
            if (::statvfs(Under(root, dir.c_str()).c_str(), &vfs) != 0) continue;
            mb = (static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize) >> 20;
        }
        best = std::max(best, mb);
    }
    return best;
}

ProcSystemInfo g_real;
SystemInfoSource* g_source = &g_real;

}  // namespace

SystemInfo ProcSystemInfo::Read() {
    SystemInfo s;
#if defined(__i386__) || defined(__x86_64__)
    s.processorType = 3;
#else
    s.processorType = 4;
#endif
    s.processorMHz = CpuMHz(root_);
    long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    // A failed sysconf gives -1, which becomes 1; 300 processors become 255, the most the field
    // holds.
    s.processors = static_cast<uint8_t>(std::clamp<long>(n, 1, 255));
    uint64_t ram = MemTotalBytes(root_);
    // The fallback asks the running machine, so it is kept to the real root: a test folder without
    // a meminfo reports 0.
    if (!ram && (root_.empty() || root_ == "/")) {
        long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGE_SIZE);
        if (pages > 0 && page > 0) ram = static_cast<uint64_t>(pages) * static_cast<uint64_t>(page);
    }
    s.ramMB = Clamp16(ram >> 20);
    s.largestPartitionMB = Clamp16(LargestFixedPartitionMB(root_));
    const SystemInfo zone = ReadTimeZone();
    s.timeZoneKnown = zone.timeZoneKnown;
    s.timeZoneBiasMinutes = zone.timeZoneBiasMinutes;
    return s;
}

SystemInfo ProcSystemInfo::ReadTimeZone() {
    SystemInfo s;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (localtime_r(&now, &tm)) {
        s.timeZoneKnown = true;
        // tm_gmtoff counts seconds east of UTC, so the sign turns: 7200 (two hours ahead) gives
        // -120. It includes daylight saving time if that is in force now.
        s.timeZoneBiasMinutes = static_cast<int32_t>(-tm.tm_gmtoff / 60);
    }
    return s;
}

SystemInfo ReadSystemInfo() { return g_source->Read(); }
SystemInfo ReadTimeZone() { return g_source->ReadTimeZone(); }
void SetSystemInfoSource(SystemInfoSource* source) { g_source = source ? source : &g_real; }

}  // namespace platform
