// The hardware profile through the real system-information reader over a fake /proc folder.
#include "core/app/hardware_profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/system_info.h"
#include "support/test_env.h"

namespace {
// An output stream does not create missing folders, so the parent folders are made first.
void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}
// Restores the real reader however the test ends.
struct ScopedSystemInfo {
    explicit ScopedSystemInfo(platform::SystemInfoSource* s) { platform::SetSystemInfoSource(s); }
    ~ScopedSystemInfo() { platform::SetSystemInfoSource(nullptr); }
};
}  // namespace

TEST(HardwareProfile, RamAndDiskAboveSixteenBitsAreSentAs65535AndAFastProcessorAs0) {
    std::string root = mvtest::MakeTempDir("machine");
    Write(root + "/proc/cpuinfo", "cpu MHz\t\t: 2400.000\n");
    // 268435456 kB / 1024 is 262144 MB, whose low 16 bits are all zero: a plain cut to 16 bits
    // would give 0, not the 65535 expected below.
    Write(root + "/proc/meminfo", "MemTotal:       268435456 kB\n");  // 256 GiB
    Write(root + "/proc/partitions", "major minor  #blocks  name\n 8 0 17179869184 sda\n");  // 16 TiB
    Write(root + "/proc/mounts", "/dev/sda / ext4 rw 0 0\n");
    ::setenv("MORAVEL_REGISTRY", (root + "/registry.txt").c_str(), 1);  // no "~MHz" there
    platform::ProcSystemInfo reader(root);
    // Declared after the reader, so it is destroyed first and the installed pointer never outlives
    // the object it points to.
    ScopedSystemInfo installed(&reader);
    HardwareProfile p;
    ASSERT_EQ(GatherHardwareProfile(p), 1);
    EXPECT_EQ(p.totalRAMInMB, 65535);
    EXPECT_EQ(p.largestPartitionInMB, 65535);
    // 2400 MHz is over the limit for a reported clock, so 0 is sent.
    EXPECT_EQ(p.processorClock, 0);
    ::unsetenv("MORAVEL_REGISTRY");
}
