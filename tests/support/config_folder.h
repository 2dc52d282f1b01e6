// A test fixture for code that reads and writes the configuration: each test works in a folder of
// its own with the settings at their defaults.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/files/login_servers.h"
#include "forge/forge.h"
#include "support/test_env.h"

namespace mvtest {

// Every test works in a folder of its own with the settings at their defaults.
class ConfigFolder : public testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::current_path(MakeTempDir("config"));
        ResetConfigForTest();
    }
    void TearDown() override {
        ResetConfigForTest();
        MVReport::resetForTest();
        std::filesystem::current_path(WorkFolder());
    }
    static void Write(const std::string& path, const std::string& text) {
        std::string error;
        ASSERT_TRUE(forge::WriteText(path, text, &error)) << error;
    }
    static std::string Read(const std::string& path) { return ReadFile(path); }
    static std::filesystem::perms Perms(const std::string& path) {
        return std::filesystem::status(path).permissions() & std::filesystem::perms::mask;
    }
    // Makes the per-character copy active for account "acct", server "Shard", character "Hero".
    static std::string ChooseCharacter() {
        g_settings.AcctID = "acct";
        g_login.serverName = "Shard";
        g_settings.PlayerName = "Hero";
        std::filesystem::create_directories("Desktop/acct/Shard/Hero");
        return "Desktop/acct/Shard/Hero/mv.cfg";
    }
};

}  // namespace mvtest
