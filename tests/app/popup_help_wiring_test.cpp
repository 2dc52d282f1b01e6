// The server's popup help from the bytes to the window, wired as the client installs it (the text
// handler of 0xB7, the window module's sink): enabled x persistent x sticky x serial, the test
// server's own answer to a name request on a mobile, and its hostile forms.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chat/popup_help_gump.h"
#include "core/files/config.h"
#include "dialogs/text/speech_messages.h"
#include "dialogs/text/text_manager.h"
#include "gumps/desktop.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"
#include "net/client_sock.h"
#include "net/message_dispatch.h"
#include "support/chat_art_suite.h"
#include "support/test_env.h"
#include "testshard/popup_help.h"
#include "world/mobile.h"

namespace {

constexpr uint32_t kPlayer = 0x00000001, kMobile = 0x00000055, kUnknown = 0x00000077;

class PopupHelpWiring : public mvtest::ChatArtSuite {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ArtOk());
        g_settings = Settings{};
        g_settings.PopupHelpEnabledConfigured = true;  // the language default is the handler's test
        TextManager::startup();
        CGumpManager::startup();
        InstallSpeechMessages();
        InstallPopupHelpWindow();
        pPlayerObject = new CPlayerMobile(kPlayer, 400, 0);
        mobile_ = std::make_unique<CMobile>(kMobile, 400, 0);
        MouseManager::MoveTo(300, 200);
        Desktop().popupHelp = {};
    }
    void TearDown() override {
        SetPopupHelpSink(nullptr);
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
        mobile_.reset();
        delete pPlayerObject;
        pPlayerObject = nullptr;
        TextManager::shutdown();
        Desktop().popupHelp = {};
        g_settings = Settings{};
    }
    void Dispatch(const std::vector<uint8_t>& m) { PacketManager::DispatchMessage({m.data(), m.size()}, sock_); }
    static PopupHelpGump* Open() { return static_cast<PopupHelpGump*>(CGumpManager::Singles().helpText.get()); }
    static std::u16string Shown() { return Open() ? Open()->Text() : u"(none)"; }

    std::unique_ptr<CMobile> mobile_;
    CClientSock sock_;
};

TEST_F(PopupHelpWiring, EnabledPersistentStickyAndSerial) {
    struct Case {
        bool enabled, persistent, sticky;
        uint32_t serial;  // of the second text ("new"); the first ("old") is always the mobile's
        bool openFirst;
        const char16_t* shown;
        Point at;
    };
    const Point centred{220, 150}, remembered{31, 41};
    const Case cases[] = {
        {true, false, false, kMobile, false, u"new", centred},
        {false, false, false, kMobile, false, u"(none)", {}},  // popup help off: nothing opens
        {true, false, false, kUnknown, false, u"(none)", {}},  // no such object: nothing opens
        {true, false, false, kMobile, true, u"new", centred},  // replaced
        {true, true, false, kMobile, true, u"old", centred},  // persistent: the new text is dropped
        {true, false, false, kUnknown, true, u"old", centred},  // an unknown serial closes nothing
        {true, false, true, kMobile, false, u"new", remembered},  // sticky: the remembered place
        {true, true, true, kMobile, true, u"old", remembered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << " persistent " << c.persistent << " sticky "
                                        << c.sticky << " serial " << c.serial << " open " << c.openFirst);
        g_settings.PopupHelpPersistant = c.persistent;
        g_settings.PopupHelpSticky = c.sticky;
        Desktop().popupHelp = remembered;
        g_settings.PopupHelpEnabled = true;
        if (c.openFirst) Dispatch(testshard::BuildPopupHelp(kMobile, u"old"));
        g_settings.PopupHelpEnabled = c.enabled;
        Dispatch(testshard::BuildPopupHelp(c.serial, u"new"));
        CGumpManager::FlushClosedGumps();
        EXPECT_EQ(Shown(), c.shown);
        if (Open()) {
            EXPECT_EQ((Point{Open()->x, Open()->y}), c.at);
        }
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
    }
}

// What the test server answers to a click on a mobile opens the window with its text; its hostile
// forms open nothing (the cut one is logged).
TEST_F(PopupHelpWiring, TheTestServersAnswersAndItsHostileForms) {
    std::string note;
    const auto answer = testshard::AnswerNameRequest(kMobile, {kMobile}, note);
    ASSERT_EQ(answer.size(), 1u);
    Dispatch(answer[0]);
    EXPECT_EQ(Shown(), testshard::PopupHelpText(kMobile));
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    std::string log;
    for (const auto& m : testshard::HostilePopupHelps(kUnknown))
        log += mvtest::LogDuring([&] { Dispatch(m); });
    EXPECT_EQ(Open(), nullptr);
    EXPECT_NE(log.find("too short"), std::string::npos) << log;
}

}  // namespace
