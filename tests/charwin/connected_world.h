// The item world of item_world.h in the game, with the forged fonts and a connection whose sent
// messages a test reads back (pendingSend): the fixture of the books, the boards and the test
// server's books world played against them.
#pragma once
#include <memory>

#include "charwin/item_world.h"
#include "core/app/app.h"
#include "core/gfx/font_manager.h"
#include "forge/font_files.h"

namespace itemtest {

class ConnectedItemWorld : public ItemWorld {
  protected:
    void SetUp() override {
        ItemWorld::SetUp();
        const Bytes fonts = forge::FontsFile();
        FontManager::LoadFontsFromBytes(fonts.data(), fonts.size());
        g_clientSock = std::make_unique<CClientSock>();
        g_clientSock->setGamePhaseForTest(true);
        CApp::state().inWorld = 1;
    }
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CApp::state().inWorld = 0;
        g_clientSock.reset();
        FontManager::ResetForTest();
        ItemWorld::TearDown();
    }
};

}  // namespace itemtest
