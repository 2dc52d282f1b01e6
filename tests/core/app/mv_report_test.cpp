#include "core/app/mv_report.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/app/exit_list.h"
#include "core/app/memory_manager.h"
#include "core/app/report_bounds.h"
#include "platform/signals.h"
#include "support/test_env.h"

TEST(MVReport, WritesEveryLevelToTheInstanceLogAndFatalReachesTheHandler) {
    MVReport::start();
    std::string name = MVReport::logFileName();
    EXPECT_EQ(name, "MVReport0.log");
    MVReport::warning("w %d\n", 1);
    MVReport::error(nullptr);  // a null format formats nothing and returns
    std::string big(3000, 'x');
    try {
        MVReport::fatal("%s", big.c_str());
        FAIL() << "fatal returned";
    } catch (const mvtest::FatalError& e) {
        EXPECT_EQ(std::string(e.what()).size(), 2047u);
    }
    std::string log = mvtest::ReadFile(name);
    EXPECT_NE(log.find("MVReport: started.\n"), std::string::npos);
    EXPECT_NE(log.find("w 1\n"), std::string::npos);
    EXPECT_NE(log.find(std::string(2047, 'x')), std::string::npos);
    EXPECT_EQ(log.find(std::string(2048, 'x')), std::string::npos);
}

// Each line is on the disk as it is reported, unless a run that throws its log away (a fuzz
// target) says otherwise; saying "each line" again writes out what was held.
TEST(MVReport, LinesReachTheLogAtOnceUnlessToldToWait) {
    MVReport::start();
    const std::string name = MVReport::logFileName();
    MVReport::message("at once\n");
    EXPECT_NE(mvtest::ReadFile(name).find("at once\n"), std::string::npos);
    MVReport::setFlushEachReport(false);
    MVReport::message("held\n");
    EXPECT_EQ(mvtest::ReadFile(name).find("held\n"), std::string::npos);
    MVReport::setFlushEachReport(true);
    EXPECT_NE(mvtest::ReadFile(name).find("held\n"), std::string::npos);
    MVReport::resetForTest();
}

TEST(MVReport, ReportAfterStopOpensTheErrataFile) {
    MVReport::start();
    MVReport::stop();
    MVReport::message("late\n");
    EXPECT_EQ(MVReport::logFileName(), "MVErrata0.log");
    EXPECT_NE(mvtest::ReadFile("MVErrata0.log").find("late\n"), std::string::npos);
    MVReport::resetForTest();
}

size_t CountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
}

// A flood of lines of one kind (the same text but for its numbers) writes the first few of each
// second and then one count; other kinds and fatal reports are not held back by it.
TEST(MVReport, RepeatedLinesAreCountedNotRepeated) {
    MVReport::resetForTest();
    MVReport::start();
    const std::string name = MVReport::logFileName();
    const uint64_t bytesBefore = MVReport::bytesLogged();
    for (int i = 0; i < 300000; ++i)
        MVReport::error("handleVendor: no vendor 0x%08X, dropped (%d).\n", 0x40000000u + i, i);
    MVReport::warning("another kind\n");
    MVReport::warning("another kind\n");
    std::string log = mvtest::ReadFile(name);
    EXPECT_EQ(CountOf(log, "handleVendor: no vendor"), MVReport::kRepeatsShown);
    EXPECT_NE(log.find("handleVendor: no vendor 0x40000009, dropped (9).\n"), std::string::npos);
    EXPECT_EQ(CountOf(log, "another kind\n"), 2u);
    EXPECT_LT(MVReport::bytesLogged() - bytesBefore, 4096u);

    // The second's end says how many were held back, once; the next second shows the first few again.
    MVReport::endRepeatWindow();
    MVReport::endRepeatWindow();
    log = mvtest::ReadFile(name);
    EXPECT_EQ(CountOf(log, "... 299990 more like this: handleVendor: no vendor 0x4000000A, dropped (10).\n"), 1u)
        << log;
    EXPECT_EQ(CountOf(log, "more like this"), 1u);
    MVReport::error("handleVendor: no vendor 0x%08X, dropped (%d).\n", 1u, 1);
    EXPECT_EQ(CountOf(mvtest::ReadFile(name), "handleVendor: no vendor"), MVReport::kRepeatsShown + 2);
    for (int i = 0; i < 20; ++i) {
        try {
            MVReport::fatal("the same fatal line\n");
        } catch (const mvtest::FatalError&) {}
    }
    EXPECT_EQ(CountOf(mvtest::ReadFile(name), "the same fatal line"), 20u);
    MVReport::resetForTest();
}

// The file at its bound is renamed (replacing the one before) and a fresh file goes on: the log on
// the disk holds at most twice the bound, and the newest lines are in the file of the usual name.
TEST(MVReport, TheLogFileIsRolledOverAtItsBound) {
    MVReport::resetForTest();
    MVReport::start();
    MVReport::setLogFileBoundForTest(4096);
    const std::string name = MVReport::logFileName();
    const std::string old = "MVReport0.old.log";
    for (int i = 0; i < 2000; ++i) {
        std::string word;  // every line a kind of its own: its number in letters
        for (int n = i; n > 0 || word.empty(); n /= 26) word.push_back(char('a' + n % 26));
        MVReport::message("line %s of a long log\n", word.c_str());
    }
    MVReport::endRepeatWindow();  // no kind repeats: nothing held back
    const std::string now = mvtest::ReadFile(name), before = mvtest::ReadFile(old);
    EXPECT_LE(now.size(), 4096u);
    EXPECT_LE(before.size(), 4096u);
    EXPECT_NE(now.find("line xyc of a long log"), std::string::npos);  // 1999
    EXPECT_NE(now.find("MVReport: the lines before these are in 'MVReport0.old.log'.\n"), std::string::npos);
    EXPECT_NE(before.find("MVReport: the log reached its bound of 4096 bytes"), std::string::npos);
    EXPECT_EQ(before.find("line xyc "), std::string::npos);
    EXPECT_EQ(now.find("more like this"), std::string::npos);
    MVReport::resetForTest();
}

