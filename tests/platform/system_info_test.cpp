// The real system-information reader over a /proc folder of the test's own.
#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/test_env.h"

namespace {
void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}
}  // namespace

TEST(SystemInfo, ReadsSpeedMemoryAndTheLargestMountedDriveFromTheProcFolder) {
    struct Case {
        const char* name;
        const char* memKb;
        const char* blocks;  // of /dev/vdb
        uint16_t ramMB, diskMB;
    } cases[] = {
        {"small", "2097152", "1048576", 2048, 1024},
        {"huge values clamp to 16 bits", "99999999999999", "99999999999999", 65535, 65535},
        {"beyond 64 bits", "999999999999999999999999", "1048576", 65535, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string root = mvtest::MakeTempDir("proc");
        Write(root + "/proc/cpuinfo", "processor\t: 0\ncpu MHz\t\t: 733.125\n");
        Write(root + "/proc/meminfo", std::string("MemFree: 1 kB\nMemTotal:       ") + c.memKb + " kB\n");
        Write(root + "/proc/partitions",
              std::string("major minor  #blocks  name\n\n 254 0 512000 vda\n 254 16 ") + c.blocks + " vdb\n");
        Write(root + "/proc/mounts",
              "/dev/vda / ext4 rw 0 0\n/dev/vdb /data ext4 rw 0 0\nproc /proc proc rw 0 0\n"
              "tmpfs /big tmpfs rw 0 0\n");
        platform::SystemInfo s = platform::ProcSystemInfo(root).Read();
        EXPECT_EQ(s.processorMHz, 733u);
        EXPECT_EQ(s.ramMB, c.ramMB);
        EXPECT_EQ(s.largestPartitionMB, c.diskMB);
    }
}

// The login road asks for the time zone at every server list: the real reader answers it without
// the drives and the memory, with the zone its whole reading gives; a source that only reads
// whole (a test's fake) answers it from that reading.
TEST(SystemInfo, TheTimeZoneAloneIsTheZoneOfTheWholeReading) {
    platform::ProcSystemInfo reader(mvtest::MakeTempDir("proc-none"));
    const platform::SystemInfo all = reader.Read(), zone = reader.ReadTimeZone();
    EXPECT_EQ(zone.timeZoneKnown, all.timeZoneKnown);
    EXPECT_EQ(zone.timeZoneBiasMinutes, all.timeZoneBiasMinutes);
    EXPECT_EQ(zone.processorMHz, 0u);
    EXPECT_EQ(zone.ramMB, 0u);

    platform::SystemInfo faked;
    faked.timeZoneKnown = true;
    faked.timeZoneBiasMinutes = -330;
    mvtest::ScopedSystemInfo fake(faked);
    EXPECT_TRUE(platform::ReadTimeZone().timeZoneKnown);
    EXPECT_EQ(platform::ReadTimeZone().timeZoneBiasMinutes, -330);
}
