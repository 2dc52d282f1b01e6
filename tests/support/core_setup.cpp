// What a test process of core or above sets up around all its tests: fatal reports throw to the
// test instead of showing a box and ending the process, and the report facility is closed before
// the work folder goes. Linked as an object into each such test (a registration in a static
// library would be dropped, as nothing refers to it), so test_main.cpp stays the one entry.
#include <gtest/gtest.h>

#include "core/app/mv_report.h"
#include "support/test_env.h"

namespace {

class CoreTestProcess : public testing::Environment {
  public:
    void SetUp() override { mvtest::InstallThrowingFatalHandler(); }
    void TearDown() override { MVReport::resetForTest(); }
};

[[maybe_unused]] testing::Environment* const g_coreProcess = testing::AddGlobalTestEnvironment(new CoreTestProcess);

}  // namespace
