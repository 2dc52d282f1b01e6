// The files kept per character (skill groups, macros, speech hues): when the character's folder
// exists but its file cannot be written there, the save is logged and the install's shared file,
// which belongs to the characters without a file of their own, stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "charwin/skill_groups.h"
#include "core/app/player_data.h"
#include "core/files/config.h"
#include "core/files/login_servers.h"
#include "input/macros.h"
#include "support/forged_world.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

namespace {

class CharacterFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        mvtest::LogPath();  // named before the working folder changes
        fs::current_path(world_.install().dir());  // the working folder is the install's
        g_settings.AcctID = "acct";
        g_login.serverName = "Shard";
        g_settings.PlayerName = "Hero";
    }
    void TearDown() override {
        g_login.serverName.clear();
        fs::current_path(mvtest::WorkFolder());
    }
    mvtest::ForgedWorld world_{mvtest::ForgedInstall::Access::Writable};
};

struct Saver {
    const char* file;
    std::function<void()> save;
};

struct Blocker {
    const char* what;
    std::function<void(const std::string& folder, const std::string& name)> make;
    std::function<bool(const std::string& name)> stillThere;
};

TEST_F(CharacterFiles, AFailedSaveInTheCharactersFolderKeepsTheSharedFile) {
    const Saver savers[] = {
        {"skillgrp.mul", [] { SaveSkillGroups(); }},
        {"macros.txt", [] { CApp::SaveMacros(); }},
        {"chardata.mul", [] { CApp::SaveCharData(); }},
    };
    const Blocker blockers[] = {
        {"a folder at the name",
         [](const std::string&, const std::string& name) { fs::create_directories(name + "/keep"); },
         [](const std::string& name) { return fs::is_directory(name + "/keep"); }},
        {"a link to a folder at the name",
         [](const std::string& folder, const std::string& name) {
             fs::create_directories(folder + "/elsewhere");
             fs::create_directory_symlink("elsewhere", name);
         },
         [](const std::string& name) { return fs::is_symlink(name); }},
        {"a link to itself",
         [](const std::string&, const std::string& name) { fs::create_symlink(fs::path(name).filename(), name); },
         [](const std::string& name) { return fs::is_symlink(name); }},
        {"a FIFO at the name",
         [](const std::string&, const std::string& name) { ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); },
         [](const std::string& name) { return fs::is_fifo(name); }},
        // Only where permissions stop the writer (root writes into a read-only folder).
        {"a read-only folder",
         [](const std::string& folder, const std::string&) {
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
         },
         [](const std::string& name) { return !fs::exists(name); }},
    };
    const std::string folder = "Desktop/acct/Shard/Hero";
    for (const Saver& s : savers) {
        for (const Blocker& b : blockers) {
            if (std::string(b.what) == "a read-only folder" && ::geteuid() == 0) continue;
            SCOPED_TRACE(std::string(s.file) + ", " + b.what);
            const std::string name = folder + "/" + s.file;
            ASSERT_TRUE(mvtest::WriteFile(s.file, "the other characters' file"));
            fs::create_directories(folder);
            b.make(folder, name);
            const std::string log = mvtest::LogDuring(s.save);
            EXPECT_EQ(mvtest::ReadFile(s.file), "the other characters' file");
            EXPECT_TRUE(b.stillThere(name));
            EXPECT_NE(log.find("cannot write the character's file"), std::string::npos) << log;
            EXPECT_NE(log.find(name + "'"), std::string::npos) << log;
            fs::permissions(folder, fs::perms::owner_all);
            fs::remove_all("Desktop");
        }
        // Without the character's folder the shared file is the one saved.
        s.save();
        EXPECT_NE(mvtest::ReadFile(s.file), "the other characters' file") << s.file;
    }
}

}  // namespace
