// Named locks: a lock held by another process is told apart from a lock file that cannot be made.
#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "support/test_env.h"

namespace fs = std::filesystem;

namespace {

// Points the lock folder at a temporary directory through MORAVEL_RUNTIME_DIR and checks what a
// refused NamedLock::TryTake reports through its Failure argument. Both tests call Use before
// taking a lock, and TearDown removes the variable so that a later test does not inherit the
// folder.
class LockFolder : public testing::Test {
  protected:
    void Use(const std::string& folder) { ::setenv("MORAVEL_RUNTIME_DIR", folder.c_str(), 1); }
    void TearDown() override { ::unsetenv("MORAVEL_RUNTIME_DIR"); }
};

TEST_F(LockFolder, ALockThatCannotBeMadeIsNotAnotherInstance) {
    const std::string dir = fs::absolute(mvtest::MakeTempDir("locks")).string();
    ASSERT_TRUE(mvtest::WriteFile(dir + "/file", "not a folder"));
    struct Case {
        std::string folder;
        int error;
    };
    const Case cases[] = {
        {dir + "/missing", ENOENT},
        {dir + "/file", ENOTDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        Use(c.folder);
        platform::NamedLock::Failure failure;
        EXPECT_EQ(platform::NamedLock::TryTake("MvClientApp", &failure), nullptr);
        EXPECT_FALSE(failure.heldElsewhere);
        EXPECT_EQ(failure.error, c.error);
        EXPECT_EQ(failure.path, c.folder + "/MvClientApp.lock");
    }

    // The folder is usable now. held must stay alive through the second TryTake, because its lock
    // is what makes that call report heldElsewhere, even within one process.
    Use(dir);
    auto held = platform::NamedLock::TryTake("MvClientApp");
    ASSERT_NE(held, nullptr);
    platform::NamedLock::Failure failure;
    EXPECT_EQ(platform::NamedLock::TryTake("MvClientApp", &failure), nullptr);
    EXPECT_TRUE(failure.heldElsewhere);
}

TEST_F(LockFolder, ALinkPlantedAtTheLockNameIsNotFollowed) {
    const std::string dir = fs::absolute(mvtest::MakeTempDir("locks")).string();
    Use(dir);
    // The target does not exist, so an open that followed the link with O_CREAT would make it.
    // ELOOP is the error for refusing the link.
    fs::create_symlink(dir + "/elsewhere", dir + "/MvClientApp.lock");
    platform::NamedLock::Failure failure;
    EXPECT_EQ(platform::NamedLock::TryTake("MvClientApp", &failure), nullptr);
    EXPECT_EQ(failure.error, ELOOP);
    EXPECT_FALSE(fs::exists(dir + "/elsewhere")) << "the lock created the link's target";
}

}  // namespace
