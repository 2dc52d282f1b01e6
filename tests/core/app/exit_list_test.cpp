// The exit list names every handler in the log just before it runs it.
#include "core/app/exit_list.h"

#include <gtest/gtest.h>

#include <string>

#include "core/app/mv_report.h"
#include "support/test_env.h"

namespace {
std::string g_ran;
void First() { g_ran += "first "; }
void Second() { g_ran += "second "; }
}  // namespace

TEST(ExitList, LogsEachHandlerBeforeItRunsNewestFirst) {
    MVReport::start();
    // Handlers left by an earlier test in the same process would run too and upset the count, so
    // the list starts empty.
    ExitList::Clear();
    ExitList::Register(&First, "First");
    ExitList::Register(&Second, "Second");
    std::string log = mvtest::LogDuring([] { ExitList::Run(); });
    EXPECT_EQ(g_ran, "second first ");
    size_t second = log.find("ExitList::Run: calling Second\n");
    size_t first = log.find("ExitList::Run: calling First\n");
    ASSERT_NE(second, std::string::npos) << log;
    ASSERT_NE(first, std::string::npos) << log;
    // Newest first: Second was registered last, so its line must stand earlier in the log.
    EXPECT_LT(second, first);
    // Run leaves the list empty.
    EXPECT_EQ(ExitList::Count(), 0);
}