// A second quit signal's at-once line lands in the log of the usual name even after a roll-over:
// the handler's descriptor follows the fresh file, not the one renamed aside.
TEST(MVReportDeathTest, TheQuitSignalLineFollowsTheRolledLog) {
    const std::string dir = mvtest::MakeTempDir("rolled-signal");
    const std::string name = dir + "/MVReport0.log", old = dir + "/MVReport0.old.log";
    EXPECT_EXIT(
        {
            std::filesystem::current_path(dir);
            MVReport::resetForTest();
            MVReport::start();
            MVReport::logQuitSignalsHere();
            MVReport::setLogFileBoundForTest(4096);
            for (int i = 0; i < 200; ++i) MVReport::message("line %c%c of a long log\n", 'a' + i % 26, 'a' + i / 26);
            platform::ClearQuitSignalForTest();
            platform::InstallQuitSignalHandlers();
            std::raise(SIGTERM);
            std::raise(SIGTERM);
            std::_Exit(0);  // still running: not the fault looked for here
        },
        testing::ExitedWithCode(1), "second quit signal");
    const std::string now = mvtest::ReadFile(name), before = mvtest::ReadFile(old);
    ASSERT_NE(before.find("the log reached its bound"), std::string::npos);
    EXPECT_NE(now.find("a second quit signal"), std::string::npos) << now;
    EXPECT_EQ(before.find("a second quit signal"), std::string::npos);
}

TEST(MonochromeMonitor, WrapsAndScrolls) {
    MonochromeMonitor::resetForTest();
    MonochromeMonitor::startup();
    MonochromeMonitor::setMode(2);
    for (int i = 0; i < 81; ++i) MonochromeMonitor::putchar('a');
    EXPECT_EQ(MonochromeMonitor::line(), 1);
    EXPECT_EQ(MonochromeMonitor::column(), 1);
    for (int i = 0; i < 23; ++i) MonochromeMonitor::putchar('\n');
    MonochromeMonitor::putchar('z');
    ASSERT_EQ(MonochromeMonitor::line(), 24);
    MonochromeMonitor::putchar('\n');  // a line feed on the last line scrolls
    EXPECT_EQ(MonochromeMonitor::line(), 24);
    EXPECT_EQ(MonochromeMonitor::page()[23 * 80 * 2], 'z');
    EXPECT_EQ(MonochromeMonitor::page()[24 * 80 * 2], 0);
}

TEST(MemoryManager, ValidateRawPointer) {
    int live = 0;
    EXPECT_TRUE(MemoryManager::validateRawPointer(&live, MemoryManager::VALID_OBJECT_BIT_PATTERN, "f", 1));
    EXPECT_FALSE(MemoryManager::validateRawPointer(&live, 0, "f", 2));
    EXPECT_FALSE(MemoryManager::validateRawPointer(nullptr, MemoryManager::VALID_OBJECT_BIT_PATTERN, "f", 3));
}

// A report after stop goes to the errata file; a second stop must leave that file open, so the
// next report adds to it instead of creating it anew.
TEST(MVReport, ErrataFileKeepsItsTextAcrossTwoStops) {
    MVReport::resetForTest();
    MVReport::start();
    MVReport::stop();
    MVReport::message("first late line\n");
    ASSERT_EQ(MVReport::logFileName(), "MVErrata0.log");
    MVReport::stop();
    MVReport::message("second late line\n");
    std::string errata = mvtest::ReadFile("MVErrata0.log");
    EXPECT_NE(errata.find("first late line\n"), std::string::npos);
    EXPECT_NE(errata.find("MVReport::stop: already stopped!\n"), std::string::npos);
    EXPECT_NE(errata.find("second late line\n"), std::string::npos);
    EXPECT_EQ(MVReport::logFileName(), "MVErrata0.log");
    MVReport::resetForTest();
}

namespace {
bool g_lockFreeInHandler = false;
[[noreturn]] void ProbeLockAndThrow(const char* text) {
    g_lockFreeInHandler = MVReport::lockIsFreeForTest();
    throw mvtest::FatalError(text);
}
}  // namespace

// The handler runs the exit list, whose handlers may join a thread that is about to report.
TEST(MVReport, FatalHandlerRunsWithTheReportLockReleased) {
    MVReport::start();
    EXPECT_TRUE(MVReport::lockIsFreeForTest());
    MVReport::setFatalHandler(&ProbeLockAndThrow);
    EXPECT_EQ(mvtest::FatalTextOf([] { MVReport::fatal("probe %d\n", 7); }), "probe 7\n");
    EXPECT_TRUE(g_lockFreeInHandler);
    mvtest::InstallThrowingFatalHandler();
}

namespace {
void SayExitListRan() { std::fputs("exit list handler ran\n", stderr); }
}  // namespace

// The program's own handler: the box, then a normal exit with code 1 that runs (and logs) the list.
TEST(MVReportDeathTest, DefaultFatalHandlerRunsTheExitListAndEndsWithCode1) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            MVReport::setFatalHandler(nullptr);
            MVReport::setEcho(true);
            ExitList::Clear();
            ExitList::Register(&SayExitListRan, "SayExitListRan");
            MVReport::fatal("the end\n");
        },
        testing::ExitedWithCode(1), "the end\n(.|\n)*ExitList::Run: calling SayExitListRan\nexit list handler ran\n");
}
