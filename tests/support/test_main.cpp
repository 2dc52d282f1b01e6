// Test entry: every test process works in a fresh temporary folder of its own (logs, lock files,
// forged fixtures) with the headless platform. Tests of core and above also link core_setup.cpp,
// which makes fatal reports throw to the test.
#include <gtest/gtest.h>

#include "support/test_env.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    mvtest::EnterTempWorkFolder();
    int rc = RUN_ALL_TESTS();
    mvtest::LeaveTempWorkFolder();
    return rc;
}
