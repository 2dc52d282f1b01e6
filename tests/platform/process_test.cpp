// Launched children are collected without waiting: by the tick's call, and by the next launch.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(ProcessReaper, TheNextLaunchCollectsChildrenThatEnded) {
    platform::LaunchResult first = platform::LaunchProcess({"true"}, "");
    ASSERT_GT(first.pid, 0);
    ASSERT_TRUE(platform::WaitUntilEnded(first.pid));
    ASSERT_TRUE(std::filesystem::exists("/proc/" + std::to_string(first.pid)));  // a zombie until collected
    platform::LaunchResult second = platform::LaunchProcess({"true"}, "");
    ASSERT_GT(second.pid, 0);
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(first.pid)));
    EXPECT_EQ(platform::WaitProcess(second.pid), 0);
    EXPECT_EQ(platform::UnreapedChildren(), 0);
}
