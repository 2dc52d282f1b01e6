#include "platform/system_info.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

namespace platform {
namespace {

uint16_t Clamp16(uint64_t v) { return static_cast<uint16_t>(std::min<uint64_t>(v, 65535)); }

uint32_t CpuMHz() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("cpu MHz", 0) == 0) {
            size_t colon = line.find(':');
            if (colon != std::string::npos) return static_cast<uint32_t>(std::atof(line.c_str() + colon + 1));
        }
    }
    return 0;
}

uint64_t LargestFixedPartitionMB() {
    std::ifstream in("/proc/mounts");
    std::string line;
    std::set<std::string> seen;
    uint64_t best = 0;
    while (std::getline(in, line)) {
        std::istringstream ss(line);
        std::string dev, dir;
        ss >> dev >> dir;
        if (dev.rfind("/dev/", 0) != 0 || !seen.insert(dev).second) continue;  // fixed drives only
        struct statvfs vfs {};
        if (::statvfs(dir.c_str(), &vfs) != 0) continue;
        uint64_t mb = (static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize) >> 20;
        best = std::max(best, mb);
    }
    return best;
}

class RealSource : public SystemInfoSource {
  public:
    SystemInfo Read() override {
        SystemInfo s;
#if defined(__i386__) || defined(__x86_64__)
        s.processorType = 3;
#else
        s.processorType = 4;
#endif
        s.processorMHz = CpuMHz();
        long n = ::sysconf(_SC_NPROCESSORS_ONLN);
        s.processors = static_cast<uint8_t>(std::clamp<long>(n, 1, 255));
        long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGE_SIZE);
        if (pages > 0 && page > 0) s.ramMB = Clamp16((static_cast<uint64_t>(pages) * page) >> 20);
        s.largestPartitionMB = Clamp16(LargestFixedPartitionMB());
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        if (localtime_r(&now, &tm)) {
            s.timeZoneKnown = true;
            s.timeZoneBiasMinutes = static_cast<int32_t>(-tm.tm_gmtoff / 60);
        }
        return s;
    }
};

RealSource g_real;
SystemInfoSource* g_source = &g_real;

}  // namespace

SystemInfo ReadSystemInfo() { return g_source->Read(); }
void SetSystemInfoSource(SystemInfoSource* source) { g_source = source ? source : &g_real; }

}  // namespace platform
