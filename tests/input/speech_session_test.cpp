// The speech line end to end: keys and characters come through the headless window into the
// program's routing, the line sends over a real connection, and the scripted server on loopback
// reads what arrives. The server also asks a prompt, which the next typed line answers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/files/config.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "forge/font_files.h"
#include "gumps/gump_manager.h"
#include "input/input_window.h"
#include "input/speech_throttle.h"
#include "input/window_routing.h"
#include "net/client_sock.h"
#include "net/prompt_messages.h"
#include "platform/tcp_socket.h"
#include "platform/video_headless.h"
#include "support/test_env.h"
#include "support/window_input.h"
#include "testshard/speech_decode.h"
#include "testshard/test_shard.h"
#include "world/mobile.h"
#include "world/player_movement.h"
#include "world/world_requests.h"

namespace {

using namespace testshard;
using platform::VideoEvent;
// Given to each scripted step that waits for the client. It is shorter than PollUntil's five
// seconds.
constexpr int kShortMs = 3000;

// Builds the server's prompt by hand: the id byte, two length bytes, three 32-bit values and a
// closing zero, 3 + 12 + 1 = 16 bytes in all.
std::vector<uint8_t> AsciiPrompt(uint32_t serial, uint32_t id) {
    std::vector<uint8_t> m = {0x9A, 0, 0};
    // High byte first: 0x40000AAA goes out as 40 00 0A AA.
    for (uint32_t v : {serial, id, 0u})
        for (int s = 24; s >= 0; s -= 8) m.push_back(uint8_t(v >> s));
    m.push_back(0);
    // The length is known only now. Just its low byte is written and the high byte stays 0, which
    // holds for messages of up to 255 bytes.
    m[2] = uint8_t(m.size());
    return m;
}

class SpeechSession : public ::testing::Test {
  protected:
    // The video backend and the message sink must be in place before the window is created. If
    // that ASSERT fails, the test body is skipped but TearDown still runs.
    void SetUp() override {
        setenv("MORAVEL_RUNTIME_DIR", mvtest::MakeTempDir("runtime").c_str(), 1);
        g_settings = Settings{};
        g_settings.MouseThread = false;
        FontManager::LoadFontsFromBytes(forge::FontsFile().data(), forge::FontsFile().size());
        ResetMainWindowForTest();
        ResetPresentationForTest();
        platform::SetVideoBackend(&video_);
        SetWindowMessageSink(&routing_);
        ASSERT_TRUE(CreateMainWindow());
        PacketManager::InstallPromptHandlers();
        ResetSpeechThrottle();
        ResetWalkState();
        // The test waits for g_prompt.pending, so a prompt left by an earlier test would end that
        // wait before the server has asked.
        g_prompt = {};
        g_connected = false;
        g_clientSock = std::make_unique<CClientSock>();
        g_inputWindow = std::make_unique<CInputWindow>();
        g_inGame = true;  // as entering the game sets it
    }
    void TearDown() override {
        g_inGame = false;
        g_inputWindow.reset();
        g_clientSock.reset();
        PollClientConnection();
        PacketManager::SetHandler(0x9A, nullptr);
        PacketManager::SetHandler(0xC2, nullptr);
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        ResetMainWindowForTest();
        ResetPresentationForTest();
        // The backend is a member of this fixture and dies with it, so the global pointer to it
        // must be cleared first.
        platform::SetVideoBackend(nullptr);
        FontManager::ResetForTest();
    }
    // The main loop's network step until done() holds (bounded: false after five seconds).
    static bool PollUntil(const std::function<bool()>& done) {
        // Real time, because the connection runs on it and not on the fixture's stepped clock.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            // The result is not used: the connection is polled whether or not the socket was
            // ready.
            if (g_clientSock) g_clientSock->socketReadyForTest(10);
            PollClientConnection();
        }
        return true;
    }
    // Queues the whole text before pumping once. The cast keeps a byte above 0x7F from being
    // sign-extended.
    void Type(const std::string& s) {
        for (char c : s) video_.PushChar(static_cast<uint8_t>(c));
        mvtest::PumpWindowMessages();
    }
    void Press(uint32_t key) {
        mvtest::PushKey(video_, VideoEvent::Kind::KeyDown, key);
        mvtest::PumpWindowMessages();
    }

    platform::HeadlessVideo video_;
    WindowRouting routing_;
    mvtest::ScopedSteppedClock clock_;
};

TEST_F(SpeechSession, TypedLinesReachTheServerAsSpeechPromptAnswerAndWalk) {
    // The order of the Expect steps is part of the test: prompt answer, speech, walk.
    TestShard shard({Accept(kShortMs), Send(AsciiPrompt(0x40000AAA, 9)), Expect(0x9A, kShortMs), Expect(0x03, kShortMs),
                     Expect(0x02, kShortMs), DrainUntilClosed(kShortMs)});
    ASSERT_TRUE(shard.start());
    ASSERT_EQ(g_clientSock->connect(platform::kLoopback, shard.loginPort(), 0x0A000207u), 1);
    // Typing must wait for the prompt, or "sure" would go out as ordinary speech.
    ASSERT_TRUE(PollUntil([] { return g_prompt.pending; }));

    Type("sure\r");  // answers the prompt
    // The prompt is answered by now, so this is speech. The "! " sets the type and is not sent as
    // text: the server reads type 9 and "hello there".
    Type("! hello there\r");
    InstallWorldRequests();
    auto player = std::make_unique<CPlayerMobile>(0x100, 400, 0);
    // A plain pointer beside the owning one. It is cleared after the key press, before player goes
    // out of scope.
    pPlayerObject = player.get();
    Press(platform::vk::Right);  // the empty line walks
    pPlayerObject = nullptr;
    ShardResult result;
    const std::string log = mvtest::LogDuring([&] {
        ASSERT_TRUE(PollUntil([&] { return shard.received().size() == 3; }));
        // Closing comes before join because the script's last step drains until the client closes.
        g_clientSock->close();
        result = shard.join();
    });
    ASSERT_TRUE(result.ok) << result.error;

    const auto got = shard.received();
    ASSERT_EQ(got.size(), 3u);
    SpeechMessage answer, speech;
    ASSERT_TRUE(DecodeSpeechMessage(got[0].bytes, &answer));
    EXPECT_EQ(answer.serial, 0x40000AAAu);
    EXPECT_EQ(answer.promptId, 9u);
    EXPECT_EQ(answer.type, 1);
    EXPECT_EQ(answer.text, "sure");
    ASSERT_TRUE(DecodeSpeechMessage(got[1].bytes, &speech));
    EXPECT_EQ(DescribeSpeechMessage(got[1].bytes), "speech 0x03 type 9 hue 995 font 3 \"hello there\"");
    EXPECT_EQ(got[2].bytes[1], 1);  // screen right is world north-east
    EXPECT_FALSE(g_prompt.pending);
    // The server's log reads them too.
    EXPECT_NE(log.find("prompt reply 0x9A serial 0x40000AAA id 9 type 1 \"sure\""), std::string::npos) << log;
}

}  // namespace
