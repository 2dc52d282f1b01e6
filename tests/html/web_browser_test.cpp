// Refused addresses and the children the browser launch leaves behind.
#include "html/web_browser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/text/speech_messages.h"
#include "gumps/window_factory.h"
#include "platform/process.h"
#include "support/screen_messages.h"
#include "support/test_env.h"

namespace {
// A browser that records its arguments into `record` (the script's printf command says how),
// named by MORAVEL_BROWSER while it lives.
struct RecorderBrowser {
    explicit RecorderBrowser(const std::string& printf = "printf '%s' \"$1\"") {
        const std::string dir = mvtest::MakeTempDir("browser");
        const std::string script = dir + "/browser.sh";
        record = dir + "/args.txt";
        EXPECT_TRUE(mvtest::WriteFile(script, "#!/bin/sh\n" + printf + " > '" + record + "'\n"));
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        env.Set("MORAVEL_BROWSER", script);
    }
    std::string record;
    mvtest::ScopedEnv env;
};

// The texts of the message boxes asked for while it lives (none is made).
std::vector<std::string>& Texts() {
    static std::vector<std::string> texts;
    return texts;
}
CGump* RecordBox(const char* text, CGump*, int, int, const char16_t*) {
    Texts().push_back(text ? text : "");
    return nullptr;
}
struct ScopedMessageBoxes {
    ScopedMessageBoxes() {
        Texts().clear();
        WindowFactory::SetMessageBoxMaker(&RecordBox);
    }
    ~ScopedMessageBoxes() { WindowFactory::SetMessageBoxMaker(nullptr); }
};
}  // namespace

// A refused address is logged, starts nothing, and is not reported as a missing browser, with a
// browser and without one.
TEST(WebBrowser, RefusedAddressIsLoggedAndShowsNoFalseCause) {
    mvtest::ScopedScreenMessages screenLines;
    RecorderBrowser browser;
    const std::string& rec = browser.record;
    for (bool browserThere : {true, false}) {
        SCOPED_TRACE(browserThere ? "browser there" : "no browser");
        if (!browserThere) browser.env.Set("MORAVEL_BROWSER", "/nonexistent/browser");
        int result = -2;
        std::string log = mvtest::LogDuring([&] { result = OpenWebBrowser("javascript:alert(1)"); });
        EXPECT_EQ(result, 0);
        EXPECT_NE(log.find("refused a web address"), std::string::npos) << log;
        EXPECT_TRUE(screenLines.lines.empty());
        EXPECT_FALSE(std::filesystem::exists(rec));
    }
}

// Every launch is collected once it has ended, so no browser stays behind as a zombie.
TEST(WebBrowser, EndedBrowsersAreCollected) {
    RecorderBrowser browser;
    const std::string& rec = browser.record;
    LaunchOutcome r = LaunchRegisteredBrowser("http://example.invalid/x", "");
    ASSERT_GT(r.result, 0);
    ASSERT_TRUE(platform::WaitUntilEnded(r.result));
    EXPECT_EQ(platform::UnreapedChildren(), 1);
    platform::ReapFinishedChildren();
    EXPECT_EQ(platform::UnreapedChildren(), 0);
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(r.result)));
    EXPECT_EQ(mvtest::ReadFile(rec), "http://example.invalid/x");
}

TEST(WebBrowser, OnlyPlainWebAddressesReachTheBrowserAsOneArgument) {
    mvtest::ScopedScreenMessages screenLines;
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
    RecorderBrowser browser("printf '%s %s' \"$#\" \"$1\"");
    const std::string& rec = browser.record;
    LaunchOutcome r = LaunchRegisteredBrowser("http://example.invalid/x", "");
    ASSERT_GT(r.result, 0);
    platform::WaitProcess(r.result);
    EXPECT_EQ(mvtest::ReadFile(rec), "1 http://example.invalid/x");

}

// A missing browser is told in a message box, not on the system-message stack; a refused
// address opens none.
TEST(WebBrowser, AMissingBrowserIsToldInAMessageBox) {
    mvtest::ScopedScreenMessages screenLines;
    ScopedMessageBoxes boxes;
    RecorderBrowser browser;
    browser.env.Set("MORAVEL_BROWSER", "/nonexistent/browser");
    EXPECT_EQ(OpenWebBrowser("javascript:alert(1)"), 0);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(OpenWebBrowser("http://example.invalid/"), 0);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Web browser not found!"});
    EXPECT_TRUE(screenLines.lines.empty());
}

// The server's web page reaches the browser only once it is installed, and then only for an
// address its filter accepts; a refusal is logged.
TEST(WebBrowser, TheServerWebPageTakesTheInstalledBrowsersFilter) {
    struct Sink : ServerWindowSink {
        std::vector<std::string> launched;
        int launchBrowser(const std::string& address) override {
            launched.push_back(address);
            return 1;
        }
    };
    const struct {
        const char* url;
        bool installed;
        int result;
    } cases[] = {
        {"https://example.invalid/a", false, 0},
        {"https://example.invalid/a", true, 1},
        {"javascript:alert(1)", true, 0},
        {"-https://x", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.url) + (c.installed ? " installed" : " not installed"));
        if (c.installed)
            InstallWebBrowser();
        else
            SetWebBrowserHooks(nullptr);
        Sink sink;
        int result = -1;
        const std::string log = mvtest::LogDuring([&] { result = sink.openWebPage(c.url); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(sink.launched, c.result ? std::vector<std::string>{c.url} : std::vector<std::string>{});
        EXPECT_EQ(log.find("refused") != std::string::npos, c.result == 0) << log;
    }
    SetWebBrowserHooks(nullptr);
}

// A burst of web pages starts the browser once: the pages within the next interval of the clock
// are dropped with one line in the log, and the first page after it starts the browser again.
TEST(WebBrowser, WebPagesStartTheBrowserAtMostOncePerInterval) {
    struct Sink : ServerWindowSink {
        int started = 0;
        int launchBrowser(const std::string&) override { return ++started, 1; }
    };
    mvtest::ScopedSteppedClock clock;
    clock.clock.Advance(1000);
    InstallWebBrowser();
    Sink sink;
    std::string log = mvtest::LogDuring([&] {
        for (int i = 0; i < 200; ++i) sink.openWebPage("https://example.invalid/page");
    });
    EXPECT_EQ(sink.started, 1);
    auto count = [](const std::string& text) {
        size_t n = 0;
        for (size_t at = text.find("dropped"); at != std::string::npos; at = text.find("dropped", at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(log), 1u) << log;
    clock.clock.Advance(ServerWindowSink::kWebPageIntervalMs - 1);
    log = mvtest::LogDuring([&] { EXPECT_EQ(sink.openWebPage("https://example.invalid/page"), 0); });
    EXPECT_EQ(sink.started, 1);
    EXPECT_EQ(count(log), 0u) << "said once already: " << log;
    clock.clock.Advance(1);
    EXPECT_EQ(sink.openWebPage("https://example.invalid/page"), 1);
    EXPECT_EQ(sink.started, 2);
    log = mvtest::LogDuring([&] { sink.openWebPage("https://example.invalid/other"); });
    EXPECT_EQ(sink.started, 2);
    EXPECT_EQ(count(log), 1u) << "a new interval says it again: " << log;
    SetWebBrowserHooks(nullptr);
}
