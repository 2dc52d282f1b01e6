// The scoped installers give back what was in force before, also when an assertion fails inside
// their scope and leaves it early.
#include "support/test_env.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/message_box.h"
#include "support/forged_install.h"

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "(unset)";
}

// Installs one of each, checks that each is in force, then fails an assertion.
void FailInsideEveryInstaller() {
    mvtest::ScopedSteppedClock clock;
    mvtest::ScopedRandom random({7, 9});
    mvtest::ScopedSystemInfo info;
    info.info.processorMHz = 12345;
    mvtest::ScopedMessageBoxRecorder boxes;
    mvtest::ScopedEnv env{{"MV_INSTALLER_SET", "inside"}, {"MV_INSTALLER_UNSET", nullptr}};
    mvtest::ForgedInstall install({}, mvtest::ForgedInstall::Contents::RegistryOnly);

    EXPECT_EQ(&platform::GetClock(), &clock.clock);
    EXPECT_EQ(platform::GetRandom().Next(), 7u);
    EXPECT_EQ(platform::GetRandom().Next(), 9u);
    EXPECT_EQ(platform::GetRandom().Next(), 7u) << "from the first again";
    platform::GetRandom().Seed(5);
    EXPECT_EQ(random.seeds, std::vector<uint32_t>{5});
    EXPECT_EQ(platform::ReadSystemInfo().processorMHz, 12345u);
    platform::ShowMessageBox("Caption", "Text", platform::BoxIcon::Error);
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{"Caption: Text"});
    EXPECT_EQ(Env("MV_INSTALLER_SET"), "inside");
    EXPECT_EQ(Env("MV_INSTALLER_UNSET"), "(unset)");
    EXPECT_EQ(Env("MORAVEL_REGISTRY"), install.registry());
    ASSERT_TRUE(false) << "leaves the scope early";
}

TEST(Installers, AFailedAssertionLeavesNothingInstalled) {
    ::setenv("MV_INSTALLER_SET", "before", 1);
    ::setenv("MV_INSTALLER_UNSET", "was set", 1);
    platform::Clock* clock = &platform::GetClock();
    platform::Random* random = &platform::GetRandom();
    uint32_t mhz = platform::ReadSystemInfo().processorMHz;
    std::string registry = Env("MORAVEL_REGISTRY");

    EXPECT_FATAL_FAILURE(FailInsideEveryInstaller(), "leaves the scope early");

    EXPECT_EQ(&platform::GetClock(), clock);
    EXPECT_EQ(&platform::GetRandom(), random);
    EXPECT_EQ(platform::ReadSystemInfo().processorMHz, mhz);
    testing::internal::CaptureStderr();
    platform::ShowMessageBox("After", "the recorder is gone", platform::BoxIcon::Error);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("the recorder is gone"), std::string::npos);
    EXPECT_EQ(Env("MV_INSTALLER_SET"), "before");
    EXPECT_EQ(Env("MV_INSTALLER_UNSET"), "was set");
    EXPECT_EQ(Env("MORAVEL_REGISTRY"), registry);
    ::unsetenv("MV_INSTALLER_SET");
    ::unsetenv("MV_INSTALLER_UNSET");
}

TEST(Installers, ForgedInstallWritesTheWholeInstallOrOnlyTheRegistry) {
    forge::Options cd;
    cd.cdLayout = true;
    mvtest::ForgedInstall full(cd);
    ASSERT_TRUE(full.ok());
    EXPECT_FALSE(mvtest::ReadFile(full.dir() + "/mv.cfg").empty());
    EXPECT_NE(mvtest::ReadFile(full.registry()).find("InstCDPath"), std::string::npos);
    EXPECT_EQ(full.where("verdata.mul"), full.dir() + "/verdata.mul");
    EXPECT_EQ(full.where("art.mul"), full.cd() + "/art.mul");
    EXPECT_FALSE(mvtest::ReadFile(full.where("art.mul")).empty());

    mvtest::ForgedInstall bare({}, mvtest::ForgedInstall::Contents::RegistryOnly);
    ASSERT_TRUE(bare.ok());
    EXPECT_NE(bare.dir(), full.dir());
    EXPECT_TRUE(mvtest::ReadFile(bare.dir() + "/mv.cfg").empty());
    EXPECT_EQ(mvtest::ReadFile(bare.registry()).find("InstCDPath"), std::string::npos);
    EXPECT_EQ(Env("MORAVEL_REGISTRY"), bare.registry()) << "the newest is in force";
}

}  // namespace
