// Refused addresses and the children the browser launch leaves behind.
#include "html/web_browser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dialogs/text/text_manager.h"
#include "platform/process.h"
#include "support/test_env.h"

namespace {
// A browser that records its arguments; returns the record file.
std::string InstallRecorderBrowser() {
    std::string dir = mvtest::MakeTempDir("browser");
    std::string script = dir + "/browser.sh";
    std::string rec = dir + "/args.txt";
    FILE* f = std::fopen(script.c_str(), "w");
    std::fprintf(f, "#!/bin/sh\nprintf '%%s' \"$1\" > '%s'\n", rec.c_str());
    std::fclose(f);
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ::setenv("MORAVEL_BROWSER", script.c_str(), 1);
    return rec;
}
}  // namespace

// A refused address is logged, starts nothing, and is not reported as a missing browser, with a
// browser and without one.
TEST(WebBrowser, RefusedAddressIsLoggedAndShowsNoFalseCause) {
    TextManager::startup();
    std::string rec = InstallRecorderBrowser();
    for (bool browserThere : {true, false}) {
        SCOPED_TRACE(browserThere ? "browser there" : "no browser");
        if (!browserThere) ::setenv("MORAVEL_BROWSER", "/nonexistent/browser", 1);
        size_t lines = TextManager::screenLines().size();
        int result = -2;
        std::string log = mvtest::LogDuring([&] { result = OpenWebBrowser("javascript:alert(1)"); });
        EXPECT_EQ(result, 0);
        EXPECT_NE(log.find("refused a web address"), std::string::npos) << log;
        EXPECT_EQ(TextManager::screenLines().size(), lines);
        EXPECT_FALSE(std::filesystem::exists(rec));
    }
    ::unsetenv("MORAVEL_BROWSER");
}

// Every launch is collected once it has ended, so no browser stays behind as a zombie.
TEST(WebBrowser, EndedBrowsersAreCollected) {
    std::string rec = InstallRecorderBrowser();
    LaunchOutcome r = LaunchRegisteredBrowser("http://example.invalid/x", "");
    ASSERT_GT(r.result, 0);
    ASSERT_TRUE(platform::WaitUntilEnded(r.result));
    EXPECT_EQ(platform::UnreapedChildren(), 1);
    platform::ReapFinishedChildren();
    EXPECT_EQ(platform::UnreapedChildren(), 0);
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(r.result)));
    EXPECT_EQ(mvtest::ReadFile(rec), "http://example.invalid/x");
    ::unsetenv("MORAVEL_BROWSER");
}

TEST(WebBrowser, OnlyPlainWebAddressesReachTheBrowserAsOneArgument) {
    struct {
        const char* url;
        bool ok;
    } cases[] = {
        {"http://example.invalid/page", true},
        {"https://example.invalid/a?b=c&d=e", true},
        {"ftp://example.invalid/", false},
        {"http://a\" --new-window \"x", false},
        {"http://a b", false},
        {"-http://x", false},
        {"javascript:alert(1)", false},
        {"http://x\x01", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSafeWebAddress(c.url), c.ok) << c.url;
    EXPECT_FALSE(IsSafeWebAddress("http://" + std::string(kMaxUrlLength, 'a')));

    // The browser is a recorder script: it writes its argument count and first argument.
    std::string dir = mvtest::MakeTempDir("browser");
    std::string script = dir + "/browser.sh";
    std::string rec = dir + "/args.txt";
    FILE* f = std::fopen(script.c_str(), "w");
    std::fprintf(f, "#!/bin/sh\nprintf '%%s %%s' \"$#\" \"$1\" > '%s'\n", rec.c_str());
    std::fclose(f);
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    mvtest::ScopedEnv env{{"MORAVEL_BROWSER", script.c_str()}};
    LaunchOutcome r = LaunchRegisteredBrowser("http://example.invalid/x", "");
    ASSERT_GT(r.result, 0);
    platform::WaitProcess(r.result);
    EXPECT_EQ(mvtest::ReadFile(rec), "1 http://example.invalid/x");

    TextManager::startup();
    env.Set("MORAVEL_BROWSER", dir + "/none");
    EXPECT_EQ(OpenWebBrowser("http://example.invalid/"), 0);
    ASSERT_FALSE(TextManager::screenLines().empty());
    EXPECT_EQ(TextManager::screenLines().back().text, "Web browser not found!");
}
