// Test entry: every test process works in a fresh temporary folder of its own (logs, lock files,
// forged fixtures), with the headless platform and a fatal handler that throws to the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/test_env.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    mvtest::EnterTempWorkFolder();
    mvtest::InstallThrowingFatalHandler();
    int rc = RUN_ALL_TESTS();
    mvtest::LeaveTempWorkFolder();
    return rc;
}
