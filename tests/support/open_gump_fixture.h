// The fixture of the OpenGump tests (gumps and the window modules that fill the window factory):
// the gump manager started over a forged world on a stepped clock, and the top-level list read
// back.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "core/files/config.h"
#include "gumps/gump_manager.h"
#include "support/forged_world.h"
#include "support/test_env.h"

namespace mvtest {

class OpenGumpFixture : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        CGumpManager::startup();
    }
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
        g_settings = Settings{};
    }
    static std::vector<CGump*> TopLevel() {
        std::vector<CGump*> out;
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) out.push_back(g);
        return out;
    }
    ScopedSteppedClock clock_;
    ForgedWorld world_;
};

}  // namespace mvtest
