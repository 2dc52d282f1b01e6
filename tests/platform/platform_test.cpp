// The platform layer's stand-ins: lock files, the registry file, spawning, system information.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/instance_lock.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

TEST(NamedLock, HeldUntilReleasedAndInstanceSlotsCountUp) {
    auto a = platform::NamedLock::TryTake("MvClientApp");
    ASSERT_TRUE(a);
    EXPECT_TRUE(platform::NamedLock::IsHeld("MvClientApp"));
    EXPECT_FALSE(platform::NamedLock::TryTake("MvClientApp"));  // flock is per open file: a second take fails
    a.reset();
    EXPECT_FALSE(platform::NamedLock::IsHeld("MvClientApp"));
    EXPECT_FALSE(platform::NamedLock::IsHeld("MvPatchApp"));  // never made

    auto slot0 = platform::NamedLock::TryTake("instance-0");  // as if another client had slot 0
    EXPECT_EQ(platform::TakeInstanceSlot(), 1);
    platform::ReleaseInstanceSlot();
}

TEST(Registry, TextBinaryAndDwordValuesRoundTrip) {
    std::string file = mvtest::MakeTempDir("reg") + "/registry.txt";
    ::setenv("MORAVEL_REGISTRY", file.c_str(), 1);
    const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Example\\1.0";
    EXPECT_FALSE(platform::registry::KeyExists(key));
    ASSERT_TRUE(platform::registry::WriteString(key, "ExePath", "/games/mv/moravel"));
    ASSERT_TRUE(platform::registry::WriteBinary(key + "\\HWProfile", "totalRAMInMB", {0x00, 0x04}));
    std::string s;
    std::vector<uint8_t> b;
    // Key path and value name are both written in another case here, so lookup must ignore case
    // for each.
    EXPECT_TRUE(platform::registry::ReadString("hkey_local_machine\\software\\example\\1.0", "exepath", s));
    EXPECT_EQ(s, "/games/mv/moravel");
    EXPECT_TRUE(platform::registry::ReadBinary(key + "\\HWProfile", "totalRAMInMB", b));
    EXPECT_EQ(b, (std::vector<uint8_t>{0x00, 0x04}));
    EXPECT_FALSE(platform::registry::WriteString(key, "Bad", "two\nlines"));  // cannot break the file
    // These lines bypass the write functions, and the read must still find them. 0x7d0 is 7 * 256
    // + 13 * 16 = 2000.
    std::ofstream(file, std::ios::app) << "[K]\n~MHz=dword:000007d0\nbroken line\n";
    uint32_t mhz = 0;
    EXPECT_TRUE(platform::registry::ReadDword("K", "~MHz", mhz));
    EXPECT_EQ(mhz, 2000u);
    EXPECT_FALSE(platform::registry::ReadDword("K", "missing", mhz));

    // A path value is taken from the registry file's folder unless it is absolute.
    std::ofstream(file, std::ios::app) << "Rel=cd/\nAbs=/games/cd/\nDrive=C:\\cd\\\n";
    // The values appended above have no header of their own, so they belong to [K], the last
    // section in the file. A drive letter counts as absolute too.
    const std::string folder = file.substr(0, file.rfind('/'));
    for (const auto& [name, want] : std::vector<std::pair<std::string, std::string>>{
             {"Rel", folder + "/cd/"}, {"Abs", "/games/cd/"}, {"Drive", "C:\\cd\\"}}) {
        EXPECT_TRUE(platform::registry::ReadPath("K", name, s)) << name;
        EXPECT_EQ(s, want) << name;
    }
    EXPECT_FALSE(platform::registry::ReadPath("K", "missing", s));
}

TEST(LaunchProcess, ArgumentVectorWorkingFolderAndBadFolder) {
    std::string dir = mvtest::MakeTempDir("spawn");
    // One argument with blanks and quotes stays one argument: no shell sees it.
    std::string arg = "a b \"c\"; touch injected";
    // The "sh" after the script fills $0, which makes arg $1. out.txt is a relative name, so
    // finding it in dir proves the working folder.
    auto r = platform::LaunchProcess({"/bin/sh", "-c", "printf '%s' \"$1\" > out.txt", "sh", arg}, dir);
    ASSERT_GT(r.pid, 0);
    // The child must have ended before its output is read.
    EXPECT_EQ(platform::WaitProcess(r.pid), 0);
    EXPECT_EQ(mvtest::ReadFile(dir + "/out.txt"), arg);
    EXPECT_FALSE(fs::exists(dir + "/injected"));

    auto bad = platform::LaunchProcess({"/bin/true"}, dir + "/missing");
    EXPECT_EQ(bad.pid, -1);
    EXPECT_TRUE(bad.invalidFolder);
}
