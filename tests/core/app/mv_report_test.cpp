#include "core/app/mv_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/app/exit_list.h"
#include "core/app/memory_manager.h"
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
