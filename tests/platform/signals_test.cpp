#include "platform/signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "support/test_env.h"

namespace {

// The first quit signal only asks for a close; a second one, while the first is not yet handled
// (a blocked loop), ends the process at once with 1 and says so on stderr and in the log. The
// default "fast" style forks, so the child writes the log file that this process reads.
TEST(QuitSignalsDeathTest, SecondSignalEndsAtOnceWithOneAndIsLogged) {
    struct Case {
        int first, second;
    };
    for (Case c : {Case{SIGTERM, SIGTERM}, Case{SIGINT, SIGTERM}, Case{SIGHUP, SIGINT}}) {
        SCOPED_TRACE(c.first);
        std::string log = mvtest::MakeTempDir("signals") + "/MVReport0.log";
        EXPECT_EXIT(
            {
                platform::ClearQuitSignalForTest();
                std::FILE* f = std::fopen(log.c_str(), "w");
                std::fputs("earlier lines\n", f);
                std::fflush(f);
                platform::SetQuitSignalLog(log);
                platform::InstallQuitSignalHandlers();
                std::raise(c.first);
                if (!platform::QuitSignalled()) std::_Exit(2);
                std::raise(c.second);
                std::_Exit(0);  // still running: the fault
            },
            testing::ExitedWithCode(1), "second quit signal");
        EXPECT_EQ(mvtest::ReadFile(log),
                  "earlier lines\nsignals: a second quit signal while the first was not yet handled: ending at once "
                  "(exit 1).\n");
    }
}

}  // namespace
