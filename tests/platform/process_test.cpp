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

// A starter learns of its child's end and exit status, whether it asks first or the reaper
// collected the child before; a running child is running, a number not ours unknown.
TEST(ProcessStatus, EndedWithItsStatusEvenAfterTheReaper) {
    for (const bool reaperFirst : {false, true}) {
        SCOPED_TRACE(reaperFirst);
        platform::LaunchResult child = platform::LaunchProcess({"/bin/sh", "-c", "exit 3"}, "");
        ASSERT_GT(child.pid, 0);
        ASSERT_TRUE(platform::WaitUntilEnded(child.pid));
        if (reaperFirst) platform::ReapFinishedChildren();
        int status = 0;
        EXPECT_EQ(platform::ChildStatus(child.pid, &status), platform::ChildState::Ended);
        EXPECT_EQ(status, 3);
        EXPECT_EQ(platform::UnreapedChildren(), 0);
    }
    platform::LaunchResult running = platform::LaunchProcess({"sleep", "30"}, "");
    ASSERT_GT(running.pid, 0);
    EXPECT_EQ(platform::ChildStatus(running.pid), platform::ChildState::Running);
    EXPECT_TRUE(platform::EndProcess(running.pid));
    EXPECT_EQ(platform::ChildStatus(running.pid), platform::ChildState::Unknown);
    EXPECT_EQ(platform::ChildStatus(1), platform::ChildState::Unknown);
}
